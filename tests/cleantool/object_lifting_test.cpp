#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cleantool/object_lifting.h"
#include "raster/cleantool/sc_frame_creator.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/frame_fixtures.h"
#include "tests/support/picture_model.h"

namespace cleantool_object_lifting_test {

namespace {

class ObjectLiftingTest : public Cr2vTest {
 protected:
  void TearDown() override {
    FreePickPool();
    Cr2vTest::TearDown();
  }
};

BitPicture FromText(const std::vector<std::string>& rows) {
  BitPicture picture(std::uint32_t(rows.size()), std::uint32_t(rows[0].size()));
  for (std::uint32_t y = 0; y < picture.rows; ++y) {
    for (std::uint32_t x = 0; x < picture.columns; ++x) picture.set(x, y, rows[y][x] == '#');
  }
  return picture;
}

// The independent answer: the 8-connected piece of the seed's pixel, moving only through pixels
// inside the window.
BitPicture FloodFill(const BitPicture& picture, const PickWindow& window, int sx, int sy) {
  BitPicture lifted(picture.rows, picture.columns);
  auto inside = [&](int x, int y) {
    return x >= window.firstColumn && x <= window.lastColumn && y >= window.firstRow &&
           y <= window.lastRow && x < int(picture.columns) && y < int(picture.rows) && x >= 0 &&
           y >= 0;
  };
  if (!inside(sx, sy) || !picture.at(sx, sy)) return lifted;
  std::vector<std::pair<int, int>> stack{{sx, sy}};
  lifted.set(sx, sy, 1);
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        int nx = x + dx, ny = y + dy;
        if (!inside(nx, ny) || !picture.at(nx, ny) || lifted.at(nx, ny)) continue;
        lifted.set(nx, ny, 1);
        stack.push_back({nx, ny});
      }
    }
  }
  return lifted;
}

struct Lifted {
  int answer;
  BitPicture source, destination;
};

Lifted Lift(const BitPicture& model, const PickWindow& window,
            const std::vector<PickSeedPoint>& seeds) {
  TPicture* source = MakePicture(model);
  TPicture* destination = AllocRegisterTPicture(source);
  const PickSeeds record{window, std::int32_t(seeds.size()), seeds.data()};
  int answer = PickAndMoveObject(source, destination, &window, &record, nullptr, 0, 0);
  Lifted result{answer, ReadPixels(source), ReadPixels(destination)};
  FreeTPicture(source);
  FreeTPicture(destination);
  return result;
}

TEST_F(ObjectLiftingTest, ShapesTheFillMustFollow) {
  struct Case {
    const char* name;
    std::vector<std::string> picture;
    PickWindow window;
    PickSeedPoint seed;
    std::vector<std::string> lifted;
  };
  const std::vector<Case> cases = {
      {"diagonal chain",
       {"#.....", ".#....", "..#...", "...#..", "....#.", ".....#"},
       {0, 0, 5, 5},
       {0, 0},
       {"#.....", ".#....", "..#...", "...#..", "....#.", ".....#"}},
      {"U seeded on its left arm",
       {"#...#.", "#...#.", "#...#.", "#####.", "......"},
       {0, 0, 5, 4},
       {0, 0},
       {"#...#.", "#...#.", "#...#.", "#####.", "......"}},
      {"rising chain seeded at its foot",
       {".....#", "....#.", "...#..", "..#...", ".#....", "#....."},
       {0, 0, 5, 5},
       {0, 5},
       {".....#", "....#.", "...#..", "..#...", ".#....", "#....."}},
      {"corner neighbours are one object",
       {"##....", "##....", "..##..", "..##..", "......"},
       {0, 0, 5, 4},
       {3, 3},
       {"##....", "##....", "..##..", "..##..", "......"}},
      {"cut by the window",
       {"######", "######", "######", "......"},
       {1, 1, 3, 5},
       {2, 1},
       {"......", ".###..", ".###..", "......"}},
      {"seed outside the window",
       {"######", "######", "......"},
       {0, 0, 2, 1},
       {4, 0},
       {"......", "......", "......"}},
  };
  for (const Case& c : cases) {
    BitPicture model = FromText(c.picture);
    Lifted result = Lift(model, c.window, {c.seed});
    EXPECT_EQ(result.answer, 1) << c.name;
    BitPicture expected = FromText(c.lifted);
    EXPECT_EQ(result.destination, expected) << c.name;
    EXPECT_EQ(result.source, AndNot(model, expected)) << c.name;
  }
}

TEST_F(ObjectLiftingTest, RandomPicturesMatchAFloodFill) {
  std::mt19937 random(9106);
  for (int round = 0; round < 150; ++round) {
    std::uint32_t rows = 1 + random() % 70, columns = 1 + random() % 100;
    BitPicture model(rows, columns);
    int density = 25 + int(random() % 35);
    for (std::uint32_t y = 0; y < rows; ++y) {
      for (std::uint32_t x = 0; x < columns; ++x) model.set(x, y, int(random() % 100) < density);
    }
    int x1 = int(random() % columns) - 3, x2 = int(random() % columns) + 3;
    int y1 = int(random() % rows) - 3, y2 = int(random() % rows) + 3;
    PickWindow window{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    PickSeedPoint seed{int(random() % columns), int(random() % rows)};
    if (!model.at(seed.column, seed.row)) continue;
    Lifted result = Lift(model, window, {seed});
    BitPicture expected = FloodFill(model, window, seed.column, seed.row);
    ASSERT_EQ(result.answer, 1);
    ASSERT_EQ(result.destination, expected) << "round " << round;
    ASSERT_EQ(result.source, AndNot(model, expected)) << "round " << round;
  }
}

TEST_F(ObjectLiftingTest, FramesOfLiftedObjectsLeaveThePageAsItWas) {
  std::mt19937 random(10107);
  for (int round = 0; round < 40; ++round) {
    BitPicture model(60, 90);
    for (std::uint32_t y = 0; y < 60; ++y) {
      for (std::uint32_t x = 0; x < 90; ++x) model.set(x, y, random() % 100 < 45);
    }
    int seedColumn = int(random() % 90);
    if (!model.at(seedColumn, 10)) continue;
    PickWindow box{0, 10, 89, 59};
    BitPicture object = FloodFill(model, box, seedColumn, 10);
    // The box of the object, as the cleaning library passes it.
    int first = 90, last = -1, bottom = 10;
    for (int y = 10; y < 60; ++y) {
      for (int x = 0; x < 90; ++x) {
        if (!object.at(x, y)) continue;
        first = std::min(first, x);
        last = std::max(last, x);
        bottom = std::max(bottom, y);
      }
    }
    TPicture* picture = MakePicture(model);
    VrFrame* frame = scFrameCreator(picture, first, 10, last, bottom, 77, seedColumn);
    ASSERT_NE(frame, nullptr) << round;
    EXPECT_EQ(ReadPixels(picture), model) << round;
    EXPECT_EQ(frame->pixelCount, 77);
    ValueGrid grid = GridFromFrame(frame, 1);
    for (int y = 10; y <= bottom; ++y) {
      for (int x = first; x <= last; ++x) {
        ASSERT_EQ(grid.get(x - first, y - 10) != 0, object.at(x, y) != 0) << round;
      }
    }
    VrFreeFrame(frame);
    FreeTPicture(picture);
  }
}

TEST_F(ObjectLiftingTest, FailuresReturnTheLiftedPixels) {
  BitPicture model(64, 96);
  std::mt19937 random(27);
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 96; ++x) model.set(x, y, random() % 100 < 55);
  }
  model.set(40, 30, 1);
  PickWindow window{0, 0, 95, 63};
  BitPicture object = FloodFill(model, window, 40, 30);
  const PickSeedPoint seed{40, 30};
  const PickSeeds seeds{window, 1, &seed};
  bool succeeded = false;
  for (std::uint64_t n = 1; n < 400 && !succeeded; ++n) {
    FreePickPool();
    TPicture* source = MakePicture(model);
    TPicture* destination = AllocRegisterTPicture(source);
    heapfault::FailNthAllocation(n);
    int answer = PickAndMoveObject(source, destination, &window, &seeds, nullptr, 0, 0);
    heapfault::FailNthAllocation(0);
    if (answer == 1) {
      succeeded = true;
      EXPECT_EQ(ReadPixels(destination), object);
      EXPECT_EQ(ReadPixels(source), AndNot(model, object));
    } else {
      EXPECT_EQ(ReadPixels(source), model) << "failure at allocation " << n;
    }
    FreeTPicture(source);
    FreeTPicture(destination);
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace

}  // namespace cleantool_object_lifting_test
