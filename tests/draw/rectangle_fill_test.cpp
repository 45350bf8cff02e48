#include "raster/draw/rectangle_fill.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/heap/win32_heap.h"
#include "tests/draw/draw_fixture.h"

namespace draw_rectangle_fill_test {

namespace {

TileSlot Slot(TPicture* picture, std::uint32_t tr, std::uint32_t tc) {
  return picture->rowDirectory[tr][tc];
}

}  // namespace

TEST(FillRectangle, SinglePixelTouchesOneTile) {
  TPicture* picture = AllocTPicture(100, 100);
  ASSERT_EQ(FillRectangleTPicture(picture, 40, 70, 40, 70, 1), 1);
  EXPECT_EQ(BlackPixels(ReadPixels(picture)), (PixelSet{{40, 70}}));
  EXPECT_EQ(CountSlots(picture).tiles, 1u);
  FreeTPicture(picture);
}

TEST(FillRectangle, OnlyInteriorTilesBecomeMarkers) {
  TPicture* picture = AllocTPicture(128, 128);
  ASSERT_EQ(FillRectangleTPicture(picture, 0, 0, 63, 63, 1), 1);
  SlotCensus two = CountSlots(picture);
  EXPECT_EQ(two.tiles, 4u);
  EXPECT_EQ(two.black, 0u);
  FreeTPicture(picture);

  picture = AllocTPicture(128, 128);
  ASSERT_EQ(FillRectangleTPicture(picture, 0, 0, 95, 95, 1), 1);
  SlotCensus three = CountSlots(picture);
  EXPECT_EQ(three.tiles, 8u);
  EXPECT_EQ(three.black, 1u);
  EXPECT_TRUE(SlotIsBlack(Slot(picture, 1, 1)));
  EXPECT_EQ(ReadPixels(picture).blackCount(), 96u * 96u);
  FreeTPicture(picture);
}

TEST(FillRectangle, MarkersOfTheColourAreLeftAndOthersMaterialised) {
  BitPicture model(64, 64);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) model.set(x, y, 1);  // tile (0, 0) a black marker
  TPicture* picture = MakePicture(model);
  ASSERT_TRUE(SlotIsBlack(Slot(picture, 0, 0)));
  ASSERT_EQ(FillRectangleTPicture(picture, 5, 5, 40, 20, 1), 1);
  EXPECT_TRUE(SlotIsBlack(Slot(picture, 0, 0)));
  EXPECT_TRUE(SlotIsTile(Slot(picture, 0, 1)));
  // White over the black marker: it becomes an all-black tile with the covered bits cleared.
  ASSERT_EQ(FillRectangleTPicture(picture, 3, 4, 10, 6, 0), 1);
  ASSERT_TRUE(SlotIsTile(Slot(picture, 0, 0)));
  BitPicture after = ReadPixels(picture);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x)
      EXPECT_EQ(after.at(x, y), (x >= 3 && x <= 10 && y >= 4 && y <= 6) ? 0 : 1) << x << "," << y;
  FreeTPicture(picture);
}

TEST(FillRectangle, MatchesTheModelForAnyCornersAndColours) {
  // Corners in either order and beyond the picture are ordered and cut to it; any non-zero
  // colour is black. Interior tiles that were tiles go back to the pool.
  std::mt19937 random(21);
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t rows = 1 + random() % 150, columns = 1 + random() % 150;
    BitPicture model = RandomBlockPicture(rows, columns, random);
    TPicture* picture = MakePicture(model, i % 2 ? UniformTiles::AsTiles : UniformTiles::AsMarkers);
    std::uint32_t c1 = random() % 200, c2 = random() % 200, r1 = random() % 200,
                  r2 = random() % 200;
    if (i % 17 == 0) c2 = 0xFFFFFFFFu;
    const int colours[] = {0, 1, 2, -1};
    const int colour = colours[random() % 4];
    ASSERT_EQ(FillRectangleTPicture(picture, c1, r1, c2, r2, colour), 1);
    for (std::uint32_t y = std::min(r1, r2); y <= std::max(r1, r2) && y < rows; ++y)
      for (std::uint32_t x = std::min(c1, c2); x <= std::max(c1, c2) && x < columns; ++x)
        model.set(x, y, colour != 0);
    ASSERT_EQ(ReadPixels(picture), model) << c1 << "," << r1 << " " << c2 << "," << r2;
    FreeTPicture(picture);
  }
}

TEST(FillRectangle, InteriorTilesAreReturnedToThePool) {
  std::mt19937 random(2);
  BitPicture model = RandomBlockPicture(160, 160, random);
  TPicture* picture = MakePicture(model, UniformTiles::AsTiles);
  ASSERT_EQ(FillRectangleTPicture(picture, 0, 0, 159, 159, 0), 1);
  SlotCensus census = CountSlots(picture);
  EXPECT_EQ(census.white, 9u);   // the 3 x 3 interior
  EXPECT_EQ(census.tiles, 16u);  // the border ring stays tiles
  // The freed tiles are reused: refilling the ring takes no new memory.
  std::uint64_t before = heapfault::LiveBlocks();
  ASSERT_EQ(FillRectangleTPicture(picture, 32, 32, 127, 127, 1), 1);
  EXPECT_EQ(heapfault::LiveBlocks(), before);
  FreeTPicture(picture);
}

TEST(FillRectangle, NoTileLeavesWhatWasDoneAndReportsError1) {
  TPicture* picture = AllocTPicture(64, 64);
  rastClearLastError();
  ErrorCapture capture;
  heapfault::FailFromNthAllocation(1);
  EXPECT_EQ(FillRectangleTPicture(picture, 1, 1, 50, 50, 1), 0);
  heapfault::FailFromNthAllocation(0);
  EXPECT_EQ(RastLastError, 1);
  EXPECT_TRUE(capture.reported(1, "AllocTPictureTile"));
  EXPECT_EQ(ReadPixels(picture).blackCount(), 0u);
  FreeTPicture(picture);
  rastClearLastError();
}

TEST(FillRectangle, RefusedWhileRecording) {
  ExpectRefusedWhileRecording("FillRectangleTPicture", [](TPicture* p) {
    return FillRectangleTPicture(p, 0, 0, 90, 90, 1);
  });
}

}  // namespace draw_rectangle_fill_test
