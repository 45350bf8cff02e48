// Line types whose elements carry shapes and texts of the generated SHX fonts, laid along straight
// segments: the dashes burnt into the image and the shapes' strokes recorded in drawing units,
// compared with the pattern's arithmetic and the generator's record of every glyph.
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "rasterize/complex_linetypes.h"
#include "tests/rasterize/complex_linetype_fixture.h"

namespace rasterize_complex_linetype_test {

namespace {

constexpr double kPi = std::numbers::pi;

nlohmann::json Glyph(const std::string& font, int code) {
  return nlohmann::json::parse(std::ifstream(ShxDataDir() + "/" + font + ".json"))["glyphs"][std::to_string(code)];
}

// The glyph's strokes scaled, turned by the rotation and placed at the base point.
void AddGlyph(std::vector<RecordedStroke>& strokes, const nlohmann::json& glyph, double baseX, double baseY,
              double scale, double rotation) {
  const double c = std::cos(rotation), s = std::sin(rotation);
  auto map = [&](double x, double y, double& outX, double& outY) {
    outX = baseX + scale * (x * c - y * s);
    outY = baseY + scale * (x * s + y * c);
  };
  for (const auto& stroke : glyph["horizontal"]["strokes"]) {
    const std::string kind = stroke[0].get<std::string>();
    auto v = [&](int i) { return stroke[i].get<double>(); };
    RecordedStroke want{kind, {}};
    if (kind == "segment") {
      want.values.resize(4);
      map(v(1), v(2), want.values[0], want.values[1]);
      map(v(3), v(4), want.values[2], want.values[3]);
    } else {
      ASSERT_EQ(kind, "circle");
      want.values.resize(3);
      map(v(1), v(2), want.values[0], want.values[1]);
      want.values[2] = scale * v(3);
    }
    strokes.push_back(want);
  }
}

class ComplexLinetypeTest : public StrokeRecordingTest {
 protected:
  int Draw(const wchar_t* linetype, geoPoint from, geoPoint to) {
    ZcDbLinetypeTableRecord* record = OpenLinetype(linetype);
    const int answer = Burn([&] { return DrawLinetypeSegment(record, from, to, 1, 1, nullptr); });
    if (record != nullptr) record->close();
    return answer;
  }
};

TEST_F(ComplexLinetypeTest, LeftoverIsSplitIntoALeadInAndAFinalPieceAroundTheTexts) {
  // {dash 0.5, gap 0.2 carrying a text, gap 0.25} along 2.1 units: two patterns and 0.2 left over.
  const ZcDbObjectId style = AddStyle(L"LTTEXT", L"simplex");
  AddLinetype(L"GAS", {Dash(0.5), Text(-0.2, style, L"A", 1), Dash(-0.25)});
  ASSERT_EQ(Draw(L"GAS", {0.1, 0.5}, {2.2, 0.5}), 0) << transcript.take();
  // The lead-in 0.1 runs on into the first dash; the final piece is 0.1.
  ExpectRuns(true, 0.5, {{0.1, 0.7}, {1.15, 1.65}, {2.1, 2.2}}, "dashes");
  // The text stands where the gap brought the pen; scale 1 x k / 10 on the font's glyph units.
  std::vector<RecordedStroke> want;
  AddGlyph(want, Glyph("simplex", 'A'), 0.9, 0.5, 0.1, 0);
  AddGlyph(want, Glyph("simplex", 'A'), 1.85, 0.5, 0.1, 0);
  ExpectStrokesNear(want, "texts");
}

TEST_F(ComplexLinetypeTest, WithoutShapesTheFirstDashTakesHalfTheLeftover) {
  AddLinetype(L"PLAIN", {Dash(0.5), Dash(-0.25)});
  ASSERT_EQ(Draw(L"PLAIN", {0.1, 0.5}, {1.75, 0.5}), 0);
  // Two patterns of 0.75 and 0.15 left over: the first dash and the final piece (0.5 + 0.15) / 2.
  ExpectRuns(true, 0.5, {{0.1, 0.425}, {0.675, 1.175}, {1.425, 1.75}}, "dashes");
}

TEST_F(ComplexLinetypeTest, EveryShapeElementDrawsItsOwnShapeAtItsOwnOffset) {
  const ZcDbObjectId shapes = AddStyle(L"LTSHAPES", L"shapes");
  AddLinetype(L"TRACKS", {Dash(0.5), Shape(-0.2, shapes, 2, 0.05), Shape(-0.2, shapes, 3, 0.05, 0.02, 0.01),
                          Dash(-0.25)});
  // Upwards: the shapes turn with the segment, and so does the offset of the second.
  ASSERT_EQ(Draw(L"TRACKS", {1.0, 0.1}, {1.0, 1.35}), 0) << transcript.take();
  ExpectRuns(false, 1.0, {{0.1, 0.65}, {1.3, 1.35}}, "dashes");
  std::vector<RecordedStroke> want;
  AddGlyph(want, Glyph("shapes", 2), 1.0, 0.85, 0.05, kPi / 2);
  AddGlyph(want, Glyph("shapes", 3), 1.0 - 0.01, 1.05 + 0.02, 0.05, kPi / 2);
  ExpectStrokesNear(want, "shapes");
}

TEST_F(ComplexLinetypeTest, TheCombinedScaleReachesTheTextAsAFactorOfATenth) {
  // A text scale of 2.5 with the drawing's line-type scale 2: the glyphs at 0.5 of their units,
  // moved by the text's offset times 2.
  SetLinetypeScale(2);
  const ZcDbObjectId style = AddStyle(L"LTTEXT", L"simplex");
  AddLinetype(L"GAS", {Dash(0.5), Text(-0.2, style, L"A", 2.5, -0.1, -0.05), Dash(-0.25)});
  ASSERT_EQ(Draw(L"GAS", {0, 0.5}, {2.0, 0.5}), 0) << transcript.take();
  // One pattern of 1.9 and a lead-in of 0.05: the pen reaches 1.45 after the gap.
  ExpectRuns(true, 0.5, {{0, 1.05}, {1.95, 2.0}}, "dashes");
  std::vector<RecordedStroke> want;
  AddGlyph(want, Glyph("simplex", 'A'), 1.45 - 0.2, 0.5 - 0.1, 0.5, 0);
  ExpectStrokesNear(want, "text");
  SetLinetypeScale(1);
}

TEST_F(ComplexLinetypeTest, SegmentsThatCannotShowThePatternAreSolid) {
  const ZcDbObjectId shapes = AddStyle(L"LTSHAPES", L"shapes");
  AddLinetype(L"TRACK", {Dash(0.5), Shape(-0.2, shapes, 2, 0.05), Dash(-0.25)});
  AddLinetype(L"EMPTY", {});
  AddLinetype(L"FINE", {Dash(0.004), Shape(-0.002, shapes, 2, 0.05)});
  struct Case {
    const wchar_t* linetype;
    geoPoint from, to;
  };
  const Case cases[] = {
      {L"TRACK", {0.1, 0.5}, {0.9, 0.5}},  // shorter than one pattern
      {L"EMPTY", {0.1, 0.9}, {1.9, 0.9}},  // no elements
      {L"FINE", {0.1, 1.1}, {1.9, 1.1}},   // a pattern below one pixel
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Draw(c.linetype, c.from, c.to), 0);
    ExpectRuns(true, c.from.y, {{c.from.x, c.to.x}}, std::string(c.linetype, c.linetype + 5));
    EXPECT_TRUE(RecordedStrokes().empty());
  }
}

TEST_F(ComplexLinetypeTest, AMissingShapeEndsTheSegmentAndKeepsWhatWasDrawn) {
  const ZcDbObjectId shapes = AddStyle(L"LTSHAPES", L"shapes");
  AddLinetype(L"LOST", {Dash(0.5), Shape(-0.2, shapes, 9, 0.05), Dash(-0.25)});
  EXPECT_EQ(Draw(L"LOST", {0.1, 0.5}, {2.2, 0.5}), 2);
  ExpectRuns(true, 0.5, {{0.1, 0.7}}, "before the shape");
  EXPECT_EQ(DrawLinetypeSegment(nullptr, {0, 0}, {1, 1}, 1, 1, nullptr), 2);
}

TEST_F(ComplexLinetypeTest, DashesCarryingShapesAreDrawnAndDotsLeaveOnlyTheirShape) {
  const ZcDbObjectId shapes = AddStyle(L"LTSHAPES", L"shapes");
  AddLinetype(L"MIXED", {Shape(0.5, shapes, 2, 0.05), Shape(0, shapes, 3, 0.05), Dash(-0.25)});
  ASSERT_EQ(Draw(L"MIXED", {0, 0.5}, {0.75, 0.5}), 0);
  // One whole pattern: the dash, then its shape at the dash's end; the dot's shape there too.
  ExpectRuns(true, 0.5, {{0, 0.5}, {0.75, 0.75}}, "dashes");
  std::vector<RecordedStroke> want;
  AddGlyph(want, Glyph("shapes", 2), 0.5, 0.5, 0.05, 0);
  AddGlyph(want, Glyph("shapes", 3), 0.5, 0.5, 0.05, 0);
  ExpectStrokesNear(want, "shapes");
}

// The fixture drawing of make_linetype_fixtures.py: its line types name their styles by handle,
// a shape file among them; each straight segment of the polyline lays the pattern afresh.
TEST_F(ComplexLinetypeTest, LinesAndPolylinesOfADrawingLayTheirShapesAndTexts) {
  EXPECT_EQ(WalkDrawing("linetypes_complex.dxf"), (std::vector<int>{0, 0, 0})) << transcript.take();
  ExpectRuns(true, 0.5, {{0.1, 0.7}, {1.15, 1.65}, {2.1, 2.2}}, "text line");
  ExpectRuns(true, 1.0, {{0.1, 0.65}, {1.3, 1.35}}, "shape line");
  std::vector<RecordedStroke> want;
  AddGlyph(want, Glyph("simplex", 'A'), 0.9, 0.5, 0.1, 0);
  AddGlyph(want, Glyph("simplex", 'A'), 1.85, 0.5, 0.1, 0);
  for (const double y : {1.0, 1.4}) {
    AddGlyph(want, Glyph("shapes", 2), 0.85, y, 0.05, 0);
    AddGlyph(want, Glyph("shapes", 3), 1.05 + 0.02, y + 0.01, 0.05, 0);
  }
  // Downwards from (1.35, 1.4): the offset (0.02, 0.01) turned a quarter clockwise.
  AddGlyph(want, Glyph("shapes", 2), 1.35, 0.65, 0.05, -kPi / 2);
  AddGlyph(want, Glyph("shapes", 3), 1.35 + 0.01, 0.45 - 0.02, 0.05, -kPi / 2);
  ExpectStrokesNear(want, "shapes and texts");
}

// The drawing saves in its own form and reads back with its line types' elements and their styles
// (the shape file's record of its own included).
TEST(ComplexLinetypeDrawing, SavesAndReadsBackWithItsElementsAndStyles) {
  std::string error;
  const auto drawing = OpenDrawingFile(std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/linetypes_complex.dxf", error);
  ASSERT_TRUE(drawing) << error;
  const auto again = ReadJsonDrawing(WriteJsonDrawing(*drawing), "saved", error);
  ASSERT_TRUE(again) << error;
  ZcDbLinetypeTable* table = nullptr;
  ASSERT_EQ(again->getLinetypeTable(table, ZcDb::kForRead), Zcad::eOk);
  ZcDbLinetypeTableRecord* record = nullptr;
  ASSERT_EQ(table->getAt(L"TRACKS", record, ZcDb::kForRead), Zcad::eOk);
  table->close();
  ASSERT_EQ(record->numDashes(), 4);
  const DxfGroupList element = record->elementAt(2);
  EXPECT_EQ(DxfIntOr(element, 75, 0), 3);
  EXPECT_DOUBLE_EQ(DxfRealOr(element, 44, 0), 0.02);
  const DxfGroup* style = FindDxfGroup(element, 340);
  ZcDbTextStyleTableRecord* shapes = nullptr;
  ASSERT_TRUE(style != nullptr && zcdbOpenObject(shapes, style->id, ZcDb::kForRead) == Zcad::eOk);
  EXPECT_EQ(shapes->fileName(), L"shapes.shx");
  shapes->close();
  record->close();
}

}  // namespace

}  // namespace rasterize_complex_linetype_test
