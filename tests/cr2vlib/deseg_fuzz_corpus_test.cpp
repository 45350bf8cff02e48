/*
 * Replays the cr2vlib_deseg fuzz corpus through DesegDatabaseInput as one ordinary test.
 */
#include <gtest/gtest.h>

#include "fuzz/cr2vlib_deseg_input.h"
#include "tests/support/fuzz_corpus.h"

namespace cr2vlib_deseg_fuzz_corpus_test {

namespace {

TEST(DesegFuzzCorpus, ReplaysClean) { ReplayFuzzCorpus("cr2vlib_deseg", DesegDatabaseInput); }

}  // namespace

}  // namespace cr2vlib_deseg_fuzz_corpus_test
