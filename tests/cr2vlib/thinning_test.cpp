#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/frame_fixtures.h"

namespace cr2vlib_thinning_test {

namespace {

class ThinningTest : public Cr2vTest {};

ValueGrid Scaled(const std::vector<std::string>& text) {
  ValueGrid grid = GridFromText(text);
  for (int& v : grid.values) v *= 10;
  return grid;
}

TEST_F(ThinningTest, SmallShapes) {
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
  };
  const std::vector<Case> cases = {
      {"single pixel", {"#"}, {"#"}},
      {"thin line", {"######"}, {"######"}},
      {"2 x 2 block", {"##", "##"}, {"..", ".#"}},
      {"3 x 10 band", {"##########", "##########", "##########"},
       {"..........", ".########.", ".........."}},
      {"closed ring", {".###.", "#...#", "#...#", "#...#", ".###."},
       {".###.", "#...#", "#...#", "#...#", ".###."}},
      {"thin diagonal", {"#..", ".#.", "..#"}, {"#..", ".#.", "..#"}},
  };
  for (const Case& c : cases) {
    VrFrame* frame = VrThinning(FrameFromGrid(Scaled(c.before), true));
    ASSERT_NE(frame, nullptr) << c.name;
    EXPECT_EQ(GridFromFrame(frame), Scaled(c.after)) << c.name;
    VrFreeFrame(frame);
  }
}

TEST_F(ThinningTest, RunsWithoutArraysAreBackground) {
  // The lower row's run has no array: the upper row is a thin line and stays whole.
  VrFrame* frame = FrameFromGrid(Scaled({"#####", "#####"}), true);
  frame->lastRecord->slots[0].values = nullptr;
  ASSERT_EQ(VrThinning(frame), frame);
  EXPECT_EQ(GridFromFrame(frame), Scaled({"#####", "....."}));
  // A row left without arrays still lets the row above it finish its pass.
  frame = FrameFromGrid(Scaled({"##", "##", "##"}), true);
  frame->lastRecord->slots[0].values = nullptr;
  ASSERT_EQ(VrThinning(frame), frame);
  EXPECT_EQ(GridFromFrame(frame), Scaled({"..", ".#", ".."}));
}

bool HasFullBlock(const ValueGrid& grid) {
  for (int y = 0; y + 1 < grid.rows; ++y) {
    for (int x = 0; x + 1 < grid.columns; ++x) {
      if (grid.get(x, y) && grid.get(x + 1, y) && grid.get(x, y + 1) && grid.get(x + 1, y + 1)) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(ThinningTest, SkeletonsOfRandomBlobsAreThinAndConnected) {
  std::mt19937 random(1410);
  for (int round = 0; round < 60; ++round) {
    ValueGrid bits = RandomBlob(random, 3 + int(random() % 50), 3 + int(random() % 100));
    VrFrame* frame = vrConnect(VrCenterLocate(VrDistTransform(FrameFromGrid(bits, false, 2))));
    ASSERT_NE(frame, nullptr);
    ValueGrid centre = GridFromFrame(frame);
    ASSERT_EQ(VrThinning(frame), frame);
    ValueGrid skeleton = GridFromFrame(frame);
    for (std::size_t k = 0; k < skeleton.values.size(); ++k) {
      ASSERT_GE(skeleton.values[k], 0);
      if (skeleton.values[k] != 0) {
        ASSERT_EQ(skeleton.values[k], centre.values[k]);
      }
    }
    EXPECT_FALSE(HasFullBlock(skeleton)) << round;
    EXPECT_EQ(CountPieces(skeleton), CountPieces(centre)) << round;
    // A thin skeleton passes through unchanged.
    ASSERT_EQ(VrThinning(frame), frame);
    EXPECT_EQ(GridFromFrame(frame), skeleton) << round;
    VrFreeFrame(frame);
  }
}

// The passes on a plain grid, every pixel of every row looked at in every pass: rows top to
// bottom, pixels left to right, a removal marked (negative) until the row below has been looked
// at, and passes until one removes nothing.
ValueGrid ThinLookingAtEveryRow(ValueGrid grid) {
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y <= grid.rows; ++y) {
      for (int x = 0; y < grid.rows && x < grid.columns; ++x) {
        if (grid.get(x, y) == 0) continue;
        const int n[8] = {grid.get(x + 1, y),     grid.get(x + 1, y - 1), grid.get(x, y - 1),
                          grid.get(x - 1, y - 1), grid.get(x - 1, y),     grid.get(x - 1, y + 1),
                          grid.get(x, y + 1),     grid.get(x + 1, y + 1)};
        if (ThinRemovable(n)) grid.at(x, y) = -grid.at(x, y);
      }
      for (int x = 0; y > 0 && x < grid.columns; ++x) {
        if (grid.get(x, y - 1) >= 0) continue;
        grid.at(x, y - 1) = 0;
        changed = true;
      }
    }
  }
  return grid;
}

// Rows whose neighbourhood lost nothing in the last pass are passed over; the skeletons stay
// those of passes that look at every row, on centre-lines of random blobs and on wide bands whose
// rows thin over many passes at different times.
TEST_F(ThinningTest, PassingOverSettledRowsKeepsTheSkeleton) {
  std::mt19937 random(62);
  for (int round = 0; round < 80; ++round) {
    ValueGrid bits = RandomBlob(random, 3 + int(random() % 60), 3 + int(random() % 80));
    VrFrame* frame = round % 2 == 0
                         ? vrConnect(VrCenterLocate(VrDistTransform(FrameFromGrid(bits, false))))
                         : FrameFromGrid(bits, true);
    ASSERT_NE(frame, nullptr);
    const ValueGrid expected = ThinLookingAtEveryRow(GridFromFrame(frame));
    ASSERT_EQ(VrThinning(frame), frame);
    EXPECT_EQ(GridFromFrame(frame), expected) << round;
    VrFreeFrame(frame);
  }
}

TEST(ThinConnectivityNumber, CountsTheArcsAroundAPixel) {
  auto c = [](const char* ring) {
    bool present[8];
    for (int k = 0; k < 8; ++k) present[k] = ring[k] == '#';
    return ThinConnectivity(present);
  };
  EXPECT_EQ(c("........"), 0);
  EXPECT_EQ(c("#......."), 1);
  EXPECT_EQ(c("#...#..."), 2);
  EXPECT_EQ(c("###....."), 1);
  EXPECT_EQ(c("#.#.#.#."), 0);
  EXPECT_EQ(c(".#.#.#.#"), 4);
}

}  // namespace

}  // namespace cr2vlib_thinning_test
