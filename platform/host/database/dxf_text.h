// DXF text values: the group-pair structure check that runs before a file is read, and the
// \U+XXXX escapes that carry characters outside ASCII in DXF files of this version.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

// The DXF library reads a line into a buffer of 1,024 bytes and never gets past a longer one:
// no line of a DXF file read or written has more bytes than this.
constexpr std::size_t kLongestDxfLine = 1023;

// Checks that the stream holds well-formed DXF groups (a code line holding an integer code,
// then a value line; numbers where the code takes numbers) ending with "0 EOF", no line longer
// than the DXF library can read, and no entity declaring more items than the file has groups
// (the library makes room for them before reading). On failure answers false with the reason
// and the line. The stream is rewound.
bool CheckDxfGroups(std::istream& in, std::string& reason);

// A real number as the group check reads every number value: blanks and tabs around it are
// allowed, anything else is not. False when the value is no finite number.
bool ReadDxfReal(const std::string& value, double& number);

std::string EscapeDxfText(const std::wstring& text);
std::wstring UnescapeDxfText(const std::string& text);

// UTF-8 text in which only the bytes a file name kept from outside UTF-8 (U+DC80..U+DCFF) are
// written as the escapes above, and back: a drawing format that is UTF-8 throughout (JSON)
// keeps such a name's bytes the way DXF does, and every other character as it is.
std::string EscapeNameBytes(const std::wstring& text);
std::wstring UnescapeNameBytes(const std::string& text);
