// Any byte string read as a DXF drawing: refused with an error, or read and reloaded exactly.
#include <cstdlib>

#include "fuzz/drawing_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ReadDxfDrawingInput(data, size) != 0) std::abort();
  return 0;
}
