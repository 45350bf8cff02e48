// Small pictures decoded from any byte string, converted by the CAD run and the map run.
#include <cstdlib>

#include "fuzz/r2v_runs_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (R2vRunsInput(data, size) != 0) std::abort();
  return 0;
}
