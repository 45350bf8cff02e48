// The run-list picture written for inspection, as text or as an image file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "raster/picture/ppicture.h"
#include "raster/rastedit/rast_file_transfer.h"
#include "raster/rastedit/redit_recognition_calls.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace rastedit_run_picture_dump_test {

namespace {

class RunPictureDump : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scope_.ok());
    ASSERT_NE(mkdtemp(folder_), nullptr);
    picture_ = AllocPPicture(6, 20);
    ASSERT_NE(picture_, nullptr);
    BlackPSlice(picture_, 2, 1, 4);   // columns 2 .. 5 of row 1
    BlackPSlice(picture_, 10, 1, 1);  // column 10 of row 1
    BlackPSlice(picture_, 0, 4, 20);  // the whole of row 4
  }
  void TearDown() override {
    FreePPicture(picture_);
    for (const char* name : {"/runs.vf", "/runs.cg4"}) std::remove((folder_ + std::string(name)).c_str());
    rmdir(folder_);
  }
  std::string Path(const char* name) const { return std::string(folder_) + "/" + name; }

  RastScratchScope scope_;
  char folder_[32] = "/tmp/rundumpXXXXXX";
  PPicture* picture_ = nullptr;
};

TEST_F(RunPictureDump, VfNameGivesOneLinePerRun) {
  ASSERT_EQ(DumpRunPicture(picture_, Path("runs.vf").c_str()), 1);
  std::ifstream file(Path("runs.vf"));
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "W 0 0 20 6\n1 2 1 5 1\n1 10 1 10 1\n1 0 4 19 4\n");
}

TEST_F(RunPictureDump, OtherNamesGiveAnImageOfTheRuns) {
  ASSERT_EQ(DumpRunPicture(picture_, Path("runs.cg4").c_str()), 1);
  std::FILE* file = std::fopen(Path("runs.cg4").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  TPicture* image = rastImportImage(file, 0, nullptr, nullptr, nullptr, nullptr);
  std::fclose(file);
  ASSERT_NE(image, nullptr);
  BitPicture expected(6, 20);
  for (std::uint32_t x = 2; x <= 5; ++x) expected.set(x, 1, 1);
  expected.set(10, 1, 1);
  for (std::uint32_t x = 0; x < 20; ++x) expected.set(x, 4, 1);
  EXPECT_EQ(ReadPixels(image).pixels, expected.pixels);
  FreeTPicture(image);
}

TEST_F(RunPictureDump, UnwritablePlaceAnswersZero) {
  EXPECT_EQ(DumpRunPicture(picture_, Path("missing/runs.vf").c_str()), 0);
  EXPECT_EQ(DumpRunPicture(picture_, Path("missing/runs.cg4").c_str()), 0);
  EXPECT_EQ(DumpRunPicture(nullptr, Path("runs.vf").c_str()), 0);
}

}  // namespace

}  // namespace rastedit_run_picture_dump_test
