// Narrow texts of the system's ANSI code page (Windows-1252 on this port) and their wide forms.
// Prompt files and configuration files hold narrow text; everything shown to the user is wide.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the prompt reader needs to know of a code page: how many bytes a character may take and
// which bytes start a two-byte character (pairs of first and last byte, ended by a 0, 0 pair).
struct CodePageInfo {
  int maxCharSize = 1;
  unsigned char leadByteRanges[12] = {};
};

// The number of the code page every conversion uses: 1252.
int ActiveCodePage();

// The system's ANSI code page: single-byte Windows-1252.
const CodePageInfo& ActiveCodePageInfo();

// 1 when the byte lies in one of the first five lead-byte ranges of the code page, else 0.
int IsLeadByteOf(const CodePageInfo& codePage, int byte);

// With the active code page: 1 for every byte when it is a single-byte page, otherwise whether
// the byte starts a two-byte character.
int IsMbcsLeadByte(int byte);

// Windows-1252 to wide text and back. Bytes without a character in the code page keep their
// value, as the system's own conversion does; wide characters without a byte become '?'.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// The same conversions into a caller's buffer of `capacity` characters (bytes), terminator
// included. They answer the buffer, or null when the text does not fit; the narrow form then
// leaves the buffer empty.
wchar_t* AnsiToWide(const char* text, wchar_t* buffer, std::size_t capacity);
char* WideToAnsi(const wchar_t* text, char* buffer, std::size_t capacity);
