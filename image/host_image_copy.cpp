#include "image/host_image_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/error_reporter.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/imaging/ztil.h"
#include "raster/rastedit/redit_rows.h"

namespace {

// Rows of the provider into the engine, a tile row of 32 at a time, each row as whole 32-bit
// words; 0 or the first engine status that is not 0. The host pads its rows to whole words,
// which are the engine's packed words already: the bytes go in as read, a row of fewer bytes
// padded with white. Whole tiles are written at once, so that a tile whose rows are all white
// (or all black) takes no memory and no tile is cleared only to be overwritten.
int WriteRows(Ztil::RowProviderInterface& provider, std::int32_t width, std::int32_t height) {
  constexpr std::int32_t kBandRows = 32;
  const std::size_t words = (std::size_t(width) + 31) / 32;
  Ztil::DataBuffer buffer(std::size_t(provider.bytesPerRow()));
  const std::size_t bytes = std::min(words * 4, std::size_t(provider.bytesPerRow()));
  std::vector<std::uint32_t> band(words * kBandRows, 0u);
  for (std::int32_t top = 0; top < height; top += kBandRows) {
    const std::int32_t rows = std::min(kBandRows, height - top);
    for (std::int32_t r = 0; r < rows; ++r) {
      provider.getNextRow(buffer);
      std::uint32_t* row = band.data() + std::size_t(r) * words;
      std::memcpy(row, buffer.dataPtr(), bytes);
      if (bytes < words * 4)
        std::memset(reinterpret_cast<unsigned char*>(row) + bytes, 0, words * 4 - bytes);
    }
    const int status = ReditWriteBandWords(top, rows, band.data(), words);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

int CopyFromIeImage(ZcDbObjectId definitionId) {
  ZcDbRasterImageDef* definition = nullptr;
  Zcad::ErrorStatus status = zcdbOpenObject(definition, definitionId, ZcDb::kForWrite);
  if (status != Zcad::eOk) {
    zcutPrintf(L" Can't open image def for write: %s \n", zcadErrorStatusText(status));
    return 0;
  }
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  Ztil::Image* image = nullptr;
  status = definition->openImage(image);
  if (status != Zcad::eOk || image == nullptr) {
    definition->close();
    zcutPrintf(L" Can't open image (IeImg): %s \n", zcadErrorStatusText(status));
    return 0;
  }
  int result = 0;
  int engineStatus = 0;
  if (!image->isValid()) {
    zcutPrintf(L"\n pImage not valid\n");
  } else {
    const Ztil::Size size = image->size();
    std::unique_ptr<Ztil::RowProviderInterface> provider(image->read(size, Ztil::Offset(0, 0)));
    if (!provider) {
      zcutPrintf(L"\n Failed to create pipe\n");
    } else if (!provider->isValid()) {
      zcutPrintf(L"\n Pipe is not valid\n");
    } else {
      try {
        engineStatus = WriteRows(*provider, size.width, size.height);
        result = engineStatus == 0 ? 1 : 0;
      } catch (const Ztil::ZTILException&) {
        zcutPrintf(L"\n Pipe is not valid\n");
      }
    }
  }
  definition->closeImage();
  if (definition->resolutionMMPerPixel().x != resolution.x)
    definition->setResolutionMMPerPixel(resolution);
  definition->close();
  if (engineStatus != 0) ReportEditError(engineStatus);
  return result;
}
