// The SHX fuzz corpus replayed: every seed and every input the fuzzer kept passes the entry's
// checks (loaded or refused, every shape drawn or failed, no buffer left taken).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/shx_font_input.h"
#include "tests/shx/shx_fixture.h"

namespace shx_fuzz_corpus_test {

namespace {

class ShxFuzzCorpusTest : public ShxTest {};

TEST_F(ShxFuzzCorpusTest, EveryInputIsHandled) {
  const std::filesystem::path folder = std::filesystem::path(JOV_FUZZ_CORPUS_DIR) / "shx_fonts";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    FuzzShxFont(bytes.data(), bytes.size());
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace

}  // namespace shx_fuzz_corpus_test
