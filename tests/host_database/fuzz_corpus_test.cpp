// Every seed and every kept input of the drawing-file fuzz targets is refused with an error or
// read and reloaded exactly.
#include "fuzz/drawing_inputs.h"
#include "tests/support/fuzz_corpus.h"

namespace host_database_fuzz_corpus_test {

TEST(DrawingFuzzCorpus, ReplaysEveryInput) {
  ReplayFuzzCorpus("drawing_json", ReadJsonDrawingInput);
  ReplayFuzzCorpus("drawing_dxf", ReadDxfDrawingInput);
}

}  // namespace host_database_fuzz_corpus_test
