#include "raster/rastedit/rast_graphics_context.h"

#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_rounding.h"

int rastSetGCLineWidth(GraphicsContext* context, double width) {
  if (context == nullptr) return RastFail(5, "rastSetGCLineWidth");
  // The word is unsigned: a negative width wraps, which the drawing calls then hold to the
  // image's size.
  context->lineWidth = std::uint32_t(std::int32_t(RastTruncate(std::floor(width + 0.5))));
  return 1;
}

int rastSetGCColor(GraphicsContext* context, int color) {
  if (context == nullptr) return RastFail(5, "rastSetGCColor");
  if (color != 0 && color != 1) return RastFail(8, "rastSetGCColor");
  context->color = std::uint32_t(color);
  return 1;
}

int rastGetGCColor(const GraphicsContext* context) {
  if (context == nullptr) return RastFail(5, "rastGetGCColor");
  return int(context->color);
}
