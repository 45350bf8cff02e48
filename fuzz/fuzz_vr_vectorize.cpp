// Small pictures decoded from any byte string, vectorised by the CAD and the map vectoriser and
// checked for consistency.
#include <cstdlib>

#include "fuzz/cr2vlib_vectorize_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (VectorizePictureInput(data, size) != 0) std::abort();
  return 0;
}
