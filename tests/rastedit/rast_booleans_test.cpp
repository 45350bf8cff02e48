#include <gtest/gtest.h>

#include <random>

#include "raster/rastedit/rast_booleans.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_undo.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_rast_booleans_test {

namespace {

class RastBooleans : public HeapCheckedTest {};

}  // namespace

TEST_F(RastBooleans, EachOperationAgainstThePixelModel) {
  using Operation = int (*)(TPicture*, TPicture*, int);
  using Model = BitPicture (*)(const BitPicture&, const BitPicture&);
  struct Case {
    Operation operation;
    Model model;
  } cases[] = {{rastAndImage, And}, {rastOrImage, Or}, {rastXorImage, Xor}, {rastAndNotImage, AndNot}};
  std::mt19937 random(11);
  for (const Case& c : cases) {
    for (int consume : {0, 1}) {
      BitPicture a = RandomBlockPicture(96, 128, random), b = RandomBlockPicture(96, 128, random);
      TPicture* pa = MakePicture(a);
      TPicture* pb = MakePicture(b);
      ASSERT_EQ(c.operation(pa, pb, consume), 1);
      EXPECT_EQ(ReadPixels(pa), c.model(a, b));
      EXPECT_EQ(ReadPixels(pb), consume ? BitPicture(96, 128) : b);
      rastFreeImage(pa);
      rastFreeImage(pb);
    }
  }
}

TEST_F(RastBooleans, ConsumingARecordingSourceIsRefused) {
  BitPicture a(32, 64), b(32, 64);
  a.set(1, 1, 1);
  b.set(40, 2, 1);
  TPicture* pa = MakePicture(a);
  TPicture* pb = MakePicture(b);
  ErrorCapture capture;
  EXPECT_EQ(rastOrImage(pa, nullptr, 2), 0);
  EXPECT_TRUE(capture.reported(7, "rastOrImage"));
  EXPECT_EQ(rastAndImage(pa, pb, 2), 0);
  EXPECT_TRUE(capture.reported(8, "rastAndImage"));
  rastUndoProtectImage(pb);
  rastClearLastError();
  EXPECT_EQ(rastOrImage(pa, pb, 1), 0);
  EXPECT_EQ(RastLastError, 4);
  EXPECT_EQ(ReadPixels(pa), a);
  EXPECT_EQ(ReadPixels(pb), b);
  EXPECT_EQ(rastOrImage(pa, pb, 0), 1);
  EXPECT_EQ(ReadPixels(pa), Or(a, b));
  rastFreeImage(pa);
  rastFreeImage(pb);
}

TEST_F(RastBooleans, AndIntoADestinationReplacesWhatItHeld) {
  std::mt19937 random(3);
  BitPicture a = RandomBlockPicture(64, 64, random), b = RandomBlockPicture(64, 64, random);
  BitPicture junk = RandomBlockPicture(64, 64, random);
  TPicture* pa = MakePicture(a);
  TPicture* pb = MakePicture(b);
  TPicture* destination = MakePicture(junk);
  ASSERT_EQ(rastImageAndImage(destination, pa, pb), 1);
  EXPECT_EQ(ReadPixels(destination), And(a, b));
  EXPECT_EQ(ReadPixels(pa), a);
  // A recording destination is refused before it is cleared.
  rastFreeImage(destination);
  destination = MakePicture(junk);
  rastUndoProtectImage(destination);
  EXPECT_EQ(rastImageAndImage(destination, pa, pb), 0);
  EXPECT_EQ(RastLastError, 4);
  EXPECT_EQ(ReadPixels(destination), junk);
  EXPECT_EQ(rastImageAndImage(destination, nullptr, pb), 0);
  EXPECT_EQ(RastLastError, 7);
  // Inversion, journalled while recording, and undone by the journal.
  rastFreeImage(destination);
  ASSERT_EQ(rastNotImage(pa), 1);
  EXPECT_EQ(ReadPixels(pa), Not(a));
  rastUndoProtectImage(pa);
  ASSERT_EQ(rastNotImage(pa), 1);
  EXPECT_EQ(ReadPixels(pa), a);
  rastUndoToggleImage(pa);
  EXPECT_EQ(ReadPixels(pa), Not(a));
  rastUndoToggleImage(pa);
  EXPECT_EQ(ReadPixels(pa), a);
  rastFreeImage(pa);
  rastFreeImage(pb);
}

TEST_F(RastBooleans, InversionThatRunsOutOfMemoryLeavesTheImage) {
  // Large enough that the journal's tile copies need more of the picture's heap.
  std::mt19937 random(13);
  const BitPicture model = RandomBlockPicture(320, 320, random);
  int failures = 0;
  for (std::uint64_t n = 1;; ++n) {
    TPicture* image = MakePicture(model);
    ASSERT_EQ(rastUndoProtectImage(image), 1);
    int answer = 1;
    bool injected = RunWithNthAllocationFailing(n, [&] { answer = rastNotImage(image); });
    if (answer == 0) {
      ++failures;
      EXPECT_EQ(RastLastError, 19);
      EXPECT_EQ(ReadPixels(image), model) << "allocation " << n;
    } else {
      EXPECT_EQ(ReadPixels(image), Not(model));
    }
    rastFreeImage(image);
    rastClearLastError();
    if (!injected) break;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace rastedit_rast_booleans_test
