// Setting a field of an object: refused unless the object may be changed, which it then
// records as modified. Coordinates and reals must be numbers.
#pragma once

#include <cmath>

#include "platform/host/database/geometry_types.h"
#include "platform/host/database/object.h"

template <class Field, class Value>
Zcad::ErrorStatus SetField(ZcDbObject* object, Field& field, const Value& value) {
  if (Zcad::ErrorStatus status = object->assertWriteEnabled(); status != Zcad::eOk) return status;
  field = value;
  return Zcad::eOk;
}

inline Zcad::ErrorStatus SetField(ZcDbObject* object, ZcGePoint3d& field, const ZcGePoint3d& value) {
  if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
    return Zcad::eInvalidInput;
  return SetField<ZcGePoint3d, ZcGePoint3d>(object, field, value);
}

inline Zcad::ErrorStatus SetField(ZcDbObject* object, double& field, const double& value) {
  if (!std::isfinite(value)) return Zcad::eInvalidInput;
  return SetField<double, double>(object, field, value);
}
