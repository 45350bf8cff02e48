// Every seed and kept input of the image reader fuzz target is refused with the library's
// exception or read into a valid, bounded image.
#include "fuzz/imaging_read_input.h"
#include "tests/support/fuzz_corpus.h"

namespace imaging_fuzz_corpus_test {

TEST(ImagingFuzzCorpus, ReplaysEveryInput) { ReplayFuzzCorpus("imaging_read", ReadImageInput); }

}  // namespace imaging_fuzz_corpus_test
