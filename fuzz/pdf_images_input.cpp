#include "fuzz/pdf_images_input.h"

#include <cstdlib>
#include <string>

#include "platform/pdf/pdf_page_images.h"

int ReadPdfImagesInput(const std::uint8_t* data, std::size_t size) {
  pdfimages::PdfDocument document;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    if (!document.openMemory("fuzz input", bytes)) {
      if (document.errorNumber() <= 0) std::abort();
      return 0;
    }
    // Bounded, so that one input stays quick.
    for (int page = 1; page <= document.pageCount() && page <= 32; ++page) {
      if (!document.openPage(page) && document.errorNumber() <= 0) std::abort();
    }
    for (int k = 0; k < document.imageCount() && k < 32; ++k) {
      if (document.mergeType(k) < 0 || document.isSmall(k) < 0) std::abort();
      std::string file;
      const int type = document.imageFileBytes(k, file);
      if (type < 0 ? document.errorNumber() <= 0 : file.empty()) std::abort();
    }
  } catch (const pdfimages::PdfLibraryError&) {
    // Out of memory for a hostile size: reported, not a crash.
  }
  return 0;
}
