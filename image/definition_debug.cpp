// Diagnostic printers for image definitions and entities.
#include "image/definition_entities.h"
#include "image/definition_services.h"
#include "image/image_dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

void IsmPrintDefEntityCount(ZcDbObjectId definition) {
  zcutPrintf(L"\n------ Print Image ENTITY info: ------\n");
  ZcDbObjectId last;
  zcutPrintf(L" imageEnityCount:  %d\n", IsmCountUsableEntities(definition, last));
}

int IsmScaleImageEntity(ZcDbObjectId entity, double factor, const ZcGePoint3d& basePoint) {
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L" Can't open image to change attributes\n");
    return 0;
  }
  const ZcGeVector2d scale = image->scale();
  zcutPrintf(L" Old Scale: %f, %f\n", scale.x, scale.y);
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  image->getOrientation(origin, u, v);
  zcutPrintf(L" Old Origin: %f, %f, %f\n", origin.x, origin.y, origin.z);
  zcutPrintf(L" Base Point: %f, %f, %f\n", basePoint.x, basePoint.y, basePoint.z);
  const ZcGeVector3d vector = origin - basePoint;
  zcutPrintf(L" vector: %f, %f, %f\n", vector.x, vector.y, vector.z);
  // The translation, then a uniform scaling about the drawing origin in the plane.
  const ZcGePoint3d moved = origin + vector;
  const ZcGePoint3d scaledOrigin(moved.x * factor, moved.y * factor, moved.z);
  const ZcGeVector3d scaledU(u.x * factor, u.y * factor, u.z);
  const ZcGeVector3d scaledV(v.x * factor, v.y * factor, v.z);
  const Zcad::ErrorStatus status = image->setOrientation(scaledOrigin, scaledU, scaledV);
  if (status == Zcad::eOk) {
    const ZcGeVector2d newScale = image->scale();
    zcutPrintf(L" new Scale: %f, %f\n", newScale.x, newScale.y);
  } else {
    zcutPrintf(L" Can't transform image: %s  \n", zcadErrorStatusText(status));
  }
  image->close();
  return status == Zcad::eOk ? 1 : 0;
}

int IsmReadAllDefFileNames() {
  int read = 0;
  ForEachImageDefinition(false, [&read](const ZcDbRasterImageDef* definition, const ZCHAR*) {
    [[maybe_unused]] const std::wstring source = definition->sourceFileName();
    [[maybe_unused]] const std::wstring active = definition->activeFileName();
    ++read;
  });
  return read;
}
