// A small picture with any resolution and cleaning mode, decoded from the bytes, cleaned.
#include <cstdlib>

#include "fuzz/cleantool_despeckle_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DespecklePictureInput(data, size) != 0) std::abort();
  return 0;
}
