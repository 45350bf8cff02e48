#include "raster/rastedit/rast_images.h"

#include "raster/picture/booleans.h"
#include "raster/picture/resize.h"
#include "raster/picture/uniformity.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_rounding.h"

namespace {

constexpr double kLargestSize = 2147483647.0;

// Both sizes rounded, or false after reporting 9 under name. A negative size is out of range as
// much as one too large; NaN fails both comparisons and so is refused too.
bool RoundedSizes(double rows, double columns, std::uint32_t* r, std::uint32_t* c,
                  const char* name) {
  if (!(rows <= kLargestSize) || !(columns <= kLargestSize)) return RastFail(9, name) != 0;
  std::int64_t rr = RastSizeRound(rows);
  std::int64_t cc = RastSizeRound(columns);
  if (rr < 0 || cc < 0) return RastFail(9, name) != 0;
  *r = std::uint32_t(rr);
  *c = std::uint32_t(cc);
  return true;
}

}  // namespace

TPicture* rastAllocImage(double rows, double columns) {
  std::uint32_t r = 0, c = 0;
  if (!RoundedSizes(rows, columns, &r, &c, "rastAllocImage")) return nullptr;
  return AllocTPicture(r, c);
}

TPicture* rastAllocRegisterImage(TPicture* model) {
  if (model == nullptr) return RastFailNull(7, "rastAllocRegisterImage");
  return AllocRegisterTPicture(model);
}

int rastFreeImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastFreeImage");
  FreeTPicture(image);
  return 1;
}

TPicture* rastCopyImage(TPicture* image) {
  if (image == nullptr) return RastFailNull(7, "rastCopyImage");
  return CopyTPicture(image);
}

TPicture* rastResizeImage(TPicture* image, double rows, double columns) {
  if (image == nullptr) return RastFailNull(7, "rastResizeImage");
  std::uint32_t r = 0, c = 0;
  if (!RoundedSizes(rows, columns, &r, &c, "rastResizeImage")) return nullptr;
  TPicture* resized = ResizeTPicture(image, r, c);
  // The picture layer answers the old picture, unchanged, when it could not make the new one.
  return resized == image ? nullptr : resized;
}

int rastClearImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastClearImage");
  ClearTPicture(image);
  return 1;
}

int rastPackWhiteImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastPackWhiteImage");
  PackWhiteTPicture(image);
  return 1;
}

int rastPackBlackImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastPackBlackImage");
  PackBlackTPicture(image);
  return 1;
}

int rastImageIsAllWhite(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastImageIsAllWhite");
  return IsAllWhiteTPicture(image);
}

int rastImageIsAllBlack(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastImageIsAllBlack");
  return IsAllBlackTPicture(image);
}

double rastGetImageHeight(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastGetImageHeight");
  return double(image->rows);
}

double rastGetImageWidth(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastGetImageWidth");
  return double(image->columns);
}

double rastGetImageRowDPI(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastGetImageRowDPI");
  return double(image->rowDpi);
}

double rastGetImageColumnDPI(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastGetImageColumnDPI");
  return double(image->columnDpi);
}

int rastSetImageDPI(TPicture* image, double rowDpi, double columnDpi) {
  if (image == nullptr) return RastFail(7, "rastSetImageDPI");
  image->rowDpi = float(rowDpi);
  image->columnDpi = float(columnDpi);
  return 1;
}
