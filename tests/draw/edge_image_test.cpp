#include <gtest/gtest.h>

#include <random>

#include "platform/heap/win32_heap.h"
#include "raster/draw/edge_image.h"
#include "raster/picture/rast_error.h"
#include "tests/support/picture_model.h"

namespace draw_edge_image_test {

namespace {

// The outline by definition: black pixels that are not black in the 4-neighbour erosion, with
// everything outside the picture counted black.
BitPicture OutlineModel(const BitPicture& a) {
  auto at = [&](long x, long y) {
    if (x < 0 || y < 0 || x >= long(a.columns) || y >= long(a.rows)) return 1;
    return a.at(std::uint32_t(x), std::uint32_t(y));
  };
  BitPicture out(a.rows, a.columns);
  for (long y = 0; y < long(a.rows); ++y)
    for (long x = 0; x < long(a.columns); ++x) {
      int eroded = at(x, y) & at(x - 1, y) & at(x + 1, y) & at(x, y - 1) & at(x, y + 1);
      out.set(std::uint32_t(x), std::uint32_t(y), at(x, y) & !eroded);
    }
  return out;
}

struct EdgeRun {
  TPicture* current = nullptr;
  TPicture* work = nullptr;
  TPicture* edge = nullptr;
  explicit EdgeRun(const BitPicture& content, UniformTiles uniform = UniformTiles::AsMarkers) {
    work = MakePicture(content, uniform);
    current = AllocRegisterTPicture(work);
    edge = AllocRegisterTPicture(work);
  }
  ~EdgeRun() {
    FreeTPicture(current);
    FreeTPicture(work);
    FreeTPicture(edge);
  }
};

// A picture of the given size with a black rectangle.
BitPicture Box(std::uint32_t rows, std::uint32_t columns, std::uint32_t x0, std::uint32_t y0,
               std::uint32_t width, std::uint32_t height) {
  BitPicture p(rows, columns);
  for (std::uint32_t y = y0; y < y0 + height; ++y)
    for (std::uint32_t x = x0; x < x0 + width; ++x) p.set(x, y, 1);
  return p;
}

}  // namespace

TEST(EdgeImage, EqualsThePictureAndNotItsErosion) {
  std::mt19937 random(41);
  struct Size { std::uint32_t rows, columns; } sizes[] = {{32, 32}, {96, 128}, {100, 70}, {33, 200}};
  for (const Size& size : sizes) {
    for (auto uniform : {UniformTiles::AsMarkers, UniformTiles::AsTiles}) {
      BitPicture content = RandomBlockPicture(size.rows, size.columns, random);
      EdgeRun run(content, uniform);
      BitPicture grid = ReadTileGrid(run.work);
      ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
      EXPECT_EQ(ReadTileGrid(run.edge), OutlineModel(grid)) << size.rows << " x " << size.columns;
      EXPECT_EQ(ReadTileGrid(run.work), grid);  // the work picture is only read
      EXPECT_EQ(CountSlots(run.edge).black, 0u);
      EXPECT_EQ(ReadPixels(run.current), BitPicture(size.rows, size.columns));
    }
  }
}

TEST(EdgeImage, UniformPictures) {
  {
    EdgeRun run(BitPicture(64, 64));
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    EXPECT_EQ(CountSlots(run.edge).tiles, 0u);
  }
  {  // a real tile that happens to be white still gets a (white) edge tile
    EdgeRun run(BitPicture(32, 32), UniformTiles::AsTiles);
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    EXPECT_EQ(CountSlots(run.edge).tiles, 1u);
    EXPECT_EQ(ReadPixels(run.edge).blackCount(), 0u);
  }
  {  // all black: the border of the grid counts as black, so there is no edge at all
    EdgeRun run(Box(64, 96, 0, 0, 96, 64));
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    EXPECT_EQ(CountSlots(run.edge).tiles, 0u);
    EXPECT_EQ(ReadPixels(run.edge).blackCount(), 0u);
  }
}

TEST(EdgeImage, SmallFigures) {
  {
    BitPicture dot(64, 64);
    dot.set(40, 10, 1);
    EdgeRun run(dot);
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    EXPECT_EQ(ReadPixels(run.edge), dot);
  }
  {
    EdgeRun run(Box(64, 64, 30, 30, 3, 3));  // across a tile border
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    BitPicture expected = Box(64, 64, 30, 30, 3, 3);
    expected.set(31, 31, 0);
    EXPECT_EQ(ReadPixels(run.edge), expected);
  }
  {  // only a diagonal neighbour is white: not an edge pixel
    BitPicture p = Box(32, 32, 0, 0, 32, 32);
    p.set(4, 4, 0);
    EdgeRun run(p);
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    BitPicture edge = ReadPixels(run.edge);
    EXPECT_EQ(edge.blackCount(), 4u);
    EXPECT_EQ(edge.at(5, 5), 0);
    EXPECT_EQ(edge.at(4, 3), 1);
  }
}

TEST(EdgeImage, BlackBlocksNextToWhiteBlocks) {
  {
    EdgeRun run(Box(32, 64, 0, 0, 32, 32));  // black marker, white marker on its right
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    BitPicture edge = ReadPixels(run.edge);
    EXPECT_EQ(edge.blackCount(), 32u);
    for (std::uint32_t y = 0; y < 32; ++y) EXPECT_EQ(edge.at(31, y), 1);
  }
  {
    EdgeRun run(Box(64, 32, 0, 0, 32, 32));  // white marker below
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    BitPicture edge = ReadPixels(run.edge);
    EXPECT_EQ(edge.blackCount(), 32u);
    for (std::uint32_t x = 0; x < 32; ++x) EXPECT_EQ(edge.at(x, 31), 1);
  }
  {  // a tile's corner pixel with a white pixel across the left tile border
    BitPicture p(64, 64);
    p.set(32, 32, 1);
    p.set(32, 31, 1);  // above it, in the upper tile: black
    EdgeRun run(p);
    ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
    EXPECT_EQ(ReadPixels(run.edge).at(32, 32), 1);
  }
}

TEST(EdgeImage, PaddingTakesPartAsStored) {
  // 40 columns: column 39 is the picture's last, column 40 white padding of the same tile.
  BitPicture p = Box(32, 40, 30, 0, 10, 16);
  EdgeRun run(p);
  ASSERT_EQ(EdgeTPicture(run.current, run.work, run.edge), 1);
  BitPicture edge = ReadPixels(run.edge);
  for (std::uint32_t y = 0; y < 16; ++y) EXPECT_EQ(edge.at(39, y), 1) << y;
  EXPECT_EQ(edge.at(35, 5), 0);
}

TEST(EdgeImage, NullOrSmallPicturesChangeNothing) {
  EdgeRun run(Box(64, 64, 10, 10, 20, 20));
  TPicture* small = AllocTPicture(32, 32);
  EXPECT_EQ(EdgeTPicture(nullptr, run.work, run.edge), 0);
  EXPECT_EQ(EdgeTPicture(run.current, nullptr, run.edge), 0);
  EXPECT_EQ(EdgeTPicture(run.current, run.work, nullptr), 0);
  EXPECT_EQ(EdgeTPicture(run.current, run.work, small), 0);
  EXPECT_EQ(ReadPixels(run.work), Box(64, 64, 10, 10, 20, 20));
  FreeTPicture(small);
}

TEST(EdgeImage, FailureHandsTheWorkBack) {
  std::mt19937 random(43);
  BitPicture content = RandomBlockPicture(128, 128, random);
  {
    EdgeRun run(content, UniformTiles::AsTiles);
    heapfault::FailNthAllocation(1);  // no chunk for the edge picture's first tile
    EXPECT_EQ(EdgeTPicture(run.current, run.work, run.edge), 0);
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(ReadPixels(run.current), content);
    EXPECT_EQ(ReadPixels(run.work).blackCount(), 0u);
    EXPECT_EQ(ReadPixels(run.edge).blackCount(), 0u);
  }
  {
    // When the OR cannot be done either, the work picture (the user's selection) stays.
    EdgeRun run(content, UniformTiles::AsTiles);
    rastClearLastError();
    heapfault::FailFromNthAllocation(1);
    EXPECT_EQ(EdgeTPicture(run.current, run.work, run.edge), 0);
    heapfault::FailFromNthAllocation(0);
    EXPECT_EQ(ReadPixels(run.work), content);
    rastClearLastError();
  }
}

}  // namespace draw_edge_image_test
