#include <gtest/gtest.h>

#include "raster/picture/tpicture.h"
#include "tests/support/picture_model.h"

TEST(TPicture, SmokeAllocates) {
  TPicture* p = AllocTPicture(33, 40);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tileRows, 2u);
  FreeTPicture(p);
}
