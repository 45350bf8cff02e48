#include "image/ism_state.h"

#include <cmath>

#include "frame/command_output.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "image/image_activation.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

void CIsmState::reset() {
  image_ = imageDef_ = imageCopy_ = pickImage_ = pickDef_ = pickImageCopy_ = drawTarget_ =
      saveDef_ = ZcDbObjectId();
  targetKind_ = 1;
}

void CIsmState::setImageId(ZcDbObjectId id) {
  image_ = id;
  imageCopy_ = id;
}

void CIsmState::setPickImageId(ZcDbObjectId id) {
  pickImage_ = id;
  pickImageCopy_ = id;
}

CIsmState& GetIsmState() {
  static CIsmState state;
  return state;
}

namespace {
unsigned long long Activations = 0;
}  // namespace

unsigned long long IsmActivationCount() { return Activations; }

int IsmSetActiveImage(ZcDbObjectId entity) {
  if (entity.isNull()) return 0;
  // The entity and its definition go together: an entity that cannot be read is not made
  // active beside the definition of an earlier one.
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L" Can't open image\n");
    return 0;
  }
  ZcDbObjectId definition = image->imageDefId();
  image->close();
  CIsmState& state = GetIsmState();
  state.setImageId(entity);
  state.setImageDefId(definition);
  state.setDrawTargetId(entity);
  ++Activations;
  return 1;
}

void IsmResetState() { GetIsmState().reset(); }

int IsmCheckActive() {
  const CIsmState& state = GetIsmState();
  if (!state.imageDefId().isNull() && !state.imageId().isNull()) return 1;
  PromptLine(PromptText(prompt::kNoImageActive));
  return 0;
}

int IsmImageDefIsLoaded() {
  ZcDbObjectId definitionId = GetIsmState().imageDefId();
  if (definitionId.isNull()) return 0;
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  const bool loaded = definition->isLoaded();
  definition->close();
  return loaded ? 1 : 0;
}

int IsmUpdateTransform() {
  const ZcDbObjectId entity = GetIsmState().imageId();
  if (entity.isNull() || IsmReadImageTransform(entity) == 0) return 0;
  UpdatePixelScale(IsmPlacedScale());
  return 1;
}

double IsmPlacedScale() {
  const ZcGeMatrix3d& toModel = IsmTransforms().pixelToModel;
  const double unitsPerPixel = std::hypot(toModel.entry[0][0], toModel.entry[1][0], toModel.entry[2][0]);
  const double base = CurrentImageRecord != nullptr ? CurrentImageRecord->baseUnitsPerInch : 0;
  ZcDbRasterImageDef* definition = nullptr;
  const ZcDbObjectId definitionId = GetIsmState().imageDefId();
  if (!(unitsPerPixel > 0) || !(base > 0) || definitionId.isNull() ||
      zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk)
    return IsmImageScaleX();
  // Without a resolution unit the host's scale is the drawing units per pixel themselves, which
  // no unit of the drawing changes.
  const int units = int(definition->resolutionUnits());
  const double dpi = IsmWholeResolution(IsmResolutionPerUnit(units, definition->resolutionMMPerPixel().x));
  definition->close();
  if (units == ZcDbRasterImageDef::kNone) return IsmImageScaleX();
  return unitsPerPixel * dpi / base;
}

int IsmSavingDefOrganization(int& bitonal, int& other) {
  bitonal = 0;
  other = 0;
  const ZcDbObjectId id = GetIsmState().saveDefId();
  if (id.isNull()) return 0;
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, id, ZcDb::kForRead) != Zcad::eOk || definition == nullptr) {
    zcutPrintf(L"%s", PromptText(prompt::kImageCannotBeOpened));
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  if (definition->organization() == 0) bitonal = 1;
  if (definition->organization() == 1) other = 1;
  definition->close();
  return 1;
}
