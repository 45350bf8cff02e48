#include "raster/rastedit/rast_booleans.h"

#include "raster/picture/booleans.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"

namespace {

using TileOperation = int (*)(TPicture* destination, TPicture* source, int consume);

int Combine(TPicture* destination, TPicture* source, int consume, TileOperation operation,
            const char* name) {
  if (destination == nullptr || source == nullptr) return RastFail(7, name);
  if (consume != 0 && consume != 1) return RastFail(8, name);
  return operation(destination, source, consume);
}

}  // namespace

int rastAndImage(TPicture* destination, TPicture* source, int consume) {
  return Combine(destination, source, consume, TPictureAndTPicture, "rastAndImage");
}

int rastOrImage(TPicture* destination, TPicture* source, int consume) {
  return Combine(destination, source, consume, TPictureOrTPicture, "rastOrImage");
}

int rastXorImage(TPicture* destination, TPicture* source, int consume) {
  return Combine(destination, source, consume, TPictureXorTPicture, "rastXorImage");
}

int rastAndNotImage(TPicture* destination, TPicture* source, int consume) {
  return Combine(destination, source, consume, TPictureAndNotTPicture, "rastAndNotImage");
}

int rastNotImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastNotImage");
  if (!NotTPicture(image)) return RastFail(19, "rastNotImage");
  return 1;
}

int rastImageAndImage(TPicture* destination, TPicture* first, TPicture* second) {
  constexpr const char* kName = "rastImageAndImage";
  if (destination == nullptr || first == nullptr || second == nullptr) return RastFail(7, kName);
  // Refused before the clear, so that a recording destination loses nothing.
  if (TPictureRecords(destination)) return RastFail(4, kName);
  rastClearImage(destination);
  return TPictureEqualsTPictureAndTPicture(destination, first, second);
}
