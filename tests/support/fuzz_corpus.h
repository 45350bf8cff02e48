// Replays a fuzz target's kept inputs (fuzz/corpus/<name>/) through its entry function in the
// ordinary test run, so every input a fuzzer once found stays fixed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/temp_file.h"

using FuzzEntry = int (*)(const std::uint8_t*, std::size_t);

inline void ReplayFuzzCorpus(const char* name, FuzzEntry entry) {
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
