// The inputs kept for the runs' fuzz target, replayed through its entry.
#include "fuzz/r2v_runs_input.h"
#include "tests/support/fuzz_corpus.h"

TEST(R2vRunsFuzzCorpus, ReplaysClean) { ReplayFuzzCorpus("r2v_runs", R2vRunsInput); }
