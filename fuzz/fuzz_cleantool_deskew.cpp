// A small picture with any resolution, decoded from the bytes, deskewed.
#include <cstdlib>

#include "fuzz/cleantool_deskew_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DeskewPictureInput(data, size) != 0) std::abort();
  return 0;
}
