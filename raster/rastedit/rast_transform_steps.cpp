#include "raster/rastedit/rast_transform_steps.h"

#include <algorithm>

#include "raster/picture/resize.h"
#include "raster/picture/row_access.h"

TPicture* TrimmedCopy(TPicture* image, std::int32_t* left, std::int32_t* top) {
  TPicture* copy = CopyTPicture(image);
  if (copy == nullptr) return nullptr;
  // A copy has no journal, so the trim answers the same picture only when it ran out of memory.
  TPicture* trimmed = TrimTPicture(copy, left, top);
  if (trimmed == copy) {
    FreeTPicture(copy);
    return nullptr;
  }
  return trimmed;
}

std::uint32_t HeldSide(std::int64_t side) {
  return std::uint32_t(std::clamp<std::int64_t>(side, 0, std::int64_t(kMaxPictureSide) + 1));
}

TPicture* HandOver(TPicture* image, TPicture* result, int copy) {
  if (copy == 0 && result != image) FreeTPicture(image);
  return result;
}

std::int32_t* WriteScaledRow(void* context) {
  auto* writer = static_cast<RowWriter*>(context);
  if (!PutSlineTPicture(writer->picture, writer->row, writer->runs, 1)) return nullptr;
  ++writer->row;
  return writer->runs;
}
