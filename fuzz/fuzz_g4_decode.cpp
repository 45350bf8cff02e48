// Any byte string as the width, bit order and coded data of a Group 4 page, decoded row by row.
#include <cstdlib>

#include "fuzz/ccitt_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ccitt_fuzz::G4DecodeInput(data, size) != 0) std::abort();
  return 0;
}
