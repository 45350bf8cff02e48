/*
 * Loads SHX fonts into a small cache and looks up shape definitions in them. A name becomes a
 * path, the path a stream, and the header's signature picks one of three index readers; only a
 * font whose index was read completely enters the cache. Shapes files and unifonts then answer
 * pointers into their own memory, while a bigfont reads each definition from its open file into a
 * borrowed buffer. These buffers pass between the fonts and one shared free list, so a bigfont
 * shape must be finished with before its buffer is given back.
 */
#include "rasterize/shx_font.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

#include "frame/ansi_text.h"
#include "frame/command_output.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/support_file.h"
#include "platform/files/regular_file.h"
#include "platform/host/database/resbuf.h"
#include "platform/host/editor/dcl_dialogs.h"
#include "platform/host/editor/sysvars.h"

namespace {

constexpr int kCacheSlots = 6;
// A bigfont definition is shorter than this; longer index entries are dropped.
constexpr std::uint32_t kLongestDefinition = 32768;

// The slots own the fonts, so a pointer to a font holds only until its slot is emptied or reused.
struct FontCacheRecord {
  std::array<std::unique_ptr<ShxFont>, kCacheSlots> slots;
  std::uint32_t counter = 0;
};
FontCacheRecord FontCache;

// Definition buffers given back by any font, reused by the next lookup that fits.
std::vector<std::unique_ptr<std::vector<std::uint8_t>>> FreeBuffers;

// The degree, plus-minus and diameter codes of fonts of version 1.0, from the prompt file.
std::array<int, 3> SpecialCodes10 = {127, 128, 129};

const char kShapesSignature[] = "AutoCAD-86 shapes";
const char kUniFontSignature[] = "AutoCAD-86 unifont";
const char kBigFontSignature[] = "AutoCAD-86 bigfont";

void LoadSpecialCodes() {
  for (int i = 0; i < 3; ++i) SpecialCodes10[i] = static_cast<int>(std::wcstol(PromptText(prompt::kSpecialCodeFirst + i), nullptr, 10));
}

std::wstring ShownName(const std::string& name) { return AnsiToWide(name.empty() ? "Unknown.shx" : name); }

void Report(int prompt, const std::string& name) {
  PromptLine(FormatPrompt(prompt, {ShownName(name)}).c_str());
}

void Report(int prompt, const std::string& name, const std::wstring& what) {
  PromptLine(FormatPrompt(prompt, {ShownName(name), what}).c_str());
}

std::wstring CodeOrName(std::int32_t code, const char* name) {
  if (name != nullptr && name[0] != 0) return AnsiToWide(name);
  return std::to_wstring(code);
}

// The last component of a path (a drawing never names a folder to read fonts from).
std::string LastComponent(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string WithExtension(const std::string& name) {
  // A dot anywhere in the last component counts as an extension: "fonts\romans" becomes
  // "romans.shx", "txt.v2" stays. Applying this twice changes nothing, so both OpenShxFont and
  // FindShxFont may do it.
  std::string result = LastComponent(name);
  if (result.find('.') == std::string::npos) result += ".shx";
  return result;
}

// Numbers in the file are little-endian: the bytes 0x34 0x12 give 0x1234.
std::uint16_t U16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }
std::uint32_t U32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(U16(bytes)) | (static_cast<std::uint32_t>(U16(bytes + 2)) << 16);
}

bool ReadExactly(std::FILE* file, void* into, std::size_t size) {
  return size == 0 || std::fread(into, 1, size, file) == size;
}

// The version written at the header's byte `at`: 10, 11, or 0 after the host's failure report.
std::int16_t ReadVersion(const char* header, int at) {
  if (std::strncmp(header + at, "1.0", 3) == 0) return 10;
  if (std::strncmp(header + at, "1.1", 3) == 0) return 11;
  zcdbFail(L"\nFont file version not recognized.\n");
  return 0;
}

// The code a shapes file or unifont holds for the text layout's degree, plus-minus and diameter.
std::int32_t FontCode(const ShxFont& font, std::int32_t code) {
  if (code < 5000 || code > 5002) return code;
  const int i = code - 5000;
  // For plus-minus, 5001, i is 1: version 1.0 answers the prompt file's second number, 1.1 answers
  // 257, others 177. Unifonts keep version 0 and so take the last set.
  if (font.version == 10) return SpecialCodes10[i];
  if (font.version == 11) return 256 + i;
  static const std::int32_t others[3] = {176, 177, 8709};
  return others[i];
}

// The length of the name that starts the definition, or -1 when no terminator lies within it.
std::ptrdiff_t NameLength(const std::uint8_t* definition, std::size_t length) {
  if (length == 0) return -1;
  const void* end = std::memchr(definition, 0, length);
  return end == nullptr ? -1 : static_cast<const std::uint8_t*>(end) - definition;
}

ShxShape AfterName(const std::uint8_t* definition, std::size_t length) {
  const std::ptrdiff_t name = NameLength(definition, length);
  // No bytes means not found. A definition of 8 bytes that starts with "AB" and its zero yields
  // the 5 bytes from offset 3.
  if (name < 0) return {};
  return ShxShape{definition + name + 1, length - static_cast<std::size_t>(name) - 1};
}

bool NameMatches(const std::uint8_t* definition, std::size_t length, const char* name) {
  const std::ptrdiff_t own = NameLength(definition, length);
  // The terminator must be found first, so that strcmp stops inside the definition.
  return own >= 0 && std::strcmp(reinterpret_cast<const char*>(definition), name) == 0;
}

// Shapes files and unifonts: the definition of the code (or name), without the '?' fallback.
ShxShape FindInMemory(const ShxFont& font, std::int32_t code, const char* name) {
  std::size_t at = 0;
  for (const ShxIndexEntry& entry : font.index) {
    const std::uint8_t* definition = font.definitions.data() + at;
    // The index holds no offsets for these fonts; each start is the sum of the lengths before it.
    // With lengths 10, 20 and 5 the third definition starts at 30. This step must stay ahead of
    // the `continue`, or later entries would be read from the wrong place.
    at += entry.length;
    const bool match = name != nullptr ? NameMatches(definition, entry.length, name) : entry.code == code;
    if (!match) continue;
    const ShxShape shape = AfterName(definition, entry.length);
    // A match without a terminated name is passed over, so the first usable one of several
    // duplicates wins.
    if (shape.bytes != nullptr) return shape;
  }
  return {};
}

// First fit from the shared list, else a new buffer. Only the owning pointer moves, so the bytes
// of shapes taken earlier stay in place when the font's list grows.
std::vector<std::uint8_t>& TakeBuffer(ShxFont& font) {
  for (auto it = FreeBuffers.begin(); it != FreeBuffers.end(); ++it) {
    if ((*it)->size() >= static_cast<std::size_t>(font.bufferSize)) {
      font.buffers.push_back(std::move(*it));
      FreeBuffers.erase(it);
      return *font.buffers.back();
    }
  }
  font.buffers.push_back(std::make_unique<std::vector<std::uint8_t>>(static_cast<std::size_t>(font.bufferSize)));
  return *font.buffers.back();
}

// Bigfonts: reads the entry's definition into the buffer; false after a message.
bool ReadBigFontDefinition(ShxFont& font, const ShxIndexEntry& entry, std::vector<std::uint8_t>& buffer,
                           const std::wstring& what) {
  if (font.file == nullptr || std::fseek(font.file, static_cast<long>(entry.offset), SEEK_SET) != 0) {
    Report(456, font.name, what);
    return false;
  }
  // The length fits: bufferSize is the longest indexed definition plus 15, and TakeBuffer gives
  // nothing smaller.
  if (!ReadExactly(font.file, buffer.data(), entry.length)) {
    Report(457, font.name, what);
    return false;
  }
  return true;
}

// On success the buffer stays last in the font's list until ReleaseShapeBuffer. On failure it goes
// back here, so a caller without a shape has nothing to release.
ShxShape FindInBigFont(ShxFont& font, std::int32_t code, const char* name) {
  std::vector<std::uint8_t>& buffer = TakeBuffer(font);
  const std::wstring what = CodeOrName(code, name);
  for (const ShxIndexEntry& entry : font.index) {
    // By code only matching entries are read from the file. By name each definition has to be read
    // until one fits, since the names lie in the definitions.
    if (name == nullptr && entry.code != code) continue;
    if (!ReadBigFontDefinition(font, entry, buffer, what)) {
      ReleaseShapeBuffer(&font);
      return {};
    }
    if (name != nullptr && !NameMatches(buffer.data(), entry.length, name)) continue;
    const ShxShape shape = AfterName(buffer.data(), entry.length);
    if (shape.bytes != nullptr) return shape;
  }
  ReleaseShapeBuffer(&font);
  return {};
}

ShxShape FindDefinition(ShxFont& font, std::int32_t code, const char* name) {
  // An empty name means a lookup by code; further down only a null pointer says so.
  if (name != nullptr && name[0] == 0) name = nullptr;
  if (font.kind == kShxBigFont) return FindInBigFont(font, code, name);
  return FindInMemory(font, code, name);
}

// What the header promised and the file holds after it.
struct Remaining {
  std::FILE* file;
  std::uint64_t bytes;
  bool Read(void* into, std::uint64_t size) {
    if (size > bytes || !ReadExactly(file, into, static_cast<std::size_t>(size))) return false;
    bytes -= size;
    return true;
  }
};

bool ReadShapesIndex(ShxFont& font, Remaining& rest, std::uint16_t count) {
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(count) * 4);
  if (!rest.Read(raw.data(), raw.size())) return false;
  std::uint64_t total = 0;
  font.index.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    font.index[i] = ShxIndexEntry{U16(&raw[i * 4]), U16(&raw[i * 4 + 2]), 0};
    total += font.index[i].length;
  }
  // Checked before the allocation, so damaged lengths cannot ask for more memory than the file has
  // bytes.
  if (total > rest.bytes) return false;
  font.definitions.resize(static_cast<std::size_t>(total));
  return rest.Read(font.definitions.data(), total);
}

// Each record carries its code and length in front of its bytes. The definitions are moved
// together over these headers, giving the back-to-back layout that FindInMemory relies on.
bool ReadUniFontIndex(ShxFont& font, Remaining& rest, std::uint32_t count, std::uint16_t informationLength) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(rest.bytes));
  if (!rest.Read(data.data(), data.size()) || informationLength > data.size()) return false;
  // The information block has no record header and becomes shape 0. It counts towards `count`: a
  // count of 3 lets at most two records follow.
  font.index.push_back(ShxIndexEntry{0, informationLength, 0});
  std::size_t read = informationLength;
  std::size_t kept = informationLength;
  while (font.index.size() < count && data.size() - read >= 4) {
    const std::uint16_t code = U16(&data[read]);
    const std::uint16_t length = U16(&data[read + 2]);
    read += 4;
    // A record longer than what is left ends the font.
    if (length > data.size() - read) break;
    // Source and target may overlap, hence memmove. With 10 information bytes and a first record
    // of length 6, the header lies at 10 to 13 and the bytes 14 to 19 move to 10 to 15; then
    // `read` is 20 and `kept` 16.
    std::memmove(&data[kept], &data[read], length);
    font.index.push_back(ShxIndexEntry{code, length, 0});
    read += length;
    kept += length;
  }
  data.resize(kept);
  font.definitions = std::move(data);
  return true;
}

bool ReadBigFontIndex(ShxFont& font, Remaining& rest, std::uint16_t rangeCount, std::uint64_t fileSize) {
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(rangeCount) * 4);
  if (!rest.Read(raw.data(), raw.size())) return false;
  for (std::size_t i = 0; i < rangeCount; ++i) {
    font.escapeRanges.push_back(raw[i * 4]);
    font.escapeRanges.push_back(raw[i * 4 + 2]);
  }
  std::uint64_t position = fileSize - rest.bytes;
  std::uint64_t firstDefinition = std::numeric_limits<std::uint64_t>::max();
  std::uint32_t longest = 0;
  // The index ends where the lowest definition begins. If the entries start at 100 and the lowest
  // offset is 180, at most ten are read.
  while (position < firstDefinition && rest.bytes > 0) {
    std::uint8_t entry[8];
    if (!rest.Read(entry, sizeof entry)) return false;
    position += sizeof entry;
    const ShxIndexEntry read{U16(entry), U16(entry + 2), U32(entry + 4)};
    // Skipped before its offset is looked at, or an empty entry with offset 0 would end the index
    // at once.
    if (read.length == 0) continue;
    // Lowered before the next test, so that even a dropped entry marks where the index must end.
    if (read.offset < firstDefinition) firstDefinition = read.offset;
    if (read.length >= kLongestDefinition || std::uint64_t{read.offset} + read.length > fileSize) continue;
    font.index.push_back(read);
    if (read.length > longest) longest = read.length;
  }
  font.bufferSize = static_cast<std::int32_t>(longest + 15);
  return true;
}

// Puts the font into the first free slot, or in place of the one used longest ago.
ShxFont* Cache(std::unique_ptr<ShxFont> font) {
  int slot = -1;
  for (int i = 0; i < kCacheSlots && slot < 0; ++i) {
    if (!FontCache.slots[i]) slot = i;
  }
  if (slot < 0) {
    // A full cache gives up the font with the smallest stamp. Pointers to it, and shapes taken
    // from it, are invalid from then on.
    slot = 0;
    for (int i = 1; i < kCacheSlots; ++i) {
      if (FontCache.slots[i]->useStamp < FontCache.slots[slot]->useStamp) slot = i;
    }
    FreeShxFont(FontCache.slots[slot].get());
  }
  FontCache.slots[slot] = std::move(font);
  return FontCache.slots[slot].get();
}

// Takes the metrics from shape 0. When that is missing they stay 0, and DrawShxString refuses a
// font whose `above` is 0.
void ReadFontInformation(ShxFont& font) {
  const ShxShape information = FindDefinition(font, 0, nullptr);
  if (information.bytes == nullptr) {
    Report(453, font.path);
    return;
  }
  const std::uint8_t* bytes = information.bytes;
  const std::size_t length = information.length;
  // Bytes beyond the shape's end count as 0. In a bigfont 8 0 2 6 gives above 8, below 8, modes 2
  // and width 6.
  font.above = length > 0 ? bytes[0] : 0;
  font.below = length > 1 ? bytes[1] : 0;
  font.modes = length > 2 ? bytes[2] : 0;
  if (font.kind == kShxBigFont) {
    if (font.below == 0) font.below = font.above;
    font.width = length > 3 ? bytes[3] : 0;
  }
  // Released only after the bytes are copied, since the buffer may then serve another font. Fonts
  // held in memory have no buffer, and nothing happens.
  ReleaseShapeBuffer(&font);
}

}  // namespace

ShxFont::~ShxFont() {
  if (file != nullptr) std::fclose(file);
}

// `name` keeps the requested name even when a substitute is found, so OpenShxFont caches the
// substitute under the request and finds it there the next time.
int FindShxFont(std::string& name, std::string& path) {
  name = WithExtension(name);
  if (jov_FindFile(name.c_str(), path) == RTNORM) return 1;
  resbuf value{};
  if (zcedGetVar(L"FONTALT", &value) == RTNORM && value.restype == RTSTR && value.resval.rstring != nullptr) {
    const std::string alternative = WithExtension(WideToAnsi(value.resval.rstring));
    std::free(value.resval.rstring);
    if (!alternative.empty() && jov_FindFile(alternative.c_str(), path) == RTNORM) return 1;
  }
  if (jov_FindFile("simplex.shx", path) == RTNORM) return 1;
  Report(449, name);
  return 0;
}

ShxFont* LoadShxFont(int streamOnly, const std::string& path) {
  std::FILE* file = IsRegularFile(path.c_str()) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (file == nullptr) {
    Report(450, path);
    return nullptr;
  }
  return LoadShxFontStream(streamOnly, file, path);
}

ShxFont* LoadShxFontStream(int streamOnly, std::FILE* file, const std::string& path) {
  auto font = std::make_unique<ShxFont>();
  // The font owns the stream from here on, so every early return closes it through the destructor.
  font->file = file;
  font->path = path;
  std::uint64_t fileSize = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    fileSize = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }
  std::rewind(file);
  char header[26] = {};
  std::uint8_t numbers[6];
  std::uint64_t headerSize = 24;
  bool read = ReadExactly(file, header, 24);
  // The signature line takes 24 bytes in a shapes file and 25 where the kind's name is one letter
  // longer. A line feed at index 23 shows that one more byte belongs to it.
  if (read && header[23] == '\n') {
    read = ReadExactly(file, header + 24, 1);
    headerSize = 25;
  }
  if (!read || !ReadExactly(file, numbers, sizeof numbers)) {
    Report(451, path);
    return nullptr;
  }
  header[23] = 0;
  // A file of 1000 bytes with a 25-byte header leaves 969 to read.
  Remaining rest{file, fileSize >= headerSize + 6 ? fileSize - headerSize - 6 : 0};
  bool complete = false;
  if (std::strncmp(header, kShapesSignature, sizeof kShapesSignature - 1) == 0) {
    font->kind = kShxShapes;
    font->version = ReadVersion(header, 18);
    complete = ReadShapesIndex(*font, rest, U16(numbers + 4));
  } else if (std::strncmp(header, kUniFontSignature, sizeof kUniFontSignature - 1) == 0) {
    font->kind = kShxUniFont;
    complete = ReadUniFontIndex(*font, rest, U32(numbers), U16(numbers + 4));
  } else if (std::strncmp(header, kBigFontSignature, sizeof kBigFontSignature - 1) == 0) {
    font->kind = kShxBigFont;
    font->version = ReadVersion(header, 19);
    complete = ReadBigFontIndex(*font, rest, U16(numbers + 4), fileSize);
  } else {
    Report(452, path);
    return nullptr;
  }
  if (!complete) {
    Report(451, path);
    return nullptr;
  }
  // Caching comes last, so a refused file pushes no loaded font out.
  ShxFont* cached = Cache(std::move(font));
  if (streamOnly == 0) ReadFontInformation(*cached);
  return cached;
}

ShxFont* OpenShxFont(int streamOnly, std::string& name, ShxFontMetrics& metrics) {
  LoadSpecialCodes();
  name = WithExtension(name);
  ShxFont* font = nullptr;
  for (auto& slot : FontCache.slots) {
    if (slot && slot->name == name) font = slot.get();
  }
  if (font != nullptr) {
    // A bigfont needs its file for lookups, but DrawShxString closes it after each string. It is
    // opened again here, and a stream still open is closed first so that it does not leak.
    if (font->kind == kShxBigFont) {
      CloseShxFontFile(font);
      font->file = IsRegularFile(font->path.c_str()) ? std::fopen(font->path.c_str(), "rb") : nullptr;
      if (font->file == nullptr) {
        Report(450, font->path);
        return nullptr;
      }
    }
  } else {
    std::string path;
    if (FindShxFont(name, path) == 0) return nullptr;
    font = LoadShxFont(streamOnly, path);
    if (font == nullptr) return nullptr;
    font->name = name;
    std::string twin = LastComponent(path);
    if (twin.size() >= 3) {
      twin.replace(twin.size() - 3, 3, "pfb");
      std::string found;
      if (jov_FindFile(twin.c_str(), found) == RTNORM) font->outline = 1;
    }
  }
  // Stamped on cache hits too, so the eviction goes by last use and not by load order.
  font->useStamp = FontCache.counter++;
  metrics = ShxFontMetrics{font->above, font->below, font->modes};
  return font;
}

ShxShape GetShxShape(ShxFont* font, std::int32_t code, const char* name) {
  if (font == nullptr) {
    Report(449, "unnamed .shx");
    return {};
  }
  // A bigfont miss returns without the '?' shape, so that DrawShxString can try the main font
  // instead.
  if (font->kind == kShxBigFont) return FindDefinition(*font, code, name);
  const std::int32_t own = FontCode(*font, code);
  ShxShape shape = FindDefinition(*font, own, name);
  if (shape.bytes == nullptr) shape = FindDefinition(*font, '?', nullptr);
  if (shape.bytes == nullptr) Report(455, font->name, CodeOrName(code, name));
  return shape;
}

int IsBigFontLeadByte(const ShxFont* font, int byte) {
  if (font == nullptr) return 0;
  for (std::size_t i = 0; i + 1 < font->escapeRanges.size(); i += 2) {
    if (font->escapeRanges[i] <= byte && byte <= font->escapeRanges[i + 1]) return 1;
  }
  return 0;
}

// Clearing the pointer allows repeated calls and keeps the destructor from closing the stream
// twice. The font stays cached with its index.
void CloseShxFontFile(ShxFont* font) {
  if (font == nullptr || font->file == nullptr) return;
  std::fclose(font->file);
  font->file = nullptr;
}

// The buffers form a stack, so nested shapes must be released in the reverse order of their
// lookup.
void ReleaseShapeBuffer(ShxFont* font) {
  if (font == nullptr || font->buffers.empty()) return;
  FreeBuffers.push_back(std::move(font->buffers.back()));
  font->buffers.pop_back();
}

void FreeShxFont(ShxFont* font) {
  if (font == nullptr) return;
  for (auto& slot : FontCache.slots) {
    if (slot.get() == font) {
      slot.reset();
      return;
    }
  }
}

ShxFont* CachedShxFont(int slot) {
  return slot >= 0 && slot < kCacheSlots ? FontCache.slots[slot].get() : nullptr;
}
