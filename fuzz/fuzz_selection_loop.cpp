// The raster selection loop: any answers end the selection within a bounded number of prompts,
// and a cancelled selection leaves nothing selected once it is dropped.
#include <cstddef>
#include <cstdint>

#include "fuzz/selection_loop_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunSelectionLoopInput(data, size);
}
