// The fuzz corpora of the recognition's file readers replayed: every seed and every input the
// fuzzers kept must pass the entries' checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/textrec_fuzz_entries.h"

namespace textrec_fuzz_corpus_test {

namespace fs = std::filesystem;

namespace {

TEST(TextrecFuzzCorpus, EveryInputIsHandled) {
  const struct {
    const char* folder;
    void (*entry)(const std::uint8_t*, std::size_t);
  } readers[] = {{"icr_font_file", FuzzIcrFontFile},
                 {"word_dictionary", FuzzWordDictionary},
                 {"similarity_file", FuzzSimilarityFile},
                 {"touch_references", FuzzTouchReferences},
                 {"touch_config", FuzzTouchConfig}};
  for (const auto& reader : readers) {
    const fs::path folder = fs::path(JOV_FUZZ_CORPUS_DIR) / reader.folder;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
      reader.entry(bytes.data(), bytes.size());
      ++inputs;
    }
    EXPECT_GT(inputs, 0) << reader.folder;
  }
}

}  // namespace

}  // namespace textrec_fuzz_corpus_test
