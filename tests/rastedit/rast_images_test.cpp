#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "raster/picture/tile_export.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_graphics_context.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_points_buffer.h"
#include "raster/rastedit/rast_queries.h"
#include "raster/rastedit/rast_undo.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"
#include "tests/support/temp_file.h"

namespace rastedit_rast_images_test {

namespace {

class RastImages : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

}  // namespace

TEST_F(RastImages, NullImagesAreRefusedUnderTheirOwnNames) {
  ErrorCapture capture;
  double d = 0;
  geoPoint p{0, 0};
  EXPECT_EQ(rastAllocRegisterImage(nullptr), nullptr);
  EXPECT_EQ(rastFreeImage(nullptr), 0);
  EXPECT_EQ(rastCopyImage(nullptr), nullptr);
  EXPECT_EQ(rastClearImage(nullptr), 0);
  EXPECT_EQ(rastPackWhiteImage(nullptr), 0);
  EXPECT_EQ(rastImageIsAllBlack(nullptr), 0);
  EXPECT_EQ(rastGetImageHeight(nullptr), 0.0);
  EXPECT_EQ(rastGetImageColumnDPI(nullptr), 0.0);
  EXPECT_EQ(rastGetImageBounds(nullptr, &d, &d, &d, &d), 0);
  EXPECT_EQ(rastPixelIsWhite(nullptr, &p), 0);
  EXPECT_EQ(rastUndoToggleImage(nullptr), 0);
  for (const char* name :
       {"rastAllocRegisterImage", "rastFreeImage", "rastCopyImage", "rastClearImage",
        "rastPackWhiteImage", "rastImageIsAllBlack", "rastGetImageHeight",
        "rastGetImageColumnDPI", "rastGetImageBounds", "rastPixelIsWhite", "rastUndoToggleImage"})
    EXPECT_TRUE(capture.reported(7, name)) << name;
  EXPECT_EQ(RastLastError, 7);
}

TEST_F(RastImages, AllocationRoundsSizesAndRefusesTooLarge) {
  struct Case {
    double rows, columns;
    std::uint32_t wantRows, wantColumns;  // 0 x 0: refused
    int error;
  } cases[] = {
      {99.5, 200.4, 100, 200, 0},
      {0.49, 31.5, 0, 32, 0},
      {2147483648.0, 10, 0, 0, 9},  // above the largest size the call takes
      {10, 2147483647.4, 0, 0, 9},  // passes the call's check, refused by the picture layer
      {1048577, 1, 0, 0, 9},        // above the largest picture side
      {-3, 5, 0, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    rastClearLastError();
    TPicture* image = rastAllocImage(c.rows, c.columns);
    EXPECT_EQ(RastLastError, c.error);
    if (c.error != 0) {
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->rows, c.wantRows);
    EXPECT_EQ(image->columns, c.wantColumns);
    EXPECT_EQ(rastImageIsAllWhite(image), 1);
    rastFreeImage(image);
  }
  ErrorCapture capture;
  rastAllocImage(2147483648.0, 1);
  EXPECT_TRUE(capture.reported(9, "rastAllocImage"));
}

TEST_F(RastImages, ResizeKeepsTheCommonAreaOrLeavesTheOldImage) {
  BitPicture model(40, 70);
  model.set(3, 5, 1);
  model.set(60, 39, 1);
  TPicture* image = MakePicture(model);
  rastSetImageDPI(image, 300, 150);
  // A null image is named before the sizes are looked at.
  ErrorCapture capture;
  EXPECT_EQ(rastResizeImage(nullptr, 3e9, 3e9), nullptr);
  EXPECT_TRUE(capture.reported(7, "rastResizeImage"));
  EXPECT_EQ(rastResizeImage(image, 2147483648.0, 10), nullptr);
  EXPECT_EQ(RastLastError, 9);
  // Failure leaves the old image the caller's, untouched.
  EXPECT_EQ(rastResizeImage(image, 2000000, 10), nullptr);
  EXPECT_EQ(ReadPixels(image), model);

  TPicture* resized = rastResizeImage(image, 20.4, 99.5);
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(resized->rows, 20u);
  EXPECT_EQ(resized->columns, 100u);
  EXPECT_EQ(rastGetImageRowDPI(resized), 300.0);
  EXPECT_EQ(rastGetImageColumnDPI(resized), 150.0);
  BitPicture want(20, 100);
  want.set(3, 5, 1);
  EXPECT_EQ(ReadPixels(resized), want);
  rastFreeImage(resized);
}

TEST_F(RastImages, CopyPackAndUniformityTests) {
  std::mt19937 random(4);
  BitPicture model = RandomBlockPicture(64, 96, random);
  TPicture* image = MakePicture(model, UniformTiles::AsTiles);
  rastUndoProtectImage(image);
  TPicture* copy = rastCopyImage(image);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ReadPixels(copy), model);
  EXPECT_EQ(copy->undoJournal, nullptr);
  EXPECT_EQ(rastPackWhiteImage(copy), 1);
  EXPECT_EQ(rastPackBlackImage(copy), 1);
  TPicture* markers = MakePicture(model, UniformTiles::AsMarkers);
  EXPECT_EQ(CountSlots(copy).tiles, CountSlots(markers).tiles) << "packing leaves mixed tiles";
  rastFreeImage(markers);
  EXPECT_EQ(ReadPixels(copy), model);
  EXPECT_EQ(rastImageIsAllWhite(copy), 0);
  EXPECT_EQ(rastClearImage(copy), 1);
  EXPECT_EQ(rastImageIsAllWhite(copy), 1);
  TPicture* black = MakePicture(Not(BitPicture(64, 64)), UniformTiles::AsTiles);
  EXPECT_EQ(rastImageIsAllBlack(black), 1);
  rastFreeImage(black);
  rastFreeImage(copy);
  rastFreeImage(image);
}

TEST_F(RastImages, GraphicsContextChecksContextThenColour) {
  GraphicsContext gc{1, 77, 4};
  ErrorCapture capture;
  EXPECT_EQ(rastSetGCColor(nullptr, 2), 0);
  EXPECT_TRUE(capture.reported(5, "rastSetGCColor"));
  EXPECT_EQ(rastSetGCColor(&gc, 2), 0);
  EXPECT_TRUE(capture.reported(8, "rastSetGCColor"));
  EXPECT_EQ(gc.color, 1u);
  EXPECT_EQ(rastSetGCColor(&gc, 0), 1);
  EXPECT_EQ(rastGetGCColor(&gc), 0);
  EXPECT_EQ(rastGetGCColor(nullptr), 0);
  for (auto [width, stored] : {std::pair{2.5, 3u}, {2.49, 2u}, {0.0, 0u}, {-1.0, 0xffffffffu}}) {
    EXPECT_EQ(rastSetGCLineWidth(&gc, width), 1);
    EXPECT_EQ(gc.lineWidth, stored) << width;
  }
  EXPECT_EQ(gc.reserved, 77u);
  EXPECT_EQ(rastSetGCLineWidth(nullptr, 1), 0);
  EXPECT_TRUE(capture.reported(5, "rastSetGCLineWidth"));
}

TEST_F(RastImages, SuccessLeavesTheLastFailureInPlace) {
  EXPECT_EQ(rastAllocImage(3e9, 1), nullptr);
  TPicture* image = rastAllocImage(10, 10);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(rastGetLastError(), 9);
  EXPECT_EQ(rastTestLastError(0), 0);
  EXPECT_EQ(rastTestLastError(9), 1);
  rastFreeImage(image);
}

TEST_F(RastImages, BoundsAreWholeTilesClippedToTheImage) {
  double b[4];
  TPicture* image = rastAllocImage(100, 100);
  ASSERT_EQ(rastGetImageBounds(image, &b[0], &b[1], &b[2], &b[3]), 1);
  EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{0, 0, 0, 0}));
  rastFreeImage(image);

  BitPicture model(100, 100);
  model.set(40, 70, 1);
  image = MakePicture(model);
  rastGetImageBounds(image, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{32, 64, 63, 95}));
  model.set(99, 99, 1);
  rastFreeImage(image);
  image = MakePicture(model);
  rastGetImageBounds(image, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{32, 64, 99, 99}));
  rastFreeImage(image);
}

TEST_F(RastImages, PixelTestsTreatOutsideAsWhite) {
  BitPicture model(20, 30);
  model.set(0, 5, 1);
  model.set(29, 0, 1);
  TPicture* image = MakePicture(model);
  struct Case {
    double x, y;
    int white, black;
  } cases[] = {{-1, 5, 1, 0}, {-0.5, 5, 1, 0}, {0.9, 5.7, 0, 1}, {30, 0, 1, 0},
               {29.99, 0, 0, 1}, {3, 20, 1, 0}, {3, 3, 1, 0}};
  for (const Case& c : cases) {
    geoPoint p{c.x, c.y};
    EXPECT_EQ(rastPixelIsWhite(image, &p), c.white) << c.x << "," << c.y;
    EXPECT_EQ(rastPixelIsBlack(image, &p), c.black) << c.x << "," << c.y;
  }
  ErrorCapture capture;
  EXPECT_EQ(rastPixelIsBlack(image, nullptr), 0);
  EXPECT_TRUE(capture.reported(6, "rastPixelIsBlack"));

  geoPoint from{5.9, 4.9}, found{-1, -1};
  EXPECT_EQ(rastFindClosestBlackPixel(image, &from, &found), 1);
  EXPECT_EQ(found.x, 0.0);
  EXPECT_EQ(found.y, 5.0);
  EXPECT_EQ(rastFindClosestBlackPixel(image, &from, nullptr), 0);
  EXPECT_TRUE(capture.reported(6, "rastFindClosestBlackPixel"));
  rastClearImage(image);
  rastClearLastError();
  EXPECT_EQ(rastFindClosestBlackPixel(image, &from, &found), 0);
  EXPECT_EQ(RastLastError, 0) << "an image without black pixels is no failure";
  rastFreeImage(image);
}

TEST_F(RastImages, PointsBufferGrowsOnlyWhenTooSmall) {
  ASSERT_EQ(getRastPointsBuffer(10), 1);
  EXPECT_GE(RastPointsCapacity, 11);
  std::int32_t* buffer = RastPointsBuffer;
  std::int32_t capacity = RastPointsCapacity;
  buffer[0] = 1234;
  ASSERT_EQ(getRastPointsBuffer(capacity - 1), 1);
  EXPECT_EQ(RastPointsBuffer, buffer);
  EXPECT_EQ(RastPointsBuffer[0], 1234);
  ASSERT_EQ(getRastPointsBuffer(capacity), 1);
  EXPECT_EQ(RastPointsCapacity, capacity + 1);
}

TEST_F(RastImages, ReadsTheHeaderOfARasterFile) {
  // A native run-length page written by the file library's own tools, through a temporary file.
  TPicture* image = rastAllocImage(45, 77);
  rastSetImageDPI(image, 200, 300);
  TempFile temp;
  std::FILE* out = std::fopen(temp.path().c_str(), "wb");
  ASSERT_EQ(ExportTPicture(out, image, 3, nullptr, nullptr, nullptr), 1);
  std::fclose(out);
  rastFreeImage(image);

  std::FILE* in = std::fopen(temp.path().c_str(), "rb");
  int format = -1, status = -1;
  double rows = 0, columns = 0, xDpi = 0, yDpi = 0;
  EXPECT_EQ(rastReadHeaderFromImageFile(in, 0, &format, &rows, &columns, &xDpi, &yDpi, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(format, 3);
  EXPECT_EQ(rows, 45.0);
  EXPECT_EQ(columns, 77.0);
  EXPECT_EQ(xDpi, 300.0);
  EXPECT_EQ(yDpi, 200.0);
  std::fclose(in);

  // Not a raster file: status 11 and the last error left alone.
  TempFile junk;
  WriteFileBytes(junk.path(), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
  in = std::fopen(junk.path().c_str(), "rb");
  RastLastError = 5;
  EXPECT_EQ(rastReadHeaderFromImageFile(in, 0, nullptr, &rows, &columns, &xDpi, &yDpi, &status), 0);
  EXPECT_EQ(status, 11);
  EXPECT_EQ(RastLastError, 5);
  std::fclose(in);
}

}  // namespace rastedit_rast_images_test
