// Segment selection over drawn strokes: bends followed, junctions and swellings stopped at.
#include "raster/select/segment_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/heap/win32_heap.h"
#include "raster/draw/circles.h"
#include "raster/draw/fat_line.h"
#include "raster/draw/rectangle_fill.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/uniformity.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace select_segment_selection_test {

namespace {

class SegmentSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = AllocTPicture(400, 400);
    ASSERT_NE(source_, nullptr);
    source_->rowDpi = source_->columnDpi = 200.0f;
    target_ = AllocRegisterTPicture(source_);
    ASSERT_NE(target_, nullptr);
  }
  void TearDown() override {
    FreeTPicture(target_);
    FreeTPicture(source_);
  }
  void Bar(int x1, int y1, int x2, int y2) {
    ASSERT_EQ(FillRectangleTPicture(source_, std::uint32_t(x1), std::uint32_t(y1),
                                    std::uint32_t(x2), std::uint32_t(y2), 1),
              1);
  }
  int Select(int x, int y, PixelWindow window = PixelWindow{0, 0, 399, 399}) {
    ClearTPicture(target_);
    return SelectSegmentTPicture(source_, target_, window, x, y);
  }
  // Black pixels of the target inside the rectangle, inclusive.
  std::size_t SelectedIn(int x1, int y1, int x2, int y2) {
    BitPicture got = ReadPixels(target_);
    std::size_t n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += std::size_t(got.at(std::uint32_t(x), std::uint32_t(y)));
    return n;
  }
  void ExpectInsideSource() {
    EXPECT_EQ(AndNot(ReadPixels(target_), ReadPixels(source_)).blackCount(), 0u);
  }
  RastScratchScope scope_;
  TPicture* source_ = nullptr;
  TPicture* target_ = nullptr;
};

TEST_F(SegmentSelectionTest, StraightStrokesEitherWayAndAWhiteSeedBesideThem) {
  Bar(50, 100, 350, 104);  // horizontal, 5 high
  ASSERT_EQ(Select(200, 102), 1);
  EXPECT_EQ(SelectedIn(50, 100, 350, 104), 301u * 5);
  ExpectInsideSource();
  ASSERT_EQ(Select(200, 98), 1);  // two rows above it
  EXPECT_EQ(SelectedIn(50, 100, 350, 104), 301u * 5);
  ClearTPicture(source_);
  Bar(200, 20, 204, 380);  // vertical
  ASSERT_EQ(Select(206, 200), 1);
  EXPECT_EQ(SelectedIn(200, 20, 204, 380), 361u * 5);
  ExpectInsideSource();
}

// A seed on a stroke along the picture's left edge starts the walk without a search; a white
// seed beside such a stroke still finds it.
TEST_F(SegmentSelectionTest, StrokesAlongTheLeftEdge) {
  Bar(0, 20, 4, 380);
  for (int x : {2, 0, 4, 5}) {
    SCOPED_TRACE("seed column " + std::to_string(x));
    ASSERT_EQ(Select(x, 200), 1);
    EXPECT_EQ(SelectedIn(0, 20, 4, 380), 361u * 5);
    ExpectInsideSource();
  }
  ClearTPicture(source_);
  Bar(0, 100, 300, 104);
  ASSERT_EQ(Select(3, 102), 1);
  EXPECT_EQ(SelectedIn(0, 100, 300, 104), 301u * 5);
  BitPicture quick = ReadPixels(target_);
  ASSERT_EQ(Select(150, 102), 1);
  EXPECT_EQ(ReadPixels(target_), quick);
}

TEST_F(SegmentSelectionTest, AnLFollowsTheBend) {
  Bar(100, 50, 104, 300);   // vertical leg
  Bar(100, 296, 350, 300);  // horizontal leg
  ASSERT_EQ(Select(102, 150), 1);
  ExpectInsideSource();
  EXPECT_GT(SelectedIn(100, 50, 104, 290), 230u * 5);
  EXPECT_GT(SelectedIn(110, 296, 350, 300), 230u * 5);
}

TEST_F(SegmentSelectionTest, ATAndAYEndTheWalkAtTheJunction) {
  Bar(50, 100, 350, 104);   // the bar
  Bar(198, 105, 202, 350);  // the stem ending against it
  ASSERT_EQ(Select(200, 300), 1);
  ExpectInsideSource();
  EXPECT_GT(SelectedIn(198, 150, 202, 350), 190u * 5);
  EXPECT_EQ(SelectedIn(50, 100, 180, 104) + SelectedIn(220, 100, 350, 104), 0u);

  ClearTPicture(source_);
  ASSERT_EQ(DrawFatLineTPicture(source_, 200, 380, 200, 200, 5, 1), 1);
  ASSERT_EQ(DrawFatLineTPicture(source_, 200, 200, 100, 30, 5, 1), 1);
  ASSERT_EQ(DrawFatLineTPicture(source_, 200, 200, 300, 30, 5, 1), 1);
  ASSERT_EQ(Select(200, 350), 1);
  ExpectInsideSource();
  EXPECT_GT(SelectedIn(190, 230, 210, 380), 140u * 5);
  EXPECT_EQ(SelectedIn(0, 0, 399, 150), 0u);
}

TEST_F(SegmentSelectionTest, ACrossingEndsTheWalkAndAShortSpurAheadIsTaken) {
  Bar(198, 20, 202, 380);  // the stroke
  Bar(50, 200, 350, 204);  // a long stroke across it
  ASSERT_EQ(Select(200, 100), 1);
  ExpectInsideSource();
  EXPECT_GT(SelectedIn(198, 20, 202, 180), 150u * 5);
  EXPECT_EQ(SelectedIn(198, 220, 202, 380), 0u);
  EXPECT_EQ(SelectedIn(50, 200, 190, 204) + SelectedIn(210, 200, 350, 204), 0u);

  // A spur shorter than the branch length forking off ahead: selected, and the walk goes on.
  ClearTPicture(source_);
  Bar(198, 20, 202, 380);
  ASSERT_EQ(DrawFatLineTPicture(source_, 202, 200, 212, 212, 4, 1), 1);
  ASSERT_EQ(Select(200, 100), 1);
  ExpectInsideSource();
  EXPECT_EQ(SelectedIn(198, 20, 202, 380), 361u * 5);
}

TEST_F(SegmentSelectionTest, ARingIsFollowedAllRound) {
  ASSERT_EQ(DrawCircleTPicture(source_, 200, 200, 120, 5, 1), 1);
  ASSERT_EQ(Select(320, 200), 1);
  ExpectInsideSource();
  const std::size_t ring = ReadPixels(source_).blackCount();
  EXPECT_GT(ReadPixels(target_).blackCount(), ring * 9 / 10);
}

TEST_F(SegmentSelectionTest, ABlobStopsTheWalk) {
  Bar(200, 20, 204, 380);
  // A swelling by more than the branch length (20 at 200 dpi) on both sides at once.
  Bar(170, 190, 234, 230);
  ASSERT_EQ(Select(202, 60), 1);
  ExpectInsideSource();
  EXPECT_EQ(SelectedIn(200, 20, 204, 189), 170u * 5);
  EXPECT_EQ(SelectedIn(170, 190, 234, 380), 0u);
}

TEST_F(SegmentSelectionTest, SeedsWindowsAndClipping) {
  Bar(50, 100, 350, 104);
  // A seed on the window's right column, outside it, or a window too small to search.
  EXPECT_EQ(Select(300, 102, PixelWindow{0, 0, 300, 399}), 0);
  EXPECT_EQ(Select(200, 102, PixelWindow{0, 0, 100, 399}), 0);
  EXPECT_EQ(Select(200, 102, PixelWindow{198, 100, 201, 104}), 0);  // 4 wide
  EXPECT_EQ(Select(200, 300), 0);                                   // nothing near
  EXPECT_TRUE(IsAllWhiteTPicture(target_));
  // A window reaching far outside the picture is clipped; the stroke is cut at its edge.
  ASSERT_EQ(Select(200, 102, PixelWindow{-1000, -1000, 5000, 5000}), 1);
  EXPECT_EQ(SelectedIn(50, 100, 350, 104), 301u * 5);
  ASSERT_EQ(Select(200, 102, PixelWindow{120, 0, 280, 399}), 1);
  EXPECT_EQ(SelectedIn(0, 0, 119, 399) + SelectedIn(281, 0, 399, 399), 0u);
  EXPECT_EQ(Select(200, 102, PixelWindow{500, 500, 900, 900}), 0);
}

TEST_F(SegmentSelectionTest, APictureWithoutResolutionIsWalkedAt200Dpi) {
  source_->rowDpi = source_->columnDpi = 0.0f;
  Bar(50, 100, 350, 104);
  ASSERT_EQ(Select(200, 102), 1);
  EXPECT_EQ(SelectedIn(50, 100, 350, 104), 301u * 5);
}

}  // namespace

namespace {

TEST_F(SegmentSelectionTest, RunningOutOfMemoryAnywhereFailsCleanly) {
  Bar(100, 50, 104, 300);
  Bar(100, 296, 350, 300);
  Bar(200, 150, 204, 296);  // a T on the horizontal leg
  ASSERT_EQ(Select(102, 150), 1);
  const BitPicture expected = ReadPixels(target_);
  const std::uint64_t blocks = heapfault::LiveBlocks();
  const std::uint64_t heaps = heapfault::LiveHeaps();
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ClearTPicture(target_);
    heapfault::FailNthAllocation(n);
    const int answer =
        SelectSegmentTPicture(source_, target_, PixelWindow{0, 0, 399, 399}, 102, 150);
    const std::uint64_t attempted = heapfault::AttemptedAllocations();
    heapfault::FailNthAllocation(0);
    // Runs written before the failure stay; a success is the whole selection.
    if (answer == 1) {
      EXPECT_EQ(ReadPixels(target_), expected);
    }
    EXPECT_EQ(AndNot(ReadPixels(target_), ReadPixels(source_)).blackCount(), 0u);
    EXPECT_EQ(heapfault::LiveBlocks(), blocks);
    EXPECT_EQ(heapfault::LiveHeaps(), heaps);
    if (attempted < n) {
      EXPECT_GT(n, 10u);
      break;
    }
  }
}

}  // namespace

}  // namespace select_segment_selection_test
