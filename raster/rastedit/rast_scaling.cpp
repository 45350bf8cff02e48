// Scaling calls of the rast transforms.
#include <algorithm>

#include "raster/picture/display_scaler.h"
#include "raster/picture/scale.h"
#include "raster/picture/sline.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_rounding.h"
#include "raster/rastedit/rast_transform_steps.h"
#include "raster/rastedit/rast_transforms.h"

namespace {

constexpr double kLargestSize = 2147483647.0;

// A scaled side the scaler can make: at least one pixel, at most the largest size. NaN fails.
bool ScaledSideInRange(double side) { return side >= 1 && side <= kLargestSize; }

// Scales the source window (first row, first column, last row, last column; far edges exclusive)
// into target rows startRow .. startRow + rows - 1 and columns startColumn .. startColumn +
// columns - 1. False when the scaler stopped or failed (its code is the last error).
bool ScaleInto(TPicture* source, TPicture* target, std::int32_t startRow,
               std::int32_t startColumn, std::int32_t rows, std::int32_t columns,
               double firstRow, double firstColumn, double lastRow, double lastColumn) {
  // The scaler fills run lists in target columns, so the list reaches past the start column.
  std::int32_t* runs = alloc_sline(std::uint32_t(startColumn) + std::uint32_t(columns));
  if (runs == nullptr) return false;
  RowWriter writer{target, runs, std::uint32_t(startRow)};
  int done = ScaleTPictureWindow(source, &writer, runs, WriteScaledRow, nullptr, nullptr, startRow,
                                 startColumn, rows, columns, firstRow, firstColumn, lastRow,
                                 lastColumn);
  free_sline(runs);
  return done == 1;
}

}  // namespace

TPicture* rastScaleImage(TPicture* image, double rowFactor, double columnFactor, int keep) {
  constexpr const char* kName = "rastScaleImage";
  if (image == nullptr) return RastFailNull(7, kName);
  if (!ScaledSideInRange(columnFactor * double(image->columns))) return RastFailNull(8, kName);
  if (!ScaledSideInRange(rowFactor * double(image->rows))) return RastFailNull(8, kName);
  // The picture layer frees the source only on success, so a failure leaves it with the caller.
  return ScaleTPicture(image, rowFactor, columnFactor, keep != 0 ? 1 : 0);
}

TPicture* rastScaleImageWindow(TPicture* image, double columns, double rows, const geoBox* window) {
  constexpr const char* kName = "rastScaleImageWindow";
  if (image == nullptr) return RastFailNull(7, kName);
  if (window == nullptr) return RastFailNull(6, kName);
  if (!(rows >= 0 && rows <= kLargestSize && columns >= 0 && columns <= kLargestSize))
    return RastFailNull(9, kName);
  TPicture* result = AllocTPicture(HeldSide(RastSizeRound(rows)), HeldSide(RastSizeRound(columns)));
  if (result == nullptr) return nullptr;
  result->rowDpi = image->rowDpi;
  result->columnDpi = image->columnDpi;
  if (!ScaleInto(image, result, 0, 0, std::int32_t(result->rows), std::int32_t(result->columns),
                 window->ymin, window->xmin, window->ymax, window->xmax)) {
    FreeTPicture(result);
    return nullptr;
  }
  return result;
}

TPicture* rastScaleImageData(TPicture* image, const geoPoint* point, double rowFactor,
                             double columnFactor, int copy) {
  constexpr const char* kName = "rastScaleImageData";
  if (image == nullptr) return RastFailNull(7, kName);
  if (point == nullptr) return RastFailNull(6, kName);
  // Working in place needs the content cut out of the image, which an image with a journal
  // refuses.
  if (copy == 0 && image->undoJournal != nullptr) return RastFailNull(19, kName);
  TPicture* result = AllocRegisterTPicture(image);
  if (result == nullptr) return RastFailNull(19, kName);
  std::int32_t ox = 0, oy = 0;
  TPicture* trimmed = TrimmedCopy(image, &ox, &oy);
  if (trimmed == nullptr) {
    FreeTPicture(result);
    return RastFailNull(19, kName);
  }
  const double columns = double(image->columns), rows = double(image->rows);
  const double px = point->x, py = point->y;
  const double rx = px - ox, ry = py - oy;
  const double w = double(trimmed->columns), h = double(trimmed->rows);
  const double x0 = px - rx * columnFactor, x1 = px + (w - rx) * columnFactor;
  const double y0 = py - ry * rowFactor, y1 = py + (h - ry) * rowFactor;
  bool scaled = true;
  if (!(x0 >= columns || x1 <= 0 || y0 >= rows || y1 <= 0)) {
    std::int32_t startColumn = RastTruncate(std::max(x0, 0.0));
    std::int32_t startRow = RastTruncate(std::max(y0, 0.0));
    std::int32_t outColumns = RastTruncate(std::min(x1, columns) - std::max(x0, 0.0));
    std::int32_t outRows = RastTruncate(std::min(y1, rows) - std::max(y0, 0.0));
    double firstColumn = x0 < 0 ? -x0 / columnFactor : 0;
    double lastColumn = x1 > columns ? w - (x1 - columns) / columnFactor : w;
    double firstRow = y0 < 0 ? -y0 / rowFactor : 0;
    double lastRow = y1 > rows ? h - (y1 - rows) / rowFactor : h;
    // A sliver thinner than a pixel leaves the result white.
    if (outColumns > 0 && outRows > 0)
      scaled = ScaleInto(trimmed, result, startRow, startColumn, outRows, outColumns, firstRow,
                         firstColumn, lastRow, lastColumn);
  }
  FreeTPicture(trimmed);
  if (!scaled) {
    FreeTPicture(result);
    return nullptr;
  }
  return HandOver(image, result, copy);
}
