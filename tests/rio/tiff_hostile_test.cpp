// Hostile files and the TIFF fuzz corpus: each ends in a clear error or a well-formed page,
// whichever way its page is chosen.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/rio_tiff_input.h"
#include "tests/rio/tiff_test_pages.h"
#include "tests/support/fuzz_corpus.h"

namespace rio_tiff_hostile_test {

namespace {

namespace fs = std::filesystem;

TEST(TiffHostileFiles, EndInAnErrorOrAWellFormedPage) {
  std::string folder = tiff_test::RasterDataFolder();
  if (folder.empty()) GTEST_SKIP() << "no third-party raster files at " << JOV_SHARED_DIR;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder + "/hostile")) {
    std::vector<std::uint8_t> bytes = ReadFileBytes(entry.path().string());
    // Without a callback, the first page, and the last page after counting the chain.
    for (int mode = 0; mode < 3; ++mode) {
      EXPECT_EQ(rio_tiff_fuzz::ReadTiffPage(bytes.data(), bytes.size(), mode, 1), 0)
          << entry.path() << " mode " << mode;
    }
    ++files;
  }
  EXPECT_GT(files, 100);
}

// Its README, read as an input too, is one more file that is no TIFF.
TEST(TiffFuzzCorpus, ReplaysEveryInput) { ReplayFuzzCorpus("rio_tiff", RioReadTiffInput); }

}  // namespace

}  // namespace rio_tiff_hostile_test
