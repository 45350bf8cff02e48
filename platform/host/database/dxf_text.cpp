/*
 * Checks the group structure of a DXF stream before anything else reads it, and turns text to and
 * from the escapes that DXF values use. CheckDxfGroups takes the stream two lines at a time and
 * tests each value by the kind of its code, with ParseInteger and ReadDxfReal for the numbers. The
 * decoding functions share EscapedUnit, which recognises one escape. One pair of functions escapes
 * whatever is outside printable ASCII; the other touches only a narrow range of code units and
 * leaves the rest as UTF-8.
 */
#include "platform/host/database/dxf_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/host/database/dxf_group.h"
#include "platform/numbers/classic_numbers.h"

namespace {

std::string Trim(const std::string& line) {
  std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// The whole text must be an integer: "12a", an empty text and a number beyond 64 bits are refused.
// `errno` is cleared first because strtoll sets it on overflow but does not reset it.
bool ParseInteger(const std::string& text, long long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}


// Groups whose value the DXF library takes as the number of items to make room for before it
// reads them, by entity.
bool IsDeclaredCount(const std::string& entity, long long code) {
  // The entity decides what a code means: 72 is a count in a SPLINE but not in a TEXT.
  if (entity == "LWPOLYLINE") return code == 90;
  if (entity == "SPLINE") return code == 72 || code == 73 || code == 74;
  if (entity == "LEADER") return code == 76;
  if (entity == "HATCH")
    return code == 91 || code == 93 || code == 95 || code == 96 || code == 97 || code == 98;
  return false;
}

// Where a count was declared, kept for the message. The value starts at 0, so counts of zero or
// less are not recorded.
struct DeclaredCount {
  std::string entity;
  long long code = 0, value = 0, line = 0;
};

// The code unit of the "\U+XXXX" escape at `at`, or -1 where none stands.
long EscapedUnit(const std::wstring& text, std::size_t at) {
  // An escape takes seven characters, with four hexadecimal digits in either case. "\U+00E9" gives
  // 14 * 16 + 9 = 233. The length is tested first, so a cut-off escape at the end counts as plain
  // text.
  if (at + 7 > text.size() || text[at] != L'\\' || text[at + 1] != L'U' || text[at + 2] != L'+') return -1;
  long value = 0;
  for (std::size_t k = at + 3; k < at + 7; ++k) {
    const wchar_t c = text[k];
    const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10
                    : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

// The parse must reach the end of the trimmed text, so "1.5mm" is refused. `number` may have been
// written even when the answer is false.
bool ReadDxfReal(const std::string& value, double& number) {
  const std::string text = Trim(value);
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  number = ReadDecimal(text.c_str(), &end);
  // A number too small for a normal double reads as the nearest one the type holds (the range
  // error of an underflow); one too large for any is no number.
  return (errno == 0 || errno == ERANGE) && end && *end == '\0' && std::isfinite(number);
}

bool CheckDxfGroups(std::istream& in, std::string& reason) {
  std::string codeLine, valueLine;
  long long lineNumber = 0;
  bool sawEof = false;
  std::string entity;
  long long groups = 0;
  // The largest declared count: no count may exceed the groups that could hold its items.
  DeclaredCount largest;
  // Measures the line as read, before trimming: 1023 bytes pass and 1024 do not. `lineNumber` must
  // already count the line, as the message names it.
  auto tooLong = [&](const std::string& line) {
    if (line.size() <= kLongestDxfLine) return false;
    reason = "line " + std::to_string(lineNumber) + " is " + std::to_string(line.size()) +
             " characters long, more than the " + std::to_string(kLongestDxfLine) +
             " a DXF line may hold";
    return true;
  };
  while (std::getline(in, codeLine)) {
    ++lineNumber;
    if (tooLong(codeLine)) return false;
    std::string codeText = Trim(codeLine);
    long long code = 0;
    // One blank line at the very end, after "0 EOF", is accepted. Before EOF a blank code line
    // fails as a broken group below.
    if (codeText.empty() && in.peek() == EOF && sawEof) break;
    // A code line without its end of line, before "0 EOF", is part of a code: the file was cut.
    if (in.eof() && !sawEof) {
      reason = "broken DXF group at line " + std::to_string(lineNumber) +
               ": the file ends within a group code (it is cut short)";
      return false;
    }
    // The range also makes the later conversion of the code to int lossless.
    if (!ParseInteger(codeText, code) || code < -5 || code > 1071) {
      reason = "broken DXF group at line " + std::to_string(lineNumber) + ": \"" +
               codeText.substr(0, 40) + "\" is not a group code";
      return false;
    }
    if (!std::getline(in, valueLine)) {
      reason = "broken DXF group at line " + std::to_string(lineNumber) + ": the value of group " +
               std::to_string(code) + " is missing (the file is cut short)";
      return false;
    }
    ++lineNumber;
    if (tooLong(valueLine)) return false;
    ++groups;
    std::string value = Trim(valueLine);
    ResbufValueKind kind = ResbufKindOf(int(code));
    bool ok = true;
    double real = 0;
    if (kind == ResbufValueKind::kPoint || kind == ResbufValueKind::kReal) ok = ReadDxfReal(value, real);
    if (kind == ResbufValueKind::kShort || kind == ResbufValueKind::kLong ||
        kind == ResbufValueKind::kInt64) {
      long long integer = 0;
      ok = ParseInteger(value, integer);
    }
    if (!ok) {
      reason = "broken DXF group at line " + std::to_string(lineNumber) + ": \"" +
               value.substr(0, 40) + "\" is not a number, which group " + std::to_string(code) +
               " holds";
      return false;
    }
    // Counts are judged by the entity they stand in, so the name is remembered until the next
    // group 0.
    if (code == 0) entity = value;
    long long count = 0;
    // Only a strictly larger count replaces the one held, so among equal counts the first is
    // reported. The comparison with the number of groups must wait until the whole stream is read.
    if (IsDeclaredCount(entity, code) && ParseInteger(value, count) && count > largest.value)
      largest = DeclaredCount{entity, code, count, lineNumber};
    if (code == 0 && value == "EOF") sawEof = true;
    else if (sawEof) {
      reason = "broken DXF group at line " + std::to_string(lineNumber) + ": groups after EOF";
      return false;
    }
  }
  // Reading to the end leaves the stream in a failed state, in which seekg does nothing; the state
  // has to be cleared first.
  in.clear();
  in.seekg(0);
  if (!sawEof) {
    reason = "the file ends without \"0 EOF\" (it is cut short)";
    return false;
  }
  // A polyline that declares 1000000 vertices in a file of 500 groups is refused here, before room
  // is made for them.
  if (largest.value > groups) {
    reason = "line " + std::to_string(largest.line) + ": the " + largest.entity + " declares " +
             std::to_string(largest.value) + " items (group " + std::to_string(largest.code) +
             "), more than the file's " + std::to_string(groups) + " groups hold";
    return false;
  }
  return true;
}

// Printable ASCII is written as it is. Control characters are escaped like the rest, so a line
// break becomes "\U+000A" and cannot split the value line.
std::string EscapeDxfText(const std::wstring& text) {
  std::string out;
  auto escape = [&out](unsigned unit) {
    char written[16];
    std::snprintf(written, sizeof written, "\\U+%04X", unit);
    out += written;
  };
  for (wchar_t c : text) {
    const auto point = static_cast<unsigned>(c);
    // Beyond the last Unicode code point there is no UTF-16 pair to write, so a question mark
    // stands in.
    if (point > 0x10FFFF) {
      out += '?';
    } else if (point > 0xFFFF) {
      // Beyond the four digits of an escape (an emoji in a file name): the character's UTF-16
      // pair, as a program that keeps its text in UTF-16 writes it.
      escape(0xD800 + ((point - 0x10000) >> 10));
      // For U+1F600 the offset is 0xF600: its upper bits 0x3D give D83D and its lower ten bits
      // 0x200 give DE00.
      escape(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else if (c >= 32 && c < 127) {
      out += char(c);
    } else {
      escape(point);
    }
  }
  return out;
}

std::wstring UnescapeDxfText(const std::string& text) {
  const std::wstring wide = Utf8ToWide(text);
  std::wstring out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const long unit = EscapedUnit(wide, i);
    if (unit < 0) {
      out += wide[i];
      continue;
    }
    // Moves to the last of the escape's seven characters; the loop's own step passes it. A second
    // half of a pair would therefore begin at `i + 1`.
    i += 6;
    // A UTF-16 pair is one character.
    const long low = unit >= 0xD800 && unit <= 0xDBFF ? EscapedUnit(wide, i + 1) : -1;
    if (low >= 0xDC00 && low <= 0xDFFF) {
      // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      i += 7;
    } else {
      // Half of a pair without its partner is kept as a unit of its own, which lets the bytes kept
      // in file names come through.
      out += static_cast<wchar_t>(unit);
    }
  }
  return out;
}

namespace {

// The -1 that EscapedUnit gives for no escape falls outside the range too, so callers need no
// separate test.
bool IsKeptByte(long unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

}  // namespace

std::string EscapeNameBytes(const std::wstring& text) {
  std::string out;
  // Ordinary characters gather here and are converted together. The kept units are lone halves of
  // UTF-16 pairs, which have no valid UTF-8 form, so they are written as escapes between the runs.
  std::wstring run;
  for (wchar_t c : text) {
    if (!IsKeptByte(static_cast<long>(c))) {
      run += c;
      continue;
    }
    out += WideToUtf8(run);
    run.clear();
    char written[16];
    std::snprintf(written, sizeof written, "\\U+%04X", static_cast<unsigned>(c));
    out += written;
  }
  return out + WideToUtf8(run);
}

std::wstring UnescapeNameBytes(const std::string& text) {
  const std::wstring wide = Utf8ToWide(text);
  std::wstring out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const long unit = EscapedUnit(wide, i);
    // Other escapes stay as written: "\U+00E9" in a name remains seven characters, while "\U+DCE9"
    // becomes one unit again.
    if (!IsKeptByte(unit)) {
      out += wide[i];
      continue;
    }
    out += static_cast<wchar_t>(unit);
    i += 6;
  }
  return out;
}
