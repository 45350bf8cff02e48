// Pixel sizes given as doubles (the host keeps definition sizes so), made integers only when
// they fit an image side.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/imaging/ztil_types.h"

// The size's integer part, or 0 when it is not a usable image side (an image of that size is
// then not valid).
inline std::int32_t PixelSide(double size) {
  if (!std::isfinite(size) || size < 1 || size > double(Ztil::kMaxImageSide)) return 0;
  return std::int32_t(size);
}

inline Ztil::Size PixelSize(double width, double height) {
  return Ztil::Size(PixelSide(width), PixelSide(height));
}
