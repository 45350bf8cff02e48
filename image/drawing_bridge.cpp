#include "image/drawing_bridge.h"

#include <cstdint>
#include <functional>
#include <string_view>

#include "image/definition_scope.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/imaging/ztil.h"

namespace {

// A hash of the image's size and pixels; the padding at the end of each row does not count.
std::uint64_t PixelFingerprint(const Ztil::Image& image) {
  const Ztil::Size size = image.size();
  const std::int64_t bits = std::int64_t(size.width) * image.dataModel()->bitsPerPixel();
  const std::size_t whole = std::size_t(bits / 8);
  const std::uint8_t tailMask = std::uint8_t(0xFF00u >> (bits % 8));
  std::uint64_t hash = std::hash<std::int64_t>{}((std::int64_t(size.width) << 32) | size.height);
  for (std::int32_t y = 0; y < size.height; ++y) {
    const std::uint8_t* row = image.row(y);
    const std::string_view bytes(reinterpret_cast<const char*>(row), whole);
    std::uint64_t rowHash = std::hash<std::string_view>{}(bytes);
    if (tailMask != 0) rowHash ^= std::uint64_t(row[whole] & tailMask) << 56;
    hash = (hash ^ rowHash) * 0x100000001B3ull + std::uint64_t(y);
  }
  return hash;
}

// The pixels of the image the last flush emptied while it had no unsaved change.
struct FlushedPixels {
  ZcDbObjectId definition;
  std::uint64_t fingerprint = 0;
};
FlushedPixels flushed;

}  // namespace

bool IsmHoldsFlushedPixels(ZcDbObjectId definition, const Ztil::Image& image) {
  return !flushed.definition.isNull() && flushed.definition == definition && image.isValid() &&
         PixelFingerprint(image) == flushed.fingerprint;
}

void IsmForgetFlushedPixels() { flushed = {}; }

int IsmFlushImageDef(ZcDbObjectId definitionId) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  Ztil::Image* image = nullptr;
  if (definition->openImage(image) != Zcad::eOk) {
    definition->close();
    zcutPrintf(L" Can't open image (IeImg)\n");
    return 0;
  }
  flushed = {};
  if (!definition->imageModified() && image->isValid()) flushed = {definitionId, PixelFingerprint(*image)};
  image->clear();
  definition->closeImage();
  RestoreResolution(definition, resolution);
  definition->close();
  return 1;
}
