// libFuzzer target: PDF page-image extraction.
#include <cstddef>
#include <cstdint>

#include "fuzz/pdf_images_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ReadPdfImagesInput(data, size);
}
