// Any input converted into the output format its first byte picks.
#include <cstdlib>

#include "fuzz/rio_read_all.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioConvertInput(data, size) != 0) std::abort();
  return 0;
}
