// Any byte string read as a native G3 or G4, CALS, DI, fixed-page, 256-byte block or
// control-sequence file (the first byte picks which), every row read.
#include <cstdlib>

#include "fuzz/ccitt_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ccitt_fuzz::FormatInput(data, size) != 0) std::abort();
  return 0;
}
