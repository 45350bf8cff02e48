#include "fuzz/shx_font_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzShxFont(data, size);
  return 0;
}
