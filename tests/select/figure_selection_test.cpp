// Line, circle and arc selection over drawn strokes: what is selected, the fitted figure, the
// order of the returned points, and the white target every failure leaves.
#include "raster/select/figure_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/heap/win32_heap.h"
#include "raster/draw/arc.h"
#include "raster/draw/circles.h"
#include "raster/draw/fat_line.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/uniformity.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace select_figure_selection_test {

namespace {

class FigureSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = AllocTPicture(400, 500);
    target_ = AllocRegisterTPicture(source_);
    ASSERT_NE(source_, nullptr);
    ASSERT_NE(target_, nullptr);
  }
  void TearDown() override {
    FreeTPicture(target_);
    FreeTPicture(source_);
  }
  // Every selected pixel is black in the source.
  void ExpectInsideSource() {
    BitPicture selected = ReadPixels(target_);
    EXPECT_EQ(AndNot(selected, ReadPixels(source_)).blackCount(), 0u);
  }
  void ExpectWhiteAtOriginalSize() {
    EXPECT_EQ(target_->rows, 400u);
    EXPECT_EQ(target_->columns, 500u);
    EXPECT_TRUE(IsAllWhiteTPicture(target_));
  }
  RastScratchScope scope_;
  TPicture* source_ = nullptr;
  TPicture* target_ = nullptr;
};

struct Line {
  int x1, y1, x2, y2;
};

TEST_F(FigureSelectionTest, LinesComeBackOrderedByRowWhenSteepAndByColumnWhenShallow) {
  // Given end points, and whether the ends come back swapped relative to them.
  struct Case {
    Line line;
    bool byRow;
  } cases[] = {
      {{100, 100, 200, 200}, true},   // exactly 45 degrees: steep
      {{200, 200, 100, 100}, true},   // steep, given bottom to top
      {{100, 100, 200, 199}, false},  // one pixel flatter: shallow
      {{400, 250, 100, 200}, false},  // shallow, given right to left
      {{250, 50, 260, 350}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.line.x1 << "," << c.line.y1 << " " << c.line.x2 << "," << c.line.y2);
    ClearTPicture(source_);
    ClearTPicture(target_);
    ASSERT_EQ(DrawFatLineTPicture(source_, c.line.x1, c.line.y1, c.line.x2, c.line.y2, 5, 1), 1);
    std::int32_t x1, y1, x2, y2;
    std::int16_t width;
    ASSERT_EQ(SelectLineTPicture(source_, target_, c.line.x1, c.line.y1, c.line.x2, c.line.y2, 0, 0,
                                 0, &x1, &y1, &x2, &y2, &width),
              1);
    if (c.byRow)
      EXPECT_LE(y1, y2);
    else
      EXPECT_LE(x1, x2);
    // The fitted ends lie near the drawn ones, in the returned order.
    const bool given = c.byRow ? c.line.y1 <= c.line.y2 : c.line.x1 <= c.line.x2;
    const Line near = given ? c.line : Line{c.line.x2, c.line.y2, c.line.x1, c.line.y1};
    EXPECT_LE(std::abs(x1 - near.x1) + std::abs(y1 - near.y1), 6);
    EXPECT_LE(std::abs(x2 - near.x2) + std::abs(y2 - near.y2), 6);
    EXPECT_GE(width, 4);
    EXPECT_LE(width, 8);
    ExpectInsideSource();
    EXPECT_GT(ReadPixels(target_).blackCount(), ReadPixels(source_).blackCount() * 8 / 10);
    EXPECT_EQ(target_->rows, 400u);
  }
}

TEST_F(FigureSelectionTest, BandsCutByThePictureEdgeAndItsLastRow) {
  // A stroke running off the picture at the left and at the bottom: the band is clipped, and the
  // band's last row (here the picture's last row) is never read.
  ASSERT_EQ(DrawFatLineTPicture(source_, -60, 100, 300, 130, 5, 1), 1);
  ASSERT_EQ(DrawFatLineTPicture(source_, 400, 250, 410, 460, 5, 1), 1);
  std::int32_t x1, y1, x2, y2;
  std::int16_t width;
  ASSERT_EQ(
      SelectLineTPicture(source_, target_, -60, 100, 300, 130, 0, 0, 0, &x1, &y1, &x2, &y2, &width),
      1);
  ExpectInsideSource();
  EXPECT_LE(x1, x2);
  ClearTPicture(target_);
  ASSERT_EQ(
      SelectLineTPicture(source_, target_, 400, 250, 410, 460, 0, 0, 0, &x1, &y1, &x2, &y2, &width),
      1);
  ExpectInsideSource();
  BitPicture got = ReadPixels(target_);
  std::size_t lastRow = 0, rowBefore = 0;
  for (std::uint32_t x = 0; x < 500; ++x) {
    lastRow += std::size_t(got.at(x, 399));
    rowBefore += std::size_t(got.at(x, 398));
  }
  EXPECT_EQ(lastRow, 0u);
  EXPECT_GT(rowBefore, 0u);
}

TEST_F(FigureSelectionTest, CirclesUpToRadiusThirtyAndLarger) {
  for (int r : {6, 12, 20, 30, 31, 80}) {
    SCOPED_TRACE(r);
    ClearTPicture(source_);
    ClearTPicture(target_);
    ASSERT_EQ(DrawCircleTPicture(source_, 250, 200, r, 3, 1), 1);
    std::int32_t cx, cy;
    std::int16_t radius, width;
    ASSERT_EQ(
        SelectCircleTPicture(source_, target_, 252, 199, r + 2, 0, 0, &cx, &cy, &radius, &width),
        1);
    EXPECT_LE(std::abs(cx - 250) + std::abs(cy - 200), 2);
    EXPECT_LE(std::abs(radius - r), 2);
    ExpectInsideSource();
    EXPECT_GT(ReadPixels(target_).blackCount(), ReadPixels(source_).blackCount() * 8 / 10);
  }
}

TEST_F(FigureSelectionTest, AClockwiseArcIsSelectedLikeTheCounterClockwiseOne) {
  const double pi = std::acos(-1.0);
  ASSERT_EQ(DrawArcTPicture(source_, 250, 200, 100, 3, 0.25 * pi, 0.75 * pi, 1), 1);
  auto point = [&](double a, std::int32_t* x, std::int32_t* y) {
    *x = std::int32_t(250 + 100 * std::cos(a));
    *y = std::int32_t(200 - 100 * std::sin(a));
  };
  std::int32_t sx, sy, mx, my, ex, ey;
  point(0.25 * pi, &sx, &sy);
  point(0.5 * pi, &mx, &my);
  point(0.75 * pi, &ex, &ey);
  std::int32_t out[2][6];
  std::int16_t width;
  ASSERT_EQ(SelectArcTPicture(source_, target_, sx, sy, mx, my, ex, ey, 0, 0, 0, &out[0][0],
                              &out[0][1], &out[0][2], &out[0][3], &out[0][4], &out[0][5], &width),
            1);
  BitPicture counterClockwise = ReadPixels(target_);
  ClearTPicture(target_);
  ASSERT_EQ(SelectArcTPicture(source_, target_, ex, ey, mx, my, sx, sy, 0, 0, 0, &out[1][0],
                              &out[1][1], &out[1][2], &out[1][3], &out[1][4], &out[1][5], &width),
            1);
  EXPECT_EQ(ReadPixels(target_), counterClockwise);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[0][i], out[1][i]);
  // Returned counter-clockwise: the start is near the counter-clockwise start, the clockwise
  // call's given end.
  EXPECT_LE(std::abs(out[1][0] - sx) + std::abs(out[1][1] - sy), 8);
  EXPECT_LE(std::abs(out[1][4] - ex) + std::abs(out[1][5] - ey), 8);
  ExpectInsideSource();
  EXPECT_GT(counterClockwise.blackCount(), ReadPixels(source_).blackCount() * 8 / 10);
}

TEST_F(FigureSelectionTest, EveryFailureLeavesTheTargetWhiteAtItsSize) {
  std::int32_t a, b, c, d, e, f;
  std::int16_t width, radius;
  ASSERT_EQ(DrawFatLineTPicture(source_, 20, 200, 480, 210, 5, 1), 1);
  // Band wholly outside, touching in one column, and a shallow line with nothing under it (the
  // engine fails while the target is transposed).
  EXPECT_EQ(
      SelectLineTPicture(source_, target_, 700, 10, 900, 300, 0, 0, 0, &a, &b, &c, &d, &width), 0);
  ExpectWhiteAtOriginalSize();
  EXPECT_EQ(
      SelectLineTPicture(source_, target_, -30, 10, -30, 300, 0, 0, 0, &a, &b, &c, &d, &width), 0);
  ExpectWhiteAtOriginalSize();
  EXPECT_EQ(SelectLineTPicture(source_, target_, 20, 50, 480, 60, 0, 0, 0, &a, &b, &c, &d, &width),
            0);
  ExpectWhiteAtOriginalSize();
  EXPECT_EQ(SelectLineTPicture(source_, target_, 20, 50, 20, 50, 0, 0, 0, &a, &b, &c, &d, &width),
            0);
  ExpectWhiteAtOriginalSize();
  // A square beyond the run-list limit, and a circle with nothing under it.
  EXPECT_EQ(SelectCircleTPicture(source_, target_, 250, 200, 20000, 0, 0, &a, &b, &radius, &width),
            0);
  ExpectWhiteAtOriginalSize();
  EXPECT_EQ(SelectCircleTPicture(source_, target_, 100, 100, 40, 0, 0, &a, &b, &radius, &width), 0);
  ExpectWhiteAtOriginalSize();
  // Collinear arc points: error 2 under the front end's name.
  ErrorCapture errors;
  rastClearLastError();
  EXPECT_EQ(SelectArcTPicture(source_, target_, 10, 10, 20, 20, 30, 30, 0, 0, 0, &a, &b, &c, &d, &e,
                              &f, &width),
            0);
  EXPECT_EQ(rastGetLastError(), 2);
  EXPECT_TRUE(errors.reported(2, "SelectArcTPicture"));
  ExpectWhiteAtOriginalSize();
  // An arc with nothing under it, reaching over the top and bottom parts.
  EXPECT_EQ(SelectArcTPicture(source_, target_, 300, 100, 200, 50, 100, 100, 0, 0, 0, &a, &b, &c,
                              &d, &e, &f, &width),
            0);
  ExpectWhiteAtOriginalSize();
}

TEST_F(FigureSelectionTest, TheWidthToleranceMapping) {
  EXPECT_EQ(FigureWidthTolerance(0), 7);
  for (int t : {-5, -1, 1, 2, 3}) EXPECT_EQ(FigureWidthTolerance(t), 3);
  EXPECT_EQ(FigureWidthTolerance(4), 4);
  EXPECT_EQ(FigureWidthTolerance(12), 12);
}

}  // namespace

namespace {

// Runs the selection with the n-th allocation failing, for every n the selection makes: each
// run either gives the full result or fails with a white target of the original size, and
// nothing is left allocated.
template <typename Selection>
void EveryAllocationFailing(TPicture* target, Selection select) {
  const int full = select();
  ASSERT_EQ(full, 1);
  const BitPicture expected = ReadPixels(target);
  ClearTPicture(target);
  const std::uint64_t blocks = heapfault::LiveBlocks();
  const std::uint64_t heaps = heapfault::LiveHeaps();
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    heapfault::FailNthAllocation(n);
    const int answer = select();
    const std::uint64_t attempted = heapfault::AttemptedAllocations();
    heapfault::FailNthAllocation(0);
    if (answer == 1) {
      EXPECT_EQ(ReadPixels(target), expected);
    } else {
      EXPECT_EQ(target->rows, expected.rows);
      EXPECT_EQ(target->columns, expected.columns);
      EXPECT_TRUE(IsAllWhiteTPicture(target));
    }
    EXPECT_EQ(heapfault::LiveBlocks(), blocks);
    EXPECT_EQ(heapfault::LiveHeaps(), heaps);
    ClearTPicture(target);
    if (attempted < n) {
      EXPECT_GT(n, 10u);  // the selection did allocate: the loop reached its paths
      break;
    }
  }
}

TEST_F(FigureSelectionTest, RunningOutOfMemoryAnywhereLeavesTheTargetWhite) {
  ASSERT_EQ(DrawFatLineTPicture(source_, 40, 100, 400, 140, 5, 1), 1);
  ASSERT_EQ(DrawCircleTPicture(source_, 250, 250, 60, 3, 1), 1);
  std::int32_t a, b, c, d, e, f;
  std::int16_t width, radius;
  EveryAllocationFailing(target_, [&] {
    return SelectLineTPicture(source_, target_, 40, 100, 400, 140, 0, 0, 0, &a, &b, &c, &d, &width);
  });
  EveryAllocationFailing(target_, [&] {
    return SelectCircleTPicture(source_, target_, 250, 250, 60, 0, 0, &a, &b, &radius, &width);
  });
  EveryAllocationFailing(target_, [&] {
    return SelectArcTPicture(source_, target_, 310, 250, 250, 190, 190, 250, 0, 0, 0, &a, &b, &c,
                             &d, &e, &f, &width);
  });
}

}  // namespace

}  // namespace select_figure_selection_test
