// Any byte string read as run-list records, every row read.
#include <cstdlib>

#include "fuzz/rio_runlist_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReadRunListInput(data, size) != 0) std::abort();
  return 0;
}
