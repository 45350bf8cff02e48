// The seeds and kept inputs of the tiled Group 4 fuzz targets still read cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "fuzz/rio_tiled_inputs.h"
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

TEST(TiledFuzzCorpus, ReplaysEveryInput) {
  ReplayFolder("rio_c4", RioReadC4Input);
  ReplayFolder("rio_b4", RioReadB4Input);
  ReplayFolder("rio_filenet", RioReadFilenetInput);
  ReplayFolder("rio_chunked_tiles", RioReadChunkedTilesInput);
}

}  // namespace
