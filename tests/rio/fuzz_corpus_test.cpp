// Every seed and every kept input of the detecting, run-list, conversion and page-replacement fuzz
// targets reads cleanly.
#include "fuzz/rio_read_all.h"
#include "fuzz/rio_runlist_input.h"
#include "tests/support/fuzz_corpus.h"

namespace rio_fuzz_corpus_test {

TEST(RioFuzzCorpus, ReplaysEveryInput) {
  ReplayFuzzCorpus("rio", RioReadAll);
  ReplayFuzzCorpus("rio_runlist", RioReadRunListInput);
  ReplayFuzzCorpus("rio_convert", RioConvertInput);
  ReplayFuzzCorpus("rio_tiff_replace", RioReplaceTiffPageInput);
}

}  // namespace rio_fuzz_corpus_test
