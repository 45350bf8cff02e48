// Resolution, size and the picture of image definitions.
#include <cmath>
#include <memory>
#include <new>

#include "frame/error_reporter.h"
#include "image/definition_scope.h"
#include "image/definition_services.h"
#include "image/image_activation.h"
#include "image/image_files.h"
#include "image/pixel_size.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/imaging/ztil.h"
#include "raster/rastedit/redit_answers.h"

void IsmEnsureResolutionUnits(ZcDbRasterImageDef* definition) {
  if (definition->resolutionUnits() == ZcDbRasterImageDef::kNone)
    definition->setResolutionUnits(ZcDbRasterImageDef::kInch);
}

int IsmReadDefGeometry(ZcDbObjectId definitionId, int, double& dpiX, double& dpiY, double& width,
                       double& height) {
  DefinitionNotificationsOff notificationsOff;
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return 8;
  }
  const int units = definition->resolutionUnits();
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  const ZcGeVector2d size = definition->size();
  definition->close();
  dpiX = IsmResolutionPerUnit(units, resolution.x);
  dpiY = IsmResolutionPerUnit(units, resolution.y);
  width = size.x;
  height = size.y;
  return 0;
}

int IsmDefPixelSize(double& height, double& width, ZcDbObjectId definitionId) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) return 0;
  width = definition->size().x;
  height = definition->size().y;
  definition->close();
  return 1;
}

int IsmEntityDefResolution(ZcDbObjectId entity, DefinitionResolution& resolution) {
  ZcDbObjectId definitionId;
  ZcDbRasterImageDef* definition = nullptr;
  if (!IsmDefOfImageEntity(entity, definitionId) ||
      zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  resolution.millimetersPerPixelX = definition->resolutionMMPerPixel().x;
  resolution.millimetersPerPixelY = definition->resolutionMMPerPixel().y;
  resolution.units = definition->resolutionUnits();
  resolution.width = definition->size().x;
  resolution.height = definition->size().y;
  definition->close();
  return 1;
}

int IsmTouchTurnedImageDef(ZcDbObjectId definitionId, double angle) {
  // Whole quarter turns are counted generously (from 75 degrees on), so that an angle a little
  // short of 90 degrees still counts as one.
  const double turns = std::trunc(angle / 1.3089969389957472);
  if (angle == 0 || turns == 0 || turns > 3) return 1;
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) != Zcad::eOk) return 0;
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  definition->setImageModified(true);
  Ztil::Image* image = nullptr;
  if (definition->openImage(image) != Zcad::eOk) {
    definition->close();
    zcutPrintf(L" Can't open image (IeImg)\n");
    return 0;
  }
  definition->closeImage();
  RestoreResolution(definition, resolution);
  definition->close();
  return 1;
}

int IsmResizeImageDef(double height, double width, ZcDbObjectId definitionId) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) != Zcad::eOk) return 0;
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  Ztil::Image* image = nullptr;
  if (definition->openImage(image) != Zcad::eOk) {
    definition->close();
    return 0;
  }
  int result;
  if (image->size() == PixelSize(width, height)) {
    image->clear();
    result = 1;
  } else {
    result = IsmReplaceWithBlankImage(height, width, *image);
  }
  definition->closeImage();
  RestoreResolution(definition, resolution);
  definition->setImageModified(true);
  definition->updateEntities();
  definition->close();
  return result;
}

int IsmReplaceWithBlankImage(double height, double width, Ztil::Image& image) {
  try {
    const Ztil::Size size = PixelSize(width, height);
    std::unique_ptr<Ztil::BitonalModel> model(new (std::nothrow) Ztil::BitonalModel());
    if (model == nullptr) {
      zcutPrintf(L"Resize error: New image could not be created.\n");
      ReportEditError(kReditEngineShutDown);
      return 0;
    }
    Ztil::ImagePixel clear(model->pixelType());
    clear.setToZero();
    Ztil::Image blank(size, *model, clear, 5);
    if (!blank.isValid()) {
      zcutPrintf(L"Resize error: New image is not valid.\n");
      ReportEditError(kReditImageDropped);
      return 0;
    }
    blank.clear();
    IsmReplaceImagePixels(image, blank);
    return 1;
  } catch (...) {
    zcutPrintf(L"Resize exception error: .\n");
    return 0;
  }
}
