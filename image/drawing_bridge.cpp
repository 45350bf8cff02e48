#include "image/drawing_bridge.h"

#include "image/definition_scope.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/imaging/ztil.h"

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
  image->clear();
  definition->closeImage();
  RestoreResolution(definition, resolution);
  definition->close();
  return 1;
}
