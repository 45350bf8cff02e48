#pragma once
// The German locale the build makes beside the tests (JOV_SNAP_LOCALES), with its decimal comma,
// for the life of an object of this class; the C locale again afterwards.
#include <clocale>
#include <cstdlib>

class DecimalCommaLocale {
 public:
  explicit DecimalCommaLocale(const char* locales) {
    setenv("LOCPATH", locales, 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// What a test says when the locale is missing.
inline constexpr const char* kNoDecimalCommaLocale =
    "the build makes a de_DE.UTF-8 locale beside the tests (localedef and Debian's locales package)";
