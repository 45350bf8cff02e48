#include "image/image_activation.h"

#include <cmath>

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

double IsmResolutionPerUnit(int, double millimetersPerPixel) {
  // The millimetres per pixel are millimetres whatever unit the definition shows its
  // resolution in, so one rule serves every unit.
  if (!(millimetersPerPixel > 0) || !std::isfinite(millimetersPerPixel)) return 300;
  const double dpi = 25.4 / millimetersPerPixel;
  return dpi < 1 ? 300 : dpi;
}

double IsmWholeResolution(double dotsPerInch) {
  // Files that store their resolution per metre or per centimetre cannot hold a whole number of
  // dots per inch (200 dpi is stored as 7874 pixels a metre and reads back as 199.9996), and
  // the conversion to millimetres per pixel and back leaves the last bit aside too.
  constexpr double kHalfPixelPerMetre = 0.5 * 0.0254;
  const double nearest = std::round(dotsPerInch);
  if (std::fabs(dotsPerInch - nearest) <= kHalfPixelPerMetre) return nearest;
  return std::trunc(dotsPerInch);
}

double IsmResolutionPerUnit(int unit, const double* millimetersPerPixel) {
  return IsmResolutionPerUnit(unit, millimetersPerPixel != nullptr ? *millimetersPerPixel : 0.0);
}

int IsmImageIsBitonal(int& bitonal, ZcDbObjectId entity) {
  bitonal = 0;
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L"%s", PromptText(prompt::kImageCannotBeOpened));
    zcutPrintf(L" Can't open image\n");
    return 0;
  }
  const ZcDbObjectId definitionId = image->imageDefId();
  image->close();
  if (definitionId.isNull()) return 0;
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L"%s", PromptText(prompt::kImageCannotBeOpened));
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  bitonal = definition->organization() == 0 ? 1 : 0;
  definition->close();
  return 1;
}
