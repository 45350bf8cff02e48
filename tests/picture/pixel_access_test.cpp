#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/heap/win32_heap.h"
#include "raster/picture/pixel_access.h"
#include "raster/picture/rast_error.h"
#include "tests/support/picture_model.h"

namespace picture_pixel_access_test {

namespace {

PixelPos PosOf(std::uint32_t x, std::uint32_t y) {
  return PixelPos{x / 32, y / 32, y % 32, 0x80000000u >> (x % 32)};
}

// Takes every tile the pool can hand out without growing, so that the next tile needs memory.
void ExhaustPool(TPicture* picture) {
  while (picture->tilePool.usedInLast < picture->tilePool.perChunk || picture->tilePool.freeList != nullptr)
    GetTPictureTile(picture);
}

}  // namespace

TEST(PixelAccess, ReadersMatchTheModelWithAndWithoutMarks) {
  std::mt19937 random(29);
  BitPicture model = RandomBlockPicture(70, 100, random);
  TPicture* picture = MakePicture(model);
  ASSERT_NE(picture, nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::uint32_t y = 0; y < model.rows; ++y) {
      for (std::uint32_t x = 0; x < model.columns; ++x) {
        PixelPos pos = PosOf(x, y);
        ASSERT_EQ(GetPixelTPicture(picture, &pos), model.at(x, y)) << x << ", " << y;
        const double point[2] = {x + 0.75, y + 0.25};  // truncated to the pixel
        ASSERT_EQ(GetPixelAtTPicture(picture, point), model.at(x, y)) << x << ", " << y;
        ASSERT_EQ(PixelIsBlackTPicture(picture, x, y), model.at(x, y) != 0) << x << ", " << y;
      }
    }
    for (std::uint32_t i = 0; i < picture->tileCount; ++i) TPictureSlots(picture)[i] |= kJournalMark;
  }
  FreeTPicture(picture);
}

TEST(PixelAccess, SettersMatchTheModelAndKeepMarks) {
  std::mt19937 random(37);
  BitPicture model = RandomBlockPicture(70, 100, random);
  TPicture* picture = MakePicture(model);
  ASSERT_NE(picture, nullptr);
  for (std::uint32_t i = 0; i < picture->tileCount; i += 2) TPictureSlots(picture)[i] |= kJournalMark;
  for (int step = 0; step < 3000; ++step) {
    std::uint32_t x = random() % model.columns, y = random() % model.rows;
    int colour = int(random() % 2);
    if (step % 2 == 0) {
      PixelPos pos = PosOf(x, y);
      ASSERT_EQ(SetPixelTPicture(picture, &pos, colour), 1);
    } else {
      const double point[2] = {double(x), double(y)};
      ASSERT_EQ(SetPixelAtTPicture(picture, point, colour == 1 ? 1 : 7), 1);  // 7 clears
    }
    model.set(x, y, colour);
  }
  EXPECT_EQ(ReadPixels(picture), model);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i)
    EXPECT_EQ(TPictureSlots(picture)[i] & kJournalMark, i % 2 == 0 ? kJournalMark : 0u) << i;
  FreeTPicture(picture);
}

TEST(PixelAccess, SetPixelOnMarkers) {
  BitPicture model(32, 64);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) model.set(x, y, 1);
  TPicture* picture = MakePicture(model);  // black marker, white marker
  ASSERT_NE(picture, nullptr);
  PixelPos inBlack = PosOf(5, 5), inWhite = PosOf(40, 9);
  EXPECT_EQ(SetPixelTPicture(picture, &inBlack, 1), 1);
  EXPECT_EQ(TPictureSlots(picture)[0], kBlackSlot) << "already black: nothing allocated";
  EXPECT_EQ(SetPixelTPicture(picture, &inWhite, 1), 1);
  ASSERT_TRUE(SlotIsTile(TPictureSlots(picture)[1]));
  model.set(40, 9, 1);
  EXPECT_EQ(ReadPixels(picture), model) << "exactly that pixel black";

  ErrorCapture errors;
  rastClearLastError();
  EXPECT_EQ(SetPixelTPicture(picture, &inWhite, 2), 0);
  EXPECT_EQ(rastGetLastError(), 18);
  EXPECT_TRUE(errors.reported(18, "ERROR: Color value out of range"));
  EXPECT_EQ(ReadPixels(picture), model);

  // The point setter always materialises a marker, even for a pixel of its colour.
  const double point[2] = {3.0, 3.0};
  EXPECT_EQ(SetPixelAtTPicture(picture, point, 1), 1);
  EXPECT_TRUE(SlotIsTile(TPictureSlots(picture)[0]));
  EXPECT_EQ(ReadPixels(picture), model);
  FreeTPicture(picture);
}

TEST(PixelAccess, SettersFailWithoutATile) {
  TPicture* picture = AllocTPicture(40, 40);
  ASSERT_NE(picture, nullptr);
  TPictureSlots(picture)[3] = kBlackSlot | kJournalMark;
  ExhaustPool(picture);
  ErrorCapture errors;
  PixelPos pos = PosOf(35, 35);
  const double point[2] = {35.0, 35.0};
  for (int which = 0; which < 2; ++which) {
    rastClearLastError();
    heapfault::FailNthAllocation(1);
    int result = which == 0 ? SetPixelTPicture(picture, &pos, 0) : SetPixelAtTPicture(picture, point, 0);
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(result, 0) << which;
    EXPECT_EQ(rastGetLastError(), 1) << which;
    EXPECT_EQ(TPictureSlots(picture)[3], kBlackSlot | kJournalMark) << which;
  }
  EXPECT_TRUE(errors.reported(1, "ERROR: Can't allocate new image tile"));
  FreeTPicture(picture);
}

TEST(PixelAccess, PositionHelpers) {
  EXPECT_EQ(MaskToBitIndex(0x80000000u), 0u);
  EXPECT_EQ(MaskToBitIndex(0x00010000u), 15u);
  EXPECT_EQ(MaskToBitIndex(1u), 31u);
  EXPECT_EQ(MaskToBitIndex(0u), 31u);
  EXPECT_EQ(BitIndexToMask(33), 0x40000000u);
  EXPECT_EQ(BitIndexToMask(0), 0x80000000u);
  for (std::uint32_t c = 0; c < 32; ++c) EXPECT_EQ(MaskToBitIndex(BitIndexToMask(c)), c);

  struct Beyond {
    PixelPos a, b;
    int expected;
  };
  const Beyond beyond[] = {
      {PosOf(40, 5), PosOf(10, 5), 1},  // right, by tile column
      {PosOf(12, 5), PosOf(10, 5), 1},  // right, by mask
      {PosOf(10, 5), PosOf(12, 5), 0},  // left
      {PosOf(10, 6), PosOf(10, 5), 1},  // below, by row in tile
      {PosOf(10, 40), PosOf(10, 5), 1},  // below, by tile row
      {PosOf(0, 0), PosOf(50, 3), 0},
      {PosOf(10, 5), PosOf(10, 5), 0},  // the same pixel
  };
  for (const Beyond& c : beyond) EXPECT_EQ(PixelPosBeyond(&c.a, &c.b), c.expected);

  struct Edge {
    PixelPos pos;
    int kind, expected;
  };
  const PixelPos reference = PosOf(45, 37);
  const Edge edges[] = {
      {PosOf(9, 0), 0, 1},   {PosOf(9, 1), 0, 0},  {PosOf(9, 32), 0, 0}, {PosOf(3, 37), 1, 1},
      {PosOf(3, 36), 1, 0},  {PosOf(0, 9), 2, 1},  {PosOf(32, 9), 2, 0}, {PosOf(1, 9), 2, 0},
      {PosOf(45, 0), 3, 1},  {PosOf(46, 0), 3, 0}, {PosOf(13, 0), 3, 0}, {PosOf(3, 3), 7, 1},
  };
  for (const Edge& c : edges) EXPECT_EQ(PixelPosAtEdge(&c.pos, &reference, c.kind), c.expected) << c.kind;

  ErrorCapture errors;
  EXPECT_EQ(IsUniformTileSlot(kWhiteSlot | kJournalMark, 0), 1);
  EXPECT_EQ(IsUniformTileSlot(kBlackSlot, 0), 0);
  EXPECT_EQ(IsUniformTileSlot(kBlackSlot | kJournalMark, 1), 1);
  EXPECT_EQ(IsUniformTileSlot(kWhiteSlot, 1), 0);
  rastClearLastError();
  EXPECT_EQ(IsUniformTileSlot(kWhiteSlot, 3), 0);
  EXPECT_EQ(rastGetLastError(), 18);
  EXPECT_TRUE(errors.reported(18, "ERROR: Color value out of range"));
  EXPECT_EQ(SquareDouble(-1.5), 2.25);
}

TEST(PixelAccess, PointsOutsideTheTileGridReadWhiteAndChangeNothing) {
  TPicture* picture = AllocTPicture(40, 40);
  ASSERT_NE(picture, nullptr);
  const double outside[][2] = {{-2.0, 3.0}, {3.0, 64.0}, {64.0, 0.0}, {1e300, 1.0}, {0.0, -1e300}};
  for (const auto& point : outside) {
    EXPECT_EQ(SetPixelAtTPicture(picture, point, 1), 1);
    EXPECT_EQ(GetPixelAtTPicture(picture, point), 0);
  }
  PixelPos far = PosOf(70, 3);
  EXPECT_EQ(SetPixelTPicture(picture, &far, 1), 1);
  EXPECT_EQ(GetPixelTPicture(picture, &far), 0);
  EXPECT_EQ(CountSlots(picture).tiles, 0u);
  FreeTPicture(picture);
}

}  // namespace picture_pixel_access_test
