// Any byte string read as a prompt file.
#include <cstdlib>

#include "fuzz/frame_fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (FuzzPromptFile(data, size) != 0) std::abort();
  return 0;
}
