#include "raster/rastedit/rast_display.h"

#include "raster/picture/rast_error.h"

namespace {

// Unlike an export window, a display window may reach the image's far edges.
bool WindowOutside(TPicture* image, const geoBox* window) {
  return window->ymin < 0 || window->xmin < 0 || window->ymax > double(image->rows) ||
         window->xmax > double(image->columns);
}

}  // namespace

int rastDisplayImage(TPicture* image, void* context, RastDisplayStartCallback start,
                     RastDisplayEndCallback end, std::int32_t* runBuffer,
                     SlineRowCallback runCallback, std::uint32_t* bitmapBuffer,
                     BitmapRowCallback bitmapCallback, int canvasColumnOffset, int canvasRowOffset,
                     int canvasColumns, int canvasRows, const geoBox* window) {
  constexpr const char* kName = "rastDisplayImage";
  if (image == nullptr) return RastFail(7, kName);
  if (window == nullptr) return RastFail(6, kName);
  if (runCallback == nullptr && bitmapCallback == nullptr) return RastFail(6, kName);
  if (runCallback != nullptr && runBuffer == nullptr) return RastFail(6, kName);
  if (bitmapCallback != nullptr && bitmapBuffer == nullptr) return RastFail(6, kName);
  if (WindowOutside(image, window)) return RastFail(8, kName);
  if (start != nullptr &&
      start(context, canvasRowOffset, canvasColumnOffset, canvasRows, canvasColumns) == 0)
    return 0;
  int result = ScaleTPictureWindow(image, context, runBuffer, runCallback, bitmapBuffer,
                                   bitmapCallback, canvasRowOffset, canvasColumnOffset,
                                   canvasRows, canvasColumns, window->ymin, window->xmin,
                                   window->ymax, window->xmax);
  if (end != nullptr && end(context) == 0) return 0;
  return result;
}

int rastDisplayImageAsLineDraw(TPicture* image, LineDrawCallback line, int canvasColumnOffset,
                               int canvasRowOffset, int canvasColumns, int canvasRows,
                               const geoBox* window) {
  constexpr const char* kName = "rastDisplayImageAsLineDraw";
  if (image == nullptr) return RastFail(7, kName);
  if (window == nullptr) return RastFail(6, kName);
  if (WindowOutside(image, window)) return RastFail(8, kName);
  return ScaleTPictureWindowAsLineDraw(image, line, canvasRowOffset, canvasColumnOffset,
                                       canvasRows, canvasColumns, window->ymin, window->xmin,
                                       window->ymax, window->xmax) != 0
             ? 1
             : 0;
}

int rastDisplayImageAsBitmap(TPicture* image, int, int, void* pointer) {
  constexpr const char* kName = "rastDisplayImageAsBitmap";
  if (image == nullptr) return RastFail(7, kName);
  if (pointer == nullptr) return RastFail(6, kName);
  return RastFail(10, kName);
}
