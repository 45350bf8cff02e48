// Any byte string read by the imaging library's TIFF, PNG, JPEG and BMP readers: refused with the
// library's exception or read into a valid, bounded image.
#include <cstdlib>

#include "fuzz/imaging_read_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ReadImageInput(data, size) != 0) std::abort();
  return 0;
}
