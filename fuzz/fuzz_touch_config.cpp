#include "fuzz/textrec_fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzTouchConfig(data, size);
  return 0;
}
