// Any byte string read as a PCX file, every row read.
#include <cstdlib>

#include "fuzz/rio_named_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RioReadPcxInput(data, size) != 0) std::abort();
  return 0;
}
