// The headless host's script reader: any bytes either parse into lines with checked directives
// or are refused with a line number; directive arguments always split or are refused.
#include <cstddef>
#include <cstdint>

#include "fuzz/host_script_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ReadHostScript(data, size);
}
