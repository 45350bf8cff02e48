// Any byte string as the width, coder flags and coded data of a Group 3 page, decoded row by row.
#include <cstdlib>

#include "fuzz/ccitt_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ccitt_fuzz::G3DecodeInput(data, size) != 0) std::abort();
  return 0;
}
