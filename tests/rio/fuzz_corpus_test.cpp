#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "fuzz/rio_read_all.h"
#include "tests/support/temp_file.h"

namespace {

// Every seed and every kept crash input of the raster input fuzzer still reads cleanly.
TEST(RioFuzzCorpus, ReplaysEveryInput) {
  std::filesystem::path folder = std::filesystem::path(JOV_FUZZ_CORPUS_DIR) / "rio";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::vector<std::uint8_t> bytes = ReadFileBytes(entry.path().string());
    EXPECT_EQ(RioReadAll(bytes.data(), bytes.size()), 0) << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
