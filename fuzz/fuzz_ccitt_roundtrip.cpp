// Any byte string as rows of runs, coded with Group 3 and Group 4 and decoded again.
#include <cstdlib>

#include "fuzz/ccitt_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ccitt_fuzz::RoundTripInput(data, size) != 0) std::abort();
  return 0;
}
