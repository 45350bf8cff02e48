// The host's SCALE command as modules type it: the objects to scale (ended by an empty answer), a
// base point and a factor. Raster image entities are scaled about the base point; other entities
// are left as they are, the command line showing what was asked.
#include <cstdint>

#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_session.h"

namespace {

void ScaleImage(ZcDbObjectId id, const zds_point base, double factor) {
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, id, ZcDb::kForWrite) != Zcad::eOk || image == nullptr) return;
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  image->getOrientation(origin, u, v);
  const ZcGePoint3d scaled(base[0] + (origin.x - base[0]) * factor, base[1] + (origin.y - base[1]) * factor,
                           base[2] + (origin.z - base[2]) * factor);
  image->setOrientation(scaled, u * factor, v * factor);
  image->close();
}

int ScaleCommand() {
  zds_name set = {0, 0};
  if (zcedSSGet(nullptr, nullptr, nullptr, nullptr, set) != RTNORM) return RTCAN;
  zds_point base = {0, 0, 0};
  double factor = 0;
  int status = zcedGetPoint(nullptr, L"\nSpecify base point: ", base);
  if (status == RTNORM) status = zcedGetReal(L"\nSpecify scale factor: ", &factor);
  if (status == RTNORM && factor <= 0) status = RTERROR;
  if (status == RTNORM) {
    std::int32_t length = 0;
    zcedSSLength(set, &length);
    for (std::int32_t i = 0; i < length; ++i) {
      zds_name entity = {0, 0};
      ZcDbObjectId id;
      if (zcedSSName(set, i, entity) == RTNORM && zcdbGetObjectId(id, entity) == Zcad::eOk) ScaleImage(id, base, factor);
    }
  }
  zcedSSFree(set);
  return status == RTNORM ? RTNORM : RTCAN;
}

const bool registered = [] {
  jovhost::RegisterHostCommand(L"SCALE", ScaleCommand);
  return true;
}();

}  // namespace
