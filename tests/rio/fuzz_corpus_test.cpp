#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "fuzz/rio_read_all.h"
#include "fuzz/rio_runlist_input.h"
#include "tests/support/temp_file.h"

namespace {

using Entry = int (*)(const std::uint8_t*, std::size_t);

void ReplayFolder(const char* name, Entry entry) {
  std::filesystem::path folder = std::filesystem::path(JOV_FUZZ_CORPUS_DIR) / name;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (!file.is_regular_file()) continue;
    std::vector<std::uint8_t> bytes = ReadFileBytes(file.path().string());
    EXPECT_EQ(entry(bytes.data(), bytes.size()), 0) << file.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

// Every seed and every kept input of the detecting and the run-list fuzz targets reads cleanly.
TEST(RioFuzzCorpus, ReplaysEveryInput) {
  ReplayFolder("rio", RioReadAll);
  ReplayFolder("rio_runlist", RioReadRunListInput);
}

}  // namespace
