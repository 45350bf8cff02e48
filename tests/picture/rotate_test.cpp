// Rotation: quarter turns against Leptonica, the black-pixel count under every angle, the point
// mapping against where single pixels land, a comparison with Leptonica's rotation by sampling,
// ownership with and without the copy flag, and every allocation failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <random>

#include "platform/heap/win32_heap.h"
#include "raster/picture/mirror.h"
#include "raster/picture/quarter_turn.h"
#include "raster/picture/rotate.h"
#include "raster/picture/shear.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/picture/transform_oracles.h"
#include "tests/support/picture_model.h"

namespace picture_rotate_test {

namespace {

constexpr double kPi = 3.141592653589793;

class RotateTest : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

// A picture of the model whose tile padding is white, so that counts over the tile grid are
// counts of the model.
TPicture* CleanPicture(const BitPicture& model) {
  TPicture* picture = MakePicture(model, UniformTiles::AsTiles);
  for (std::uint32_t i = 0; i < picture->tileRows; ++i) {
    for (std::uint32_t j = 0; j < picture->tileColumns; ++j) {
      Tile* tile = SlotTile(picture->rowDirectory[i][j]);
      for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x)
          if (i * 32 + y >= model.rows || j * 32 + x >= model.columns)
            tile->words[y] = TileWordWithPixel(tile->words[y], x, 0);
    }
  }
  return picture;
}

// Filled rectangles of a few pixels and more, so that a sampled rotation keeps every feature.
BitPicture Rectangles(std::uint32_t rows, std::uint32_t columns, int count, std::mt19937& random) {
  BitPicture model(rows, columns);
  for (int k = 0; k < count; ++k) {
    std::uint32_t w = 4 + random() % 30, h = 4 + random() % 30;
    std::uint32_t x0 = random() % (columns - w), y0 = random() % (rows - h);
    for (std::uint32_t y = y0; y < y0 + h; ++y)
      for (std::uint32_t x = x0; x < x0 + w; ++x) model.set(x, y, 1);
  }
  return model;
}

const double kAngles[] = {0.0,  0.001, 0.1,  0.5,  kPi / 4, 0.9,  kPi / 2, 2.0, 2.6,
                          kPi,  3.5,   4.2,  4.71238898038469, 5.0, 5.497787143782138,
                          6.0,  6.28,  -0.3, -kPi / 2, -2.5};

TEST_F(RotateTest, EveryAngleKeepsTheBlackPixelCount) {
  std::mt19937 random(61);
  for (double angle : kAngles) {
    BitPicture model = RandomBlockPicture(75, 110, random);
    TPicture* picture = CleanPicture(model);
    TPicture* rotated = RotateTPicture(picture, angle, 1);
    ASSERT_NE(rotated, nullptr) << angle;
    EXPECT_NE(rotated, picture);
    EXPECT_EQ(ReadTileGrid(rotated).blackCount(), model.blackCount()) << angle;
    EXPECT_EQ(ReadPixels(rotated).blackCount(), model.blackCount()) << angle;
    EXPECT_EQ(ReadPixels(picture), model);
    FreeTPicture(rotated);
    FreeTPicture(picture);
  }
}

TEST_F(RotateTest, PointMappingLandsWhereSinglePixelsLand) {
  std::mt19937 random(62);
  for (auto [rows, columns] : {std::pair{100u, 200u}, std::pair{37u, 65u}, std::pair{130u, 40u}}) {
    for (double angle : kAngles) {
      std::vector<std::pair<std::int32_t, std::int32_t>> points = {
          {0, 0}, {std::int32_t(columns) - 1, 0}, {0, std::int32_t(rows) - 1},
          {std::int32_t(columns) - 1, std::int32_t(rows) - 1}};
      for (int k = 0; k < 8; ++k)
        points.emplace_back(std::int32_t(random() % columns), std::int32_t(random() % rows));
      for (auto [x, y] : points) {
        BitPicture model(rows, columns);
        model.set(std::uint32_t(x), std::uint32_t(y), 1);
        TPicture* picture = MakePicture(model);
        std::int32_t mx = x, my = y;
        RotateTPicturePoint(picture, &mx, &my, angle);
        TPicture* rotated = RotateTPicture(picture, angle, 1);
        ASSERT_NE(rotated, nullptr);
        BitPicture out = ReadPixels(rotated);
        ASSERT_LT(std::uint32_t(mx), out.columns);
        ASSERT_LT(std::uint32_t(my), out.rows);
        EXPECT_EQ(out.at(std::uint32_t(mx), std::uint32_t(my)), 1)
            << rows << "x" << columns << " angle " << angle << " pixel " << x << "," << y;
        FreeTPicture(rotated);
        FreeTPicture(picture);
      }
    }
  }
}

TEST_F(RotateTest, WorkedExampleSizesAndCorners) {
  BitPicture model(100, 200);
  const std::pair<std::int32_t, std::int32_t> corners[] = {{0, 0}, {199, 0}, {199, 99}, {0, 99}};
  const std::pair<std::int32_t, std::int32_t> landed[] = {{13, 0}, {211, 20}, {201, 119}, {3, 99}};
  for (auto [x, y] : corners) model.set(std::uint32_t(x), std::uint32_t(y), 1);
  TPicture* picture = MakePicture(model);
  for (int k = 0; k < 4; ++k) {
    std::int32_t x = corners[k].first, y = corners[k].second;
    RotateTPicturePoint(picture, &x, &y, 0.1);
    EXPECT_EQ(std::pair(x, y), landed[k]);
  }
  TPicture* rotated = RotateTPicture(picture, 0.1, 0);
  ASSERT_NE(rotated, nullptr);
  EXPECT_EQ(rotated->rows, 156u);
  EXPECT_EQ(rotated->columns, 277u);
  BitPicture out = ReadPixels(rotated);
  EXPECT_EQ(out.blackCount(), 4u);
  for (auto [x, y] : landed) EXPECT_EQ(out.at(std::uint32_t(x), std::uint32_t(y)), 1);
  FreeTPicture(rotated);
}

// Aligns Leptonica's rotation by sampling on the mapped centre and asks that every black pixel of
// either result has a black pixel of the other close by.
TEST_F(RotateTest, AgreesWithLeptonicaRotationBySampling) {
  std::mt19937 random(63);
  for (double angle : {0.05, 0.3, 0.7, 1.1, 2.4, 3.3, 4.0, 5.9, -0.2}) {
    BitPicture model = Rectangles(120, 160, 25, random);
    TPicture* picture = MakePicture(model);
    std::int32_t cx = 80, cy = 60;
    RotateTPicturePoint(picture, &cx, &cy, angle);
    TPicture* rotated = RotateTPicture(picture, angle, 0);
    ASSERT_NE(rotated, nullptr);
    BitPicture ours = ReadPixels(rotated);
    FreeTPicture(rotated);

    // The source with its centre where ours put it, on a canvas with room around ours, so that
    // nothing is cut before it turns.
    const std::int64_t margin = 200;
    BitPicture placed(ours.rows + 2 * margin, ours.columns + 2 * margin);
    for (std::uint32_t y = 0; y < model.rows; ++y)
      for (std::uint32_t x = 0; x < model.columns; ++x)
        placed.set(std::uint32_t(x + cx - 80 + margin), std::uint32_t(y + cy - 60 + margin),
                   model.at(x, y));
    oracle::PixPtr source = oracle::ToPix(placed);
    oracle::PixPtr turned(pixRotateBySampling(source.get(), cx + margin, cy + margin, float(angle),
                                              L_BRING_IN_WHITE));
    BOX* area = boxCreate(margin, margin, int(ours.columns), int(ours.rows));
    oracle::PixPtr sampled(pixClipRectangle(turned.get(), area, nullptr));
    boxDestroy(&area);
    EXPECT_EQ(pixGetWidth(sampled.get()), int(ours.columns));
    // The mapped centre is exact only to a pixel: align on the offset that agrees best.
    oracle::PixPtr mine = oracle::ToPix(ours);
    oracle::PixPtr reference;
    l_int32 fewest = -1;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        oracle::PixPtr moved(pixTranslate(nullptr, sampled.get(), dx, dy, L_BRING_IN_WHITE));
        oracle::PixPtr difference(pixXor(nullptr, moved.get(), mine.get()));
        l_int32 count = 0;
        pixCountPixels(difference.get(), &count, nullptr);
        if (fewest < 0 || count < fewest) {
          fewest = count;
          reference = std::move(moved);
        }
      }
    }
    // Each of the three passes and the sampling round by up to half a pixel, so an edge may
    // stand two pixels off now and then: within 3 x 3 nearly everywhere, within 5 x 5 always.
    for (int side : {3, 5}) {
      oracle::PixPtr referenceGrown(pixDilateBrick(nullptr, reference.get(), side, side));
      oracle::PixPtr mineGrown(pixDilateBrick(nullptr, mine.get(), side, side));
      oracle::PixPtr strayMine(pixSubtract(nullptr, mine.get(), referenceGrown.get()));
      oracle::PixPtr strayReference(pixSubtract(nullptr, reference.get(), mineGrown.get()));
      l_int32 mineOutside = 0, referenceOutside = 0, total = 0;
      pixCountPixels(strayMine.get(), &mineOutside, nullptr);
      pixCountPixels(strayReference.get(), &referenceOutside, nullptr);
      pixCountPixels(reference.get(), &total, nullptr);
      ASSERT_GT(total, 1000);
      l_int32 allowed = side == 3 ? total / 100 : 0;
      EXPECT_LE(mineOutside, allowed) << "angle " << angle << ", " << side << " x " << side;
      EXPECT_LE(referenceOutside, allowed) << "angle " << angle << ", " << side << " x " << side;
    }
  }
}

TEST_F(RotateTest, QuarterTurnsMatchLeptonicaAndComposeToTheIdentity) {
  std::mt19937 random(64);
  BitPicture model = RandomBlockPicture(96, 160, random);
  struct Case {
    int (*turn)(TPicture*);
    PIX* (*reference)(PIX*);
  } cases[] = {{Rotate90TPicture, [](PIX* p) { return pixRotate90(p, 1); }},
               {Rotate180TPicture, [](PIX* p) { return pixRotate180(nullptr, p); }},
               {Rotate270TPicture, [](PIX* p) { return pixRotate90(p, -1); }}};
  for (const Case& c : cases) {
    TPicture* picture = MakePicture(model);
    ASSERT_EQ(c.turn(picture), 1);
    oracle::PixPtr reference(c.reference(oracle::ToPix(model).get()));
    EXPECT_EQ(ReadPixels(picture), oracle::FromPix(reference.get()));
    FreeTPicture(picture);
  }
  TPicture* picture = MakePicture(model);
  for (int k = 0; k < 4; ++k) ASSERT_EQ(Rotate90TPicture(picture), 1);
  EXPECT_EQ(ReadPixels(picture), model);
  ASSERT_EQ(Rotate180TPicture(picture), 1);
  ASSERT_EQ(Rotate180TPicture(picture), 1);
  ASSERT_EQ(Rotate270TPicture(picture), 1);
  ASSERT_EQ(Rotate90TPicture(picture), 1);
  EXPECT_EQ(ReadPixels(picture), model);
  FreeTPicture(picture);
}

TEST_F(RotateTest, ExactQuarterAnglesRoundTurnedSidesToWholeTiles) {
  std::mt19937 random(65);
  BitPicture model = RandomBlockPicture(100, 40, random);
  for (auto [angle, rows, columns] : {std::tuple{kPi / 2, 40u, 128u}, std::tuple{kPi, 128u, 64u},
                                      std::tuple{3 * kPi / 2, 64u, 100u},
                                      std::tuple{-kPi / 2, 64u, 100u}}) {
    TPicture* picture = MakePicture(model);
    picture->columnDpi = 200;
    picture->rowDpi = 300;
    TPicture* turned = RotateTPicture(picture, angle, 0);
    ASSERT_EQ(turned, picture);
    EXPECT_EQ(turned->rows, rows);
    EXPECT_EQ(turned->columns, columns);
    EXPECT_EQ(turned->columnDpi, angle == kPi ? 200 : 300);
    FreeTPicture(turned);
  }
  // 7 pi / 4 is a negative residual of pi / 4 on the untouched picture.
  TPicture* picture = MakePicture(model);
  TPicture* viaRotate = RotateTPicture(picture, 5.497787143782138, 1);
  TPicture* viaShears = ShearRotateNegativeTPicture(picture, kPi / 4, 1);
  EXPECT_EQ(ReadPixels(viaRotate), ReadPixels(viaShears));
  FreeTPicture(viaRotate);
  FreeTPicture(viaShears);
  FreeTPicture(picture);
}

TEST_F(RotateTest, OwnershipWithAndWithoutTheCopyFlag) {
  BitPicture model(50, 70);
  model.set(10, 10, 1);
  TPicture* picture = MakePicture(model);
  // Angle 0: the picture itself without the copy flag, a distinct copy with it.
  EXPECT_EQ(RotateTPicture(picture, 0.0, 0), picture);
  TPicture* copy = RotateTPicture(picture, 0.0, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, picture);
  EXPECT_EQ(ReadPixels(copy), model);
  FreeTPicture(copy);
  // A residual too small to move a pixel.
  EXPECT_EQ(RotateTPicture(picture, 0.001, 0), picture);
  copy = RotateTPicture(picture, 0.001, 1);
  EXPECT_NE(copy, picture);
  FreeTPicture(copy);
  FreeTPicture(picture);

  for (std::uint32_t rows : {0u, 10u}) {
    TPicture* empty = AllocTPicture(rows, 10 - rows);
    EXPECT_EQ(RotateTPicture(empty, 1.0, 0), empty);
    TPicture* emptyCopy = RotateTPicture(empty, 1.0, 1);
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_NE(emptyCopy, empty);
    EXPECT_EQ(emptyCopy->rows, rows);
    FreeTPicture(emptyCopy);
    FreeTPicture(empty);
  }
}

TEST_F(RotateTest, RecordingAndBadAnglesAreRefused) {
  TPicture* picture = MakePicture(BitPicture(64, 64));
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ErrorCapture errors;
  EXPECT_EQ(RotateTPicture(picture, 0.3, 0), nullptr);
  EXPECT_TRUE(errors.reported(3, "RotateTPicture"));
  struct Turn {
    int (*turn)(TPicture*);
    const char* name;
  } turns[] = {{Rotate90TPicture, "Rotate90TPicture"},
               {Rotate180TPicture, "Rotate180TPicture"},
               {Rotate270TPicture, "Rotate270TPicture"}};
  for (const Turn& t : turns) {
    EXPECT_EQ(t.turn(picture), 0);
    EXPECT_TRUE(errors.reported(3, t.name));
  }
  // The copy works on an unprotected copy and is not refused.
  TPicture* rotated = RotateTPicture(picture, 0.3, 1);
  ASSERT_NE(rotated, nullptr);
  EXPECT_EQ(rotated->undoJournal, nullptr);
  FreeTPicture(rotated);
  for (double angle : {7.0, -6.5, std::nan("")}) {
    EXPECT_EQ(RotateTPicture(picture, angle, 1), nullptr);
    EXPECT_TRUE(errors.reported(9, "RotateTPicture"));
  }
  EXPECT_EQ(ShearForwardTPicture(picture, 1.5, 1), nullptr);
  EXPECT_TRUE(errors.reported(9, "ShearForwardTPicture"));
  FreeTPicture(picture);
}

TEST_F(RotateTest, QuarterTurnWithoutMemoryReportsNineteenAndKeepsThePicture) {
  std::mt19937 random(66);
  BitPicture model = RandomBlockPicture(100, 40, random);
  for (int (*turn)(TPicture*) : {Rotate90TPicture, Rotate270TPicture}) {
    TPicture* picture = MakePicture(model);
    BitPicture grid = ReadTileGrid(picture);
    ErrorCapture errors;
    heapfault::FailNthAllocation(1);
    EXPECT_EQ(turn(picture), 0);
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(RastLastError, 19);
    EXPECT_EQ(picture->rows, 100u);
    EXPECT_EQ(picture->columns, 40u);
    EXPECT_EQ(ReadTileGrid(picture), grid);
    FreeTPicture(picture);
  }
}

// Every allocation of a rotation can fail in turn: the answer is null, the caller's picture is
// as it was and still its own, and nothing is left behind.
TEST_F(RotateTest, FailedRotationLeavesThePictureAsItWas) {
  std::mt19937 random(67);
  for (double angle : {0.3, 1.2, 2.0, 2.9, 3.5, 4.5, 5.0, 6.0}) {
    for (int copy : {0, 1}) {
      BitPicture model = RandomBlockPicture(70, 45, random);
      bool succeeded = false;
      for (std::uint64_t n = 1; !succeeded; ++n) {
        TPicture* picture = CleanPicture(model);
        picture->columnDpi = 150;
        BitPicture grid = ReadTileGrid(picture);
        heapfault::FailNthAllocation(n);
        TPicture* rotated = RotateTPicture(picture, angle, copy);
        heapfault::FailNthAllocation(0);
        if (rotated == nullptr) {
          EXPECT_EQ(picture->rows, 70u);
          EXPECT_EQ(picture->columns, 45u);
          EXPECT_EQ(picture->columnDpi, 150);
          EXPECT_EQ(ReadTileGrid(picture), grid) << "angle " << angle << " allocation " << n;
          FreeTPicture(picture);
          continue;
        }
        succeeded = true;
        EXPECT_EQ(ReadPixels(rotated).blackCount(), model.blackCount());
        if (copy) {
          EXPECT_EQ(ReadTileGrid(picture), grid);
          FreeTPicture(picture);
        }
        FreeTPicture(rotated);
      }
    }
  }
}

// Callers map centres that may lie anywhere. Seen from a point near the picture, a far point
// moves by the rotation of its offset (within the shears' rounding) as long as its image fits 32
// bits; beyond that its coordinates saturate instead of wrapping round.
TEST_F(RotateTest, PointMappingTakesPointsFarOutside) {
  TPicture* picture = AllocTPicture(100, 200);
  const std::int32_t nearX = 150, nearY = -20;
  struct Offset {
    double dx, dy, tolerance;
  } offsets[] = {{1.4e9, 0, 3},
                 {0, -1.4e9, 3},
                 {-1.0e9, 1.0e9, 3},
                 {double(INT32_MIN) - nearX, double(INT32_MAX) - nearY, 1000}};
  for (double angle : {0.3, 1.2, 2.9, 4.5, 6.0}) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    std::int32_t mappedX = nearX, mappedY = nearY;
    RotateTPicturePoint(picture, &mappedX, &mappedY, angle);
    EXPECT_LT(std::abs(mappedX), 1000);
    for (const Offset& o : offsets) {
      std::int32_t x = std::int32_t(nearX + o.dx), y = std::int32_t(nearY + o.dy);
      RotateTPicturePoint(picture, &x, &y, angle);
      const double expectedX = mappedX + o.dx * std::cos(angle) - o.dy * std::sin(angle);
      const double expectedY = mappedY + o.dx * std::sin(angle) + o.dy * std::cos(angle);
      EXPECT_NEAR(x, std::clamp<double>(expectedX, INT32_MIN, INT32_MAX), o.tolerance) << o.dx;
      EXPECT_NEAR(y, std::clamp<double>(expectedY, INT32_MIN, INT32_MAX), o.tolerance) << o.dy;
    }
  }
  FreeTPicture(picture);
}

// With accumulated offsets a row can move one pixel beyond the width set aside for it; a column
// count of 1 mod 32 then wrote a word past the picture.
TEST_F(RotateTest, ShearPassNeverMovesARowBeyondItsWidth) {
  BitPicture model(1501, 33);
  std::fill(model.pixels.begin(), model.pixels.end(), 1);
  TPicture* picture = CleanPicture(model);
  TPicture* sheared = ShearForwardTPicture(picture, 0.009, 1);
  ASSERT_NE(sheared, nullptr);
  EXPECT_EQ(sheared->columns, 33u + 13u + 32u);  // the largest move, rnd(1500 x 0.009), is 13
  EXPECT_EQ(ReadTileGrid(sheared).blackCount(), model.blackCount());
  FreeTPicture(sheared);
  FreeTPicture(picture);
}

}  // namespace

}  // namespace picture_rotate_test
