#include "image/raster_image_def.h"

#include "image/ism_state.h"
#include "image/release_startup.h"

void JcRasterImageDef::releaseWhenActive() {
  if (!objectId().isNull() && objectId() == GetIsmState().imageDefId()) ReleaseAllImages();
}

Zcad::ErrorStatus JcRasterImageDef::load(bool modifyDatabase) {
  releaseWhenActive();
  return ZcDbRasterImageDef::load(modifyDatabase);
}

Zcad::ErrorStatus JcRasterImageDef::unloadImage() {
  releaseWhenActive();
  return ZcDbRasterImageDef::unload(true);
}
