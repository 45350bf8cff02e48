// Every seed and kept input of the prompt file and configuration file fuzz targets reads cleanly.
#include "fuzz/frame_fuzz_entries.h"
#include "tests/support/fuzz_corpus.h"

namespace frame_fuzz_corpus_test {

TEST(FrameFuzzCorpus, ReplaysEveryInput) {
  ReplayFuzzCorpus("prompt_file", FuzzPromptFile);
  ReplayFuzzCorpus("config_file", FuzzConfigFile);
}

}  // namespace frame_fuzz_corpus_test
