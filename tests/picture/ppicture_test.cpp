// Run-list pictures: run insertion and removal against a bit model, walking while editing, and
// 3 x 3 dilation and erosion against Leptonica's brick morphology with the border rules applied
// by padding.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/ppicture.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/transform_oracles.h"
#include "tests/support/picture_model.h"

namespace picture_ppicture_test {

namespace {

class PPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { rastClearLastError(); }
  void TearDown() override { heapfault::FailNthAllocation(0); }
  RastScratchScope scratch_;
};

using Runs = std::vector<std::pair<int, int>>;  // {first, last} per run

Runs RowRuns(const PPicture* picture, int row) {
  Runs runs;
  for (const PSlice* run = picture->rowHeads[row]; run != nullptr; run = run->next)
    runs.emplace_back(run->first, run->last);
  return runs;
}

BitPicture ToModel(const PPicture* picture) {
  BitPicture out(std::uint32_t(picture->rows), std::uint32_t(picture->columns));
  for (int row = 0; row < picture->rows; ++row)
    for (const PSlice* run = picture->rowHeads[row]; run != nullptr; run = run->next)
      for (int x = run->first; x <= run->last; ++x) out.set(std::uint32_t(x), std::uint32_t(row), 1);
  return out;
}

// Runs sorted, inside the picture and separated by white pixels.
void ExpectWellFormed(const PPicture* picture) {
  for (int row = 0; row < picture->rows; ++row) {
    int previousLast = -2;
    for (const PSlice* run = picture->rowHeads[row]; run != nullptr; run = run->next) {
      EXPECT_LE(run->first, run->last);
      EXPECT_GT(run->first, previousLast + 1) << "row " << row;
      EXPECT_GE(run->first, 0);
      EXPECT_LT(run->last, picture->columns);
      previousLast = run->last;
    }
  }
}

PPicture* FromModel(const BitPicture& model) {
  PPicture* picture = AllocPPicture(std::int16_t(model.rows), std::int16_t(model.columns));
  for (std::uint32_t y = 0; y < model.rows; ++y)
    for (std::uint32_t x = 0; x < model.columns; ++x)
      if (model.at(x, y)) BlackPSlice(picture, std::int32_t(x), std::int32_t(y), 1);
  return picture;
}

BitPicture RandomModel(std::uint32_t rows, std::uint32_t columns, int density, std::mt19937& random) {
  BitPicture model(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y) {
    int kind = int(random() % 5);  // some rows empty, some full
    for (std::uint32_t x = 0; x < columns; ++x)
      model.set(x, y, kind == 0 ? 0 : kind == 1 ? 1 : int(random() % 100) < density);
  }
  return model;
}

// The model with `border` pixels around it: white columns left and right, rows of `rowColour`
// above and below.
BitPicture Padded(const BitPicture& model, int rowColour) {
  BitPicture out(model.rows + 2, model.columns + 2);
  for (std::uint32_t x = 1; x <= model.columns; ++x) {
    out.set(x, 0, rowColour);
    out.set(x, model.rows + 1, rowColour);
  }
  for (std::uint32_t y = 0; y < model.rows; ++y)
    for (std::uint32_t x = 0; x < model.columns; ++x) out.set(x + 1, y + 1, model.at(x, y));
  return out;
}

BitPicture Unpadded(const BitPicture& padded) {
  BitPicture out(padded.rows - 2, padded.columns - 2);
  for (std::uint32_t y = 0; y < out.rows; ++y)
    for (std::uint32_t x = 0; x < out.columns; ++x) out.set(x, y, padded.at(x + 1, y + 1));
  return out;
}

BitPicture LeptonicaMorphology(const BitPicture& model, bool erode) {
  oracle::PixPtr pix = oracle::ToPix(Padded(model, erode ? 1 : 0));
  oracle::PixPtr result(erode ? pixErodeBrick(nullptr, pix.get(), 3, 3)
                              : pixDilateBrick(nullptr, pix.get(), 3, 3));
  return Unpadded(oracle::FromPix(result.get()));
}

TEST_F(PPictureTest, BlackRunsMergeAndClip) {
  PPicture* picture = AllocPPicture(4, 32);
  ASSERT_NE(picture, nullptr);
  BlackPSlice(picture, 5, 0, 3);
  BlackPSlice(picture, 10, 0, 2);
  BlackPSlice(picture, 8, 0, 2);
  EXPECT_EQ(RowRuns(picture, 0), (Runs{{5, 11}}));

  BlackPSlice(picture, 0, 1, 3);
  BlackPSlice(picture, 10, 1, 3);
  PSlice* head = picture->rowHeads[1];
  BlackPSlice(picture, 5, 1, 2);
  EXPECT_EQ(RowRuns(picture, 1), (Runs{{0, 2}, {5, 6}, {10, 12}}));
  EXPECT_EQ(picture->rowHeads[1], head);

  BlackPSlice(picture, 0, 2, 3);
  BlackPSlice(picture, 10, 2, 10);
  BlackPSlice(picture, 2, 2, 10);
  EXPECT_EQ(RowRuns(picture, 2), (Runs{{0, 19}}));

  BlackPSlice(picture, -3, 3, 5);
  BlackPSlice(picture, 30, 3, 10);
  EXPECT_EQ(RowRuns(picture, 3), (Runs{{0, 1}, {30, 31}}));
  FreePPicture(picture);

  picture = AllocPPicture(4, 32);
  for (auto [first, row, length] : {std::tuple{0, -1, 3}, std::tuple{0, 4, 3}, std::tuple{3, 0, 0},
                                    std::tuple{-5, 0, 5}, std::tuple{32, 0, 1}})
    EXPECT_EQ(BlackPSlice(picture, first, row, length), 1);
  EXPECT_EQ(picture->empty, 1);
  std::int16_t f, r, l;
  EXPECT_EQ(NextPSlice(picture, &f, &r, &l), nullptr);
  FreePPicture(picture);
}

TEST_F(PPictureTest, WhiteRunsCutAndSplit) {
  PPicture* picture = AllocPPicture(2, 32);
  BlackPSlice(picture, 0, 0, 10);
  WhitePSlice(picture, 3, 0, 3);
  EXPECT_EQ(RowRuns(picture, 0), (Runs{{0, 2}, {6, 9}}));
  WhitePSlice(picture, 0, 0, 10);
  EXPECT_EQ(RowRuns(picture, 0), Runs{});
  EXPECT_EQ(WhitePSlice(picture, 0, 1, 32), 1);
  // Removing every run leaves `empty` at 0: a walk visits all rows and stays at the end.
  EXPECT_EQ(picture->empty, 0);
  std::int16_t f, r, l;
  RewindPPicture(picture);
  EXPECT_EQ(NextPSlice(picture, &f, &r, &l), nullptr);
  EXPECT_EQ(NextPSlice(picture, &f, &r, &l), nullptr);
  FreePPicture(picture);
}

TEST_F(PPictureTest, RandomEditsKeepMaximalRunsMatchingTheModel) {
  std::mt19937 random(31);
  PPicture* picture = AllocPPicture(20, 200);
  BitPicture model(20, 200);
  for (int k = 0; k < 4000; ++k) {
    int row = int(random() % 22) - 1, first = int(random() % 230) - 15, length = int(random() % 40);
    bool black = random() % 2 == 0;
    ASSERT_EQ(black ? BlackPSlice(picture, first, row, length) : WhitePSlice(picture, first, row, length), 1);
    if (row < 0 || row >= 20) continue;
    for (int x = std::max(first, 0); x < std::min(first + length, 200); ++x)
      model.set(std::uint32_t(x), std::uint32_t(row), black);
  }
  ExpectWellFormed(picture);
  EXPECT_EQ(ToModel(picture), model);
  FreePPicture(picture);
}

TEST_F(PPictureTest, WalkContinuesPastRunsRemovedUnderIt) {
  PPicture* picture = AllocPPicture(3, 40);
  for (int first : {0, 10, 20, 30}) BlackPSlice(picture, first, 1, 5);
  BlackPSlice(picture, 3, 2, 2);
  RewindPPictureToRow(picture, 1);
  std::int16_t f, r, l;
  ASSERT_NE(NextPSlice(picture, &f, &r, &l), nullptr);
  EXPECT_EQ(f, 0);
  // Take out the run just answered and the next one; the walk goes on with the run after them.
  WhitePSlice(picture, 0, 1, 15);
  ASSERT_NE(NextPSlice(picture, &f, &r, &l), nullptr);
  EXPECT_EQ(f, 20);
  EXPECT_EQ(r, 1);
  // Absorbing the cursor's run moves the cursor on as well.
  BlackPSlice(picture, 22, 1, 10);
  ASSERT_NE(NextPSlice(picture, &f, &r, &l), nullptr);
  EXPECT_EQ(f, 3);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(l, 2);
  FreePPicture(picture);
}

TEST_F(PPictureTest, DilationAndErosionMatchLeptonica) {
  std::mt19937 random(32);
  for (auto [rows, columns, density] :
       {std::tuple{1u, 1u, 50}, std::tuple{1u, 40u, 80}, std::tuple{30u, 1u, 80},
        std::tuple{40u, 70u, 10}, std::tuple{40u, 70u, 60}, std::tuple{60u, 90u, 92}}) {
    for (int round = 0; round < 4; ++round) {
      BitPicture model = RandomModel(rows, columns, density, random);
      PPicture* source = FromModel(model);
      PPicture* dilated = AllocPPicture(std::int16_t(rows), std::int16_t(columns));
      PPicture* eroded = AllocPPicture(std::int16_t(rows), std::int16_t(columns));
      ASSERT_EQ(DilatePPicture(source, dilated), 1);
      ASSERT_EQ(ErodePPicture(source, eroded), 1);
      ExpectWellFormed(dilated);
      ExpectWellFormed(eroded);
      EXPECT_EQ(ToModel(dilated), LeptonicaMorphology(model, false)) << rows << "x" << columns;
      EXPECT_EQ(ToModel(eroded), LeptonicaMorphology(model, true)) << rows << "x" << columns;
      FreePPicture(source);
      FreePPicture(dilated);
      FreePPicture(eroded);
    }
  }
}

TEST_F(PPictureTest, ErosionExamples) {
  BitPicture full(4, 8);
  std::fill(full.pixels.begin(), full.pixels.end(), 1);
  PPicture* source = FromModel(full);
  PPicture* target = AllocPPicture(4, 8);
  ASSERT_EQ(ErodePPicture(source, target), 1);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(RowRuns(target, row), (Runs{{1, 6}}));
  FreePPicture(source);
  FreePPicture(target);

  BitPicture gap(6, 10);
  std::fill(gap.pixels.begin(), gap.pixels.end(), 1);
  for (std::uint32_t x = 0; x < 10; ++x) gap.set(x, 2, 0);
  source = FromModel(gap);
  target = AllocPPicture(6, 10);
  ASSERT_EQ(ErodePPicture(source, target), 1);
  for (int row : {1, 2, 3}) EXPECT_EQ(RowRuns(target, row), Runs{});
  for (int row : {0, 4, 5}) EXPECT_EQ(RowRuns(target, row), (Runs{{1, 8}}));
  FreePPicture(source);
  FreePPicture(target);
}

// Row rests reach past column 32767 when they start far right: they must still be cleared.
TEST_F(PPictureTest, ErosionOfTheWidestPictureClearsRowRests) {
  const std::uint32_t columns = 32767;
  BitPicture model(3, columns);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < columns; ++x) model.set(x, y, x % 20000 < 19990 || y == 0);
  PPicture* source = FromModel(model);
  PPicture* target = AllocPPicture(3, std::int16_t(columns));
  ASSERT_EQ(ErodePPicture(source, target), 1);
  EXPECT_EQ(ToModel(target), LeptonicaMorphology(model, true));
  FreePPicture(source);
  FreePPicture(target);
}

TEST_F(PPictureTest, MirrorTransposes) {
  std::mt19937 random(33);
  BitPicture model = RandomModel(37, 23, 40, random);
  PPicture* source = FromModel(model);
  PPicture* target = AllocPPicture(23, 37);
  ASSERT_EQ(MirrorPPicture(source, target), 1);
  ExpectWellFormed(target);
  BitPicture transposed(23, 37);
  for (std::uint32_t y = 0; y < 37; ++y)
    for (std::uint32_t x = 0; x < 23; ++x) transposed.set(y, x, model.at(x, y));
  EXPECT_EQ(ToModel(target), transposed);
  FreePPicture(source);
  FreePPicture(target);

  source = AllocPPicture(10, 10);
  BlackPSlice(source, 2, 7, 3);
  target = AllocPPicture(10, 10);
  ASSERT_EQ(MirrorPPicture(source, target), 1);
  for (int row : {2, 3, 4}) EXPECT_EQ(RowRuns(target, row), (Runs{{7, 7}}));
  // A source marked empty only marks the target.
  ClearPPicture(source);
  target->empty = 0;
  EXPECT_EQ(MirrorPPicture(source, target), 1);
  EXPECT_EQ(target->empty, 1);
  // A target too small for the transpose is refused.
  PPicture* small = AllocPPicture(3, 10);
  BlackPSlice(source, 0, 0, 10);
  ErrorCapture errors;
  EXPECT_EQ(MirrorPPicture(source, small), 0);
  EXPECT_TRUE(errors.reported(9, "MirrorPPicture"));
  FreePPicture(small);
  FreePPicture(source);
  FreePPicture(target);
}

TEST_F(PPictureTest, AllocationFailures) {
  ErrorCapture errors;
  EXPECT_EQ(AllocPPicture(-1, 5), nullptr);
  EXPECT_TRUE(errors.reported(9, "AllocPPicture"));
  PPicture* empty = AllocPPicture(0, 0);
  ASSERT_NE(empty, nullptr);
  std::int16_t f, r, l;
  EXPECT_EQ(NextPSlice(empty, &f, &r, &l), nullptr);
  FreePPicture(empty);

  heapfault::FailNthAllocation(1);
  EXPECT_EQ(AllocPPicture(5, 5), nullptr);
  EXPECT_TRUE(errors.reported(1, "AllocPPicture"));

  PPicture* picture = AllocPPicture(2, 40);
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(BlackPSlice(picture, 3, 0, 4), 0);
  EXPECT_TRUE(errors.reported(1, "BlackPSlice"));
  EXPECT_EQ(RowRuns(picture, 0), Runs{});
  ASSERT_EQ(BlackPSlice(picture, 0, 1, 40), 1);
  // Fill the pool's chunk so that the split needs a new one.
  while (picture->runPool.usedInLast < picture->runPool.perChunk)
    GetPoolElement(&picture->runPool);
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(WhitePSlice(picture, 10, 1, 5), 0);
  EXPECT_TRUE(errors.reported(1, "WhitePSlice"));
  EXPECT_EQ(RowRuns(picture, 1), (Runs{{0, 39}}));
  FreePPicture(picture);
}

}  // namespace

}  // namespace picture_ppicture_test
