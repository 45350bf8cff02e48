// Any byte string read as a file of format 33 (B4), every row read.
#include <cstdlib>

#include "fuzz/rio_tiled_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReadB4Input(data, size) != 0) std::abort();
  return 0;
}
