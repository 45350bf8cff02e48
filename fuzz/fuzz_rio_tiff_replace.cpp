// Any byte string as the multi-page TIFF file one of whose pages is replaced.
#include <cstdlib>

#include "fuzz/rio_read_all.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReplaceTiffPageInput(data, size) != 0) std::abort();
  return 0;
}
