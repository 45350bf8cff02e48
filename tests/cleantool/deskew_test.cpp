#include "raster/cleantool/deskew.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cleantool/object_sets.h"
#include "raster/cleantool/skew_clusters.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "fuzz/cleantool_deskew_input.h"
#include "tests/cleantool/deskew_fixtures.h"
#include "tests/cleantool/letter_page.h"
#include "tests/support/fuzz_corpus.h"
#include "tests/support/picture_model.h"

namespace cleantool_deskew_test {

namespace {

// The skew that the reference library finds, in degrees.
double ReferenceSkewDegrees(const BitPicture& model) {
  PIX* pix = pixCreate(int(model.columns), int(model.rows), 1);
  for (std::uint32_t y = 0; y < model.rows; ++y)
    for (std::uint32_t x = 0; x < model.columns; ++x)
      if (model.at(x, y)) pixSetPixel(pix, int(x), int(y), 1);
  l_float32 angle = 0, confidence = 0;
  pixFindSkew(pix, &angle, &confidence);
  pixDestroy(&pix);
  return angle;
}

TEST(Deskew, MeasuresLetterPagesAgainstTruthAndTheReference) {
  // The page rotation truth, and what the straightened rows must come back to.
  const double angles[] = {0, 0.02, -0.02, 0.3, -0.3, 1, -1, 3.5, -5};
  for (double degrees : angles) {
    PageLayout layout;
    layout.degrees = degrees;
    layout.seed = unsigned(100 + degrees * 10);
    const BitPicture page = LetterPage(layout);
    const Measured ours = MeasurePage(page, layout.dpi);
    const double reference = ReferenceSkewDegrees(page);
    const double truth = std::fabs(Radians(degrees)) < 0.0005 ? 0.0 : degrees;
    EXPECT_NEAR(ours.degrees, truth, 0.01) << degrees;
    // The reference library counts the angle the other way round.
    EXPECT_LE(std::fabs(ours.degrees - degrees), std::fabs(-reference - degrees) + 0.05)
        << degrees << " reference " << reference;
    if (std::fabs(degrees) >= 0.3) {
      EXPECT_LT(reference * degrees, 0) << degrees;
    }
    EXPECT_TRUE(ours.samePicture);
  }
}

TEST(Deskew, PageVariants) {
  struct Variant {
    const char* name;
    PageLayout layout;
    double truth;
  };
  std::vector<Variant> variants;
  for (int dpi : {200, 400, 600}) {
    PageLayout layout;
    layout.dpi = dpi;
    layout.degrees = 1.5;
    variants.push_back({"resolution", layout, 1.5});
  }
  PageLayout vertical;
  vertical.degrees = 2;
  vertical.vertical = true;
  variants.push_back({"vertical text", vertical, -2});
  PageLayout twoColumns;
  twoColumns.degrees = -0.7;
  twoColumns.textColumns = 2;
  variants.push_back({"two columns", twoColumns, -0.7});
  PageLayout sparse;
  sparse.degrees = 2.5;
  sparse.rows = 3;
  variants.push_back({"three sparse rows", sparse, 2.5});
  PageLayout noisy;
  noisy.degrees = -1.2;
  noisy.noise = 0.003;
  variants.push_back({"noise", noisy, -1.2});
  for (const Variant& v : variants) {
    const BitPicture page = LetterPage(v.layout);
    const Measured ours = MeasurePage(page, v.layout.dpi);
    EXPECT_NEAR(ours.degrees, v.truth, 0.05) << v.name << " at " << v.layout.dpi;
  }
}

TEST(Deskew, TenDegreesIsMeasured) {
  // Far beyond the small angles of a scanner's feed, where the measure is coarser: within a
  // quarter of a degree (the reference library's search stops near five degrees, so it is shown,
  // not compared).
  PageLayout layout;
  layout.degrees = 10;
  const BitPicture page = LetterPage(layout);
  const Measured ours = MeasurePage(page, layout.dpi);
  RecordProperty("measured_degrees", std::to_string(ours.degrees));
  std::printf("10 degree page: measured %.4f, reference %.4f\n", ours.degrees, ReferenceSkewDegrees(page));
  EXPECT_NEAR(ours.degrees, 10, 0.25);
  EXPECT_TRUE(ours.samePicture);
}

TEST(Deskew, UnskewedPageIsLeftUntouched) {
  RastScratchScope scope;
  PageLayout layout;
  layout.degrees = 0.02;  // below the smallest angle worth rotating
  TPicture* picture = PagePicture(LetterPage(layout), 300, UniformTiles::AsTiles);
  const BitPicture before = ReadTileGrid(picture);
  const SlotCensus census = CountSlots(picture);
  double angle = -1;
  EXPECT_EQ(Deskew(picture, &angle), picture);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(ReadTileGrid(picture), before);
  const SlotCensus after = CountSlots(picture);
  EXPECT_EQ(std::memcmp(&after, &census, sizeof census), 0);
  FreeTPicture(picture);
}

TEST(Deskew, DeskewedPageMeasuresStraight) {
  RastScratchScope scope;
  PageLayout layout;
  layout.degrees = 2.2;
  TPicture* picture = PagePicture(LetterPage(layout), 300);
  double angle = 0;
  ASSERT_EQ(Deskew(picture, &angle), picture);
  EXPECT_NEAR(Degrees(angle), 2.2, 0.05);
  double again = -1;
  ASSERT_EQ(Deskew(picture, &again), picture);
  EXPECT_LT(std::fabs(Degrees(again)), 0.05);
  FreeTPicture(picture);
}

TEST(Deskew, EmptyAndNullPages) {
  RastScratchScope scope;
  double angle = -1;
  EXPECT_EQ(Deskew(nullptr, &angle), nullptr);
  EXPECT_EQ(angle, 0.0);
  TPicture* white = AllocTPicture(500, 400);
  white->columnDpi = 300;
  angle = -1;
  EXPECT_EQ(Deskew(white, &angle), white);
  EXPECT_EQ(angle, 0.0);
  FreeTPicture(white);
}

TEST(Deskew, AnyResolutionIsSafe) {
  RastScratchScope scope;
  PageLayout layout;
  layout.degrees = 1;
  const BitPicture page = LetterPage(layout);
  for (float dpi : {0.0f, std::nanf(""), 1.0f, 9600.0f, 100000.0f, -300.0f}) {
    TPicture* picture = PagePicture(page, 300);
    picture->columnDpi = picture->rowDpi = dpi;
    double angle = 0;
    TPicture* answer = Deskew(picture, &angle);
    ASSERT_NE(answer, nullptr) << dpi;
    EXPECT_EQ(answer->rows, picture->rows);
    if (answer != picture) FreeTPicture(answer);
    FreeTPicture(picture);
  }
}

TEST(Deskew, AllocationFailuresLeaveThePageWholeOrFullyRotated) {
  RastScratchScope scope;
  PageLayout layout;
  layout.degrees = 1;
  layout.dpi = 150;
  const BitPicture page = LetterPage(layout);
  EXPECT_NE(ExpectWholeOrFullyRotated(page, layout.dpi), 0.0);
}

TEST(ObjectSets, LevelTwoOfATextPageIsRowBlobs) {
  RastScratchScope scope;
  PageLayout layout;
  layout.narrowestGap = 1;  // letters of words
  layout.widestGap = 3;
  TPicture* picture = PagePicture(LetterPage(layout), 300);
  scObjectSet* set = NewObjectSet(picture, 2);
  ASSERT_NE(set, nullptr);
  scObjectSet* level2 = FindObjectSetLevel(set, 2);
  ASSERT_EQ(level2->level, 2);
  // About 50 rows of one blob each (words merge at a fourth of the size).
  EXPECT_GT(level2->count, 20);
  EXPECT_LT(level2->count, set->count / 20);
  for (std::int32_t i = 0; i < level2->count; ++i) {
    EXPECT_EQ(level2->array[i]->xmin % 4, 0);
    EXPECT_EQ(level2->array[i]->width % 4, 0);
  }
  EXPECT_EQ(ObjectSetOrientation(set, 2), 1);
  EXPECT_EQ(set->verticalText, 0);
  FreeObjectSets(set);
  FreeTPicture(picture);
}

TEST(ObjectSets, SquareBlobsTurnTheOrientation) {
  RastScratchScope scope;
  // Scattered square marks of character size: level 2 gets square blobs only.
  BitPicture page(3300, 2550);
  std::mt19937 random(7);
  for (int k = 0; k < 300; ++k) {
    const std::uint32_t x = 100 + random() % 2300, y = 100 + random() % 3000;
    for (std::uint32_t dy = 0; dy < 40; ++dy)
      for (std::uint32_t dx = 0; dx < 40; ++dx) page.set(x + dx, y + dy, (dx % 3) != 1 || dy < 3);
  }
  TPicture* picture = PagePicture(page, 300);
  scObjectSet* set = NewObjectSet(picture, 2);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(ObjectSetOrientation(set, 2), 2);
  FreeObjectSets(set);
  FreeTPicture(picture);
}

TEST(ObjectSets, WhitePageSetHasNoObjects) {
  RastScratchScope scope;
  TPicture* picture = AllocTPicture(300, 300);
  picture->columnDpi = 300;
  scObjectSet* set = NewObjectSet(picture, 1);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->count, 0);
  EXPECT_EQ(set->array, nullptr);
  FreeObjectSets(set);
  FreeTPicture(picture);
}

TEST(HistogramPeaks, PlateauKeepsItsCentre) {
  std::int32_t histogram[40] = {}, buffer[40];
  for (int i = 10; i < 14; ++i) histogram[i] = 7;
  SmoothHistogramPeaks(histogram, buffer, 40, 0);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(histogram[i], i == 12 ? 7 : 0) << i;
  std::int32_t value = 0;
  EXPECT_EQ(TakeHistogramPeak(histogram, 40, &value), 12);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(TakeHistogramPeak(histogram, 40, &value), 0);
  EXPECT_EQ(value, 0);
}

TEST(SkewClusters, SamplesAgreeEvictAndWeigh) {
  ResetSkewClusters(0.3, 0, 100, 100);
  double angle = 9;
  EXPECT_EQ(BestSkewCluster(1, &angle), 0);
  EXPECT_EQ(angle, 9);
  AddSkewSample(0.010, 0.005, 7);
  AddSkewSample(0.013, 0.005, 8);
  EXPECT_EQ(BestSkewCluster(1, &angle), 4);
  // The mean weighs the samples by their weights.
  EXPECT_NEAR(angle, (7 * 0.010 + 8 * 0.013) / 15, 1e-12);
  for (int k = 1; k < 20; ++k) AddSkewSample(0.1 + 0.02 * k, 0.005, 100 + k);
  // A 21st distinct angle takes the lightest slot: the first one.
  AddSkewSample(-0.2, 0.005, 1);
  EXPECT_EQ(SkewClusterSlots()[0].mean, -0.2);
  EXPECT_EQ(SkewClusterSlots()[0].weight, 1);
  EXPECT_EQ(BestSkewCluster(1, &angle), 2);
  EXPECT_NEAR(angle, 0.1 + 0.02 * 19, 1e-12);
}

TEST(Deskew, FuzzCorpusReplays) { ReplayFuzzCorpus("cleantool_deskew", DeskewPictureInput); }

double DeskewDegrees(const BitPicture& page) {
  RastScratchScope scope;
  TPicture* picture = PagePicture(page, 300);
  double angle = -1;
  TPicture* answer = Deskew(picture, &angle);
  EXPECT_EQ(answer, picture);
  FreeTPicture(picture);
  return Degrees(angle);
}

TEST(Deskew, RowNeedsSevenMembersAndHalfAnInch) {
  const double slope = std::atan(1.0 / 34.0) * 180 / kPi;
  struct Case {
    int boxes;
    double degrees;
  };
  for (const Case& c : {Case{7, slope}, Case{6, 0.0}, Case{12, slope}}) {
    BitPicture page(600, 800);
    StairRow(page, 50, 100, c.boxes, false);
    EXPECT_NEAR(DeskewDegrees(page), c.degrees, 0.02) << c.boxes;
  }
}

TEST(Deskew, EqualSingleRowCountsTakeTheFirstOrientation) {
  // One row falling to the right and one column leaning to the right: each orientation finds
  // one row (count 2), so the page's own orientation decides.
  BitPicture page(900, 900);
  StairRow(page, 50, 50, 9, false);
  StairRow(page, 600, 300, 9, true);
  EXPECT_NEAR(DeskewDegrees(page), std::atan(1.0 / 34.0) * 180 / kPi, 0.02);
  // The column alone is measured, transposed and with its sign reversed.
  BitPicture column(900, 900);
  StairRow(column, 600, 300, 9, true);
  EXPECT_NEAR(DeskewDegrees(column), -std::atan(1.0 / 40.0) * 180 / kPi, 0.02);
}

}  // namespace

}  // namespace cleantool_deskew_test
