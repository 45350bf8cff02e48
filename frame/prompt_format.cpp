/*
 * Fills printf-like prompt texts from a typed argument list without handing the format itself to
 * the C library. Both entry points walk the text with ParseConversion: PromptConversions answers
 * one kind letter for each conversion, and FormatPromptText checks each argument against that kind
 * before FormatOne writes it. For numbers, ConversionText builds a new specification from the
 * parsed parts, with a length modifier that fits the value passed. An unsupported conversion ends
 * either walk with nullopt.
 */
#include "frame/prompt_format.h"
#include "platform/numbers/classic_numbers.h"

#include <cwchar>
#include <vector>

namespace {

// Upper limit for width and precision; it keeps numbers within FormatOne's buffer of 2 * 1024 +
// 400 = 2448 characters. The largest double with precision 1024 takes a sign, 309 digits, a point
// and 1024 decimals, 1335 in all.
constexpr int kLargestField = 1024;

// One conversion as it stands in the format: its flags, width and precision, its kind and the
// conversion letter.
struct Conversion {
  std::wstring flags;
  int width = -1;
  int precision = -1;
  char kind = 0;
  wchar_t letter = 0;
};

// The kinds are compared with PromptArg::kind(); 0 refuses the other letters, among them n, p and
// the * of a width taken from the arguments.
char KindOfLetter(wchar_t letter) {
  switch (letter) {
    case L'd': case L'i': case L'u': case L'x': case L'X': case L'o': case L'c':
      return 'd';
    case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A':
      return 'f';
    case L's': case L'S':
      return 's';
    default:
      return 0;
  }
}

// No digits at all read as 0, so "%.f" means precision 0 as it does in C. The limit is tested at
// each digit, before a long run could overflow the int.
bool ReadNumber(std::wstring_view format, std::size_t& at, int& value) {
  value = 0;
  bool any = false;
  while (at < format.size() && format[at] >= L'0' && format[at] <= L'9') {
    value = value * 10 + (format[at] - L'0');
    if (value > kLargestField) return false;
    ++at;
    any = true;
  }
  if (!any) value = 0;
  return true;
}

// Parses the conversion that starts after a '%' at `at`; false for one that is never formatted.
bool ParseConversion(std::wstring_view format, std::size_t& at, Conversion& conversion) {
  // wcschr also finds the terminating zero of its list, hence the extra test for a zero character.
  // A leading 0 is a flag: "%05d" gives flag 0 and width 5.
  while (at < format.size() && std::wcschr(L"-+ #0", format[at]) != nullptr && format[at] != 0) {
    conversion.flags.push_back(format[at++]);
  }
  if (at < format.size() && format[at] >= L'0' && format[at] <= L'9') {
    if (!ReadNumber(format, at, conversion.width)) return false;
  }
  if (at < format.size() && format[at] == L'.') {
    ++at;
    if (!ReadNumber(format, at, conversion.precision)) return false;
  }
  // Length modifiers say how wide the caller's value is; each value here is converted to the
  // widest form of its kind, so they are read and dropped.
  while (at < format.size() && std::wcschr(L"hlLqjzt", format[at]) != nullptr && format[at] != 0) {
    ++at;
  }
  if (at >= format.size()) return false;
  conversion.letter = format[at++];
  conversion.kind = KindOfLetter(conversion.letter);
  return conversion.kind != 0;
}

std::wstring ConversionText(const Conversion& conversion, const wchar_t* length, wchar_t letter) {
  std::wstring text = L"%" + conversion.flags;
  if (conversion.width >= 0) text += std::to_wstring(conversion.width);
  if (conversion.precision >= 0) text += L"." + std::to_wstring(conversion.precision);
  text += length;
  text.push_back(letter);
  return text;
}

std::wstring FormatOne(const Conversion& conversion, const PromptArg& arg) {
  std::vector<wchar_t> buffer(2 * kLargestField + 400);
  int written = 0;
  switch (conversion.kind) {
    case 'd':
      if (conversion.letter == L'c') {
        written = std::swprintf(buffer.data(), buffer.size(), ConversionText(conversion, L"l", L'c').c_str(),
                                static_cast<wint_t>(arg.integer()));
      } else if (conversion.letter == L'd' || conversion.letter == L'i') {
        written = std::swprintf(buffer.data(), buffer.size(),
                                ConversionText(conversion, L"ll", conversion.letter).c_str(), arg.integer());
      } else {
        written = std::swprintf(buffer.data(), buffer.size(),
                                ConversionText(conversion, L"ll", conversion.letter).c_str(),
                                static_cast<unsigned long long>(arg.integer()));
      }
      break;
    case 'f': {
      const ClassicNumbers classic;
      written = std::swprintf(buffer.data(), buffer.size(),
                              ConversionText(conversion, L"", conversion.letter).c_str(), arg.real());
      break;
    }
    default: {
      // Texts may be longer than any buffer: pad or cut them here instead.
      std::wstring text = arg.text();
      // Cutting comes before padding: "%-6.3s" with "abcdef" gives "abc" and three spaces.
      if (conversion.precision >= 0 && text.size() > static_cast<std::size_t>(conversion.precision)) {
        text.resize(static_cast<std::size_t>(conversion.precision));
      }
      if (conversion.width > 0 && text.size() < static_cast<std::size_t>(conversion.width)) {
        const std::wstring pad(static_cast<std::size_t>(conversion.width) - text.size(), L' ');
        text = conversion.flags.find(L'-') != std::wstring::npos ? text + pad : pad + text;
      }
      return text;
    }
  }
  // swprintf answers a negative number on failure; that conversion then adds nothing and the rest
  // of the text is still built.
  if (written < 0) return std::wstring();
  return std::wstring(buffer.data(), static_cast<std::size_t>(written));
}

}  // namespace

std::optional<std::string> PromptConversions(std::wstring_view format) {
  std::string kinds;
  for (std::size_t at = 0; at < format.size();) {
    if (format[at++] != L'%') continue;
    if (at < format.size() && format[at] == L'%') {
      ++at;
      continue;
    }
    // A lone percent sign is not plain text: "50% done" parses as a space flag and the letter d,
    // so the sign has to be doubled.
    Conversion conversion;
    if (!ParseConversion(format, at, conversion)) return std::nullopt;
    kinds.push_back(conversion.kind);
  }
  return kinds;
}

std::optional<std::wstring> FormatPromptText(std::wstring_view format,
                                             std::initializer_list<PromptArg> args) {
  std::wstring result;
  const PromptArg* next = args.begin();
  for (std::size_t at = 0; at < format.size();) {
    const wchar_t character = format[at++];
    if (character != L'%') {
      result.push_back(character);
      continue;
    }
    if (at < format.size() && format[at] == L'%') {
      result.push_back(L'%');
      ++at;
      continue;
    }
    Conversion conversion;
    if (!ParseConversion(format, at, conversion)) return std::nullopt;
    // FormatOne reads the argument by the conversion's kind, so a missing or different one has to
    // be caught first.
    if (next == args.end() || next->kind() != conversion.kind) return std::nullopt;
    result += FormatOne(conversion, *next++);
  }
  // Arguments left over refuse the whole text too.
  if (next != args.end()) return std::nullopt;
  return result;
}
