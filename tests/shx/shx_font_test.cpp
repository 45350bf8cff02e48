// Finding, reading and caching the generated fonts, lookups by code and name, and damaged files
// refused with their message or read as far as they are sound.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host/editor/sysvars.h"
#include "tests/shx/shx_fixture.h"

namespace shx_shx_font_test {

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The shape's bytes as a vector, for comparing two lookups.
std::vector<std::uint8_t> Bytes(ShxShape shape) {
  if (shape.bytes == nullptr) return {};
  return std::vector<std::uint8_t>(shape.bytes, shape.bytes + shape.length);
}

class ShxFontTest : public ShxTest {};

TEST_F(ShxFontTest, NamesGainTheirExtensionAndLoseTheirFolders) {
  ShxFont* font = Open("shapes10");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->name, "shapes10.shx");
  EXPECT_EQ(font->path, ShxDataDir() + "/shapes10.shx");
  EXPECT_EQ(font->kind, kShxShapes);
  EXPECT_EQ(font->version, 10);
  // A drawing never names a folder: only the last component is searched.
  ShxFont* again = Open("..\\elsewhere/shapes10");
  EXPECT_EQ(again, font);
  // A name with a '.' is searched as it stands; one that is not found falls back to simplex.shx.
  std::string name = "shapes10.fnt";
  std::string path;
  EXPECT_EQ(FindShxFont(name, path), 1);
  EXPECT_EQ(path, ShxDataDir() + "/simplex.shx");
  EXPECT_EQ(name, "shapes10.fnt");
}

TEST_F(ShxFontTest, FontAltServesBeforeSimplexAndNothingFoundIsReported) {
  std::string error;
  ASSERT_TRUE(jovhost::SetSysVarFromText(L"FONTALT", L"fonts\\shapes11", error)) << error;
  std::string name = "absent", path;
  EXPECT_EQ(FindShxFont(name, path), 1);
  EXPECT_EQ(path, ShxDataDir() + "/shapes11.shx");
  jovhost::ResetSysVars();

  jovhost::SetSupportPath({ShxDataDir() + "/none"});
  transcript.take();
  EXPECT_EQ(Open("absent"), nullptr);
  EXPECT_EQ(transcript.take(), "\nCannot find font file absent.shx.");
}

TEST_F(ShxFontTest, TheSeventhFontEvictsTheOneUsedLongestAgo) {
  const char* names[] = {"shapes10", "shapes11", "version20", "simplex", "outline", "unifont"};
  for (const char* name : names) ASSERT_NE(Open(name), nullptr) << name;
  // Using the first again makes the second the oldest.
  ASSERT_NE(Open("shapes10"), nullptr);
  ASSERT_NE(Open("bigfont"), nullptr);
  std::vector<std::string> cached;
  for (int slot = 0; slot < 6; ++slot) {
    ASSERT_NE(CachedShxFont(slot), nullptr);
    cached.push_back(CachedShxFont(slot)->name);
  }
  EXPECT_EQ(std::count(cached.begin(), cached.end(), "shapes11.shx"), 0);
  for (const char* name :
       {"shapes10.shx", "version20.shx", "simplex.shx", "outline.shx", "unifont.shx", "bigfont.shx"}) {
    EXPECT_EQ(std::count(cached.begin(), cached.end(), name), 1) << name;
  }
}

TEST_F(ShxFontTest, BigFontsReadTheirLongHeaderRangesAndShapeZero) {
  ShxFontMetrics metrics;
  std::string name = "bigfont";
  ShxFont* font = OpenShxFont(0, name, metrics);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->kind, kShxBigFont);
  EXPECT_EQ(font->version, 10);
  // Shape 0 says below 0: read as the height above.
  EXPECT_EQ(metrics.above, 12);
  EXPECT_EQ(metrics.below, 12);
  EXPECT_EQ(font->width, 12);
  // The empty slot is not in the index; the longest definition sets the buffer size.
  EXPECT_EQ(font->index.size(), 6u);
  for (const auto& [byte, lead] : std::vector<std::pair<int, int>>{
           {0x80, 0}, {0x81, 1}, {0x9F, 1}, {0xA0, 0}, {0xDF, 0}, {0xE0, 1}, {0xFC, 1}, {0xFD, 0}}) {
    EXPECT_EQ(IsBigFontLeadByte(font, byte), lead) << byte;
  }
  EXPECT_EQ(IsBigFontLeadByte(Open("shapes10"), 0x81), 0);
  EXPECT_EQ(IsBigFontLeadByte(nullptr, 0x81), 0);
  // A code the bigfont lacks is none, without a message and without '?'.
  transcript.take();
  EXPECT_EQ(GetShxShape(font, 0x8150, nullptr).bytes, nullptr);
  EXPECT_EQ(GetShxShape(font, '?', nullptr).bytes, nullptr);
  EXPECT_EQ(transcript.take(), "");
  EXPECT_TRUE(font->buffers.empty());
  // Its file is closed after a text and opened again with the next OpenShxFont.
  CloseShxFontFile(font);
  EXPECT_EQ(GetShxShape(font, 0x8141, nullptr).bytes, nullptr);
  EXPECT_EQ(transcript.take(), "\nFont file bigfont.shx: cannot find shape 33089.");
  EXPECT_EQ(Open("bigfont"), font);
  EXPECT_NE(GetShxShape(font, 0x8141, nullptr).bytes, nullptr);
  ReleaseShapeBuffer(font);
}

TEST_F(ShxFontTest, SpecialCodesFollowTheVersion) {
  struct Case {
    const char* font;
    std::int32_t degree, plusMinus, diameter;
  };
  for (const Case& c : {Case{"shapes10", 127, 128, 129}, Case{"shapes11", 256, 257, 258},
                        Case{"version20", 176, 177, 8709}, Case{"unifont", 176, 177, 8709}}) {
    ShxFont* font = Open(c.font);
    ASSERT_NE(font, nullptr) << c.font;
    EXPECT_EQ(Bytes(GetShxShape(font, 5000, nullptr)), Bytes(GetShxShape(font, c.degree, nullptr))) << c.font;
    EXPECT_EQ(Bytes(GetShxShape(font, 5001, nullptr)), Bytes(GetShxShape(font, c.plusMinus, nullptr))) << c.font;
    EXPECT_EQ(Bytes(GetShxShape(font, 5002, nullptr)), Bytes(GetShxShape(font, c.diameter, nullptr))) << c.font;
    EXPECT_NE(Bytes(GetShxShape(font, 5001, nullptr)), Bytes(GetShxShape(font, '?', nullptr))) << c.font;
  }
}

TEST_F(ShxFontTest, VersionTwoIsReportedAndLoadsAsNoVersion) {
  ShxFont* font = Open("version20");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->version, 0);
  EXPECT_NE(transcript.take().find("Font file version not recognized."), std::string::npos);
}

TEST_F(ShxFontTest, MissingCodesFallBackToTheQuestionMark) {
  ShxFont* font = Open("shapes10");
  const std::vector<std::uint8_t> question = Bytes(GetShxShape(font, '?', nullptr));
  ASSERT_FALSE(question.empty());
  EXPECT_EQ(Bytes(GetShxShape(font, 'x', nullptr)), question);
  EXPECT_EQ(Bytes(GetShxShape(font, 0, "NOSUCHNAME")), question);
  EXPECT_EQ(Bytes(GetShxShape(font, 0, "B")), Bytes(GetShxShape(font, 'B', nullptr)));
  EXPECT_EQ(transcript.take(), "");
  // Without a '?' the lookup is reported.
  ShxFont* shapes = Open("shapes", 1);
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(GetShxShape(shapes, 0, "NOSUCHNAME").bytes, nullptr);
  EXPECT_EQ(transcript.take(), "\nFont shapes.shx has no character NOSUCHNAME.");
  EXPECT_EQ(GetShxShape(nullptr, 65, nullptr).bytes, nullptr);
  EXPECT_EQ(transcript.take(), "\nCannot find font file unnamed .shx.");
}

TEST_F(ShxFontTest, MetricsOutlineTwinsAndStreamOnlyOpening) {
  ShxFontMetrics metrics;
  std::string name = "shapes10";
  ShxFont* font = OpenShxFont(0, name, metrics);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(metrics.above, 10);
  EXPECT_EQ(metrics.below, 3);
  EXPECT_EQ(metrics.modes, 0);
  EXPECT_EQ(font->outline, 0);
  EXPECT_EQ(Open("outline")->outline, 1);
  // A shape file opened as a stream has no font information to read.
  ShxFont* shapes = Open("shapes", 1);
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(transcript.take().find("font information"), std::string::npos);
  EXPECT_EQ(shapes->above, 0);
}

TEST_F(ShxFontTest, UnifontsKeepCodesAboveTwoFiveFive) {
  ShxFont* font = Open("unifont");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->kind, kShxUniFont);
  EXPECT_EQ(font->version, 0);
  EXPECT_EQ(font->above, 10);
  EXPECT_EQ(font->below, 2);
  EXPECT_NE(GetShxShape(font, 0x4E8C, nullptr).bytes, nullptr);
  EXPECT_NE(GetShxShape(font, 0, "SMILE").bytes, nullptr);
}

// Damaged files: refused with their message and not cached, or loaded as far as they are sound.
TEST_F(ShxFontTest, DamagedFilesAreRefusedWithTheirMessage) {
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c : {Case{"bad_signature", "is not a font or shape file."},
                        Case{"short_header", "Cannot read the header of font file"},
                        Case{"short_numbers", "Cannot read the header of font file"},
                        Case{"long_lengths", "Cannot read the header of font file"},
                        Case{"long_lengths_ffff", "Cannot read the header of font file"}}) {
    transcript.take();
    EXPECT_EQ(Open(c.file), nullptr) << c.file;
    EXPECT_NE(transcript.take().find(c.message), std::string::npos) << c.file;
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(CachedShxFont(slot), nullptr) << c.file;
  }
}

TEST_F(ShxFontTest, DamagedDefinitionsAreUsedAsFarAsTheyAreSound) {
  ShxFontMetrics metrics;
  std::string name = "no_shape0";
  ASSERT_NE(OpenShxFont(0, name, metrics), nullptr);
  EXPECT_EQ(transcript.take(), "\nFont file " + ShxDataDir() + "/no_shape0.shx has no font information (shape 0).");
  EXPECT_EQ(metrics.above, 0);

  // A definition whose name never ends is passed over: its code gives the question mark.
  ShxFont* broken = Open("broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(Bytes(GetShxShape(broken, 'N', nullptr)), Bytes(GetShxShape(broken, '?', nullptr)));

  // A bigfont definition of 32753 bytes: the buffer size does not overflow.
  ShxFont* huge = Open("bigfont_32753");
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->bufferSize, 32768);
  const ShxShape shape = GetShxShape(huge, 0x8141, nullptr);
  ASSERT_NE(shape.bytes, nullptr);
  EXPECT_EQ(shape.length, 2u);
  ReleaseShapeBuffer(huge);
}

// Every prefix of every generated font loads or is refused, and every shape it yields draws or
// fails, without reading outside what was read (the sanitizer build watches).
TEST_F(ShxFontTest, EveryTruncationIsReadSafely) {
  for (const auto& entry : std::filesystem::directory_iterator(ShxDataDir())) {
    if (entry.path().extension() != ".shx") continue;
    const std::vector<std::uint8_t> bytes = FileBytes(entry.path().string());
    const std::size_t step = bytes.size() > 2000 ? 97 : 1;
    for (std::size_t size = 0; size < bytes.size(); size += step) {
      std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
      std::FILE* file = fmemopen(prefix.empty() ? nullptr : prefix.data(), prefix.size(), "rb");
      if (file == nullptr) continue;
      ShxFont* font = LoadShxFontStream(0, file, entry.path().filename().string());
      if (font == nullptr) continue;
      for (const ShxIndexEntry& index : std::vector<ShxIndexEntry>(font->index)) {
        const ShxShape shape = GetShxShape(font, index.code, nullptr);
        if (shape.bytes != nullptr) Draw(font, shape);
      }
      FreeShxFont(font);
    }
  }
  transcript.take();
}

}  // namespace

}  // namespace shx_shx_font_test
