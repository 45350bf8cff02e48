#include "raster/rastedit/rast_images.h"

#include "raster/rastedit/rast_error.h"

TPicture* rastAllocRegisterImage(TPicture* model) {
  if (model == nullptr) {
    RastFail(7, "rastAllocRegisterImage");
    return nullptr;
  }
  return AllocRegisterTPicture(model);
}

int rastFreeImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastFreeImage");
  FreeTPicture(image);
  return 1;
}

int rastClearImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastClearImage");
  ClearTPicture(image);
  return 1;
}

double rastGetImageHeight(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastGetImageHeight");
  return double(image->rows);
}

double rastGetImageWidth(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastGetImageWidth");
  return double(image->columns);
}
