#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "platform/heap/win32_heap.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_transforms.h"
#include "raster/rastedit/rast_undo.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_rast_transforms_test {

namespace {

constexpr double kPi = 3.141592653589793;

class RastTransforms : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

BitPicture Shifted(const BitPicture& p, int dx, int dy) {
  BitPicture out(p.rows, p.columns);
  for (std::uint32_t y = 0; y < p.rows; ++y)
    for (std::uint32_t x = 0; x < p.columns; ++x) {
      long tx = long(x) + dx, ty = long(y) + dy;
      if (p.at(x, y) && tx >= 0 && ty >= 0 && tx < long(p.columns) && ty < long(p.rows))
        out.set(std::uint32_t(tx), std::uint32_t(ty), 1);
    }
  return out;
}

BitPicture Dots(std::uint32_t rows, std::uint32_t columns,
                std::initializer_list<std::pair<int, int>> dots) {
  BitPicture p(rows, columns);
  for (auto [x, y] : dots) p.set(std::uint32_t(x), std::uint32_t(y), 1);
  return p;
}

}  // namespace

TEST_F(RastTransforms, TranslationByTruncatedDistances) {
  std::mt19937 random(8);
  const BitPicture model = RandomBlockPicture(64, 80, random);
  struct Case {
    double dx, dy;
    int copy;
    int wantDx, wantDy;
  } cases[] = {{10.9, 0, 0, 10, 0},  {-3.7, 5.2, 1, -3, 5},  {0, -63.9, 0, 0, -63},
               {80, 0, 1, 80, 0},    {81, 0, 0, 81, 0},      {0, -65, 1, 0, -65},
               {-80.5, 0, 0, -80, 0}, {33, 33, 0, 33, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " copy " << c.copy);
    TPicture* image = MakePicture(model);
    TPicture* moved = rastTranslateImageData(image, c.dx, c.dy, c.copy);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(ReadPixels(moved), Shifted(model, c.wantDx, c.wantDy));
    if (c.copy == 1) {
      EXPECT_NE(moved, image);
      EXPECT_EQ(ReadPixels(image), model);
      rastFreeImage(image);
    } else {
      EXPECT_EQ(moved, image);
    }
    rastFreeImage(moved);
  }
}

TEST_F(RastTransforms, TranslationBeyondTheWidthClearsWithoutTheTranslation) {
  // While the image records undo the translation refuses; moving everything out does not
  // translate, it clears (journalled).
  std::mt19937 random(9);
  const BitPicture model = RandomBlockPicture(40, 50, random);
  TPicture* image = MakePicture(model);
  rastUndoProtectImage(image);
  EXPECT_EQ(rastTranslateImageData(image, 50, 0, 0), nullptr);
  EXPECT_EQ(RastLastError, 3);
  EXPECT_EQ(ReadPixels(image), model) << "a failed translation leaves the image";
  EXPECT_EQ(rastTranslateImageData(image, 51, 0, 0), image);
  EXPECT_EQ(ReadPixels(image).blackCount(), 0u);
  rastUndoToggleImage(image);
  EXPECT_EQ(ReadPixels(image), model);
  // With the copy flag a new white image of the same size and resolutions comes back.
  rastSetImageDPI(image, 200, 400);
  TPicture* white = rastTranslateImageData(image, 0, -41, 1);
  ASSERT_NE(white, nullptr);
  EXPECT_NE(white, image);
  EXPECT_EQ(ReadPixels(white), BitPicture(40, 50));
  EXPECT_EQ(white->columnDpi, 400.0f);
  rastFreeImage(white);
  rastFreeImage(image);
}

TEST_F(RastTransforms, WholeImageRotationSizesAndOrigin) {
  // Counter-clockwise on the screen: the pixel at (2, 3) of 10 rows x 20 columns goes to (3, 17)
  // after a quarter turn.
  const BitPicture model = Dots(10, 20, {{2, 3}, {0, 0}});
  struct Case {
    double angle;
    std::uint32_t rows, columns;
    int x, y, ox, oy;
  } cases[] = {{kPi / 2, 20, 10, 3, 17, 0, 19},
               {-3 * kPi / 2, 20, 10, 3, 17, 0, 19},
               {kPi, 10, 20, 17, 6, 19, 9},
               {-kPi / 2, 20, 10, 6, 2, 9, 0},
               {0, 10, 20, 2, 3, 0, 0},
               {2 * kPi, 10, 20, 2, 3, 0, 0},
               {-2 * kPi, 10, 20, 2, 3, 0, 0},
               {9 * kPi, 10, 20, 17, 6, 19, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle);
    for (int copy : {0, 1}) {
      TPicture* image = MakePicture(model);
      geoPoint origin{-1, -1};
      TPicture* turned = rastRotateImage(image, c.angle, &origin, copy);
      ASSERT_NE(turned, nullptr);
      EXPECT_EQ(turned->rows, c.rows);
      EXPECT_EQ(turned->columns, c.columns);
      BitPicture got = ReadPixels(turned);
      EXPECT_EQ(got.blackCount(), 2u);
      EXPECT_EQ(got.at(std::uint32_t(c.x), std::uint32_t(c.y)), 1);
      EXPECT_EQ(got.at(std::uint32_t(c.ox), std::uint32_t(c.oy)), 1);
      EXPECT_EQ(origin.x, double(c.ox));
      EXPECT_EQ(origin.y, double(c.oy));
      if (copy == 1) {
        EXPECT_NE(turned, image);
        EXPECT_EQ(ReadPixels(image), model);
        rastFreeImage(image);
      }
      rastFreeImage(turned);
    }
  }
}

TEST_F(RastTransforms, RotationAndMirrorAboutAPoint) {
  std::mt19937 random(5);
  const BitPicture model = RandomBlockPicture(96, 128, random);
  // A zero turn gives the content back; with the copy flag as a distinct image.
  for (int copy : {0, 1}) {
    TPicture* image = MakePicture(model);
    geoPoint anywhere{17.5, 80.2};
    TPicture* same = rastRotateImageData(image, &anywhere, 0, copy);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(ReadPixels(same), model);
    if (copy == 1) {
      EXPECT_NE(same, image);
      rastFreeImage(image);
    }
    rastFreeImage(same);
  }
  // A quarter turn about (60, 50): (65, 50) goes to (60, 45), (60, 58) to (68, 50).
  TPicture* image = MakePicture(Dots(100, 120, {{65, 50}, {60, 58}}));
  geoPoint centre{60.7, 50.9};
  TPicture* turned = rastRotateImageData(image, &centre, kPi / 2, 0);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(ReadPixels(turned), Dots(100, 120, {{60, 45}, {68, 50}}));
  rastFreeImage(turned);
  // Mirror about the horizontal line through row 50: row 40 goes to row 60 and back.
  const BitPicture rows = Dots(100, 120, {{7, 40}, {90, 60}, {33, 50}});
  image = MakePicture(rows);
  geoPoint onRow50{12, 50};
  TPicture* mirrored = rastMirrorImageData(image, &onRow50, 0, 1);
  ASSERT_NE(mirrored, nullptr);
  EXPECT_EQ(ReadPixels(mirrored), Dots(100, 120, {{7, 60}, {90, 40}, {33, 50}}));
  rastFreeImage(mirrored);
  // About the vertical line through column 30: column 20 goes to 40.
  geoPoint onColumn30{30, 0};
  mirrored = rastMirrorImageData(image, &onColumn30, kPi / 2, 1);
  ASSERT_NE(mirrored, nullptr);
  EXPECT_EQ(ReadPixels(mirrored).at(53, 40), 1);
  EXPECT_EQ(ReadPixels(mirrored).at(27, 50), 1);
  rastFreeImage(mirrored);
  rastFreeImage(image);
}

TEST_F(RastTransforms, ContentTransformsInPlaceRefuseAJournalledImage) {
  const BitPicture model = Dots(64, 64, {{10, 10}, {50, 20}});
  TPicture* image = MakePicture(model);
  rastUndoProtectImage(image);
  geoPoint centre{32, 32};
  for (auto transform : {rastRotateImageData, rastMirrorImageData}) {
    rastClearLastError();
    EXPECT_EQ(transform(image, &centre, 0.5, 0), nullptr);
    EXPECT_EQ(RastLastError, 19);
    EXPECT_EQ(ReadPixels(image), model);
  }
  EXPECT_EQ(rastScaleImageData(image, &centre, 2, 2, 0), nullptr);
  EXPECT_EQ(RastLastError, 19);
  TPicture* copy = rastRotateImageData(image, &centre, 0.5, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->undoJournal, nullptr);
  rastFreeImage(copy);
  rastFreeImage(image);
}

TEST_F(RastTransforms, ScalingAboutAPoint) {
  // All white: an all-white image of the same size.
  TPicture* image = rastAllocImage(70, 90);
  geoPoint centre{45, 35};
  TPicture* scaled = rastScaleImageData(image, &centre, 3, 0.5, 1);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(ReadPixels(scaled), BitPicture(70, 90));
  rastFreeImage(scaled);
  rastFreeImage(image);
  // Blocks of 16 filling the image, doubled about its centre: the central half enlarged.
  BitPicture blocks(128, 128);
  for (std::uint32_t y = 0; y < 128; ++y)
    for (std::uint32_t x = 0; x < 128; ++x) blocks.set(x, y, ((x / 16) + (y / 16)) % 2);
  image = MakePicture(blocks);
  geoPoint middle{64, 64};
  scaled = rastScaleImageData(image, &middle, 2, 2, 0);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->rows, 128u);
  EXPECT_EQ(scaled->columns, 128u);
  BitPicture got = ReadPixels(scaled);
  for (std::uint32_t y = 4; y < 128; y += 8)
    for (std::uint32_t x = 4; x < 128; x += 8)
      ASSERT_EQ(got.at(x, y), blocks.at(32 + x / 2, 32 + y / 2)) << x << "," << y;
  rastFreeImage(scaled);
}

TEST_F(RastTransforms, ScaledSizesOutOfRangeAreRefused) {
  TPicture* narrow = rastAllocImage(10, 1);
  ErrorCapture capture;
  EXPECT_EQ(rastScaleImage(narrow, 1, 0.5, 1), nullptr);
  EXPECT_TRUE(capture.reported(8, "rastScaleImage"));
  EXPECT_EQ(rastScaleImage(narrow, 0.05, 1, 1), nullptr);
  EXPECT_EQ(rastScaleImage(narrow, 3e9, 1, 0), nullptr);
  EXPECT_EQ(RastLastError, 8);
  TPicture* wide = rastScaleImage(narrow, 2, 3, 1);
  ASSERT_NE(wide, nullptr);
  EXPECT_GE(wide->rows, 20u);
  EXPECT_GE(wide->columns, 3u);
  rastFreeImage(wide);
  rastFreeImage(narrow);
}

TEST_F(RastTransforms, WindowCopyAtScaleOne) {
  std::mt19937 random(12);
  const BitPicture model = RandomBlockPicture(64, 96, random);
  TPicture* image = MakePicture(model);
  rastSetImageDPI(image, 300, 600);
  geoBox window{10, 20, 50, 44};
  TPicture* piece = rastScaleImageWindow(image, 40, 24, &window);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->rows, 24u);
  EXPECT_EQ(piece->columns, 40u);
  EXPECT_EQ(piece->columnDpi, 600.0f);
  BitPicture want(24, 40);
  for (std::uint32_t y = 0; y < 24; ++y)
    for (std::uint32_t x = 0; x < 40; ++x) want.set(x, y, model.at(10 + x, 20 + y));
  EXPECT_EQ(ReadPixels(piece), want);
  EXPECT_EQ(ReadPixels(image), model);
  rastFreeImage(piece);
  rastFreeImage(image);
}

TEST_F(RastTransforms, ShearThatMovesNothingAnswersTheImage) {
  TPicture* image = rastAllocImage(100, 100);
  EXPECT_EQ(rastShearImage(image, 0.001, 0.001, 0), image);
  TPicture* copy = rastShearImage(image, 0.001, 0.001, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, image);
  rastFreeImage(copy);
  // A real shear: the bottom row stays, the top row moves right by rows x factor.
  rastFreeImage(image);
  image = MakePicture(Dots(40, 40, {{0, 0}, {0, 39}}));
  TPicture* sheared = rastShearImage(image, 0.5, 0, 1);
  ASSERT_NE(sheared, nullptr);
  BitPicture got = ReadPixels(sheared);
  EXPECT_EQ(got.at(0, 39), 1);
  EXPECT_EQ(got.at(20, 0), 1);
  rastFreeImage(sheared);
  rastFreeImage(image);
}

// Sides that are not whole tiles: the flip is about the image's own middle and keeps its size.
TEST_F(RastTransforms, MirrorsOfUnalignedImagesKeepTheirSize) {
  const BitPicture model = Dots(45, 70, {{0, 0}, {69, 3}, {10, 44}});
  TPicture* image = MakePicture(model);
  TPicture* flipped = rastVerticalMirrorImage(image, nullptr, 1);
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(flipped->rows, 45u);
  EXPECT_EQ(flipped->columns, 70u);
  EXPECT_EQ(ReadPixels(flipped), Dots(45, 70, {{69, 0}, {0, 3}, {59, 44}}));
  rastFreeImage(flipped);
  EXPECT_EQ(rastHorizontalMirrorImage(image, nullptr, 0), image);
  EXPECT_EQ(image->rows, 45u);
  EXPECT_EQ(image->columns, 70u);
  EXPECT_EQ(ReadPixels(image), Dots(45, 70, {{0, 44}, {69, 41}, {10, 0}}));
  rastFreeImage(image);
}

TEST_F(RastTransforms, MirrorsAndNotOfferedCalls) {
  const BitPicture model = Dots(32, 64, {{1, 2}, {60, 30}});
  TPicture* image = MakePicture(model);
  int unused = 0;
  TPicture* flipped = rastVerticalMirrorImage(image, nullptr, 1);
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(ReadPixels(flipped), Dots(32, 64, {{62, 2}, {3, 30}}));
  rastFreeImage(flipped);
  EXPECT_EQ(rastHorizontalMirrorImage(image, nullptr, 0), image);
  EXPECT_EQ(ReadPixels(image), Dots(32, 64, {{1, 29}, {60, 1}}));
  ErrorCapture capture;
  EXPECT_EQ(rastDiagonalMirrorImage(image, nullptr, 1), nullptr);
  EXPECT_TRUE(capture.reported(6, "rastDiagonalMirrorImage"));
  TPicture* transposed = rastDiagonalMirrorImage(image, &unused, 1);
  ASSERT_NE(transposed, nullptr);
  EXPECT_EQ(transposed->rows, 64u);
  EXPECT_EQ(ReadPixels(transposed), Dots(64, 32, {{29, 1}, {1, 60}}));
  rastFreeImage(transposed);
  // A mirror refused while recording is a failure, and leaves the image.
  rastUndoProtectImage(image);
  EXPECT_EQ(rastVerticalMirrorImage(image, nullptr, 0), nullptr);
  EXPECT_EQ(RastLastError, 3);
  geoPoint p{1, 1};
  EXPECT_EQ(rastTranslateImage(image, 1, 1, 0), nullptr);
  EXPECT_TRUE(capture.reported(10, "rastTranslateImage"));
  EXPECT_EQ(rastMirrorImage(image, &p, 1, 0), nullptr);
  EXPECT_TRUE(capture.reported(10, "rastMirrorImage"));
  rastFreeImage(image);
}

TEST_F(RastTransforms, EveryFailedAllocationLeavesTheInputAsItWas) {
  std::mt19937 random(21);
  const BitPicture model = RandomBlockPicture(80, 100, random);
  geoPoint centre{47.3, 38.8};
  geoBox window{5, 7, 70, 61};
  struct Case {
    std::string name;
    int copy;
    std::function<TPicture*(TPicture*)> run;
  } cases[] = {
      {"rotate about a point", 0, [&](TPicture* p) { return rastRotateImageData(p, &centre, 0.4, 0); }},
      {"rotate about a point, copy", 1, [&](TPicture* p) { return rastRotateImageData(p, &centre, -2.0, 1); }},
      {"quarter turn about a point", 0, [&](TPicture* p) { return rastRotateImageData(p, &centre, kPi / 2, 0); }},
      {"whole-image rotation", 0, [&](TPicture* p) { return rastRotateImage(p, 0.3, nullptr, 0); }},
      {"whole-image quarter turn", 0, [&](TPicture* p) { return rastRotateImage(p, kPi / 2, nullptr, 0); }},
      {"mirror about a line", 0, [&](TPicture* p) { return rastMirrorImageData(p, &centre, 0.7, 0); }},
      {"scale about a point", 0, [&](TPicture* p) { return rastScaleImageData(p, &centre, 1.7, 0.6, 0); }},
      {"scale", 0, [&](TPicture* p) { return rastScaleImage(p, 1.5, 2.5, 0); }},
      {"paste buffer window", 1, [&](TPicture* p) { return rastScaleImageWindow(p, 66, 55, &window); }},
      {"scaled paste", 1, [&](TPicture* p) { return rastScaleImage(p, 0.7, 0.7, 1); }},
      {"translate, copy", 1, [&](TPicture* p) { return rastTranslateImageData(p, 17, -9, 1); }},
      {"shear", 0, [&](TPicture* p) { return rastShearImage(p, 0.2, -0.1, 0); }},
      {"transpose", 0, [&](TPicture* p) { return rastDiagonalMirrorImage(p, p, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer when nothing fails, to compare with answers of runs that survived an injection.
    TPicture* reference_input = MakePicture(model);
    TPicture* reference = c.run(reference_input);
    ASSERT_NE(reference, nullptr);
    const BitPicture expected = ReadPixels(reference);
    rastFreeImage(reference);
    if (c.copy == 1) rastFreeImage(reference_input);
    int failures = 0;
    for (std::uint64_t n = 1;; ++n) {
      TPicture* input = MakePicture(model);
      TPicture* result = nullptr;
      bool injected = RunWithNthAllocationFailing(n, [&] { result = c.run(input); });
      if (result == nullptr) {
        ++failures;
        ASSERT_TRUE(injected) << "failed without an injected failure at " << n;
        ASSERT_EQ(ReadPixels(input), model) << "allocation " << n;
        rastFreeImage(input);
      } else {
        EXPECT_EQ(ReadPixels(result), expected) << "allocation " << n;
        if (c.copy == 1) rastFreeImage(input);
        rastFreeImage(result);
      }
      if (!injected) break;
    }
    EXPECT_GT(failures, 0);
  }
  // In place a translation takes no memory at all.
  TPicture* reference = rastTranslateImageData(MakePicture(model), 17, -9, 0);
  TPicture* input = MakePicture(model);
  heapfault::FailFromNthAllocation(1);
  TPicture* moved = rastTranslateImageData(input, 17, -9, 0);
  heapfault::FailNthAllocation(0);
  ASSERT_EQ(moved, input);
  EXPECT_EQ(ReadPixels(moved), ReadPixels(reference));
  rastFreeImage(reference);
  rastFreeImage(moved);
}

}  // namespace rastedit_rast_transforms_test
