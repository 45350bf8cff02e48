#pragma once
// Numbers in files, dialog tiles, typed answers, messages and device streams are read and written
// with a decimal point whatever locale the process runs in. A CAD host runs in its user's locale,
// where a decimal comma would read "0.35" as 0 and write "75,000000 translate".
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <string>

// The C locale, made once for the process.
inline locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  return classic;
}

// While this lives, the calling thread reads and writes numbers (the printf and scanf families)
// in the C locale.
class ClassicNumbers {
 public:
  ClassicNumbers() : previous_(uselocale(ClassicLocale())) {}
  ~ClassicNumbers() { uselocale(previous_); }
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;

 private:
  locale_t previous_;
};

// strtod and wcstod in the C locale: the same syntax, `end` (if given) set the same way.
inline double ReadDecimal(const char* text, char** end = nullptr) {
  return strtod_l(text, end, ClassicLocale());
}
inline double ReadDecimal(const wchar_t* text, wchar_t** end = nullptr) {
  return wcstod_l(text, end, ClassicLocale());
}
inline double ReadDecimal(const std::string& text) { return ReadDecimal(text.c_str()); }
inline double ReadDecimal(const std::wstring& text) { return ReadDecimal(text.c_str()); }
