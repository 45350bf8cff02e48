// The headless host's DCL reader: any bytes either give dialogs whose tiles nest properly or are
// refused with a line number.
#include <cstddef>
#include <cstdint>

#include "fuzz/dcl_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ReadDclInput(data, size);
}
