// Any byte string, opened as a raster file with format detection and grabbed into objects.
#include <cstdlib>

#include "fuzz/cr2vlib_grab_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (GrabRasterFileInput(data, size) != 0) std::abort();
  return 0;
}
