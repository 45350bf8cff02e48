/*
 * Checks the pass that marks centre pixels in a distance frame and the pass that then reduces the
 * frame to its marked distances. A bit grid becomes a frame, VrDistTransform turns it into
 * distances, VrCenterLocate sets kCentreMark on chosen pixels in place, and vrConnect removes the
 * marks again. Results are read back as plain grids and compared with a slow per-pixel model
 * driven by the same pattern table. Because the passes return the frame they were given, a grid
 * needed for comparison has to be copied out before the next call.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/ridge_pattern_table.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/frame_fixtures.h"

namespace cr2vlib_ridge_marking_test {

namespace {

class RidgeMarkingTest : public Cr2vTest {};

std::vector<std::uint16_t> Table() {
  std::vector<std::uint16_t> table(kRidgePatternBytes);
  VrCenterLocateTable(table.data());
  return table;
}

// Packs eight base-3 digits into a table code with digit 0 least significant, hence the loop from
// 7 down. For example, a lone 1 at position 1 gives 3, and eight 2s give 6560.
int Code(const int digits[8]) {
  int code = 0;
  for (int k = 7; k >= 0; --k) code = code * 3 + digits[k];
  return code;
}

TEST_F(RidgeMarkingTest, PatternTableAsCompiled) {
  std::vector<std::uint16_t> table = Table();
  std::vector<unsigned char> bytes;
  // The entries are 16 bits wide but must fit a byte: narrowing would drop a stray high half and
  // the digest would not notice it.
  for (std::uint16_t entry : table) {
    EXPECT_LT(entry, 256);
    bytes.push_back(static_cast<unsigned char>(entry));
  }
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(bytes.data(), bytes.size(), digest);
  std::string hex;
  for (unsigned char byte : digest) {
    const char* digits = "0123456789abcdef";
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  EXPECT_EQ(hex, "12e351a8b4adad40d8be79fabaec91aa0bfde1f1953567b23cda0d9e881d200b");

  int marked = 0, changedByQuarterTurn = 0;
  for (int code = 0; code < kRidgePatternCount; ++code) {
    marked += RidgePatternMarks(table.data(), code);
    int digits[8], turned[8];
    for (int k = 0, c = code; k < 8; ++k, c /= 3) digits[k] = c % 3;
    // Moving a digit two places on among eight neighbours turns the pattern by 90 degrees; the
    // count below pins how many codes change their answer under that turn.
    for (int k = 0; k < 8; ++k) turned[(k + 2) % 8] = digits[k];
    changedByQuarterTurn += RidgePatternMarks(table.data(), code) !=
                            RidgePatternMarks(table.data(), Code(turned));
  }
  EXPECT_EQ(marked, 5398);
  EXPECT_EQ(changedByQuarterTurn, 16);
}

// The marks a plain reading of the rule gives: each black pixel's eight neighbours compared with
// its distance, east first and counter-clockwise.
std::vector<int> NaiveMarks(const ValueGrid& distances) {
  std::vector<std::uint16_t> table = Table();
  std::vector<int> marks(distances.values.size());
  // With rows growing downwards, dy = -1 is the row above, so index 1 is the upper right neighbour
  // and index 2 the one straight above.
  const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1}, dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  for (int y = 0; y < distances.rows; ++y) {
    for (int x = 0; x < distances.columns; ++x) {
      int e = distances.get(x, y);
      if (e == 0) continue;
      int digits[8];
      for (int k = 0; k < 8; ++k) {
        int n = distances.get(x + dx[k], y + dy[k]);
        // The digit is 0 for a lower or empty neighbour, 1 for an equal one and 2 for a higher
        // one. With e = 20, neighbours of 10, 20 and 30 give 0, 1 and 2.
        digits[k] = n == 0 || n < e ? 0 : n == e ? 1 : 2;
      }
      marks[std::size_t(y) * distances.columns + x] = RidgePatternMarks(table.data(), Code(digits));
    }
  }
  return marks;
}

std::vector<int> Marks(const ValueGrid& values) {
  std::vector<int> marks;
  for (int v : values.values) marks.push_back((v & kCentreMark) != 0);
  return marks;
}

TEST_F(RidgeMarkingTest, MarksFollowThePatternOfEachNeighbourhood) {
  struct Case {
    ValueGrid grid;
    bool centreMarked;
  };
  auto square = [](int centre, int around) {
    ValueGrid grid(3, 3);
    std::fill(grid.values.begin(), grid.values.end(), around);
    grid.at(1, 1) = centre;
    return grid;
  };
  const std::vector<Case> cases = {
      {square(20, 10), true},   // every neighbour lower
      {square(30, 30), true},   // a plateau
      {square(10, 20), false},  // every neighbour higher
  };
  for (const Case& c : cases) {
    VrFrame* frame = FrameFromGrid(c.grid, true);
    ASSERT_EQ(VrCenterLocate(frame), frame);
    EXPECT_EQ((GridFromFrame(frame).get(1, 1) & kCentreMark) != 0, c.centreMarked);
  }
  // The fixed seed repeats the same sequence on every run, so the round number printed on failure
  // is enough to find the grid again.
  std::mt19937 random(126);
  for (int round = 0; round < 40; ++round) {
    ValueGrid bits = RandomBlob(random, 3 + int(random() % 40), 3 + int(random() % 90));
    VrFrame* frame = VrDistTransform(FrameFromGrid(bits, false, 7));
    // Copied before VrCenterLocate writes its marks into the same frame.
    ValueGrid distances = GridFromFrame(frame);
    ASSERT_EQ(VrCenterLocate(frame), frame);
    ValueGrid located = GridFromFrame(frame);
    EXPECT_EQ(Marks(located), NaiveMarks(distances)) << round;
    // Apart from the mark, the low 15 bits must still hold the distance that was there before.
    for (std::size_t k = 0; k < located.values.size(); ++k) {
      ASSERT_EQ(located.values[k] & 0x7FFF, distances.values[k]);
    }
  }
}

TEST_F(RidgeMarkingTest, ConnectKeepsOnlyMarkedDistances) {
  // An isolated candidate of distance 10 loses its mark, and its run its array.
  ValueGrid lone(1, 1);
  lone.at(0, 0) = 10 | kCentreMark;
  VrFrame* frame = vrConnect(FrameFromGrid(lone, true));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->firstRecord->slots[0].values, nullptr);

  std::mt19937 random(141);
  for (int round = 0; round < 40; ++round) {
    ValueGrid bits = RandomBlob(random, 3 + int(random() % 40), 3 + int(random() % 90));
    VrFrame* frame = VrCenterLocate(VrDistTransform(FrameFromGrid(bits, false)));
    // This copy is taken after marking, so its values may carry the mark; the comparison further
    // down masks it off with 0x7FFF.
    ValueGrid distances = GridFromFrame(frame);
    ASSERT_EQ(vrConnect(frame), frame);
    for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next) {
      ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
        // A run whose pixels were all dropped has no array left, so an array that does remain must
        // hold at least one nonzero distance.
        if (slot.length == 0 || slot.values == nullptr) return;
        bool kept = false;
        for (int k = 0; k < slot.length; ++k) {
          ASSERT_GE(slot.values[k], 0);  // no mark left
          kept = kept || slot.values[k] != 0;
        }
        EXPECT_TRUE(kept);
      });
    }
    // Every kept pixel keeps its distance.
    ValueGrid connected = GridFromFrame(frame);
    for (std::size_t k = 0; k < connected.values.size(); ++k) {
      if (connected.values[k] != 0) {
        EXPECT_EQ(connected.values[k], distances.values[k] & 0x7FFF);
      }
    }
  }
}

// The rows' room is not taken from the pool: with every pooled allocation refused, frames of any
// width are marked and connected as when the pool gives freely.
TEST_F(RidgeMarkingTest, WideFramesNeedNothingFromThePool) {
  for (int width : {63, 64, 3000}) {
    ValueGrid bits(5, width);
    std::fill(bits.values.begin(), bits.values.end(), 1);
    VrFrame* free = VrDistTransform(FrameFromGrid(bits, false));
    // Both frames are built before allocations are refused, so that the refusal falls on marking
    // and connecting alone.
    VrFrame* refused = VrDistTransform(FrameFromGrid(bits, false));
    ASSERT_NE(free, nullptr);
    ASSERT_NE(refused, nullptr);
    const ValueGrid expected = GridFromFrame(vrConnect(VrCenterLocate(free)));
    JOV_clearOGMMState();  // the next pooled block needs a new chunk, which is refused
    heapfault::FailFromNthAllocation(1);
    VrFrame* marked = VrCenterLocate(refused);
    // The null test keeps a failed marking from reaching vrConnect; the assertion below then
    // reports it.
    VrFrame* connected = marked != nullptr ? vrConnect(marked) : nullptr;
    // Allocation is restored before the assertions, since a failing ASSERT leaves the test at once
    // and would skip this call.
    heapfault::FailFromNthAllocation(0);
    ASSERT_EQ(connected, refused) << width;
    EXPECT_TRUE(ReportedErrors().empty());
    EXPECT_EQ(GridFromFrame(connected).values, expected.values) << width;
  }
}

}  // namespace

}  // namespace cr2vlib_ridge_marking_test
