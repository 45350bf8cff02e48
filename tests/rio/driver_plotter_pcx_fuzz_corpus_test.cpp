// The seeds and kept inputs of the run-length plotter and PCX fuzz targets still read cleanly.
#include "fuzz/rio_named_inputs.h"
#include "tests/support/fuzz_corpus.h"

TEST(PlotterAndPcxFuzzCorpus, ReplaysEveryInput) {
  ReplayFuzzCorpus("rio_plotter_runs", RioReadPlotterRunsInput);
  ReplayFuzzCorpus("rio_pcx", RioReadPcxInput);
}
