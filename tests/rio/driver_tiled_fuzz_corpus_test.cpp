// The seeds and kept inputs of the tiled Group 4 fuzz targets still read cleanly.
#include "fuzz/rio_tiled_inputs.h"
#include "tests/support/fuzz_corpus.h"

namespace rio_driver_tiled_fuzz_corpus_test {

TEST(TiledFuzzCorpus, ReplaysEveryInput) {
  ReplayFuzzCorpus("rio_c4", RioReadC4Input);
  ReplayFuzzCorpus("rio_b4", RioReadB4Input);
  ReplayFuzzCorpus("rio_filenet", RioReadFilenetInput);
  ReplayFuzzCorpus("rio_chunked_tiles", RioReadChunkedTilesInput);
}

}  // namespace rio_driver_tiled_fuzz_corpus_test
