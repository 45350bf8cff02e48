#pragma once
// Numbers in files, dialog tiles, typed answers, messages and device streams are read and written
// with a decimal point whatever locale the process runs in. A CAD host runs in its user's locale,
// where a decimal comma would read "0.35" as 0 and write "75,000000 translate".
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <wctype.h>
#include <string>

// The C locale, made once for the process.
inline locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  return classic;
}

// The locale of the printf and scanf families while a ClassicNumbers lives: the C locale's numbers,
// and characters in UTF-8, the encoding of every narrow text of this system (file names,
// messages) whatever the user's locale; the user's own characters where the machine has no UTF-8
// locale. Made once for the process.
inline locale_t ClassicNumbersLocale() {
  static const locale_t made = [] {
    const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    if (classic == nullptr) return classic;
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", classic);
    if (utf8 == nullptr) utf8 = newlocale(LC_CTYPE_MASK, "", classic);
    return utf8 != nullptr ? utf8 : classic;
  }();
  return made;
}

// While this lives, the calling thread reads and writes numbers (the printf and scanf families)
// with a decimal point; only the numbers: text in them is converted as UTF-8.
class ClassicNumbers {
 public:
  ClassicNumbers() : previous_(uselocale(ClassicNumbersLocale())) {}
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

// The one reader of the numbers users type, scripts answer and settings give: a finite number
// with a decimal point, whatever the locale ("nan" and "inf" are no numbers). `value` is set only
// when a number was read.
//
// ReadLeadingNumber takes the number at the start of the text, after any blanks, as "%lf" does,
// and answers where it ends; nullptr when the text starts with none.
inline const wchar_t* ReadLeadingNumber(const wchar_t* text, double& value) {
  wchar_t* end = nullptr;
  const double read = ReadDecimal(text, &end);
  if (end == text || !std::isfinite(read)) return nullptr;
  value = read;
  return end;
}

// ReadNumber takes a text that is one number and nothing else, not even a blank before or after.
inline bool ReadNumber(const std::wstring& text, double& value) {
  if (text.empty() || iswspace_l(static_cast<wint_t>(text[0]), ClassicLocale())) return false;
  double read = 0;
  if (ReadLeadingNumber(text.c_str(), read) != text.c_str() + text.size()) return false;
  value = read;
  return true;
}
