// Tolerance frames: rows framed one under the other, cells parted by one line however many
// separators stand together, characters stroked in the text style's SHX font (recorded), built-in
// symbols burnt and compared with an independent drawing of their geometry, metric symbols 13.9
// times larger, and the dimension style's height and gap with the entity's overrides.
#include <cmath>
#include <cwchar>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "frame/ansi_text.h"
#include "frame/image_record.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/table_lists.h"
#include "rasterize/tolerance_frames.h"
#include "tests/rasterize/complex_linetype_fixture.h"

namespace rasterize_tolerance_frame_test {

namespace {

constexpr double kPi = std::numbers::pi;

class ToleranceFrameTest : public StrokeRecordingTest {
 protected:
  void SetUp() override {
    StrokeRecordingTest::SetUp();
    if (IsSkipped()) return;
    CurrentImageRecord->units = 1;
  }

  // The frame's text from its insertion point (x, y), through the walk's chain at angle 0.
  int DrawText(const std::string& text, double x, double y) {
    const TransformChain node{1, 1, 0, x, y, 0, 0, nullptr};
    const LinetypePattern solid;
    geoPoint position{0, 0};
    return Burn([&] { return DrawToleranceEntity(nullptr, L"", text, &solid, &solid, position, 1, &node); });
  }

  // The base points of the 'A's drawn, in the frame's own coordinates (the chain places the
  // strokes afterwards): the test font's 'A' is three strokes from its base.
  static std::vector<std::pair<double, double>> CharacterBases() {
    std::vector<std::pair<double, double>> bases;
    const std::vector<RecordedStroke>& strokes = RecordedStrokes();
    for (std::size_t i = 0; i < strokes.size(); i += 3) bases.push_back({strokes[i].values[0], strokes[i].values[1]});
    return bases;
  }
};

// Inch drawings without a dimension style: height 0.18, gap 0.09, rows 0.36 high; the test font's
// 'A' advances 10 of its 9 units above the baseline, 0.2.
TEST_F(ToleranceFrameTest, ARowIsFramedAroundItsText) {
  ASSERT_EQ(DrawText("A", 0.2, 0.8), 0) << transcript.take();
  // 'A' starts one gap in, its baseline half a height below the row's middle.
  const auto bases = CharacterBases();
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_NEAR(bases[0].first, 0.09, 1e-9);
  EXPECT_NEAR(bases[0].second, -0.09, 1e-9);
  // After a character the frame closes a gap less 0.3 of the height further on.
  const double right = 0.2 + 0.09 + 0.2 + 0.09 - 0.054;
  ExpectRuns(true, 0.8 - 0.18, {{0.2, right}}, "bottom");
  ExpectRuns(true, 0.8 + 0.17, {{0.2, 0.2 + 0.02}, {right - 0.02, right}}, "sides");
}

TEST_F(ToleranceFrameTest, LineBreaksStartRowsOneUnderTheOther) {
  struct Case {
    std::string text;
    int rows;
  };
  // A carriage return and a line feed together leave an empty row between them; a trailing break
  // an empty last row.
  const Case cases[] = {{"A\r\nA", 3}, {"A\n", 2}, {"A\nA", 2}};
  double x = 0.1;
  for (const Case& c : cases) {
    RecordedStrokes().clear();
    ASSERT_EQ(DrawText(c.text, x, 1.4), 0);
    // The left side runs down every row from the first row's top.
    ExpectRuns(false, x, {{1.4 + 0.18 - 0.36 * c.rows, 1.4 + 0.18}}, "left side of " + std::to_string(c.rows));
    const auto bases = CharacterBases();
    const double lastRow = 0.18 - 0.36 * c.rows;
    const bool endsWithText = c.text.back() == 'A';
    ASSERT_EQ(bases.size(), endsWithText ? 2u : 1u);
    EXPECT_NEAR(bases[0].second, -0.09, 1e-9);
    if (endsWithText) {
      EXPECT_NEAR(bases[1].second, lastRow + 0.18 - 0.09, 1e-9);
    }
    x += 0.6;
  }
}

TEST_F(ToleranceFrameTest, SeparatorsInARowDrawOneCellLine) {
  const std::string separator = WideToAnsi(PromptText(770));
  for (const std::string& text : {"A" + separator + "A", "A" + separator + separator + "A"}) {
    const double y = text.size() > 5 ? 0.4 : 1.2;
    RecordedStrokes().clear();
    ASSERT_EQ(DrawText(text, 0.2, y), 0);
    // The line stands a gap less 0.3 height after the 'A'; the next 'A' a gap beyond it.
    const double line = 0.2 + 0.09 + 0.2 + 0.09 - 0.054;
    const auto bases = CharacterBases();
    ASSERT_EQ(bases.size(), 2u) << text;
    EXPECT_NEAR(bases[1].first, line - 0.2 + 0.09, 1e-9) << text;
    const double right = line + 0.09 + 0.2 + 0.036;
    ExpectRuns(true, y, {{0.2, 0.22}, {line - 0.01, line + 0.01}, {right - 0.01, right + 0.01}}, text);
  }
}

TEST_F(ToleranceFrameTest, ACharacterAfterASymbolStandsFurtherOn) {
  // Straightness: one line across its cell of 0.36.
  ASSERT_EQ(DrawText("{\\Fgdt;u}A", 0.2, 0.7), 0) << transcript.take();
  const auto bases = CharacterBases();
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_NEAR(bases[0].first, 0.09 + 0.36 + 0.135 * 0.18, 1e-9);
  // The row is as high as the tallest symbol (0.18) plus two gaps: its middle at the insertion.
  ExpectRuns(true, 0.7, {{0.2, 0.22}, {0.29, 0.65}, {0.2 + 0.09 + 0.36 + 0.0243 + 0.2 + 0.036 - 0.02, 0.2 + 0.09 + 0.36 + 0.0243 + 0.2 + 0.036}},
             "symbol line");
}

TEST_F(ToleranceFrameTest, MetricSymbolsAreThirteenPointNineTimesLarger) {
  const std::string characters = WideToAnsi(PromptText(768));
  ASSERT_EQ(characters.size(), 19u);
  const LinetypePattern solid;
  for (const char symbol : characters) {
    double inchWidth = 0, metricWidth = 0, inchHeight = 0, metricHeight = 0;
    CurrentImageRecord->units = 1;
    ASSERT_EQ(BuiltInSymbolHeight(symbol, inchHeight), 1);
    // Off the image: only the widths are looked at.
    ASSERT_EQ(Burn([&] { return DrawBuiltInSymbol(symbol, {-50, -50}, 1, inchWidth, 1, &solid, 1, nullptr); }), 1);
    CurrentImageRecord->units = 2;
    ASSERT_EQ(BuiltInSymbolHeight(symbol, metricHeight), 1);
    ASSERT_EQ(Burn([&] { return DrawBuiltInSymbol(symbol, {-50, -50}, 1, metricWidth, 1, &solid, 1, nullptr); }), 1);
    EXPECT_NEAR(metricWidth, 13.9 * inchWidth, 1e-12) << symbol;
    EXPECT_NEAR(metricHeight, 13.9 * inchHeight, 1e-12) << symbol;
  }
  // Drawn: the metric straightness at a ratio 13.9 times smaller is the inch one.
  CurrentImageRecord->units = 2;
  double width = 0;
  ASSERT_EQ(Burn([&] { return DrawBuiltInSymbol('u', {0.2, 0.4}, 0.6, width, 2 / 13.9, &solid, 1, nullptr); }), 1);
  ExpectRuns(true, 0.7, {{0.2, 0.2 + 0.72}}, "metric straightness");
  int number = -1;
  EXPECT_EQ(FindBuiltInSymbol('z', number), 0);
  EXPECT_EQ(FindBuiltInSymbol('p', number), 1);
  EXPECT_EQ(number, 18);
}

// The fixture drawing of make_linetype_fixtures.py: two rows in the dimension style's height 0.1
// and gap 0.05 (rows 0.18 + 2 x 0.05 high), and one row with the height 0.2 and the gap 0.02 of
// the entity's overrides (the symbols twice as large: 0.36 + 2 x 0.02).
TEST_F(ToleranceFrameTest, DimensionStylesAndOverridesSizeTheRows) {
  EXPECT_EQ(WalkDrawing("tolerance_frames.dxf"), (std::vector<int>{0, 0})) << transcript.take();
  ExpectRuns(false, 0.1, {{0.4 - 0.2, 0.4 + 0.2}, {1.25 - 0.14 - 0.28, 1.25 + 0.14}}, "left sides");
  // The characters 5, A and 1, then 5 and A: the second frame's twice as large.
  const nlohmann::json font = nlohmann::json::parse(std::ifstream(ShxDataDir() + "/simplex.json"));
  const std::size_t five = font["glyphs"]["53"]["horizontal"]["strokes"].size();
  const std::size_t one = font["glyphs"]["49"]["horizontal"]["strokes"].size();
  const std::vector<RecordedStroke>& strokes = RecordedStrokes();
  ASSERT_EQ(strokes.size(), 2 * (five + 3) + one);
  auto length = [&](std::size_t i) {
    const std::vector<double>& v = strokes[i].values;
    return std::hypot(v[2] - v[0], v[3] - v[1]);
  };
  // The first stroke of the test font's 'A' runs from (0, 0) to (4, 8) in units of height / 9.
  EXPECT_NEAR(length(five), std::hypot(4, 8) * 0.1 / 9, 1e-9);
  EXPECT_NEAR(length(2 * five + 3 + one), std::hypot(4, 8) * 0.2 / 9, 1e-9);

  // The dimension style names its text style by handle in the file; the drawing gives the record.
  std::string error;
  const auto database = OpenDrawingFile(std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/tolerance_frames.dxf", error);
  ASSERT_TRUE(database) << error;
  ZcDbDatabase* before = zcdbHostApplicationServices()->workingDatabase();
  zcdbHostApplicationServices()->setWorkingDatabase(database.get());
  resbuf* record = zcdbTblSearch(L"DIMSTYLE", L"TOLSTYLE", 0);
  const resbuf* reference = record;
  while (reference != nullptr && reference->restype != 340) reference = reference->rbnext;
  ZcDbObjectId id;
  ZcDbTextStyleTableRecord* style = nullptr;
  if (reference != nullptr && zcdbGetObjectId(id, reference->resval.rlname) == Zcad::eOk &&
      zcdbOpenObject(style, id, ZcDb::kForRead) == Zcad::eOk) {
    EXPECT_EQ(style->name(), L"TOLTEXT");
    style->close();
  } else {
    ADD_FAILURE() << "no text style in the dimension style";
  }
  zcutRelRb(record);
  zcdbHostApplicationServices()->setWorkingDatabase(before);
}

// A character that cannot be wholly stroked fails the row and the entity (which the walk then
// keeps); what was drawn stays.
TEST_F(ToleranceFrameTest, AFailingCharacterFailsTheFrame) {
  FailAfter() = 4;
  EXPECT_EQ(DrawText("AA", 0.2, 0.7), 2);
  EXPECT_EQ(RecordedStrokes().size(), 4u);
  EXPECT_TRUE(RunsAlong(true, 0.7 - 0.18).empty()) << "the row is not framed";
}

// A text style named by handle in the entity's overrides sets its characters: the unifont test
// font stands 10 units above its baseline, the default style's font 9.
TEST_F(ToleranceFrameTest, ATextStyleOverrideSetsTheCharacters) {
  const ZcDbObjectId style = AddStyle(L"OVERRIDE", L"unifont");
  wchar_t handle[32];
  std::swprintf(handle, 32, L"%llX", static_cast<unsigned long long>(style.handle()));
  const double at[3] = {0.2, 0.8, 0}, along[3] = {1, 0, 0};
  for (const bool overridden : {false, true}) {
    resbuf* list = overridden
                       ? zcutBuildList(RTDXF0, L"TOLERANCE", 1, L"A", 10, at, 11, along, -3, 1001, L"ACAD", 1000, L"DSTYLE",
                                       1002, L"{", 1070, 340, 1005, handle, 1002, L"}", 0)
                       : zcutBuildList(RTDXF0, L"TOLERANCE", 1, L"A", 10, at, 11, along, 0);
    ASSERT_EQ(zcdbEntMake(list), RTNORM) << transcript.take();
    zcutRelRb(list);
    zds_name entity = {0, 0};
    ASSERT_EQ(zcdbEntLast(entity), RTNORM);
    RecordedStrokes().clear();
    ASSERT_EQ(Burn([&] { return DrawEntityToRaster(entity, nullptr, 1, 0, L"", 1); }), 0) << transcript.take();
    ASSERT_EQ(RecordedStrokes().size(), 3u);
    const std::vector<double>& v = RecordedStrokes()[0].values;
    EXPECT_NEAR(std::hypot(v[2] - v[0], v[3] - v[1]), std::hypot(4, 8) * 0.18 / (overridden ? 10 : 9), 1e-9);
  }
}

// Every symbol burnt at twice its size and compared with its geometry drawn independently.
class BuiltInSymbolTest : public StrokeRecordingTest {
 protected:
  void SetUp() override {
    StrokeRecordingTest::SetUp();
    if (IsSkipped()) return;
    CurrentImageRecord->units = 1;
  }
};

// The symbols' geometry around their cell centre, as segments and sampled arcs.
struct SymbolFigure {
  double width;
  std::vector<std::vector<std::pair<double, double>>> paths;
};

std::vector<std::pair<double, double>> ArcPath(double cx, double cy, double r, double from, double to) {
  std::vector<std::pair<double, double>> path;
  if (to <= from) to += 2 * kPi;
  for (int i = 0; i <= 180; ++i) {
    const double t = from + (to - from) * i / 180;
    path.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return path;
}

std::vector<SymbolFigure> Figures() {
  using P = std::vector<std::pair<double, double>>;
  auto circle = [](double r) { return ArcPath(0, 0, r, 0, 2 * kPi); };
  auto arrow = [](double ax, double ay, double shaft) {
    const double tx = ax + shaft, ty = ay + shaft;
    return std::vector<P>{{{ax, ay}, {tx, ty}},
                          {{tx + 0.0385, ty - 0.0381}, {ax + 0.27, ay + 0.27}, {tx - 0.0385, ty + 0.0381}},
                          {{tx + 0.0385, ty - 0.0381}, {tx - 0.0385, ty + 0.0381}}};
  };
  std::vector<SymbolFigure> f(19);
  f[0] = {0.27, {circle(0.09), {{-0.13, 0}, {0.13, 0}}, {{0, -0.13}, {0, 0.13}}}};
  f[1] = {0.27, {circle(0.09), circle(0.136)}};
  f[2] = {0.27, {{{-0.135, 0}, {0.135, 0}}, {{-0.05, -0.09}, {0.05, -0.09}}, {{-0.05, 0.09}, {0.05, 0.09}}}};
  f[3] = {0.27, {{{-0.13, -0.13}, {0.025, 0.14}}, {{-0.03, -0.13}, {0.125, 0.14}}}};
  f[4] = {0.36, {{{0, 0.135}, {0, -0.135}}, {{-0.18, -0.135}, {0.18, -0.135}}}};
  f[5] = {0.27, {{{0.135, 0.06}, {-0.135, -0.09}, {0.135, -0.09}}}};
  f[6] = {0.36, {circle(0.09), {{-0.18, -0.135}, {-0.0256, 0.135}}, {{0.026, -0.135}, {0.1804, 0.135}}}};
  f[7] = {0.37, {{{-0.186, -0.09}, {0.084, -0.09}, {0.184, 0.09}, {-0.086, 0.09}, {-0.186, -0.09}}}};
  f[8] = {0.27, {circle(0.135)}};
  f[9] = {0.36, {{{-0.18, 0}, {0.18, 0}}}};
  f[10] = {0.36, {ArcPath(0, -0.09, 0.18, 0, kPi), {{-0.18, -0.09}, {0.18, -0.09}}}};
  f[11] = {0.36, {ArcPath(0, -0.09, 0.18, 0, kPi)}};
  f[12] = {0.27, arrow(-0.135, -0.135, 0.166)};
  f[13] = {0.47, arrow(-0.235, -0.135, 0.167)};
  for (const P& path : arrow(-0.235 + 0.197, -0.135, 0.167)) f[13].paths.push_back(path);
  f[13].paths.push_back({{-0.235, -0.135}, {-0.038, -0.135}});
  f[14] = {0.18, {circle(0.09), {{0.078, 0.134}, {-0.078, -0.134}}}};
  f[15] = {0.27, {circle(0.13), {{-0.057, -0.07}, {-0.057, 0.075}, {0, -0.07}, {0.057, 0.075}, {0.057, -0.07}}}};
  f[16] = {0.27, {circle(0.13), {{-0.045, 0.0745}, {-0.045, -0.07}, {0.038, -0.07}}}};
  {
    const double q[10][2] = {{0.0456, 0.0486},  {0.0317, 0.0625},  {0.0115, 0.0694},  {-0.0163, 0.0694},
                             {-0.0367, 0.0627}, {-0.0505, 0.0488}, {-0.0505, 0.0351}, {-0.0437, 0.0215},
                             {-0.0365, 0.0144}, {-0.0234, 0.0078}};
    P s;
    for (int i = 0; i < 10; ++i) s.push_back({-0.0025 + q[i][0], 0.0054 + q[i][1]});
    for (int i = 9; i >= 0; --i) s.push_back({-0.0025 - q[i][0], 0.0054 - q[i][1]});
    f[17] = {0.27, {circle(0.13), s}};
  }
  f[18] = {0.27,
           {circle(0.13), {{0.0159, 0.0744}, {-0.0463, 0.0744}, {-0.0463, -0.0706}},
            {{-0.0463, -0.0011}, {0.0159, -0.0011}}, ArcPath(0.0159, 0.0366, 0.0377, 3 * kPi / 2, kPi / 2)}};
  return f;
}

TEST_F(BuiltInSymbolTest, EverySymbolDrawsItsGeometry) {
  const std::string characters = WideToAnsi(PromptText(768));
  const std::vector<SymbolFigure> figures = Figures();
  // Bands of image rows clear of the fixture's own black: top and bottom rows of each band.
  const int bands[][2] = {{1, 29}, {56, 86}, {88, 118}, {125, 159}};
  const double ratio = 2, gap = 4 / kPixelsPerUnit;
  const LinetypePattern solid;
  StrokeFigure figure;
  std::size_t band = 0;
  double x = gap;
  for (std::size_t n = 0; n < figures.size(); ++n) {
    const double width = figures[n].width * ratio;
    if (x + width > kWidth / kPixelsPerUnit) {
      ++band;
      x = gap;
    }
    ASSERT_LT(band, std::size(bands));
    const double bottom = (kHeight - bands[band][1]) / kPixelsPerUnit;
    const double rowHeight = (bands[band][1] - bands[band][0]) / kPixelsPerUnit;
    double drawnWidth = 0;
    ASSERT_EQ(Burn([&] {
                return DrawBuiltInSymbol(characters[n], {x, bottom}, rowHeight, drawnWidth, ratio, &solid, 1, nullptr);
              }),
              1)
        << n;
    EXPECT_NEAR(drawnWidth, width, 1e-12) << n;
    const double cx = x + width / 2, cy = bottom + rowHeight / 2;
    for (const auto& path : figures[n].paths) {
      std::vector<GridPoint> grid;
      for (const auto& [px, py] : path)
        grid.push_back({(cx + ratio * px) * kPixelsPerUnit, kHeight - (cy + ratio * py) * kPixelsPerUnit});
      figure.paths.push_back(grid);
    }
    x += width + gap;
  }
  EXPECT_TRUE(Covers(figure, 1, 0.5));
}

}  // namespace

}  // namespace rasterize_tolerance_frame_test
