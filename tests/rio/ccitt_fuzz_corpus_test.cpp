// The seeds and kept inputs of the facsimile codec and format fuzz targets still pass.
#include "fuzz/ccitt_inputs.h"
#include "tests/support/fuzz_corpus.h"

namespace rio_ccitt_fuzz_corpus_test {

TEST(CcittFuzzCorpus, ReplaysEveryInput) {
  ReplayFuzzCorpus("g3_decode", ccitt_fuzz::G3DecodeInput);
  ReplayFuzzCorpus("g4_decode", ccitt_fuzz::G4DecodeInput);
  ReplayFuzzCorpus("ccitt_roundtrip", ccitt_fuzz::RoundTripInput);
  ReplayFuzzCorpus("rio_ccitt_formats", ccitt_fuzz::FormatInput);
}

}  // namespace rio_ccitt_fuzz_corpus_test
