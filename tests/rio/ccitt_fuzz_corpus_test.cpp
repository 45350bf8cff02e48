// The seeds and kept inputs of the facsimile codec and format fuzz targets still pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "fuzz/ccitt_inputs.h"
#include "tests/support/temp_file.h"

namespace {

using Entry = int (*)(const std::uint8_t*, std::size_t);

void Replay(const char* name, Entry entry) {
  std::filesystem::path folder = std::filesystem::path(JOV_FUZZ_CORPUS_DIR) / name;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (!file.is_regular_file()) continue;
    std::vector<std::uint8_t> bytes = ReadFileBytes(file.path().string());
    EXPECT_EQ(entry(bytes.data(), bytes.size()), 0) << file.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << folder;
}

TEST(CcittFuzzCorpus, ReplaysEveryInput) {
  Replay("g3_decode", ccitt_fuzz::G3DecodeInput);
  Replay("g4_decode", ccitt_fuzz::G4DecodeInput);
  Replay("ccitt_roundtrip", ccitt_fuzz::RoundTripInput);
  Replay("rio_ccitt_formats", ccitt_fuzz::FormatInput);
}

}  // namespace
