#include "platform/host/editor/drag_gen.h"

#include <cstdint>
#include <string>

#include "platform/host/database/entity_lists.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_answers.h"

namespace {

ZcGeVector3d TransformVector(const ZcGeMatrix3d& transform, const ZcGeVector3d& v) {
  const ZcGePoint3d origin = transform.transform(ZcGePoint3d(0, 0, 0));
  const ZcGePoint3d tip = transform.transform(ZcGePoint3d(v.x, v.y, v.z));
  return tip - origin;
}

// Moves every image entity of the set by the transform; RTERROR when one cannot be changed.
int TransformSet(const zds_name set, const ZcGeMatrix3d& transform) {
  std::int32_t length = 0;
  if (zcedSSLength(set, &length) != RTNORM) return RTERROR;
  int status = RTNORM;
  for (std::int32_t i = 0; i < length; ++i) {
    zds_name name;
    ZcDbObjectId id;
    if (zcedSSName(set, i, name) != RTNORM || zcdbGetObjectId(id, name) != Zcad::eOk) {
      status = RTERROR;
      continue;
    }
    ZcDbRasterImage* image = nullptr;
    if (zcdbOpenObject(image, id, ZcDb::kForWrite) != Zcad::eOk) continue;
    ZcGePoint3d origin;
    ZcGeVector3d u, v;
    image->getOrientation(origin, u, v);
    if (image->setOrientation(transform.transform(origin), TransformVector(transform, u),
                              TransformVector(transform, v)) != Zcad::eOk)
      status = RTERROR;
    image->close();
  }
  return status;
}

}  // namespace

int zcedDragGen(const zds_name set, const ZCHAR* prompt, int /*cursor*/,
                DragTransformCallback callback, zds_point result) {
  std::int32_t length = 0;
  if (callback == nullptr || result == nullptr || zcedSSLength(set, &length) != RTNORM)
    return RTERROR;
  ZcGeMatrix3d transform;
  while (auto queued = jovhost::TakeAnswer("drag")) {
    zds_point sample = {0, 0, 0};
    if (!jovhost::ParseScriptPoint(*queued, sample)) continue;
    ZcGeMatrix3d candidate;
    if (callback(sample, candidate) == RTNORM) transform = candidate;
  }
  zds_point picked = {0, 0, 0};
  const int status = zcedGetPoint(nullptr, prompt, picked);
  if (status != RTNORM) return status == RTNONE ? int(RTNONE) : int(RTCAN);
  ZcGeMatrix3d candidate;
  if (callback(picked, candidate) == RTNORM) transform = candidate;
  for (int i = 0; i < 3; ++i) result[i] = picked[i];
  return TransformSet(set, transform);
}
