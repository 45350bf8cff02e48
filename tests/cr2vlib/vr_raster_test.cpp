/*
 * Checks a raster that keeps each row as a linked list of runs of set pixels, from single run
 * edits up to discs, thick lines, arcs, polygons and the copy into a picture. RowRuns and Bits
 * turn the lists into plain vectors for comparison, and Bits checks the list structure on the way.
 * Small shapes are compared run by run, while random lines and arcs go through ExpectCovers, which
 * measures pixels against an ideal distance. The run iterator keeps its place between calls, so a
 * fresh walk starts with a reset. The last test fixes the angle convention that the arc test
 * relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "raster/cr2vlib/direction_angles.h"
#include "raster/cr2vlib/vr_raster.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/support/picture_model.h"

namespace cr2vlib_vr_raster_test {

namespace {

using Runs = std::vector<std::pair<int, int>>;  // inclusive columns

// Follows only the next links, so a row without runs gives an empty vector and a broken previous
// link goes unnoticed here; Bits is the one that checks those.
Runs RowRuns(const VrRaster* raster, int row) {
  Runs runs;
  for (const VrRasterRun* run = raster->rowRuns[row]; run != nullptr; run = run->next) {
    runs.push_back({run->first, run->last});
  }
  return runs;
}

// The rows as a bit model, checking on the way that each row's list is sorted, doubly linked and
// free of touching runs.
std::vector<std::vector<int>> Bits(const VrRaster* raster) {
  std::vector<std::vector<int>> bits(raster->rows, std::vector<int>(raster->width));
  for (int row = 0; row < raster->rows; ++row) {
    const VrRasterRun* previous = nullptr;
    for (const VrRasterRun* run = raster->rowRuns[row]; run != nullptr; run = run->next) {
      EXPECT_EQ(run->previous, previous);
      EXPECT_LE(run->first, run->last);
      EXPECT_LT(run->last, raster->width);
      if (previous != nullptr) {
        // The extra 1 demands at least one clear column between neighbours: after a run 5..9 the
        // next may start at 11, but a start at 10 would mean two touching runs were not merged.
        EXPECT_GT(run->first, previous->last + 1);
      }
      for (int x = run->first; x <= run->last; ++x) bits[row][x] = 1;
      previous = run;
    }
  }
  return bits;
}

class VrRasterTest : public Cr2vTest {};

// The steps of one case act on the same raster, so each expected list is the result of that step
// and the ones before it. Edits go to row 1, the middle of three rows.
TEST_F(VrRasterTest, AddAndEraseMergeSplitAndReject) {
  struct Step {
    bool add;
    int x, length;
    int answer;
    Runs after;
  };
  // Among the cases, adding column 9 between 7..8 and 10..11 closes the gap and leaves the single
  // run 7..11. Erasing 4..6 from 0..10 splits it into 0..3 and 7..10. Erasing 8..12 from 0..10
  // reaches past the run but stays inside the width, so it answers 1 and just trims the run to
  // 0..7.
  const std::vector<std::vector<Step>> cases = {
      {{true, 5, 5, 1, {{5, 9}}}, {true, 10, 3, 1, {{5, 12}}}, {true, 14, 2, 1, {{5, 12}, {14, 15}}}},
      {{true, 2, 2, 1, {{2, 3}}}, {true, 6, 3, 1, {{2, 3}, {6, 8}}}, {true, 0, 21, 1, {{0, 20}}}},
      {{true, 10, 2, 1, {{10, 11}}}, {true, 7, 2, 1, {{7, 8}, {10, 11}}}, {true, 9, 1, 1, {{7, 11}}}},
      {{true, 0, 11, 1, {{0, 10}}}, {false, 4, 3, 1, {{0, 3}, {7, 10}}}, {false, 0, 11, 1, {}}},
      {{true, 0, 11, 1, {{0, 10}}}, {false, 8, 5, 1, {{0, 7}}}, {false, 0, 2, 1, {{2, 7}}}},
      // Runs reaching the width are rejected whole, as are empty runs.
      {{true, 25, 8, 0, {}}, {true, 31, 1, 1, {{31, 31}}}, {true, 5, 0, 0, {{31, 31}}},
       {false, 30, 3, 0, {{31, 31}}}},
  };
  for (const auto& steps : cases) {
    VrRaster* raster = VrRasterCreate(3, 32);
    ASSERT_NE(raster, nullptr);
    for (const Step& step : steps) {
      int answer = step.add ? VrRasterAddRun(raster, step.x, 1, step.length)
                            : VrRasterEraseRun(raster, step.x, 1, step.length);
      EXPECT_EQ(answer, step.answer) << step.x << "+" << step.length;
      EXPECT_EQ(RowRuns(raster, 1), step.after) << step.x << "+" << step.length;
    }
    // Rows count from 0, so row 3 is the first one past the end of a three-row raster.
    EXPECT_EQ(VrRasterAddRun(raster, 0, 3, 1), 0);
    EXPECT_EQ(VrRasterAddRun(nullptr, 0, 0, 1), 0);
    VrRasterFree(raster);
  }
}

TEST_F(VrRasterTest, RandomAddsAndErasesMatchABitModel) {
  // The fixed seed repeats the same sequence on each execution, so the round and op printed on a
  // failure can be reproduced.
  std::mt19937 random(27);
  for (int round = 0; round < 40; ++round) {
    // Widths run from 1 to 70 and lengths from 1 to 12, so many requests cross the right edge, and
    // in the narrowest rasters most of them do.
    const int rows = 4, width = 1 + int(random() % 70);
    VrRaster* raster = VrRasterCreate(rows, width);
    std::vector<std::vector<int>> model(rows, std::vector<int>(width));
    for (int op = 0; op < 200; ++op) {
      int row = int(random() % rows), x = int(random() % width);
      int length = 1 + int(random() % 12);
      bool add = random() % 3 != 0;
      int answer = add ? VrRasterAddRun(raster, x, row, length)
                       : VrRasterEraseRun(raster, x, row, length);
      // A run may end exactly at the last column: with width 20, x 15 and length 5 are accepted
      // while length 6 is refused. A refused edit leaves the model alone, so the comparison below
      // also proves that the raster did not change.
      ASSERT_EQ(answer, x + length <= width ? 1 : 0);
      if (answer == 1) {
        for (int k = x; k < x + length; ++k) model[row][k] = add;
      }
      // The whole raster is compared after each edit, not just the edited row, so damage to
      // another row shows at the operation that caused it.
      ASSERT_EQ(Bits(raster), model) << "round " << round << " op " << op;
    }
    // The iterator walks exactly the model's runs, in row order.
    std::vector<std::vector<int>> walked(rows, std::vector<int>(width));
    int x = 0, row = 0, length = 0, lastRow = -1, lastEnd = -1;
    VrRasterResetRuns(raster);
    while (VrRasterNextRun(raster, &x, &row, &length) != nullptr) {
      // lastEnd is one past the previous run's last column, so the strict comparison also requires
      // a gap: a run at 5 of length 3 sets it to 8, and the next run in that row must start at 9
      // or later.
      EXPECT_TRUE(row > lastRow || (row == lastRow && x > lastEnd));
      for (int k = x; k < x + length; ++k) walked[row][k] = 1;
      lastRow = row;
      lastEnd = x + length;
    }
    EXPECT_EQ(walked, model);
    VrRasterFree(raster);
  }
}

TEST_F(VrRasterTest, IteratorOnEmptyAndEmptiedRasters) {
  int x = 0, row = 0, length = 0;
  VrRaster* raster = VrRasterCreate(5, 10);
  EXPECT_EQ(VrRasterNextRun(raster, &x, &row, &length), nullptr);
  EXPECT_EQ(VrRasterNextRun(nullptr, &x, &row, &length), nullptr);
  VrRasterAddRun(raster, 2, 3, 4);
  VrRasterEraseRun(raster, 0, 3, 10);
  // The field is expected to be 0 although the erase has just removed the only run, so it cannot
  // be used to tell whether a raster still holds runs.
  EXPECT_EQ(raster->empty, 0);
  EXPECT_EQ(VrRasterNextRun(raster, &x, &row, &length), nullptr);
  // At the end the iterator stays there until it is reset.
  VrRasterAddRun(raster, 1, 0, 2);
  EXPECT_EQ(VrRasterNextRun(raster, &x, &row, &length), nullptr);
  VrRasterResetRuns(raster);
  ASSERT_NE(VrRasterNextRun(raster, &x, &row, &length), nullptr);
  EXPECT_EQ(std::tuple(x, row, length), std::tuple(1, 0, 2));
  EXPECT_EQ(VrRasterNextRun(raster, &x, &row, &length), nullptr);
  VrRasterFree(raster);
}

TEST_F(VrRasterTest, DiscsOfSmallDiameters) {
  struct Case {
    int diameter;
    std::vector<std::pair<int, Runs>> rows;
  };
  // A disc is not symmetric about its centre column. Diameter 6 has radius 3 and covers columns
  // 17..22, which is 20 - 3 to 20 + 3 - 1, but rows 17..23, which is 20 - 3 to 20 + 3. Diameters 2
  // and 3 both give the same two pixels in one row.
  const std::vector<Case> cases = {
      {1, {{20, {{20, 20}}}}},
      {2, {{20, {{19, 20}}}}},
      {3, {{20, {{19, 20}}}}},
      {6, {{17, {{18, 21}}}, {18, {{17, 22}}}, {19, {{17, 22}}}, {20, {{17, 22}}}, {21, {{17, 22}}},
           {22, {{17, 22}}}, {23, {{18, 21}}}}},
  };
  for (const Case& c : cases) {
    VrRaster* raster = VrRasterCreate(40, 40);
    EXPECT_EQ(VrRasterDisc(1, raster, 20, 20, c.diameter), 1);
    std::vector<std::pair<int, Runs>> found;
    for (int row = 0; row < 40; ++row) {
      // Only rows that hold runs are collected, so a stray run in an unexpected row makes the
      // comparison fail too.
      if (raster->rowRuns[row] != nullptr) found.push_back({row, RowRuns(raster, row)});
    }
    EXPECT_EQ(found, c.rows) << "diameter " << c.diameter;
    // Erasing the same disc leaves nothing.
    VrRasterDisc(0, raster, 20, 20, c.diameter);
    for (int row = 0; row < 40; ++row) EXPECT_EQ(raster->rowRuns[row], nullptr);
    VrRasterFree(raster);
  }
}

double DistanceToSegment(double px, double py, double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1, length2 = dx * dx + dy * dy;
  // The clamp makes points beyond an end measure to that end point: for (7, 4) and the segment (0,
  // 0) to (4, 0), t is 28 / 16, clamped to 1, and the distance is 5. A segment of zero length
  // would divide by zero, so it takes t = 0 and measures to its single point.
  double t = length2 == 0 ? 0 : std::clamp(((px - x1) * dx + (py - y1) * dy) / length2, 0.0, 1.0);
  return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// Every pixel well inside the ideal band is set and nothing lies more than the tolerance beyond
// it. The raster's discs span columns cx - r .. cx + r - 1, so the distance callers measure is
// taken half a column to the right of a pixel's column.
template <typename Distance>
void ExpectCovers(const VrRaster* raster, double halfWidth, double tolerance, Distance distance,
                  const std::string& what) {
  auto bits = Bits(raster);
  // Both values are signed distances from the band's edge, negative inside it. The start values
  // let the checks pass when no pixel lies outside the band or when no pixel is clear.
  double worstExtra = 0, worstMissing = 1e9;
  for (int y = 0; y < raster->rows; ++y) {
    for (int x = 0; x < raster->width; ++x) {
      double d = distance(x, y);
      if (bits[y][x]) worstExtra = std::max(worstExtra, d - halfWidth);
      if (!bits[y][x]) worstMissing = std::min(worstMissing, d - halfWidth);
    }
  }
  // With a half width of 2.5 and a tolerance of 1.5, a clear pixel must be at least 1.0 from the
  // ideal line and a set pixel at most 4.0 from it.
  EXPECT_GE(worstMissing, -tolerance) << what;
  EXPECT_LE(worstExtra, tolerance) << what;
}

TEST_F(VrRasterTest, ThickLinesAndArcsCoverTheIdealFigure) {
  std::mt19937 random(1027);
  for (int round = 0; round < 60; ++round) {
    // End points stay within 20..79 of a 100 by 100 raster, so even the widest pen, 9, does not
    // reach the border and no clipping enters the comparison.
    int x1 = 20 + int(random() % 60), y1 = 20 + int(random() % 60);
    int x2 = 20 + int(random() % 60), y2 = 20 + int(random() % 60);
    // Two rounds in five are forced to be horizontal or vertical, directions that random end
    // points would seldom give.
    if (round % 5 == 0) y2 = y1;
    if (round % 5 == 1) x2 = x1;
    int width = 1 + int(random() % 9);
    VrRaster* raster = VrRasterCreate(100, 100);
    ASSERT_EQ(VrRasterLine(1, raster, x1, y1, x2, y2, width), 1);
    // A one-pixel line is within half a pixel of the segment.
    double half = width <= 1 ? 0.5 : width / 2.0;
    ExpectCovers(raster, half, 1.5, [&](int x, int y) { return DistanceToSegment(x + 0.5, y, x1, y1, x2, y2); },
                 "line " + std::to_string(round));
    VrRasterFree(raster);
  }
  // The arc walk keeps its position in accumulators that carry their remainders across the
  // turning points, so it drifts a little from the ideal circle as the sweep grows.
  for (int round = 0, drawn = 0; drawn < 40; ++round) {
    int cx = 50, cy = 50, r = 8 + int(random() % 30);
    double a1 = (random() % 360) * M_PI / 180, a2 = (random() % 360) * M_PI / 180;
    int x1 = cx + int(std::lround(r * std::cos(a1))), y1 = cy + int(std::lround(r * std::sin(a1)));
    int x2 = cx + int(std::lround(r * std::cos(a2))), y2 = cy + int(std::lround(r * std::sin(a2)));
    double sweep = angle_between_directions(cx, cy, x1, y1, x2, y2);
    // Sweeps above half a turn are skipped without being counted, so the loop goes on until 40
    // arcs have been drawn. Two end points in the same direction give a full turn and are skipped
    // as well.
    if (sweep > M_PI) continue;
    ++drawn;
    int width = 2 + int(random() % 6);
    VrRaster* raster = VrRasterCreate(100, 100);
    ASSERT_EQ(VrRasterArc(1, raster, cx, cy, x1, y1, x2, y2, width), 1);
    // The ideal arc runs from the end point in increasing angle to the start point.
    double start = std::atan2(y2 - cy, x2 - cx);
    // The end points were rounded to pixels, so the radius is measured again from the end point
    // instead of reusing r.
    double radius = std::hypot(x2 - cx, y2 - cy);
    auto distance = [&](int x, int y) {
      double px = x + 0.5 - cx, py = y - cy;
      // The difference of the two angles can be negative; adding two full turns before fmod brings
      // it into 0 to 2 pi. From start 3.0 to a pixel at angle -3.0, -6.0 becomes 6.57 and then
      // 0.28, a short turn across the atan2 seam.
      double turn = std::fmod(std::atan2(py, px) - start + 4 * M_PI, 2 * M_PI);
      if (turn <= sweep) return std::abs(std::hypot(px, py) - radius);
      double end = start + sweep;
      // Outside the sweep the nearer end point counts, which gives the ideal arc round caps of
      // half the pen width.
      return std::min(std::hypot(px - radius * std::cos(start), py - radius * std::sin(start)),
                      std::hypot(px - radius * std::cos(end), py - radius * std::sin(end)));
    };
    ExpectCovers(raster, width / 2.0, 2.0, distance, "arc " + std::to_string(round));
    VrRasterFree(raster);
  }
}

TEST_F(VrRasterTest, PolygonsFillConvexShapesAndRejectTooManyPoints) {
  VrRaster* raster = VrRasterCreate(20, 20);
  const VrRasterPoint triangle[] = {{2, 2}, {10, 2}, {2, 10}};
  EXPECT_EQ(VrRasterPolygon(1, raster, triangle, 3), 1);
  // The outline itself is filled: the slanted side satisfies x + y = 12, so row 2 ends at column
  // 10, row 6 at column 6, and row 10 keeps the single corner pixel.
  EXPECT_EQ(RowRuns(raster, 2), (Runs{{2, 10}}));
  EXPECT_EQ(RowRuns(raster, 6), (Runs{{2, 6}}));
  EXPECT_EQ(RowRuns(raster, 10), (Runs{{2, 2}}));
  std::vector<VrRasterPoint> many(257, VrRasterPoint{1, 1});
  EXPECT_EQ(VrRasterPolygon(1, raster, many.data(), 257), 0);
  // The coordinates 25 and 26 lie outside the 20 by 20 raster.
  EXPECT_EQ(VrRasterRect(1, raster, 5, 25, 6, 26), 0);
  EXPECT_EQ(VrRasterRect(1, raster, 5, 3, 4, 4), 0);
  VrRasterFree(raster);
}

TEST_F(VrRasterTest, CopiesIntoAPicture) {
  VrRaster* raster = VrRasterCreate(10, 70);
  TPicture* picture = AllocTPicture(40, 80);
  // Copying a raster without runs still answers 1 and leaves the picture without black pixels.
  EXPECT_EQ(VrRasterToTPicture(picture, raster, 5), 1);
  EXPECT_EQ(ReadPixels(picture).blackCount(), 0u);
  VrRasterAddRun(raster, 3, 0, 40);
  // This run ends at column 69, the raster's last, in its last row. The offset of 5 moves row 9 to
  // picture row 14, and row 0 to row 5.
  VrRasterAddRun(raster, 60, 9, 10);
  EXPECT_EQ(VrRasterToTPicture(picture, raster, 5), 1);
  BitPicture expected(40, 80);
  for (int x = 3; x < 43; ++x) expected.set(x, 5, 1);
  for (int x = 60; x < 70; ++x) expected.set(x, 14, 1);
  EXPECT_EQ(ReadPixels(picture), expected);
  FreeTPicture(picture);
  VrRasterFree(raster);
}

TEST(DirectionAngles, SweepFromTheSecondDirectionToTheFirst) {
  const float pi = float(M_PI);
  // Equal directions count as a full turn, not as zero. Zero is the answer when either point
  // coincides with the centre, as the next two checks show.
  EXPECT_FLOAT_EQ(angle_between_directions(0, 0, 5, 0, 7, 0), 2 * pi);
  EXPECT_EQ(angle_between_directions(0, 0, 0, 0, 7, 0), 0.0f);
  EXPECT_EQ(angle_between_directions(3, 4, 5, 5, 3, 4), 0.0f);
  // The first point is at pi / 2 and the second at 0, so the sweep from second to first is a
  // quarter turn. Swapping them gives the remaining three quarters.
  EXPECT_FLOAT_EQ(angle_between_directions(0, 0, 0, 5, 5, 0), pi / 2);
  EXPECT_FLOAT_EQ(angle_between_directions(0, 0, 5, 0, 0, 5), 3 * pi / 2);
}

}  // namespace

}  // namespace cr2vlib_vr_raster_test
