/*
 * Drives VrGrabRasterFile through real files opened with stdio. A page drawn in memory is written
 * as PBM, turned into TIFF by ImageMagick and read back as a list of objects, while a junk file
 * must give a null list and one reported error. In both cases the caller opens and closes the FILE
 * itself. The last test replays a fuzz corpus through GrabRasterFileInput.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "fuzz/cr2vlib_grab_input.h"
#include "raster/cr2vlib/object_grab.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/support/fuzz_corpus.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/temp_file.h"

namespace cr2vlib_grab_file_test {

namespace {

class GrabFileTest : public Cr2vTest {};

// Three objects drawn into a page, written by ImageMagick as an uncompressed TIFF without a
// resolution: the grabber reads them with 200 dpi.
TEST_F(GrabFileTest, FileWrittenByAnotherToolIsGrabbed) {
  if (!ToolAvailable("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  BitPicture page(40, 70);
  for (std::uint32_t x = 2; x < 20; ++x) page.set(x, 3, 1);
  // From row 11 on, the pixel in column 50 touches the one in column 51 that the row before set,
  // so both columns form one object of 2 x 20 = 40 pixels.
  for (std::uint32_t y = 10; y < 30; ++y) page.set(50, y, 1), page.set(51, y + 1, 1);
  for (std::uint32_t y = 20; y < 25; ++y)
    for (std::uint32_t x = 5; x < 12; ++x) page.set(x, y, 1);
  TempFile pbm(".pbm"), tiff(".tif");
  ASSERT_TRUE(WritePbmFile(pbm.path(), page));
  std::string command = "convert " + pbm.path() + " -units Undefined -density 0 -compress None " +
                        tiff.path() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::FILE* file = std::fopen(tiff.path().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  VrGrabList* list = VrGrabRasterFile(file, 0);
  std::fclose(file);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->object_count, 3);
  EXPECT_EQ(list->resolution, 200.0);
  EXPECT_EQ(list->last_column, 70);
  EXPECT_EQ(list->last_row, 40);
  std::vector<int> counts;
  for (const VrGrabObject* o = list->first_object; o; o = o->next) counts.push_back(o->pixel_count);
  // The objects come in the order of their top rows 3, 10 and 20: 18 pixels, then 40, then 5 rows
  // of 7.
  EXPECT_EQ(counts, (std::vector<int>{18, 40, 35}));
  // The objects are freed first because the head of their chain is read from the list.
  VrFreeObjectList(list->first_object);
  VrFreeGrabList(list);
}

TEST_F(GrabFileTest, UnreadableFileIsLoggedAndRefused) {
  TempFile junk;
  ASSERT_TRUE(WriteFileBytes(junk.path(), {'n', 'o', 't', ' ', 'a', ' ', 'r', 'a', 's', 't'}));
  std::FILE* file = std::fopen(junk.path().c_str(), "rb");
  EXPECT_EQ(VrGrabRasterFile(file, 0), nullptr);
  std::fclose(file);
  ASSERT_EQ(ReportedErrors().size(), 1u);
  EXPECT_EQ(ReportedErrors()[0].message, "ZiZivizeDavidod - Indecipherable or illegal raster file");
  EXPECT_NE(logText().find("in cr2vlib\\source\\vrobjgb, line 102 (fatal error level)"),
            std::string::npos);
}

TEST(GrabFileFuzzCorpus, ReplaysClean) { ReplayFuzzCorpus("cr2vlib_grab", GrabRasterFileInput); }

}  // namespace

}  // namespace cr2vlib_grab_file_test
