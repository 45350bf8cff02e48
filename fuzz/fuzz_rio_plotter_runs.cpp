// Any byte string read as an RLC, OCE or Graphtec run-length file, every row read.
#include <cstdlib>

#include "fuzz/rio_named_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReadPlotterRunsInput(data, size) != 0) std::abort();
  return 0;
}
