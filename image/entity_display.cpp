// Placement and display options of image entities.
#include <cmath>

#include "image/definition_services.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

namespace {
ZcGeVector3d Rotated(const ZcGeVector3d& vector, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return ZcGeVector3d(vector.x * c - vector.y * s, vector.x * s + vector.y * c, 0);
}

// Opens the image entity for write (erased ones too); null after the message.
ZcDbRasterImage* OpenForAttributes(ZcDbObjectId entity, const wchar_t* message) {
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForWrite, true) != Zcad::eOk) {
    zcutPrintf(L"%s", message);
    return nullptr;
  }
  return image;
}

constexpr const wchar_t* kCantChangeMain = L" Can't open main image to change attributes\n";
}  // namespace

int IsmEntityOrigin(ZcDbObjectId entity, ZcGePoint3d& origin) {
  ZcDbRasterImage* image = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(image, entity, ZcDb::kForRead);
      status != Zcad::eOk) {
    zcutPrintf(L"  Can't open image: %s\n", zcadErrorStatusText(status));
    return 0;
  }
  ZcGeVector3d u, v;
  image->getOrientation(origin, u, v);
  image->close();
  return 1;
}

int IsmSetEntityOrientation(ZcDbObjectId entity, double x, double y, double scaleX, double scaleY,
                            double angle) {
  ZcDbRasterImage* image =
      OpenForAttributes(entity, L" Can't open image to change attributes\n");
  if (image == nullptr) return 0;
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  image->getOrientation(origin, u, v);
  u = ZcGeVector3d(u.x * scaleX, u.y * scaleY, 0);
  v = ZcGeVector3d(v.x * scaleX, v.y * scaleY, 0);
  if (angle != 0) {
    u = Rotated(u, angle);
    v = Rotated(v, angle);
  }
  const Zcad::ErrorStatus status = image->setOrientation(ZcGePoint3d(x, y, 0), u, v);
  image->close();
  if (status != Zcad::eOk) {
    zcutPrintf(L" Can't modify image dimensions.  \n");
    return 0;
  }
  return 1;
}

int IsmLayImageOver(ZcDbObjectId target, ZcDbObjectId main, int colorIndex,
                    const wchar_t* cantOpenTarget) {
  ZcDbRasterImage* source = nullptr;
  if (zcdbOpenObject(source, main, ZcDb::kForRead, true) != Zcad::eOk) {
    zcutPrintf(L" Can't open main image to read attributes\n");
    return 0;
  }
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  source->getOrientation(origin, u, v);
  source->close();
  ZcDbRasterImage* image = OpenForAttributes(target, cantOpenTarget);
  if (image == nullptr) return 0;
  if (colorIndex >= 0) image->setColorIndex(std::uint16_t(colorIndex), true);
  image->setDisplayOpt(ZcDbRasterImage::kTransparent, true);
  image->setShowClipped(false);
  if (image->setOrientation(origin, u, v) != Zcad::eOk)
    zcutPrintf(L" Can't set pick image attributes.  \n");
  image->close();
  return 1;
}

int IsmCloneImageAttributes(ZcDbObjectId clone, ZcDbObjectId main) {
  return IsmLayImageOver(clone, main, -1, L" Can't open clone image to change attributes\n");
}

int IsmSetEntityTransparent(ZcDbObjectId entity) {
  return IsmSetEntityDisplay(entity, 1, 0, nullptr);
}

int IsmSetEntityDisplay(ZcDbObjectId entity, int keepColor, int colorIndex, const wchar_t* layer) {
  ZcDbRasterImage* image = OpenForAttributes(entity, kCantChangeMain);
  if (image == nullptr) return 0;
  image->setDisplayOpt(ZcDbRasterImage::kTransparent, true);
  image->setShowClipped(false);
  if (!keepColor) image->setColorIndex(std::uint16_t(colorIndex));
  if (layer != nullptr && layer[0] != 0) image->setLayer(layer);
  image->close();
  return 1;
}

int IsmSetEntityColorIndex(ZcDbObjectId entity, int colorIndex) {
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L"%s", kCantChangeMain);
    return 0;
  }
  const Zcad::ErrorStatus status = image->setColorIndex(std::uint16_t(colorIndex));
  image->close();
  if (status != Zcad::eOk) {
    zcutPrintf(L" Can't set entity color\n");
    return 0;
  }
  return 1;
}
