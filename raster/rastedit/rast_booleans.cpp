#include "raster/rastedit/rast_booleans.h"

#include "raster/picture/booleans.h"
#include "raster/rastedit/rast_error.h"

int rastOrImage(TPicture* destination, TPicture* source, int consume) {
  if (destination == nullptr || source == nullptr) return RastFail(7, "rastOrImage");
  if (consume != 0 && consume != 1) return RastFail(8, "rastOrImage");
  return TPictureOrTPicture(destination, source, consume);
}
