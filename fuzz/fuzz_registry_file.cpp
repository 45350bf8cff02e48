// Any byte string as the registry file of the per-user state folder.
#include <cstdlib>

#include "fuzz/registry_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ReadRegistryFileInput(data, size) != 0) std::abort();
  return 0;
}
