// Speckles and window objects, checked against a plain flood-fill labelling of the same pixels.
#include "raster/select/window_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/uniformity.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace select_window_components_test {

namespace {

class WindowComponentsTest : public ::testing::Test {
 protected:
  RastScratchScope scope_;
};

struct Box {
  int minX, minY, maxX, maxY;
  std::vector<std::pair<int, int>> pixels;
};

// 8-connected components of the colour inside the window, by flood fill.
std::vector<Box> Label(const BitPicture& picture, PixelWindow w, int colour) {
  std::vector<Box> boxes;
  std::vector<char> seen(picture.pixels.size());
  for (int y = w.top; y <= w.bottom; ++y) {
    for (int x = w.left; x <= w.right; ++x) {
      if (picture.at(x, y) != colour || seen[std::size_t(y) * picture.columns + x]) continue;
      Box box{x, y, x, y, {}};
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[std::size_t(y) * picture.columns + x] = 1;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        box.pixels.push_back({px, py});
        box.minX = std::min(box.minX, px);
        box.maxX = std::max(box.maxX, px);
        box.minY = std::min(box.minY, py);
        box.maxY = std::max(box.maxY, py);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = px + dx, ny = py + dy;
            if (nx < w.left || nx > w.right || ny < w.top || ny > w.bottom) continue;
            std::size_t at = std::size_t(ny) * picture.columns + nx;
            if (picture.at(nx, ny) != colour || seen[at]) continue;
            seen[at] = 1;
            stack.push_back({nx, ny});
          }
        }
      }
      boxes.push_back(std::move(box));
    }
  }
  return boxes;
}

// What either selection should write, from the flood-fill labelling.
BitPicture Expected(const BitPicture& picture, PixelWindow window, int colour, int grow,
                    bool (*keep)(const Box&, int, int, int), int minimum, int maximum, int flag) {
  const int columns = int(picture.columns), rows = int(picture.rows);
  PixelWindow grown{std::max(window.left - grow, 0), std::max(window.top - grow, 0),
                    std::min(window.right + grow, columns - 1),
                    std::min(window.bottom + grow, rows - 1)};
  PixelWindow position{std::max(window.left, 0), std::max(window.top, 0),
                       std::min(window.right, columns - 5), std::min(window.bottom, rows - 5)};
  BitPicture out(picture.rows, picture.columns);
  for (const Box& box : Label(picture, grown, colour)) {
    bool inside = position.left <= box.minX && box.maxX <= position.right &&
                  position.top <= box.minY && box.maxY <= position.bottom;
    if (!inside || !keep(box, minimum, maximum, flag)) continue;
    for (auto [x, y] : box.pixels) out.set(x, y, 1);
  }
  return out;
}

bool SpeckleKeeps(const Box& box, int, int size, int) {
  return box.maxX - box.minX <= size && box.maxY - box.minY <= size;
}

bool WindowObjectKeeps(const Box& box, int minimum, int maximum, int outside) {
  int side = std::max(box.maxX - box.minX, box.maxY - box.minY);
  bool inRange = minimum <= side && side <= maximum;
  return outside != 0 ? !inRange : inRange;
}

BitPicture RandomSpeckles(std::uint32_t rows, std::uint32_t columns, double density,
                          std::mt19937& random) {
  BitPicture picture(rows, columns);
  std::bernoulli_distribution black(density);
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t x = 0; x < columns; ++x) picture.set(x, y, black(random) ? 1 : 0);
  return picture;
}

TEST_F(WindowComponentsTest, AgreeWithFloodFillOnRandomPages) {
  std::mt19937 random(9);
  for (int trial = 0; trial < 40; ++trial) {
    const std::uint32_t rows = 20 + random() % 90, columns = 20 + random() % 140;
    BitPicture page = RandomSpeckles(rows, columns, 0.15 + 0.3 * (trial % 3), random);
    std::uniform_int_distribution<int> cx(-20, int(columns) + 20), cy(-20, int(rows) + 20);
    int x1 = cx(random), x2 = cx(random), y1 = cy(random), y2 = cy(random);
    PixelWindow window{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const int colour = trial % 2;
    SCOPED_TRACE(testing::Message() << "trial " << trial);

    TPicture* source = MakePicture(page);
    TPicture* target = AllocRegisterTPicture(source);
    const int size = int(random() % 6);
    BitPicture expected = Expected(page, window, colour, size, SpeckleKeeps, 0, size, 0);
    EXPECT_EQ(SelectSpecklesTPicture(source, target, window, colour, size),
              expected.blackCount() > 0 ? 1 : 0);
    EXPECT_EQ(ReadPixels(target), expected);
    EXPECT_EQ(ReadPixels(source), page);

    ClearTPicture(target);
    const int minimum = int(random() % 4), maximum = minimum + int(random() % 8);
    const int outside = int(random() % 2);
    expected =
        Expected(page, window, colour, maximum, WindowObjectKeeps, minimum, maximum, outside);
    EXPECT_EQ(
        SelectWindowObjectsTPicture(source, target, window, colour, minimum, maximum, outside),
        expected.blackCount() > 0 ? 1 : 0);
    EXPECT_EQ(ReadPixels(target), expected);
    FreeTPicture(target);
    FreeTPicture(source);
  }
}

TEST_F(WindowComponentsTest, SpeckleSizesCornersAndTheEdgeRule) {
  BitPicture page(60, 60);
  page.set(10, 10, 1);                                      // single pixel
  for (int i = 0; i < 3; ++i) page.set(20 + i, 10 + i, 1);  // diagonal, 3 x 3 box, corners only
  for (int x = 30; x < 34; ++x) page.set(x, 10, 1);         // 4 wide: width extent 3
  page.set(56, 30, 1);                                      // within the last 4 columns
  page.set(30, 56, 1);                                      // within the last 4 rows
  page.set(55, 40, 1);                                      // exactly columns - 5: found
  TPicture* source = MakePicture(page);
  TPicture* target = AllocRegisterTPicture(source);
  ASSERT_EQ(SelectSpecklesTPicture(source, target, PixelWindow{0, 0, 59, 59}, 1, 2), 1);
  BitPicture got = ReadPixels(target);
  EXPECT_EQ(got.at(10, 10), 1);
  EXPECT_EQ(got.at(20, 10) + got.at(21, 11) + got.at(22, 12), 3);
  EXPECT_EQ(got.at(30, 10), 0);
  EXPECT_EQ(got.at(56, 30), 0);
  EXPECT_EQ(got.at(30, 56), 0);
  EXPECT_EQ(got.at(55, 40), 1);
  EXPECT_EQ(got.blackCount(), 5u);

  // Size 0: single pixels only.
  ClearTPicture(target);
  ASSERT_EQ(SelectSpecklesTPicture(source, target, PixelWindow{0, 0, 59, 59}, 1, 0), 1);
  EXPECT_EQ(ReadPixels(target).blackCount(), 2u);
  FreeTPicture(target);
  FreeTPicture(source);
}

TEST_F(WindowComponentsTest, ObjectCrossingTheWindowBorderIsNotASpeckle) {
  BitPicture page(40, 40);
  for (int x = 8; x < 12; ++x) page.set(x, 20, 1);
  TPicture* source = MakePicture(page);
  TPicture* target = AllocRegisterTPicture(source);
  EXPECT_EQ(SelectSpecklesTPicture(source, target, PixelWindow{10, 10, 30, 30}, 1, 5), 0);
  EXPECT_TRUE(IsAllWhiteTPicture(target));
  EXPECT_EQ(SelectSpecklesTPicture(source, target, PixelWindow{8, 10, 30, 30}, 1, 5), 1);
  FreeTPicture(target);
  FreeTPicture(source);
}

TEST_F(WindowComponentsTest, WindowObjectsOutsideTheRangeAndHoles) {
  BitPicture page(80, 80);
  page.set(5, 5, 1);                                 // side 0
  for (int x = 10; x < 16; ++x) page.set(x, 5, 1);   // side 5
  for (int y = 10; y < 40; ++y) page.set(40, y, 1);  // side 29
  // A ring with a 3 x 3 hole.
  for (int y = 50; y < 55; ++y)
    for (int x = 50; x < 55; ++x) page.set(x, y, (x == 50 || x == 54 || y == 50 || y == 54));
  TPicture* source = MakePicture(page);
  TPicture* target = AllocRegisterTPicture(source);
  const PixelWindow all{0, 0, 79, 79};

  ASSERT_EQ(SelectWindowObjectsTPicture(source, target, all, 1, 3, 10, 1), 1);
  BitPicture got = ReadPixels(target);
  EXPECT_EQ(got.at(5, 5), 1);
  EXPECT_EQ(got.at(10, 5), 0);
  EXPECT_EQ(got.at(40, 20), 1);
  EXPECT_EQ(got.at(50, 50), 0);  // the ring's side 4 is in range

  ClearTPicture(target);
  ASSERT_EQ(SelectWindowObjectsTPicture(source, target, all, 1, 3, 10, 0), 1);
  got = ReadPixels(target);
  EXPECT_EQ(got.at(10, 5) + got.at(50, 50), 2);
  EXPECT_EQ(got.at(5, 5) + got.at(40, 20), 0);

  // White holes of colour 0: the ring's inside is selected black, the page's background is not.
  ClearTPicture(target);
  ASSERT_EQ(SelectSpecklesTPicture(source, target, all, 0, 3), 1);
  got = ReadPixels(target);
  EXPECT_EQ(got.blackCount(), 9u);
  EXPECT_EQ(got.at(52, 52), 1);
  FreeTPicture(target);
  FreeTPicture(source);
}

TEST_F(WindowComponentsTest, WindowsOutsideThePictureAreClipped) {
  BitPicture page(30, 30);
  page.set(1, 1, 1);
  page.set(20, 20, 1);
  TPicture* source = MakePicture(page);
  TPicture* target = AllocRegisterTPicture(source);
  EXPECT_EQ(SelectSpecklesTPicture(source, target, PixelWindow{100, 100, 200, 200}, 1, 3), 0);
  EXPECT_EQ(SelectSpecklesTPicture(source, target, PixelWindow{-500, -500, -10, -10}, 1, 3), 0);
  EXPECT_EQ(SelectSpecklesTPicture(source, target, PixelWindow{20, 20, 10, 10}, 1, 3), 0);
  EXPECT_TRUE(IsAllWhiteTPicture(target));
  ASSERT_EQ(SelectSpecklesTPicture(source, target, PixelWindow{-100, -100, 1000, 1000}, 1, 3), 1);
  EXPECT_EQ(ReadPixels(target).blackCount(), 2u);
  FreeTPicture(target);
  FreeTPicture(source);
}

}  // namespace

namespace {

TEST_F(WindowComponentsTest, RunningOutOfMemoryAnywhereLeavesTheTargetWhite) {
  std::mt19937 random(3);
  BitPicture page = RandomSpeckles(120, 150, 0.3, random);
  TPicture* source = MakePicture(page);
  TPicture* target = AllocRegisterTPicture(source);
  const PixelWindow window{10, 10, 130, 100};
  ASSERT_EQ(SelectSpecklesTPicture(source, target, window, 1, 3), 1);
  const BitPicture expected = ReadPixels(target);
  const std::uint64_t blocks = heapfault::LiveBlocks();
  const std::uint64_t heaps = heapfault::LiveHeaps();
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ClearTPicture(target);
    heapfault::FailNthAllocation(n);
    const int answer = SelectSpecklesTPicture(source, target, window, 1, 3);
    const std::uint64_t attempted = heapfault::AttemptedAllocations();
    heapfault::FailNthAllocation(0);
    if (answer == 1) {
      EXPECT_EQ(ReadPixels(target), expected);
    } else {
      EXPECT_TRUE(IsAllWhiteTPicture(target));
    }
    EXPECT_EQ(heapfault::LiveBlocks(), blocks);
    EXPECT_EQ(heapfault::LiveHeaps(), heaps);
    if (attempted < n) {
      EXPECT_GT(n, 3u);
      break;
    }
  }
  FreeTPicture(target);
  FreeTPicture(source);
}

}  // namespace

}  // namespace select_window_components_test
