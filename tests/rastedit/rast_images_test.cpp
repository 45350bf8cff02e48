#include <gtest/gtest.h>

#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "tests/support/picture_model.h"

TEST(RastImages, NullImagesAreRefusedUnderTheirOwnNames) {
  ErrorCapture capture;
  rastClearLastError();
  EXPECT_EQ(rastAllocRegisterImage(nullptr), nullptr);
  EXPECT_EQ(rastFreeImage(nullptr), 0);
  EXPECT_EQ(rastClearImage(nullptr), 0);
  EXPECT_EQ(rastGetImageHeight(nullptr), 0.0);
  EXPECT_EQ(rastGetImageWidth(nullptr), 0.0);
  for (const char* name : {"rastAllocRegisterImage", "rastFreeImage", "rastClearImage",
                           "rastGetImageHeight", "rastGetImageWidth"})
    EXPECT_TRUE(capture.reported(7, name)) << name;
  EXPECT_EQ(RastLastError, 7);
  rastClearLastError();
}

TEST(RastImages, RegisterCopyClearAndMeasure) {
  BitPicture content(40, 70);
  content.set(3, 5, 1);
  TPicture* image = MakePicture(content);
  image->rowDpi = 300.0f;
  image->columnDpi = 150.0f;
  TPicture* copy = rastAllocRegisterImage(image);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->rows, 40u);
  EXPECT_EQ(copy->columns, 70u);
  EXPECT_EQ(copy->rowDpi, 300.0f);
  EXPECT_EQ(copy->columnDpi, 150.0f);
  EXPECT_EQ(ReadPixels(copy).blackCount(), 0u);
  EXPECT_EQ(rastGetImageHeight(image), 40.0);
  EXPECT_EQ(rastGetImageWidth(image), 70.0);
  EXPECT_EQ(rastClearImage(image), 1);
  EXPECT_EQ(ReadPixels(image).blackCount(), 0u);
  EXPECT_EQ(rastFreeImage(copy), 1);
  EXPECT_EQ(rastFreeImage(image), 1);
}

TEST(RastBooleans, OrChecksItsArgumentsInOrder) {
  BitPicture a(32, 32), b(32, 32);
  a.set(1, 1, 1);
  b.set(2, 2, 1);
  TPicture* pa = MakePicture(a);
  TPicture* pb = MakePicture(b);
  ErrorCapture capture;
  rastClearLastError();
  EXPECT_EQ(rastOrImage(nullptr, pb, 7), 0);
  EXPECT_TRUE(capture.reported(7, "rastOrImage"));
  EXPECT_EQ(rastOrImage(pa, pb, 2), 0);
  EXPECT_TRUE(capture.reported(8, "rastOrImage"));
  EXPECT_EQ(ReadPixels(pa), a);
  rastClearLastError();
  EXPECT_EQ(rastOrImage(pa, pb, 1), 1);
  EXPECT_EQ(ReadPixels(pa), Or(a, b));
  EXPECT_EQ(ReadPixels(pb).blackCount(), 0u);
  EXPECT_EQ(RastLastError, 0);
  FreeTPicture(pa);
  FreeTPicture(pb);
}
