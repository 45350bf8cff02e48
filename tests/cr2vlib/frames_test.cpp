/*
 * Builds frames from text grids, random blobs, whole rasters and hand-made strands, then checks
 * their run layout and the distance values computed on them. Most cases go from a grid through a
 * run raster to a frame, through the transform and back to a grid, which is compared with listed
 * values or with a naive full-grid model. The frame no longer needs its raster once built, but
 * each test must free the frame itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/frames.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/frame_fixtures.h"

namespace cr2vlib_frames_test {

namespace {

class FramesTest : public Cr2vTest {};

// Places the grid at row 3 and at the given column, so a mix-up of frame and grid coordinates
// would show in the result. The transform's return value replaces the frame pointer, and the
// values are copied out before the frame is freed.
ValueGrid Transformed(const ValueGrid& bits, int originX = 0) {
  VrFrame* frame = FrameFromGrid(bits, false, originX, 3);
  EXPECT_NE(frame, nullptr);
  frame = VrDistTransform(frame);
  EXPECT_NE(frame, nullptr);
  ValueGrid values = GridFromFrame(frame);
  VrFreeFrame(frame);
  return values;
}

// A straight step to white costs 10 and a diagonal one 14, and everything outside the box counts
// as white. In the 5 by 3 block the inner three pixels of the middle row are two steps from white,
// hence 20.
TEST_F(FramesTest, ChamferValuesOfSmallShapes) {
  struct Case {
    std::vector<std::string> shape;
    std::vector<int> values;
  };
  const std::vector<Case> cases = {
      {{"#"}, {10}},
      {{"#####", "#####", "#####"},
       {10, 10, 10, 10, 10, 10, 20, 20, 20, 10, 10, 10, 10, 10, 10}},
      {{"###", "###", "###"}, {10, 10, 10, 10, 20, 10, 10, 10, 10}},
      // A pixel whose nearest white pixel is only a diagonal neighbour gets 14.
      {{"###", "###", "##."}, {10, 10, 10, 10, 14, 10, 10, 10, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Transformed(GridFromText(c.shape)).values, c.values) << c.shape[0];
  }
}

// A record holds 7 runs and each continuation block 9 more, so 7, 8, 16 and 17 runs need 0, 1, 1
// and 2 blocks.
TEST_F(FramesTest, RowsKeepTheirRunsInSlotsAndContinuationBlocks) {
  for (int runs : {7, 8, 16, 17}) {
    ValueGrid bits(2, 2 * runs);
    // Setting only even columns leaves a white pixel after each black one, so no two runs merge.
    for (int k = 0; k < runs; ++k) bits.at(2 * k, 0) = bits.at(2 * k, 1) = 1;
    VrFrame* frame = FrameFromGrid(bits, false, 5);
    ASSERT_NE(frame, nullptr);
    FrameRecd* record = frame->firstRecord;
    EXPECT_EQ(record->runCount, runs);
    EXPECT_EQ(record->back, nullptr);
    int blocks = 0;
    void* owner = record;
    for (FrameContinuation* block = record->firstContinuation; block != nullptr;
         block = block->next, ++blocks) {
      // The first block points back to the record, later ones to the block before them.
      EXPECT_EQ(block->back, owner);
      owner = block;
    }
    // Adding 8 rounds the division up: for 17 runs, (17 - 7 + 8) / 9 = 2.
    EXPECT_EQ(blocks, (runs - 7 + 8) / 9) << runs;
    int k = 0;
    ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
      if (k < runs) {
        EXPECT_EQ(slot.first, 5 + 2 * k);
        EXPECT_EQ(slot.length, 1);
      } else {
        EXPECT_EQ(slot.length, 0);
      }
      ++k;
    });
    // Unused slots are visited too, with length 0: 17 runs give 7 + 9 * 2 = 25 visits.
    EXPECT_EQ(k, 7 + 9 * blocks);
    VrFreeFrame(frame);
  }
}

TEST_F(FramesTest, ValuesEqualANaiveChamferTransform) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(2727);
  for (int round = 0; round < 60; ++round) {
    ValueGrid bits = RandomBlob(random, 3 + int(random() % 40), 3 + int(random() % 90));
    ASSERT_EQ(Transformed(bits, int(random() % 50)), NaiveChamfer(bits)) << round;
  }
  // Combs whose teeth give the row above 63 and 64 runs: the second needs a pooled row list.
  for (int teeth : {63, 64}) {
    ValueGrid comb(6, 2 * teeth);
    for (int x = 0; x < 2 * teeth; ++x) {
      // Rows 3 to 5 are solid, so row 3 is a single run lying under all the teeth at once.
      for (int y = 0; y < 6; ++y) comb.at(x, y) = y >= 3 || x % 2 == 0;
    }
    EXPECT_EQ(Transformed(comb), NaiveChamfer(comb)) << teeth;
  }
}

TEST_F(FramesTest, WideSolidRegionsSaturateInsteadOfWrapping) {
  const int side = 6620;  // the centre lies 3310 steps from white: 33100 does not fit
  VrRaster* raster = VrRasterCreate(side, side);
  for (int row = 0; row < side; ++row) ASSERT_EQ(VrRasterAddRun(raster, 0, row, side), 1);
  VrFrame* frame = VrFrameFromRaster(raster, side * side, 0, side - 1, 0, side - 1, "", 0);
  VrRasterFree(raster);
  ASSERT_NE(frame, nullptr);
  // The transform works in place and hands back the same frame.
  ASSERT_EQ(VrDistTransform(frame), frame);
  int highest = 0, lowest = 1 << 20;
  int y = 0;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next, ++y) {
    // Each row is one run across the full width, so the first slot holds all of its pixels.
    const FrameRunSlot& slot = record->slots[0];
    for (int k = 0; k < slot.length; ++k) {
      highest = std::max<int>(highest, slot.values[k]);
      lowest = std::min<int>(lowest, slot.values[k]);
    }
    if (y == side / 2) {
      EXPECT_EQ(slot.values[side / 2], 32767);
    }
  }
  EXPECT_EQ(highest, 32767);
  EXPECT_EQ(lowest, 10);
  VrFreeFrame(frame);
}

TEST_F(FramesTest, GrabbedStrandsThatTouchBecomeOneRun) {
  // Two strands of one object meet in row 5: columns 0..9 and 10..12.
  auto* object = static_cast<VrGrabObject*>(JOV_callocOGMMBlock(1, sizeof(VrGrabObject)));
  auto* left = static_cast<VrGrabStrand*>(JOV_callocOGMMBlock(1, sizeof(VrGrabStrand)));
  auto* right = static_cast<VrGrabStrand*>(JOV_callocOGMMBlock(1, sizeof(VrGrabStrand)));
  auto* leftRuns = static_cast<VrRunBlock*>(JOV_callocOGMMBlock(1, sizeof(VrRunBlock)));
  auto* rightRuns = static_cast<VrRunBlock*>(JOV_callocOGMMBlock(1, sizeof(VrRunBlock)));
  // Runs are given as first column and length, one per row from the strand's first row: the left
  // strand covers columns 0 to 9 in row 5 and 2 to 4 in row 6.
  leftRuns->runs[0] = {0, 10};
  leftRuns->runs[1] = {2, 3};
  rightRuns->runs[0] = {10, 3};
  *left = VrGrabStrand{nullptr, right, 5, 6, leftRuns, leftRuns};
  *right = VrGrabStrand{left, nullptr, 5, 5, rightRuns, rightRuns};
  object->first_strand = left;
  object->last_strand = right;
  // 10 + 3 pixels in row 5 and 3 in row 6.
  object->pixel_count = 16;
  object->first_column = 0;
  object->last_column = 12;
  object->first_row = 5;
  object->last_row = 6;
  VrFrame* frame = VrFrameCreator(object);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->pixelCount, 16);
  EXPECT_EQ(std::tuple(frame->firstColumn, frame->lastColumn, frame->firstRow, frame->lastRow),
            std::tuple(0, 12, 5, 6));
  ASSERT_NE(frame->firstRecord, nullptr);
  // Columns 0 to 9 and 10 to 12 have no gap, so they must become one run of 13 starting at 0.
  EXPECT_EQ(frame->firstRecord->runCount, 1);
  EXPECT_EQ(frame->firstRecord->slots[0].first, 0);
  EXPECT_EQ(frame->firstRecord->slots[0].length, 13);
  EXPECT_EQ(frame->lastRecord->slots[0].first, 2);
  EXPECT_EQ(frame->lastRecord->previous, frame->firstRecord);
  VrFreeFrame(frame);
  // A strand that runs past the object's rows is refused.
  left->last_row = 7;
  // Row 7 gets a run of its own, so the strand is complete and only the object's last row, 6,
  // rules it out.
  leftRuns->runs[2] = {4, 1};
  EXPECT_EQ(VrFrameCreator(object), nullptr);
  ASSERT_FALSE(ReportedErrors().empty());
  EXPECT_EQ(ReportedErrors().back().message, "VrFrameCreator - BlackSlice");
}

}  // namespace

}  // namespace cr2vlib_frames_test
