#include "raster/rastedit/rast_queries.h"

#include <algorithm>
#include <cstdlib>

#include "raster/picture/queries.h"
#include "raster/picture/resize.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_rounding.h"
#include "raster/rio/rcb.h"
#include "raster/rio/stream.h"

int rastGetImageBounds(TPicture* image, double* xmin, double* ymin, double* xmax, double* ymax) {
  if (image == nullptr) return RastFail(7, "rastGetImageBounds");
  std::uint32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
  GetTileBoundsTPicture(image, &firstColumn, &firstRow, &lastColumn, &lastRow);
  // The tile box reaches into the padding of the last tiles; clip it to the picture. A picture
  // without rows or columns has no last pixel and keeps the zeros.
  if (image->columns > 0) lastColumn = std::min(lastColumn, image->columns - 1);
  if (image->rows > 0) lastRow = std::min(lastRow, image->rows - 1);
  *xmin = double(firstColumn);
  *ymin = double(firstRow);
  *xmax = double(lastColumn);
  *ymax = double(lastRow);
  return 1;
}

int rastFindClosestBlackPixel(TPicture* image, const geoPoint* point, geoPoint* found) {
  if (image == nullptr) return RastFail(7, "rastFindClosestBlackPixel");
  if (point == nullptr || found == nullptr) return RastFail(6, "rastFindClosestBlackPixel");
  std::int32_t column = 0, row = 0;
  if (!FindClosestBlackPixelTPicture(image, RastTruncate(point->x), RastTruncate(point->y),
                                     &column, &row))
    return 0;
  found->x = double(column);
  found->y = double(row);
  return 1;
}

namespace {

bool OutsideImage(TPicture* image, const geoPoint* point) {
  return point->x < 0 || point->x >= double(image->columns) || point->y < 0 ||
         point->y >= double(image->rows);
}

}  // namespace

int rastPixelIsWhite(TPicture* image, const geoPoint* point) {
  if (image == nullptr) return RastFail(7, "rastPixelIsWhite");
  if (point == nullptr) return RastFail(6, "rastPixelIsWhite");
  if (OutsideImage(image, point)) return 1;
  return PixelIsWhiteTPicture(image, RastTruncate(point->x), RastTruncate(point->y));
}

int rastPixelIsBlack(TPicture* image, const geoPoint* point) {
  if (image == nullptr) return RastFail(7, "rastPixelIsBlack");
  if (point == nullptr) return RastFail(6, "rastPixelIsBlack");
  if (OutsideImage(image, point)) return 0;
  return PixelIsWhiteTPicture(image, RastTruncate(point->x), RastTruncate(point->y)) ? 0 : 1;
}

int rastReadHeaderFromImageFile(std::FILE* file, int format, int* formatOut, double* rows,
                                double* columns, double* xDpi, double* yDpi, int* status) {
  *status = 0;
  Stream* stream = rioOpenStream(file, "r");
  if (stream == nullptr) {
    *status = 1;
    return RastFail(1, "rastReadHeaderFromImageFile");
  }
  int openStatus = 0;
  RCB* rcb = rioOpenRasterInput(stream, format, &openStatus, nullptr);
  if (rcb == nullptr) {
    *status = 11;
    rioCloseStream(stream);
    return 0;
  }
  *xDpi = rioGetXResolution(rcb);
  *yDpi = rioGetYResolution(rcb);
  *rows = double(rioGetRows(rcb));
  *columns = double(rioGetColumns(rcb));
  if (formatOut != nullptr) *formatOut = rioGetInputFormat(rcb);
  // The header's extension block belongs to whoever opened the raster; nobody here wants it.
  std::free(rioGetExtension(rcb));
  rioCloseRaster(rcb);
  rioCloseStream(stream);
  return 1;
}
