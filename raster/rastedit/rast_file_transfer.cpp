#include "raster/rastedit/rast_file_transfer.h"

#include "raster/picture/tile_export.h"
#include "raster/picture/tile_import.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_rounding.h"

TPicture* rastImportImage(std::FILE* file, int format, TileProgressCallback progress,
                          std::int32_t* formatOut, char** annotationOut,
                          RioInputPageCallback pageCallback) {
  if (file == nullptr) return RastFailNull(6, "rastImportImage");
  return ImportTPicture(file, format, progress, formatOut, annotationOut, pageCallback);
}

TPicture* rastImportScaleImage(std::FILE* file, int format, TileProgressCallback progress,
                               std::int32_t* formatOut, char** annotationOut, double targetRowDpi,
                               double targetColumnDpi, RioInputPageCallback pageCallback) {
  if (file == nullptr) return RastFailNull(6, "rastImportImage");
  return ImportScaleTPicture(file, format, progress, formatOut, annotationOut, 0, targetRowDpi,
                             targetColumnDpi, 0, 0, pageCallback);
}

int rastExportImage(std::FILE* file, TPicture* image, int format, char* annotation,
                    TileProgressCallback progress, RioOutputPageCallback pageCallback) {
  if (image == nullptr) return RastFail(7, "rastExportImage");
  if (file == nullptr) return RastFail(6, "rastExportImage");
  return ExportTPicture(file, image, format, annotation, progress, pageCallback);
}

int rastExportImageWindow(std::FILE* file, TPicture* image, int format, char* annotation,
                          TileProgressCallback progress, const void*, const geoBox* window,
                          int placed) {
  constexpr const char* kName = "rastExportImageWindow";
  if (image == nullptr) return RastFail(7, kName);
  if (file == nullptr) return RastFail(6, kName);
  // A missing window is a missing argument like a missing file.
  if (window == nullptr) return RastFail(6, kName);
  if (window->xmin < 0 || window->ymin < 0 || window->xmax > double(image->columns) - 1 ||
      window->ymax > double(image->rows) - 1)
    return RastFail(8, kName);
  return ExportTPictureWindow(file, image, format, annotation, progress, nullptr,
                              std::uint32_t(RastTruncate(window->ymin)),
                              std::uint32_t(RastTruncate(window->xmin)),
                              std::uint32_t(RastTruncate(window->ymax)),
                              std::uint32_t(RastTruncate(window->xmax)), placed);
}
