// Deskew of drawings that hold lines and no text: the row passes find nothing and the long thin
// straight lines give the angle.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cleantool/deskew.h"
#include "raster/cleantool/line_skew.h"
#include "raster/cleantool/skew_clusters.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/deskew_fixtures.h"
#include "tests/cleantool/letter_page.h"
#include "tests/rastedit/redit_scenario_support.h"
#include "tests/support/picture_model.h"

namespace cleantool_deskew_lines_test {

namespace {

// A straight stroke from (x0, y0) to (x1, y1) of the given width, in page coordinates before the
// page is turned.
struct Stroke {
  double x0, y0, x1, y1, width;
};

// Draws the strokes turned by the angle about the page centre (a positive angle makes horizontal
// strokes fall to the right), and the border strokes unturned, as a scanner's edges would be.
BitPicture Drawing(std::uint32_t rows, std::uint32_t columns, double degrees,
                   const std::vector<Stroke>& strokes, const std::vector<Stroke>& border = {}) {
  BitPicture page(rows, columns);
  const double cx = columns / 2.0, cy = rows / 2.0;
  const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
  auto draw = [&](const Stroke& k, bool turned) {
    auto x = [&](double u, double v) { return turned ? cx + (u - cx) * c - (v - cy) * s : u; };
    auto y = [&](double u, double v) { return turned ? cy + (u - cx) * s + (v - cy) * c : v; };
    FillStroke(page, x(k.x0, k.y0), y(k.x0, k.y0), x(k.x1, k.y1), y(k.x1, k.y1), k.width);
  };
  for (const Stroke& k : strokes) draw(k, true);
  for (const Stroke& k : border) draw(k, false);
  return page;
}

// Separate long strokes of a letter-size plan at 300 dpi: five horizontal ones on the left and
// three vertical ones on the right, none touching another.
std::vector<Stroke> PlanStrokes() {
  std::vector<Stroke> strokes;
  for (int k = 0; k < 5; ++k) strokes.push_back({250, 600 + 500.0 * k, 1350, 600 + 500.0 * k, 4});
  for (int k = 0; k < 3; ++k) strokes.push_back({1650 + 250.0 * k, 500, 1650 + 250.0 * k, 2800, 3});
  return strokes;
}

// The skew that the reference library finds, in degrees, counted the other way round.
double ReferenceDegrees(const BitPicture& model) {
  PIX* pix = pixCreate(int(model.columns), int(model.rows), 1);
  for (std::uint32_t y = 0; y < model.rows; ++y)
    for (std::uint32_t x = 0; x < model.columns; ++x)
      if (model.at(x, y)) pixSetPixel(pix, int(x), int(y), 1);
  l_float32 angle = 0, confidence = 0;
  const bool found = pixFindSkew(pix, &angle, &confidence) == 0 && confidence > 0;
  pixDestroy(&pix);
  return found ? -angle : 0.0;
}

double DeskewDegrees(const BitPicture& page, int dpi = 300) {
  RastScratchScope scope;
  TPicture* picture = PagePicture(page, dpi);
  double angle = -1;
  TPicture* answer = Deskew(picture, &angle);
  EXPECT_EQ(answer, picture);
  FreeTPicture(picture);
  return Degrees(angle);
}

TEST(DeskewLines, LineDrawingsAgainstTruthAndTheReference) {
  for (double degrees : {0.5, 1.0, 2.0, -3.0, -0.3}) {
    const BitPicture page = Drawing(3300, 2550, degrees, PlanStrokes());
    const double ours = DeskewDegrees(page);
    const double reference = ReferenceDegrees(page);
    std::printf("line drawing at %.2f degrees: measured %.4f, reference %.4f\n", degrees, ours,
                reference);
    EXPECT_NEAR(ours, degrees, 0.01) << degrees;
    EXPECT_LE(std::fabs(ours - degrees), std::fabs(reference - degrees) + 0.05)
        << degrees << " reference " << reference;
    EXPECT_GT(reference * degrees, 0) << degrees;
  }
}

TEST(DeskewLines, RulingDecidesOverAgreeingTextRows) {
  // A table's ruling is one connected grid, too thick in mass to count as a line by itself; it
  // is measured alone and wins over text rows that agree among themselves at another angle.
  std::vector<Stroke> grid;
  for (int k = 0; k <= 8; ++k) grid.push_back({300, 400 + 300.0 * k, 2250, 400 + 300.0 * k, 3});
  for (int k = 0; k <= 4; ++k) grid.push_back({300 + 487.5 * k, 400, 300 + 487.5 * k, 2800, 3});
  BitPicture page = Drawing(3300, 2550, 1.0, grid);
  PageLayout layout;
  layout.degrees = 1.4;
  layout.rows = 6;
  page = Or(page, LetterPage(layout));
  EXPECT_NEAR(DeskewDegrees(page), 1.0, 0.01);
}

TEST(DeskewLines, LongDrawingThroughTheEngineComesBackStraight) {
  // 15 inches at 200 dpi: the engine's automatic deskew answers a new, straight working picture.
  using namespace scenario;
  std::vector<Stroke> strokes;
  for (int k = 0; k < 5; ++k) strokes.push_back({150, 400 + 500.0 * k, 900, 400 + 500.0 * k, 3});
  for (int k = 0; k < 3; ++k) strokes.push_back({1100 + 200.0 * k, 300, 1100 + 200.0 * k, 2700, 3});
  const BitPicture page = Drawing(3000, 1700, 1.5, strokes);
  OpenLayer(0, page, 200);
  ReditBackends().deskew = DeskewWithVerdict;
  const TPicture* before = Engine().workImage;
  ASSERT_EQ(RasterEdit(REDIT_AUTODESKEW, nullptr), 0);
  EXPECT_NE(Engine().workImage, before);
  EXPECT_EQ(Engine().workImage->rows, page.rows);
  RastScratchScope scope;
  TPicture* check = MakePicture(EnginePicture());
  check->columnDpi = check->rowDpi = 200;
  double angle = -1;
  TPicture* again = Deskew(check, &angle);
  // The residual skew and the error of measuring it again add up.
  EXPECT_LT(std::fabs(Degrees(angle)), 0.1);
  if (again != nullptr && again != check) FreeTPicture(again);
  FreeTPicture(check);
  ResetEngine();
}

TEST(DeskewLines, TheLongestLinesWin) {
  // Three long strokes at the page's angle against four shorter ones a degree apart: the
  // lengths, not the numbers, decide.
  std::vector<Stroke> strokes;
  for (int k = 0; k < 3; ++k) strokes.push_back({300, 600 + 400.0 * k, 2250, 600 + 400.0 * k, 4});
  BitPicture page = Drawing(3300, 2550, 1.5, strokes);
  std::vector<Stroke> shorter;
  for (int k = 0; k < 4; ++k) shorter.push_back({800, 2000 + 250.0 * k, 1700, 2000 + 250.0 * k, 4});
  page = Or(page, Drawing(3300, 2550, 2.5, shorter));
  EXPECT_NEAR(DeskewDegrees(page), 1.5, 0.05);
}

TEST(DeskewLines, LinesAlongTheBorderAreIgnored) {
  struct Case {
    const char* name;
    std::vector<Stroke> border;
    double truth;
  };
  // Heavier than the drawing's own lines: were they counted, the page would measure straight.
  const std::vector<Case> cases = {
      {"top and bottom edges", {{0, 3, 2550, 3, 5}, {0, 3296, 2550, 3296, 5}}, 1.0},
      {"left and right edges", {{3, 0, 3, 3300, 5}, {2546, 0, 2546, 3300, 5}}, 1.0},
      // Running off the picture along its edges, inside a tenth of it: the scan's margin.
      {"rules along the edges", {{0, 12, 2550, 12, 5}, {0, 3287, 2550, 3287, 5}}, 1.0},
      {"a gutter along the right edge", {{2450, 0, 2450, 3300, 12}}, 1.0},
      // Across the page, away from its edges: drawing lines, counted.
      {"rules across the page", {{0, 1650, 2550, 1650, 5}, {0, 2400, 2550, 2400, 5}}, 0.0},
  };
  std::vector<Stroke> strokes;
  for (int k = 0; k < 2; ++k) strokes.push_back({400, 800 + 900.0 * k, 2100, 800 + 900.0 * k, 4});
  for (const Case& c : cases) {
    const BitPicture page = Drawing(3300, 2550, 1.0, strokes, c.border);
    EXPECT_NEAR(DeskewDegrees(page), c.truth, 0.05) << c.name;
  }
}

TEST(DeskewLines, ThickStrokedFrameIsMeasuredAlone) {
  // A closed frame of thick strokes is too stout to count as one line; it is measured on its own
  // once no thin line gave an angle.
  const std::vector<Stroke> frame = {{600, 800, 2000, 800, 7},
                                     {2000, 800, 2000, 2200, 7},
                                     {2000, 2200, 600, 2200, 7},
                                     {600, 2200, 600, 800, 7}};
  const BitPicture page = Drawing(3300, 2550, -1.2, frame);
  EXPECT_NEAR(DeskewDegrees(page), -1.2, 0.05);
}

TEST(DeskewLines, NothingVectorisedLeavesTheRowPassesToDecide) {
  // One row and one column, a single row each way (equal counts: the first orientation wins),
  // beside a solid bar too stout for the line method: the line method vectorises nothing and
  // does not answer with the clusters the second row pass left.
  BitPicture page(1500, 1500);
  StairRow(page, 50, 50, 9, false);
  StairRow(page, 900, 300, 9, true);
  for (std::uint32_t y = 1100; y < 1140; ++y)
    for (std::uint32_t x = 100; x < 900; ++x) page.set(x, y, 1);
  EXPECT_NEAR(DeskewDegrees(page), std::atan(1.0 / 34.0) * 180 / kPi, 0.02);

  RastScratchScope scope;
  TPicture* picture = PagePicture(page, 300);
  scObjectSet* set = NewObjectSet(picture, 0);
  ASSERT_NE(set, nullptr);
  CellGrid grid{};
  ASSERT_EQ(BuildCellGrid(set, 0, 10, 300, &grid), 1);
  ASSERT_NE(set->largeObjects, nullptr);
  ResetSkewClusters(0.3, 0, 1500, 1500);
  AddSkewSample(0.02, 0.005, 9);
  LineSkew lines{7, 0, 0, 0, false, false};
  EXPECT_EQ(MeasureLineSkew(set, 0, &lines), 0);
  EXPECT_EQ(lines.angle, 7);
  FreeCellGrid(&grid);
  FreeObjectSets(set);
  FreeTPicture(picture);
}

TEST(DeskewLines, AllocationFailuresLeaveThePageWholeOrFullyRotated) {
  RastScratchScope scope;
  std::vector<Stroke> strokes;
  for (int k = 0; k < 3; ++k) strokes.push_back({100, 200 + 250.0 * k, 1100, 200 + 250.0 * k, 3});
  const BitPicture page = Drawing(900, 1200, 1.0, strokes);
  EXPECT_NEAR(Degrees(ExpectWholeOrFullyRotated(page, 150)), 1.0, 0.05);
}

TEST(DeskewLines, OuterPooledBlocksSurviveTheMeasurement) {
  // A caller that holds pooled blocks when it deskews keeps them intact.
  RastScratchScope scope;
  ASSERT_EQ(JOV_initOGMMPool(), 1);
  auto* held = static_cast<std::uint8_t*>(JOV_allocOGMMBlock(4096));
  ASSERT_NE(held, nullptr);
  for (int i = 0; i < 4096; ++i) held[i] = std::uint8_t(i * 7);
  TPicture* picture = PagePicture(Drawing(3300, 2550, 0.8, PlanStrokes()), 300);
  double angle = 0;
  EXPECT_EQ(Deskew(picture, &angle), picture);
  EXPECT_NEAR(Degrees(angle), 0.8, 0.05);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(held[i], std::uint8_t(i * 7)) << i;
  FreeTPicture(picture);
  JOV_destroyOGMMPool();
}

TEST(DeskewLines, LinesBeyondSixteenBitCoordinatesAreMeasured) {
  // The only line lies past column 65535, where no vector record reaches: it is measured all the
  // same, and the page, wider than the in-place rotation takes, comes back as a new picture.
  BitPicture page(600, 70000);
  const double c = std::cos(Radians(1.0)), s = std::sin(Radians(1.0));
  for (double u = 0; u < 3500; u += 0.25) {
    for (int w = -1; w <= 1; ++w) {
      page.set(std::uint32_t(66000 + u * c), std::uint32_t(300 + u * s + w), 1);
    }
  }
  RastScratchScope scope;
  TPicture* picture = PagePicture(page, 300);
  double angle = -1;
  TPicture* answer = Deskew(picture, &angle);
  ASSERT_NE(answer, nullptr);
  EXPECT_NEAR(Degrees(angle), 1.0, 0.02);
  FreeTPicture(answer);
  if (answer != picture) FreeTPicture(picture);
}

}  // namespace

}  // namespace cleantool_deskew_lines_test
