// Single-line texts stroked in the generated SHX fonts of tests/data/shx: the control codes of a
// text, the strokes each character draws (compared with the generator's own record of every
// glyph, placed by height, width factor, obliquing and rotation), bigfont and unifont escapes,
// over- and underscores, and TEXT entities and attributes reached through the entity walk.
#include <cmath>
#include <cwchar>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "frame/dcl_dialogs.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/entity_walk.h"
#include "rasterize/rasterize_entities.h"
#include "rasterize/shx_text.h"
#include "tests/rasterize/shx_burn_fixture.h"
#include "tests/shx/shx_fixture.h"

namespace rasterize_shx_text_test {

namespace {

constexpr double kPi = std::numbers::pi;

std::string Narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

TEST(TextControlCodes, SequencesGiveTheirCodes) {
  struct Case {
    const char* text;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"AB", {'A', 'B'}},
      {"%%d", {kTextDegree}},
      {"%%D%%p%%c", {kTextDegree, kTextPlusMinus, kTextDiameter}},
      {"%%o%%u", {kTextOverscore, kTextUnderscore}},
      {"%%%", {'%'}},
      {"100%%%", {'1', '0', '0', '%'}},
      {"%%123", {123}},
      {"%%1234", {123, '4'}},
      {"%%12x", {12, 'x'}},
      {"%%q", {}},
      {"a%%qb", {'a', 'b'}},
      {"5%", {'5'}},          // an unfinished sequence outputs nothing more
      {"%%12", {}},
      {"%a", {'%', 'a'}},
      {"\\U+0041", {65}},
      {"\\U+4e8C", {0x4E8C}},
      {"\\U+00G1", {0}},      // not four hexadecimal digits
      {"\\x", {'\\', 'x'}},
      {"\\Ux", {'\\', 'u', 'x'}},
      {"%\\U+0042", {'%', 66}},
      {"%%\\U+0043", {67}},
      {"\\U+00", {}},
      {"\xE9", {0xE9}},
  };
  for (const Case& c : cases) {
    std::vector<int> codes = {-1};
    EXPECT_EQ(ParseTextControlCodes(codes, c.text), static_cast<int>(c.codes.size())) << c.text;
    EXPECT_EQ(codes, c.codes) << c.text;
  }
}

TEST(TextControlCodes, FourHexadecimalDigits) {
  EXPECT_EQ(ParseHex4('0', '0', '4', '1'), 0x41);
  EXPECT_EQ(ParseHex4('f', 'F', '0', 'a'), 0xFF0A);
  EXPECT_EQ(ParseHex4('0', 'g', '0', '0'), 0);
  EXPECT_EQ(ParseHex4('0', '0', '0', ' '), 0);
}

// The strokes a string must draw, built from the generator's record of each glyph: every glyph
// starts where the one before left the pen, scaled by height / the font's height above the
// baseline, then widened, slanted and turned, and placed at the insertion point.
struct ExpectedText {
  double base[2] = {0, 0};
  double scale = 1;
  double width = 1, oblique = 0, rotation = 0;
  double penX = 0, penY = 0;
  std::vector<RecordedStroke> strokes;

  void Map(double x, double y, double& outX, double& outY) const {
    const double wx = width * x + std::tan(oblique) * y, wy = y;
    outX = base[0] + wx * std::cos(rotation) - wy * std::sin(rotation);
    outY = base[1] + wx * std::sin(rotation) + wy * std::cos(rotation);
  }
  void Segment(double x1, double y1, double x2, double y2) {
    RecordedStroke stroke{"segment", {0, 0, 0, 0}};
    Map(x1, y1, stroke.values[0], stroke.values[1]);
    Map(x2, y2, stroke.values[2], stroke.values[3]);
    strokes.push_back(stroke);
  }
  // Arcs and circles only where the matrix is the identity.
  void Glyph(const nlohmann::json& glyph, double glyphScale) {
    const nlohmann::json& horizontal = glyph["horizontal"];
    for (const auto& s : horizontal["strokes"]) {
      const std::string kind = s[0].get<std::string>();
      auto v = [&](int i) { return s[i].get<double>(); };
      if (kind == "segment") {
        Segment(penX + glyphScale * v(1), penY + glyphScale * v(2), penX + glyphScale * v(3), penY + glyphScale * v(4));
      } else if (kind == "circle") {
        strokes.push_back({kind, {base[0] + penX + glyphScale * v(1), base[1] + penY + glyphScale * v(2), glyphScale * v(3)}});
      } else {
        strokes.push_back({kind, {base[0] + penX + glyphScale * v(1), base[1] + penY + glyphScale * v(2),
                                  glyphScale * v(3), v(4), v(5)}});
      }
    }
    penX += glyphScale * horizontal["pen"][0].get<double>();
    penY += glyphScale * horizontal["pen"][1].get<double>();
  }
};

// The recorded strokes are the expected ones (arcs' angles compared around the circle).
void ExpectSameStrokes(const std::vector<RecordedStroke>& want, const std::string& what) {
  const std::vector<RecordedStroke>& got = RecordedStrokes();
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].kind, want[i].kind) << what << " stroke " << i;
    ASSERT_EQ(got[i].values.size(), want[i].values.size()) << what << " stroke " << i;
    for (std::size_t k = 0; k < want[i].values.size(); ++k) {
      const bool angle = want[i].kind == "arc" && k >= 3;
      const double gap = angle ? AngleGap(want[i].values[k], got[i].values[k])
                               : std::fabs(want[i].values[k] - got[i].values[k]);
      EXPECT_LE(gap, 1e-9) << what << " stroke " << i << " value " << k;
    }
  }
}

class ShxTextTest : public ShxTest {
 protected:
  static nlohmann::json Glyph(const std::string& font, int code) {
    return Expectations(font)["glyphs"][std::to_string(code)];
  }
  static ExpectedText At(double x, double y, double scale) {
    ExpectedText want;
    want.base[0] = x;
    want.base[1] = y;
    want.scale = scale;
    return want;
  }
};

TEST_F(ShxTextTest, CharactersArePlacedByHeightWidthObliquingAndRotation) {
  struct Case {
    double height, width, rotation, oblique;
  };
  // simplex is 9 units high above the baseline; "A14078" uses only straight strokes.
  const Case cases[] = {{9, 1, 0, 0}, {4.5, 1, 0, 0}, {18, 0.5, 0, 0}, {9, 1, kPi / 6, 0},
                        {9, 2, kPi / 2, 0}, {9, 1, 0, 15 * kPi / 180}, {27, 0.75, -kPi / 3, -10 * kPi / 180}};
  for (const Case& c : cases) {
    RecordedStrokes().clear();
    const TextPlacement placement = Placement(100, 50, c.height, c.width, c.rotation, c.oblique);
    ASSERT_EQ(DrawShxString("A14078", "", "simplex", placement, 0, nullptr, 1), 0) << transcript.take();
    ExpectedText want = At(100, 50, c.height / 9);
    want.width = c.width;
    want.rotation = c.rotation;
    want.oblique = c.oblique;
    for (const char ch : std::string("A14078")) want.Glyph(Glyph("simplex", ch), want.scale);
    ExpectSameStrokes(want.strokes, "height " + std::to_string(c.height) + " rotation " + std::to_string(c.rotation));
  }
}

TEST_F(ShxTextTest, ArcsAndCirclesFollowTheHeight) {
  ASSERT_EQ(DrawShxString("2O3", "", "simplex.shx", Placement(10, 20, 18), 0, nullptr, 1), 0) << transcript.take();
  ExpectedText want = At(10, 20, 2);
  for (const char ch : std::string("2O3")) want.Glyph(Glyph("simplex", ch), 2);
  ExpectSameStrokes(want.strokes, "2O3");
}

TEST_F(ShxTextTest, UnderscoresAndOverscoresSpanTheirCharacters) {
  // %%uA1%%u: a line a fifth of the height below the baseline from 0.15 height left of A to
  // 0.15 height left of the point after 1.
  ASSERT_EQ(DrawShxString("%%uA1%%u4", "", "simplex", Placement(0, 0, 9), 0, nullptr, 1), 0);
  ExpectedText want = At(0, 0, 1);
  want.Glyph(Glyph("simplex", 'A'), 1);
  want.Glyph(Glyph("simplex", '1'), 1);
  want.Segment(-1.35, -1.8, want.penX - 1.35, want.penY - 1.8);
  want.Glyph(Glyph("simplex", '4'), 1);
  ExpectSameStrokes(want.strokes, "underscore");

  // An unpaired overscore runs to the end of the text, 1.2 heights above the baseline; turned
  // with the text.
  RecordedStrokes().clear();
  ASSERT_EQ(DrawShxString("1%%oA4", "", "simplex", Placement(5, 5, 18, 1, kPi / 4), 0, nullptr, 1), 0);
  want = At(5, 5, 2);
  want.rotation = kPi / 4;
  want.Glyph(Glyph("simplex", '1'), 2);
  const double startX = want.penX - 2.7, startY = want.penY + 21.6;
  want.Glyph(Glyph("simplex", 'A'), 2);
  want.Glyph(Glyph("simplex", '4'), 2);
  want.Segment(startX, startY, want.penX - 2.7, want.penY + 21.6);
  ExpectSameStrokes(want.strokes, "overscore");
}

TEST_F(ShxTextTest, SpecialCharactersAndUnicodeEscapesInAUnifont) {
  // unifont is 10 units high; %%d %%p %%c are its degree, plus-minus and diameter signs.
  ASSERT_EQ(DrawShxString("%%d%%p%%c\\U+4E00%%092U+4E8C", "", "unifont", Placement(0, 0, 10), 0, nullptr, 1), 0)
      << transcript.take();
  ExpectedText want = At(0, 0, 1);
  for (const int code : {176, 177, 8709, 0x4E00, 0x4E8C}) want.Glyph(Glyph("unifont", code), 1);
  ExpectSameStrokes(want.strokes, "unifont");
}

TEST_F(ShxTextTest, BigfontPairsAndEscapes) {
  // Lead bytes 0x81 to 0x9F: 0x81 0x41 is the bigfont's K1 (12 units high); 0x82 0xA0 is not in
  // the bigfont, so the main font draws its last byte, which it lacks: its question mark.
  const std::string text = "1\x81\x41\x82\xA0%%092M+08141";
  ASSERT_EQ(DrawShxString(text, "bigfont", "simplex", Placement(0, 0, 18), 0, nullptr, 1), 0) << transcript.take();
  ExpectedText want = At(0, 0, 2);
  want.Glyph(Glyph("simplex", '1'), 2);
  want.Glyph(Glyph("bigfont", 0x8141), 1.5);
  want.Glyph(Glyph("simplex", '?'), 2);
  want.Glyph(Glyph("bigfont", 0x8141), 1.5);
  ExpectSameStrokes(want.strokes, "bigfont");
}

TEST_F(ShxTextTest, AttributesOfABlockReferenceAreDrawnWhereTheyAreStored) {
  // The fixture's style names "txt", which falls back to simplex.shx on the support path.
  std::string error;
  const auto database = OpenDrawingFile(std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/walk_blocks.dxf", error);
  ASSERT_TRUE(database) << error;
  struct Working {
    ZcDbDatabase* before = zcdbHostApplicationServices()->workingDatabase();
    ~Working() { zcdbHostApplicationServices()->setWorkingDatabase(before); }
  } restore;
  zcdbHostApplicationServices()->setWorkingDatabase(database.get());
  zds_name reference = {0, 0}, next = {0, 0}, current = {0, 0};
  bool found = false;
  for (int s = zcdbEntNext(nullptr, next); s == RTNORM && !found; s = zcdbEntNext(current, next)) {
    current[0] = next[0];
    current[1] = next[1];
    resbuf* list = zcdbEntGet(current);
    const resbuf* name = FindGroup(list, 2);
    found = GroupText(list, RTDXF0) == L"INSERT" && name != nullptr && std::wstring(name->resval.rstring) == L"TAGGED";
    if (found) {
      reference[0] = current[0];
      reference[1] = current[1];
    }
    zcutRelRb(list);
  }
  ASSERT_TRUE(found);
  DrawEntityToRaster(reference, nullptr, 1, 0, L"", 1);
  // "42" at the attribute's own point (0.5, 3.1), 0.2 high; the variable definition inside the
  // block draws nothing.
  ExpectedText want = At(0.5, 3.1, 0.2 / 9);
  want.Glyph(Glyph("simplex", '4'), want.scale);
  want.Glyph(Glyph("simplex", '2'), want.scale);
  ExpectSameStrokes(want.strokes, "attribute");
}

TEST_F(ShxTextTest, FailuresEndTheTextAndKeepWhatWasDrawn) {
  // A font that cannot be read.
  EXPECT_EQ(DrawShxString("A", "", "bad_signature", Placement(0, 0, 9), 0, nullptr, 1), 2);
  EXPECT_TRUE(RecordedStrokes().empty());
  EXPECT_EQ(DrawShxString("A", "bad_signature", "simplex", Placement(0, 0, 9), 0, nullptr, 1), 2);
  EXPECT_TRUE(RecordedStrokes().empty());
  transcript.take();
  // A font without its height above the baseline cannot scale its characters.
  EXPECT_EQ(DrawShxString("A", "", "no_shape0", Placement(0, 0, 9), 0, nullptr, 1), 2);
  EXPECT_NE(transcript.take().find("no font information"), std::string::npos);
  // A character calling itself fails after the characters before it were drawn.
  EXPECT_EQ(DrawShxString("?S?", "", "broken", Placement(0, 0, 9), 0, nullptr, 1), 2);
  EXPECT_EQ(RecordedStrokes().size(), 1u + 17u);  // '?' and what S drew before it failed
  // A failing stroke ends the text, also an underscore's.
  RecordedStrokes().clear();
  FailAfter() = 2;
  EXPECT_EQ(DrawShxString("11", "", "simplex", Placement(0, 0, 9), 0, nullptr, 1), 2);
  FailAfter() = 3;
  RecordedStrokes().clear();
  EXPECT_EQ(DrawShxString("%%u4", "", "simplex", Placement(0, 0, 9), 0, nullptr, 1), 2);
  EXPECT_EQ(RecordedStrokes().size(), 3u);
}

// TEXT entities and attributes of the drawing, burnt through the entity walk onto the editing
// fixture (one drawing unit per pixel).
class TextEntityTest : public ShxBurnTest {
 protected:
  void SetUp() override {
    ShxBurnTest::SetUp();
    if (IsSkipped()) return;
    RasterizeSettings.saveVectors = 0;
    BurnAllEntities = 0;
    HostVersion = 0;
    transcript.take();
  }

  static void AddStyle(const wchar_t* name, const wchar_t* file, const wchar_t* bigFont = L"",
                       const wchar_t* typeface = L"") {
    ZcDbTextStyleTable* table = nullptr;
    ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getTextStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
    auto* record = new ZcDbTextStyleTableRecord();
    record->setName(name);
    record->setFileName(file);
    record->setBigFontFileName(bigFont);
    record->setFont(typeface, false, false, 1, 0);
    ASSERT_EQ(table->add(record), Zcad::eOk);
    record->close();
    table->close();
  }

  template <typename... Groups>
  static std::vector<std::int64_t> Make(Groups... groups) {
    resbuf* list = zcutBuildList(groups..., 0);
    EXPECT_EQ(zcdbEntMake(list), RTNORM);
    zcutRelRb(list);
    zds_name last = {0, 0};
    EXPECT_EQ(zcdbEntLast(last), RTNORM);
    return {last[0], last[1]};
  }

  static std::vector<std::int64_t> Text(const wchar_t* text, const wchar_t* style, double x, double y, double height,
                                        double rotation = 0, int justification = 0) {
    const double at[3] = {x, y, 0};
    return Make(RTDXF0, L"TEXT", 1, text, 7, style, 10, at, 11, at, 40, height, 50, rotation, 72, justification);
  }

  static int Walk(const std::vector<std::int64_t>& name) {
    const zds_name entity = {name[0], name[1]};
    return DrawEntityToRaster(entity, nullptr, 1, 0, L"", 1);
  }

  static bool Erased(const std::vector<std::int64_t>& name) {
    ZcDbObjectId id;
    const zds_name entity = {name[0], name[1]};
    return zcdbGetObjectId(id, entity) == Zcad::eOk && id.isErased();
  }
};

TEST_F(TextEntityTest, TextEntitiesDrawTheGlyphStrokesAtTheirStartWhateverTheJustification) {
  AddStyle(L"PLAIN", L"simplex");
  SetShxStrokeDrawers(&RecordingDrawers());
  for (const int justification : {0, 2}) {
    RecordedStrokes().clear();
    const auto text = Text(L"A%%u1", L"PLAIN", 40, 60, 18, kPi / 6, justification);
    ASSERT_EQ(Burn([&] { return Walk(text); }), 0) << transcript.take();
    ExpectedText want;
    want.base[0] = 40;
    want.base[1] = 60;
    want.rotation = kPi / 6;
    want.Glyph(nlohmann::json::parse(std::ifstream(ShxDataDir() + "/simplex.json"))["glyphs"]["65"], 2);
    const double startX = want.penX - 2.7, startY = want.penY - 3.6;
    want.Glyph(nlohmann::json::parse(std::ifstream(ShxDataDir() + "/simplex.json"))["glyphs"]["49"], 2);
    want.Segment(startX, startY, want.penX - 2.7, want.penY - 3.6);
    ExpectSameStrokes(want.strokes, "justification " + std::to_string(justification));
  }
}

TEST_F(TextEntityTest, TextsAreBurntIntoTheImage) {
  AddStyle(L"PLAIN", L"simplex");
  const auto text = Text(L"1", L"PLAIN", 50, kHeight - 110.0, 90);
  ASSERT_EQ(Burn([&] { return Walk(text); }), 0) << transcript.take();
  // '1' of simplex at 10 pixels a unit: from (4, 8) up to (6, 10), then down to (6, 0).
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({90, 30}, {110, 10}).Segment({110, 10}, {110, 110}), 1));
}

TEST_F(TextEntityTest, InvisibleAttributesAndVariableDefinitionsInBlocksDrawNothing) {
  AddStyle(L"PLAIN", L"simplex");
  SetShxStrokeDrawers(&RecordingDrawers());
  const double at[3] = {10, 10, 0};
  auto list = [&](const wchar_t* kind, int flags) {
    return zcutBuildList(RTDXF0, kind, 1, L"12", 2, L"TAG", 7, L"PLAIN", 10, at, 40, 9.0, 70, flags, 0);
  };
  struct Case {
    const wchar_t* kind;
    int entityKind, depth, flags;
    std::size_t strokes;
  };
  const Case cases[] = {
      {L"ATTRIB", 13, 0, 1, 0},  // invisible
      {L"ATTRIB", 13, 0, 0, 5},  // "12": two strokes and three
      {L"ATTDEF", 12, 1, 0, 0},  // variable, inside a block
      {L"ATTDEF", 12, 1, 3, 0},  // constant but invisible
      {L"ATTDEF", 12, 1, 2, 5},  // constant: its value
      {L"ATTDEF", 12, 0, 0, 9},  // at top level its tag: "TAG", T and G are question marks
  };
  for (const Case& c : cases) {
    RecordedStrokes().clear();
    resbuf* definition = list(c.kind, c.flags);
    EXPECT_EQ(DrawTextEntity(c.depth, c.entityKind, definition, nullptr, 1, 0, 0, 1), 0);
    zcutRelRb(definition);
    EXPECT_EQ(RecordedStrokes().size(), c.strokes) << c.entityKind << " depth " << c.depth << " flags " << c.flags;
  }
}

TEST_F(TextEntityTest, TrueTypeStylesAreNotStroked) {
  AddStyle(L"FACE", L"simplex", L"", L"DejaVu Sans");
  SetShxStrokeDrawers(&RecordingDrawers());
  const auto text = Text(L"Hi", L"FACE", 50, 100, 40);
  ASSERT_EQ(Burn([&] { return Walk(text); }), 0) << transcript.take();
  EXPECT_TRUE(RecordedStrokes().empty());
  EXPECT_GT(BurntCount(), 0);
  // Too large for a bitmap: stroked instead.
  const auto huge = Text(L"1", L"FACE", 50, 100, 1000);
  ASSERT_EQ(Burn([&] { return Walk(huge); }), 0) << transcript.take();
  EXPECT_EQ(RecordedStrokes().size(), 2u);
}

TEST_F(TextEntityTest, ATextThatCannotBeDrawnIsKeptByTheBurn) {
  AddStyle(L"PLAIN", L"simplex");
  AddStyle(L"DAMAGED", L"no_shape0");
  AddStyle(L"NOFILE", L"");  // no font file and no TrueType face
  const double from[3] = {10, 10, 0}, to[3] = {60, 10, 0};
  const auto line = Make(RTDXF0, L"LINE", 10, from, 11, to);
  const auto good = Text(L"1", L"PLAIN", 20, 40, 9);
  const auto bad = Text(L"1", L"DAMAGED", 20, 80, 9);
  const auto unnamed = Text(L"1", L"NOFILE", 20, 120, 9);
  BurnAllEntities = 1;
  jovhost::ScopedAnswers answers({L"1", L"N"});
  ASSERT_EQ(RasterizeEntities(0), 0) << "a burn that keeps what it cannot draw did not do it all";
  const std::string said = transcript.take();
  EXPECT_NE(said.find(Narrow(PromptText(22))), std::string::npos) << said;
  EXPECT_NE(said.find("unnamed .shx"), std::string::npos) << said;
  EXPECT_TRUE(Erased(line));
  EXPECT_TRUE(Erased(good));
  EXPECT_FALSE(Erased(bad));
  EXPECT_FALSE(Erased(unnamed));
}

TEST_F(TextEntityTest, OutlineFontsAreFilledWhenTheHostAsksForIt) {
  // outline.shx has a Type 1 twin; its glyphs are simplex's. '0' is a closed figure.
  AddStyle(L"PLAIN", L"simplex");
  AddStyle(L"OUTLINED", L"outline");
  // Three texts side by side, 60 pixels apart: simplex, the outline font unfilled, then filled.
  auto burn = [&](const wchar_t* style, int fill, double x) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = static_cast<short>(fill);
    EXPECT_EQ(zcedSetVar(L"TEXTFILL", &value), RTNORM);
    const auto text = Text(L"0", style, x, kHeight - 110.0, 45);
    EXPECT_EQ(Burn([&] { return Walk(text); }), 0) << transcript.take();
  };
  burn(L"PLAIN", 1, 10);
  burn(L"OUTLINED", 0, 70);
  burn(L"OUTLINED", 1, 130);
  const BitPicture burnt = Burnt();
  int strokedCount = 0, filledCount = 0, differing = 0;
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < 60; ++c) {
      const bool stroked = burnt.at(c, r), unfilled = burnt.at(c + 60, r), filled = burnt.at(c + 120, r);
      strokedCount += stroked;
      filledCount += filled;
      differing += stroked != unfilled;
      if (stroked) {
        EXPECT_TRUE(filled) << c << "," << r;
      }
    }
  EXPECT_EQ(differing, 0);
  // The 30 x 50 box filled, not only its sides.
  EXPECT_GT(filledCount, 1000);
  EXPECT_LT(strokedCount, 400);
}

TEST_F(TextEntityTest, ATextWhoseStyleIsMissingFails) {
  const double at[3] = {10, 10, 0};
  resbuf* definition = zcutBuildList(RTDXF0, L"TEXT", 1, L"1", 7, L"NOSUCHSTYLE", 10, at, 40, 9.0, 0);
  EXPECT_EQ(DrawTextEntity(0, 7, definition, nullptr, 1, 0, 0, 1), 2);
  zcutRelRb(definition);
  EXPECT_NE(transcript.take().find("NOSUCHSTYLE"), std::string::npos);
}

}  // namespace

}  // namespace rasterize_shx_text_test
