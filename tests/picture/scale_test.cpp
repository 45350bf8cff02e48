// The picture scaler: the worked sizes and row patterns, a pixel model of the definition over
// every factor branch, integer enlargement against Leptonica's replication, shrinking against
// Leptonica's OR reduction, and every allocation failure.
#include <gtest/gtest.h>

#include <random>

#include "platform/heap/win32_heap.h"
#include "raster/picture/scale.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/picture/scaler_model.h"
#include "tests/picture/transform_oracles.h"
#include "tests/support/picture_model.h"

namespace picture_scale_test {

namespace {

class ScaleTest : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

BitPicture Crop(const BitPicture& from, std::uint32_t rows, std::uint32_t columns) {
  BitPicture out(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t x = 0; x < columns; ++x) out.set(x, y, from.at(x, y));
  return out;
}

// Every row different from its neighbours, so that repeated rows can be told apart.
BitPicture StripedRows(std::uint32_t rows, std::uint32_t columns) {
  BitPicture model(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y) model.set(y % columns, y, 1);
  return model;
}

TEST_F(ScaleTest, EqualFactorsAddOneWhiteRowAndColumn) {
  std::mt19937 random(71);
  BitPicture model = RandomBlockPicture(10, 10, random);
  for (int keep : {0, 1}) {
    TPicture* picture = MakePicture(model);
    picture->columnDpi = 200;
    picture->rowDpi = 300;
    const std::uint64_t heaps = heapfault::LiveHeaps();
    TPicture* scaled = ScaleTPicture(picture, 1, 1, keep);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(heapfault::LiveHeaps(), keep ? heaps + 1 : heaps);
    EXPECT_EQ(scaled->rows, 11u);
    EXPECT_EQ(scaled->columns, 11u);
    EXPECT_EQ(scaled->columnDpi, 200);
    EXPECT_EQ(scaled->rowDpi, 300);
    BitPicture out = ReadPixels(scaled);
    EXPECT_EQ(Crop(out, 10, 10), model);
    EXPECT_EQ(out.blackCount(), model.blackCount());
    FreeTPicture(scaled);
    if (keep) FreeTPicture(picture);
  }
}

TEST_F(ScaleTest, RowPatternsOfTheWorkedExamples) {
  BitPicture model = StripedRows(100, 50);
  TPicture* scaled = ScaleTPicture(MakePicture(model), 2, 1, 0);
  ASSERT_EQ(scaled->rows, 201u);
  BitPicture out = ReadPixels(scaled);
  for (std::uint32_t j = 0; j < 200; ++j)
    EXPECT_EQ(out.at((j / 2) % 50, j), 1) << j;
  EXPECT_EQ(out.blackCount(), 200u);  // row 200 stays white
  FreeTPicture(scaled);

  model = StripedRows(12, 20);
  scaled = ScaleTPicture(MakePicture(model), 1.5, 1, 0);
  ASSERT_EQ(scaled->rows, 19u);
  out = ReadPixels(scaled);
  std::vector<int> repeats;
  for (std::uint32_t j = 0; j < 19;) {
    std::uint32_t source = 0;
    while (!out.at(source, j)) ++source;
    int count = 0;
    for (; j < 19 && out.at(source, j); ++j) ++count;
    repeats.push_back(count);
  }
  EXPECT_EQ(repeats, (std::vector<int>{2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
  FreeTPicture(scaled);

  model = StripedRows(100, 100);
  scaled = ScaleTPicture(MakePicture(model), 0.5, 1, 0);
  ASSERT_EQ(scaled->rows, 51u);
  out = ReadPixels(scaled);
  for (std::uint32_t j = 0; j < 50; ++j) {
    std::uint32_t last = std::min(2 * j + 2, 99u);
    for (std::uint32_t x = 0; x < 100; ++x)
      EXPECT_EQ(out.at(x, j), int(x >= 2 * j && x <= last)) << j << "," << x;
  }
  EXPECT_EQ(out.blackCount(), Crop(out, 50, 101).blackCount());  // row 50 stays white
  FreeTPicture(scaled);

  BitPicture pairs(1, 64);
  for (std::uint32_t x = 1; x < 64; x += 4) pairs.set(x, 0, 1);  // one pixel of every other pair
  scaled = ScaleTPicture(MakePicture(pairs), 1, 0.5, 0);
  ASSERT_EQ(scaled->columns, 33u);
  out = ReadPixels(scaled);
  for (std::uint32_t x = 0; x < 33; ++x) EXPECT_EQ(out.at(x, 0), int(x < 32 && x % 2 == 0)) << x;
  FreeTPicture(scaled);
}

TEST_F(ScaleTest, MatchesThePixelModelForEveryFactorBranch) {
  std::mt19937 random(72);
  for (double rowFactor : {0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.3}) {
    for (double columnFactor : {0.25, 0.5, 0.66, 1.0, 1.7, 2.0, 4.0}) {
      BitPicture model = RandomBlockPicture(70, 101, random);
      TPicture* scaled = ScaleTPicture(MakePicture(model), rowFactor, columnFactor, 0);
      ASSERT_NE(scaled, nullptr);
      EXPECT_EQ(ReadPixels(scaled), scaler_model::ScaledPicture(model, rowFactor, columnFactor))
          << rowFactor << " x " << columnFactor;
      FreeTPicture(scaled);
    }
  }
}

TEST_F(ScaleTest, IntegerEnlargementReplicatesPixels) {
  std::mt19937 random(73);
  BitPicture model = RandomBlockPicture(60, 90, random);
  for (int factor : {2, 3}) {
    TPicture* scaled = ScaleTPicture(MakePicture(model), factor, factor, 0);
    ASSERT_EQ(scaled->rows, 60u * factor + 1);
    ASSERT_EQ(scaled->columns, 90u * factor + 1);
    oracle::PixPtr expanded(pixExpandBinaryReplicate(oracle::ToPix(model).get(), factor, factor));
    BitPicture out = ReadPixels(scaled);
    EXPECT_EQ(Crop(out, 60 * factor, 90 * factor), oracle::FromPix(expanded.get()));
    // The extra row and column stay white.
    EXPECT_EQ(out.blackCount(), Crop(out, 60 * factor, 90 * factor).blackCount());
    FreeTPicture(scaled);
  }
}

TEST_F(ScaleTest, HalvingLiesBetweenTheOrReductionAndItsDilation) {
  std::mt19937 random(74);
  BitPicture model = RandomBlockPicture(128, 192, random);
  for (std::uint32_t k = 0; k < model.pixels.size(); ++k)
    if (random() % 3) model.pixels[k] = 0;  // thin the content so that the bounds differ
  TPicture* scaled = ScaleTPicture(MakePicture(model), 0.5, 0.5, 0);
  BitPicture ours = Crop(ReadPixels(scaled), 64, 96);
  FreeTPicture(scaled);
  oracle::PixPtr reduced(pixReduceRankBinary2(oracle::ToPix(model).get(), 1, nullptr));
  oracle::PixPtr grown(pixDilateBrick(nullptr, reduced.get(), 3, 3));
  oracle::PixPtr mine = oracle::ToPix(ours);
  oracle::PixPtr missing(pixSubtract(nullptr, reduced.get(), mine.get()));
  oracle::PixPtr extra(pixSubtract(nullptr, mine.get(), grown.get()));
  l_int32 missingCount = 0, extraCount = 0;
  pixCountPixels(missing.get(), &missingCount, nullptr);
  pixCountPixels(extra.get(), &extraCount, nullptr);
  EXPECT_EQ(missingCount, 0);
  EXPECT_EQ(extraCount, 0);
}

TEST_F(ScaleTest, BadFactorsAreRefused) {
  TPicture* picture = AllocTPicture(10, 10);
  ErrorCapture errors;
  for (auto [r, c] : {std::pair{0.0, 1.0}, std::pair{1.0, -2.0}, std::pair{std::nan(""), 1.0},
                      std::pair{1.0, 1e9}}) {
    EXPECT_EQ(ScaleTPicture(picture, r, c, 0), nullptr);
    EXPECT_TRUE(errors.reported(9, "ScaleTPicture"));
  }
  FreeTPicture(picture);
}

// Every allocation can fail in turn: the answer is null, the source is as it was and still the
// caller's, and a failed row write is reported as 19 unless the source is kept.
TEST_F(ScaleTest, FailuresKeepTheSource) {
  std::mt19937 random(75);
  BitPicture model = RandomBlockPicture(70, 70, random);
  for (auto [r, c] : {std::pair{2.0, 2.0}, std::pair{0.5, 0.5}, std::pair{1.0, 1.0}, std::pair{0.6, 1.8}}) {
    for (int keep : {0, 1}) {
      bool succeeded = false, sawNineteen = false;
      for (std::uint64_t n = 1; !succeeded; ++n) {
        TPicture* picture = MakePicture(model);
        rastClearLastError();
        heapfault::FailNthAllocation(n);
        TPicture* scaled = ScaleTPicture(picture, r, c, keep);
        heapfault::FailNthAllocation(0);
        if (scaled == nullptr) {
          EXPECT_NE(RastLastError, 0);
          sawNineteen |= RastLastError == 19;
          EXPECT_EQ(ReadPixels(picture), model);
          FreeTPicture(picture);
          continue;
        }
        succeeded = true;
        EXPECT_EQ(ReadPixels(scaled), scaler_model::ScaledPicture(model, r, c));
        FreeTPicture(scaled);
        if (keep) FreeTPicture(picture);
      }
      EXPECT_EQ(sawNineteen, keep == 0) << r << " x " << c;
    }
  }
}

}  // namespace

}  // namespace picture_scale_test
