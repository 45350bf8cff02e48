// Compiled vector fonts and shape files (SHX): found on the support path, read whole (shapes files
// and unifonts) or by index (bigfonts, whose definitions stay in the file), kept in a cache of six
// fonts, and handed out one shape definition at a time by code or by name. File names are narrow
// text of the ANSI code page. Every length, count and offset is checked against the file before
// it is used: a damaged font is refused or yields only the definitions that lie whole in it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

enum : std::int16_t { kShxShapes = 0, kShxBigFont = 1, kShxUniFont = 2 };

// One index entry: the code, the definition's length (name included) and, in a bigfont, where
// the definition lies in the file.
struct ShxIndexEntry {
  std::uint16_t code;
  std::uint16_t length;
  std::uint32_t offset;
};

// The definition bytes of one shape after its name; `bytes` is none when nothing was found.
struct ShxShape {
  const std::uint8_t* bytes = nullptr;
  std::size_t length = 0;
};

struct ShxFontMetrics {
  std::int32_t above = 0;
  std::int32_t below = 0;
  std::int32_t modes = 0;
};

struct ShxFont {
  std::uint32_t useStamp = 0;
  std::string name;                 // as requested, with ".shx" added where it had no '.'
  std::string path;                 // the file found
  std::FILE* file = nullptr;        // a bigfont reads its definitions from it
  std::vector<std::uint8_t> escapeRanges;  // bigfont: pairs of first and last lead byte
  std::int32_t bufferSize = 0;      // bigfont: longest definition + 15
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> buffers;  // in use, most recent last
  std::vector<std::uint8_t> definitions;  // shapes and unifont: every definition back to back
  std::int16_t kind = kShxShapes;
  std::uint8_t above = 0, below = 0, modes = 0;
  std::uint8_t width = 0;           // bigfont: the character width of shape 0 (0 when it has none)
  std::int16_t version = 0;         // 10 for "1.0", 11 for "1.1", 0 otherwise
  std::int16_t outline = 0;         // a Type 1 twin (".pfb") lies on the support path
  std::vector<ShxIndexEntry> index; // in definition order
  ~ShxFont();
};

// Opens the named font (from the cache, else found and loaded). With streamOnly non-zero its
// shape 0 is not read. The name buffer gains ".shx" where it had no '.'. None after a message.
ShxFont* OpenShxFont(int streamOnly, std::string& name, ShxFontMetrics& metrics);
// The shape's definition by name when `name` is non-empty, else by code. Shapes files and
// unifonts answer the '?' shape for a code they lack.
ShxShape GetShxShape(ShxFont* font, std::int32_t code, const char* name);
// Finds the font file: the name (".shx" added where it had no '.'), then FONTALT's font, then
// "simplex.shx". 1 found (path filled), 0 after a message.
int FindShxFont(std::string& name, std::string& path);
// Reads the font at the path and caches it. None after a message.
ShxFont* LoadShxFont(int streamOnly, const std::string& path);
// The same on an open file, which the font takes over (closed on failure); `path` names it in
// messages.
ShxFont* LoadShxFontStream(int streamOnly, std::FILE* file, const std::string& path);
// 1 when the bigfont has escape ranges and the byte lies in one of them.
int IsBigFontLeadByte(const ShxFont* font, int byte);
void CloseShxFontFile(ShxFont* font);
// Gives the font's most recent definition buffer back to the shared free list.
void ReleaseShapeBuffer(ShxFont* font);
// Takes the font out of the cache and frees it (every font lives in the cache).
void FreeShxFont(ShxFont* font);
// The font in cache slot 0 to 5, or none.
ShxFont* CachedShxFont(int slot);
