#include <gtest/gtest.h>

#include "fuzz/cr2vlib_deseg_input.h"
#include "tests/support/fuzz_corpus.h"

namespace {

TEST(DesegFuzzCorpus, ReplaysClean) { ReplayFuzzCorpus("cr2vlib_deseg", DesegDatabaseInput); }

}  // namespace
