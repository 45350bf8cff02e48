// Prompt texts used as formats. The texts come from files outside the plug-in, so a text is only
// used as a format when its conversions are exactly those its caller passes: each conversion is
// checked against the value given for it and formatted by itself.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// One value for one conversion: an integer (%d %i %u %x %X %o %c), a floating-point number
// (%f %e %g %a and their capitals) or a wide text (%s).
class PromptArg {
 public:
  PromptArg(int value) : kind_('d'), integer_(value) {}
  PromptArg(long value) : kind_('d'), integer_(value) {}
  PromptArg(long long value) : kind_('d'), integer_(value) {}
  PromptArg(double value) : kind_('f'), real_(value) {}
  PromptArg(const wchar_t* value) : kind_('s'), text_(value != nullptr ? value : L"") {}
  PromptArg(const std::wstring& value) : kind_('s'), text_(value.c_str()) {}

  char kind() const { return kind_; }
  long long integer() const { return integer_; }
  double real() const { return real_; }
  const wchar_t* text() const { return text_; }

 private:
  char kind_;
  long long integer_ = 0;
  double real_ = 0;
  const wchar_t* text_ = nullptr;
};

// The conversions of a format text, one letter each in order: 'd' integer, 'f' floating point,
// 's' text ("%%" is no conversion). Nothing when the text holds a conversion that is never
// formatted from outside text: %n, '*' widths, widths or precisions above 1024, unknown letters.
std::optional<std::string> PromptConversions(std::wstring_view format);

// The format text with its conversions filled from the values; nothing when the conversions and
// the values do not match one for one.
std::optional<std::wstring> FormatPromptText(std::wstring_view format,
                                             std::initializer_list<PromptArg> args);
