// The seeds and kept inputs of the run-length plotter and PCX fuzz targets still read cleanly.
#include "fuzz/rio_named_inputs.h"
#include "tests/support/fuzz_corpus.h"

namespace rio_driver_plotter_pcx_fuzz_corpus_test {

TEST(PlotterAndPcxFuzzCorpus, ReplaysEveryInput) {
  ReplayFuzzCorpus("rio_plotter_runs", RioReadPlotterRunsInput);
  ReplayFuzzCorpus("rio_pcx", RioReadPcxInput);
}

}  // namespace rio_driver_plotter_pcx_fuzz_corpus_test
