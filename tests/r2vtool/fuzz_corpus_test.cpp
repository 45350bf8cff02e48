// The inputs kept for the runs' fuzz target, replayed through its entry.
#include "fuzz/r2v_runs_input.h"
#include "tests/support/fuzz_corpus.h"

namespace r2vtool_fuzz_corpus_test {

TEST(R2vRunsFuzzCorpus, ReplaysClean) { ReplayFuzzCorpus("r2v_runs", R2vRunsInput); }

}  // namespace r2vtool_fuzz_corpus_test
