// Any byte string read as a file of format 26 (FileNET), every row read.
#include <cstdlib>

#include "fuzz/rio_tiled_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReadFilenetInput(data, size) != 0) std::abort();
  return 0;
}
