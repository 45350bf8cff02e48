// Any byte string, read as straight links of a small vector database and joined.
#include <cstdlib>

#include "fuzz/cr2vlib_deseg_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DesegDatabaseInput(data, size) != 0) std::abort();
  return 0;
}
