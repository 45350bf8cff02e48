// Any byte string, opened with format detection, every row read.
#include <cstdlib>

#include "fuzz/rio_read_all.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReadAll(data, size) != 0) std::abort();
  return 0;
}
