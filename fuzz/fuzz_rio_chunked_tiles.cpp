// Any byte string read as a file of format 35 (chunked tiles), every row read.
#include <cstdlib>

#include "fuzz/rio_tiled_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReadChunkedTilesInput(data, size) != 0) std::abort();
  return 0;
}
