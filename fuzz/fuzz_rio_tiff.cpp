// Any byte string read as a TIFF file: strips, tiles and directory chains, every row read.
#include <cstdlib>

#include "fuzz/rio_tiff_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReadTiffInput(data, size) != 0) std::abort();
  return 0;
}
