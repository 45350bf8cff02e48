#include "frame/ansi_text.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves unassigned keep their value.
constexpr wchar_t kHighControlBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t ByteToWide(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControlBlock[byte - 0x80];
  return static_cast<wchar_t>(byte);
}

char WideToByte(wchar_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<char>(character);
  }
  for (int i = 0; i < 32; ++i) {
    if (kHighControlBlock[i] == character) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

int ActiveCodePage() { return 1252; }

const CodePageInfo& ActiveCodePageInfo() {
  static const CodePageInfo windows1252{};
  return windows1252;
}

int IsLeadByteOf(const CodePageInfo& codePage, int byte) {
  for (int range = 0; range < 5; ++range) {
    const unsigned char first = codePage.leadByteRanges[2 * range];
    const unsigned char last = codePage.leadByteRanges[2 * range + 1];
    if (first == 0 && last == 0) break;
    if (byte >= first && byte <= last) return 1;
  }
  return 0;
}

int IsMbcsLeadByte(int byte) {
  const CodePageInfo& codePage = ActiveCodePageInfo();
  if (codePage.maxCharSize == 1) return 1;
  return IsLeadByteOf(codePage, byte);
}

std::wstring AnsiToWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (char byte : text) wide.push_back(ByteToWide(static_cast<unsigned char>(byte)));
  return wide;
}

std::string WideToAnsi(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t character : text) narrow.push_back(WideToByte(character));
  return narrow;
}

wchar_t* AnsiToWide(const char* text, wchar_t* buffer, std::size_t capacity) {
  if (text == nullptr || buffer == nullptr) return nullptr;
  const std::wstring wide = AnsiToWide(std::string_view(text));
  if (wide.size() >= capacity) return nullptr;
  wide.copy(buffer, wide.size());
  buffer[wide.size()] = 0;
  return buffer;
}

char* WideToAnsi(const wchar_t* text, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return nullptr;
  buffer[0] = 0;
  if (text == nullptr) return nullptr;
  const std::string narrow = WideToAnsi(std::wstring_view(text));
  if (narrow.size() >= capacity) return nullptr;
  narrow.copy(buffer, narrow.size());
  buffer[narrow.size()] = 0;
  return buffer;
}
