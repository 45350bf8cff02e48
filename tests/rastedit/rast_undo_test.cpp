#include <gtest/gtest.h>

#include <random>

#include "raster/rastedit/rast_booleans.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_undo.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_rast_undo_test {

namespace {

class RastUndo : public HeapCheckedTest {};

}  // namespace

TEST_F(RastUndo, JournalStatesThroughAnEdit) {
  std::mt19937 random(42);
  const BitPicture model = RandomBlockPicture(64, 96, random);
  const BitPicture change = RandomBlockPicture(64, 96, random);
  TPicture* image = MakePicture(model);
  TPicture* edit = MakePicture(change);
  ASSERT_EQ(rastUndoProtectImage(image), 1);
  ASSERT_EQ(rastUndoProtectImage(image), 1) << "protecting twice keeps the journal";
  ASSERT_EQ(rastXorImage(image, edit, 0), 1);
  const BitPicture edited = Xor(model, change);
  EXPECT_EQ(ReadPixels(image), edited);

  // The pixels the edit touched.
  TPicture* difference = rastAllocRegisterImage(image);
  ASSERT_EQ(rastUndoInquireImage(image, difference), 1);
  EXPECT_EQ(ReadPixels(difference), change);
  rastFreeImage(difference);

  // Toggling undoes, toggling again redoes.
  ASSERT_EQ(rastUndoToggleImage(image), 1);
  EXPECT_EQ(ReadPixels(image), model);
  ASSERT_EQ(rastUndoToggleImage(image), 1);
  EXPECT_EQ(ReadPixels(image), edited);

  // After a reset the edit is the starting point.
  ASSERT_EQ(rastUndoResetImage(image), 1);
  rastUndoToggleImage(image);
  EXPECT_EQ(ReadPixels(image), edited);

  // Disabled, changes are not recorded; enabled again, they are.
  ASSERT_EQ(rastUndoDisableImage(image), 1);
  ASSERT_EQ(rastXorImage(image, edit, 0), 1);
  rastUndoToggleImage(image);
  EXPECT_EQ(ReadPixels(image), model);
  ASSERT_EQ(rastUndoEnableImage(image), 1);
  ASSERT_EQ(rastXorImage(image, edit, 0), 1);
  rastUndoToggleImage(image);
  EXPECT_EQ(ReadPixels(image), model);

  // Abandoned, the journal goes and the content stays.
  rastUndoToggleImage(image);
  ASSERT_EQ(rastUndoAbandonImage(image), 1);
  EXPECT_EQ(image->undoJournal, nullptr);
  EXPECT_EQ(ReadPixels(image), edited);
  EXPECT_EQ(rastUndoInquireImage(image, nullptr), 0);
  EXPECT_EQ(RastLastError, 7);
  rastFreeImage(edit);
  rastFreeImage(image);
}

}  // namespace rastedit_rast_undo_test
