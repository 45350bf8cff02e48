#include "image/engine_wrappers.h"

#include <cstring>

#include "frame/image_file_replacement.h"
#include "image/image_files.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/merge_raster_layers.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_codes.h"

namespace {

ReditColorCallback colorTarget = nullptr;
LineDrawCallback lineDrawTarget = nullptr;

void CopyFileName(char (&target)[kReditFileNameSize], const char* name) {
  std::strncpy(target, name != nullptr ? name : "", kReditFileNameSize - 1);
  target[kReditFileNameSize - 1] = '\0';
}

int Status(reditStatus& status) {
  status = {};
  return RasterEdit(REDIT_STATUS, &status);
}

int SetDefaults(double dpi) {
  reditDefaults defaults{dpi, dpi};
  return RasterEdit(REDIT_SET_DEFAULTS, &defaults);
}

int SetCurrentLayer(std::int32_t layer) {
  reditCurRastLayer current{layer};
  return RasterEdit(REDIT_SET_CUR_RAST_LAYER, &current);
}

int SetColorByLayer(std::int32_t layer) {
  reditLayerColor color{0, 1, layer};
  return RasterEdit(REDIT_SET_COLOR_BY_LAYER, &color);
}

int SetNoInsert(std::int32_t layer) {
  reditLayerInsert insert{layer, 0, {0, 0}};
  return RasterEdit(REDIT_SET_INSERT_BY_LAYER, &insert);
}

int LayerZoom(std::int32_t layer, const geoBox& viewport, std::int32_t rows, std::int32_t columns,
              std::int32_t offsetX, std::int32_t offsetY) {
  reditLayerZoom zoom{viewport, rows, columns, offsetX, offsetY, layer};
  return RasterEdit(REDIT_LAYER_ZOOM, &zoom);
}

// The layer's whole image on a canvas of the image's size.
int ZoomWhole(std::int32_t layer) {
  reditStatus status;
  int result = Status(status);
  if (result != 0) return result;
  return LayerZoom(layer, {0, 0, status.WIDTH, status.HEIGHT}, std::int32_t(status.HEIGHT),
                   std::int32_t(status.WIDTH), 0, 0);
}

int InstallColors(ReditColorCallback callback) {
  reditColor color{0, 2, 1, callback};
  return RasterEdit(REDIT_COLOR, &color);
}

int Bounds(reditBounds& bounds) {
  bounds = {};
  return RasterEdit(REDIT_BOUNDS, &bounds);
}

}  // namespace

int ReditLoadLayerZero(const char* fileName) {
  int result = SetDefaults(300.0);
  if (result == 0) result = SetCurrentLayer(0);
  if (result != 0) return result;
  reditLoad load{};
  CopyFileName(load.FN, fileName);
  result = RasterEdit(REDIT_LOAD, &load);
  if (result == kReditReadWithWarnings) result = kReditDone;
  if (result != 0) return result;
  reditLayerVisible visible{0, 0};
  result = RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
  if (result == 0) result = SetColorByLayer(0);
  if (result == 0) result = SetNoInsert(0);
  if (result == 0) result = ZoomWhole(0);
  return result;
}

int ReditCreateLayer(std::int32_t layer, double width, double height, double rowDpi,
                     double columnDpi) {
  int result = InstallColors(nullptr);
  if (result == 0) result = SetDefaults(200.0);
  if (result == 0) result = SetCurrentLayer(layer);
  if (result != 0) return result;
  reditCreate create{width, height, rowDpi, columnDpi};
  result = RasterEdit(REDIT_CREATE, &create);
  if (result != 0) return result;
  reditLayerVisible visible{1, layer};
  result = RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
  if (result == 0) result = SetColorByLayer(layer);
  if (result == 0) result = SetNoInsert(layer);
  if (result == 0) {
    result = LayerZoom(layer, {0, 0, width, height}, std::int32_t(height), std::int32_t(width), 0,
                       0);
  }
  return result;
}

int ReditWriteNewImageFile(const char* fileName, std::int32_t format, double angle) {
  reditSave save{};
  CopyFileName(save.FN, fileName);
  save.FMT = format;
  save.ANGLE = angle;
  return RasterEdit(REDIT_SAVE, &save);
}

int ReditSaveImage(const char* fileName, std::int32_t format, double angle) {
  if (!ReadyToReplaceImageFile(fileName)) return kReditWriteFailed;
  const int answer = ReditWriteNewImageFile(fileName, format, angle);
  if (answer == 0) IsmNoteDrawingWroteFile(fileName);
  return answer;
}

int ReditSaveFormat10(const char* fileName) { return ReditSaveImage(fileName, 10, 0); }

int ReditSaveFormat6(const char* fileName) { return ReditSaveImage(fileName, 6, 0); }

int ReditCloseLayer() { return RasterEdit(REDIT_CLOSE, nullptr); }

int ReditFixLowResolution() {
  reditStatus status;
  const int result = Status(status);
  if (result != 0) return result;
  return status.ROW_DPI <= 10.0 ? ReditResetDpi(300.0, 300.0) : 0;
}

int ReditImageDpi(double& rowDpi, double& columnDpi) {
  reditStatus status;
  const int result = Status(status);
  rowDpi = status.ROW_DPI;
  columnDpi = status.COLUMN_DPI;
  return result;
}

int ReditResetDpi(double rowDpi, double columnDpi) {
  reditResetDPI reset{rowDpi, columnDpi};
  return RasterEdit(REDIT_RESET_DPI, &reset);
}

int ReditSetLayerVisible(std::int32_t layer, std::int32_t value) {
  reditLayerVisible visible{value, layer};
  return RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
}

int ReditZoomLayerCanvas(std::int32_t layer, std::int32_t canvasColumns, std::int32_t canvasRows,
                         std::int32_t offsetX, std::int32_t offsetY) {
  reditStatus status;
  const int result = Status(status);
  if (result != 0) return result;
  return LayerZoom(layer, {0, 0, status.WIDTH - 1, status.HEIGHT - 1}, canvasRows, canvasColumns,
                   offsetX, offsetY);
}

int ReditZoomAllAndRedraw(std::int32_t layer) {
  int result = ZoomWhole(layer);
  if (result == 0) result = RasterEdit(REDIT_REDRAW, nullptr);
  if (result != 0) return result;
  reditBounds bounds;
  return Bounds(bounds);
}

int ReditZoomLayerWindow(std::int32_t layer, double xmin, double ymin, double xmax, double ymax,
                         std::int32_t canvasRows, std::int32_t canvasColumns) {
  reditStatus status;
  const int result = Status(status);
  if (result != 0) return result;
  const geoBox window{xmin < 0 ? 0 : xmin, ymin < 0 ? 0 : ymin,
                      xmax > status.WIDTH ? status.WIDTH : xmax,
                      ymax > status.HEIGHT ? status.HEIGHT : ymax};
  return LayerZoom(layer, window, canvasRows, canvasColumns, 0, 0);
}

int ReditZoomWindowForeground(std::int32_t layer, double xmin, double ymin, double xmax,
                              double ymax, std::int32_t canvasRows, std::int32_t canvasColumns) {
  const int result = ReditZoomLayerWindow(layer, xmin, ymin, xmax, ymax, canvasRows, canvasColumns);
  return result != 0 ? result : RasterEdit(REDIT_FOREGROUND_REDRAW, nullptr);
}

int ReditZoomWindowHighlight(std::int32_t layer, double xmin, double ymin, double xmax,
                             double ymax, std::int32_t canvasRows, std::int32_t canvasColumns) {
  const int result = ReditZoomLayerWindow(layer, xmin, ymin, xmax, ymax, canvasRows, canvasColumns);
  return result != 0 ? result : RasterEdit(REDIT_HIGHLIGHT_REDRAW, nullptr);
}

int ReditZoomWindowRedraw(std::int32_t layer, double xmin, double ymin, double xmax, double ymax,
                          std::int32_t canvasRows, std::int32_t canvasColumns) {
  const int result = ReditZoomLayerWindow(layer, xmin, ymin, xmax, ymax, canvasRows, canvasColumns);
  return result != 0 ? result : RasterEdit(REDIT_REDRAW, nullptr);
}

int ReditZoomWindowForeground(std::int32_t layer, const geoPoint& first, const geoPoint& second,
                              std::int32_t canvasRows, std::int32_t canvasColumns) {
  return ReditZoomWindowForeground(layer, first.x, first.y, second.x, second.y, canvasRows,
                                   canvasColumns);
}

int ReditZoomWindowHighlight(std::int32_t layer, const geoPoint& first, const geoPoint& second,
                             std::int32_t canvasRows, std::int32_t canvasColumns) {
  return ReditZoomWindowHighlight(layer, first.x, first.y, second.x, second.y, canvasRows,
                                  canvasColumns);
}

int ReditZoomWindowRedraw(std::int32_t layer, const geoPoint& first, const geoPoint& second,
                          std::int32_t canvasRows, std::int32_t canvasColumns) {
  return ReditZoomWindowRedraw(layer, first.x, first.y, second.x, second.y, canvasRows,
                               canvasColumns);
}

int ReditInstallDisplay(std::int32_t layer, std::int32_t* rowBuffer, void* context,
                        ReditColorCallback color, ReditDisplayStart start,
                        SlineRowCallback rowDone, ReditDisplayEnd end) {
  reditFunction functions{nullptr, start, end, rowDone, nullptr, rowBuffer, nullptr, context};
  int result = RasterEdit(REDIT_FUNCTION, &functions);
  if (result == 0) result = InstallColors(color);
  if (result == 0) result = SetColorByLayer(layer);
  return result;
}

int ReditInstallLineDraw(std::int32_t layer) {
  reditFunction functions{ForwardLineDraw, nullptr, nullptr, nullptr,
                          nullptr,         nullptr, nullptr, nullptr};
  int result = RasterEdit(REDIT_FUNCTION, &functions);
  if (result == 0) result = InstallColors(ForwardColor);
  if (result == 0) result = SetColorByLayer(layer);
  return result;
}

int ReditInstallLineDrawAndZoom(std::int32_t layer) {
  const int result = ReditInstallLineDraw(layer);
  return result != 0 ? result : ReditZoomAllAndRedraw(layer);
}

int ReditInstallLineDrawAndZoomWindow(std::int32_t layer, const geoBox& window,
                                      std::int32_t canvasRows, std::int32_t canvasColumns) {
  const int result = ReditInstallLineDraw(layer);
  return result != 0 ? result
                     : ReditZoomWindowRedraw(layer, window.xmin, window.ymin, window.xmax,
                                             window.ymax, canvasRows, canvasColumns);
}

int ReditResetFunctions() {
  reditFunction none{};
  return RasterEdit(REDIT_FUNCTION, &none);
}

void ReditSetForwarders(ReditColorCallback color, LineDrawCallback lineDraw) {
  colorTarget = color;
  lineDrawTarget = lineDraw;
}

void ForwardColor(std::int32_t color, std::int32_t foreground) {
  if (colorTarget != nullptr) colorTarget(color, foreground);
}

void ForwardLineDraw(std::int32_t first, std::int32_t last, std::int32_t row) {
  if (lineDrawTarget != nullptr) lineDrawTarget(first, last, row);
}

int ReditBeginRasterize() {
  reditRasterizeColor color{1};
  return RasterEdit(REDIT_BEGIN_RASTERIZE, &color);
}

int ReditEndRasterize() { return RasterEdit(REDIT_END_RASTERIZE, nullptr); }

int ReditDrawLine(double x1, double y1, double x2, double y2, std::int32_t width) {
  reditLine line{};
  line.SOURCE = {x1, y1, x2, y2};
  line.WIDTH = width;
  return RasterEdit(REDIT_LINE, &line);
}

int ReditDrawRun(std::int32_t row, std::int32_t first, std::int32_t last, std::int32_t width) {
  ReditDrawLine(first, row, last, row, width);
  return 1;
}

int ReditDrawRunThin(std::int32_t row, std::int32_t first, std::int32_t last) {
  return ReditDrawRun(row, first, last, 1);
}

int ReditDrawRunTraced(std::int32_t row, std::int32_t first, std::int32_t last) {
  static int calls = 0;
  if (calls < 500) {
    ++calls;
    zcutPrintf(L"Row: %d,  %d - %d  \n", row, first, last);
  }
  return ReditDrawRunThin(row, first, last);
}

int ReditDrawBitRow(std::int32_t row, std::int32_t bits, const std::uint8_t* bytes) {
  const std::int32_t byteCount = bits > 0 ? (bits + 7) / 8 : 0;
  std::int32_t runStart = -1;
  for (std::int32_t b = 0; b < byteCount; ++b) {
    const std::uint8_t value = bytes[b];
    if (value == 0) {
      if (runStart >= 0) ReditDrawRunThin(row, runStart, b * 8 - 1);
      runStart = -1;
      continue;
    }
    for (int bit = 0; bit < 8; ++bit) {
      const std::int32_t column = b * 8 + bit;
      const bool set = (value >> (7 - bit)) & 1;
      if (set && runStart < 0) runStart = column;
      if (!set && runStart >= 0) {
        ReditDrawRunThin(row, runStart, column - 1);
        runStart = -1;
      }
    }
  }
  if (runStart >= 0) ReditDrawRunThin(row, runStart, byteCount * 8 - 1);
  return 1;
}

int ReditWriteRow(std::int32_t row, std::uint32_t* words) {
  reditRowWords record{row, words};
  return RasterEdit(kReditWriteRowWords, &record);
}

int ReditCutAllToPasteBuffer() {
  reditStatus status;
  const int result = Status(status);
  if (result != 0) return result;
  reditCut cut{};
  CopyFileName(cut.FN, kReditPasteBufferName);
  cut.WINDOW = {0, 0, status.WIDTH, status.HEIGHT};
  cut.FMT = 10;
  return RasterEdit(REDIT_CUT, &cut);
}

int ReditEraseAll() {
  int result = RasterEdit(REDIT_PICK_CUT, nullptr);
  if (result == 0) result = RasterEdit(REDIT_ALL, nullptr);
  if (result == 0) result = RasterEdit(REDIT_ERASE, nullptr);
  return result;
}

int ReditSelectionBounds(geoBox& out) {
  reditBounds bounds;
  Bounds(bounds);
  out = bounds.SECOND;
  return bounds.SECOND.xmin != bounds.SECOND.xmax ? 1 : 0;
}

int ReditBoundsNonEmpty() {
  geoBox bounds;
  return ReditSelectionBounds(bounds);
}

int ReditForegroundRedraw() { return RasterEdit(REDIT_FOREGROUND_REDRAW, nullptr); }
int ReditHighlightRedraw() { return RasterEdit(REDIT_HIGHLIGHT_REDRAW, nullptr); }
// The application reaches the engine's direct merge entry only through this layer.
int ReditMergeLayers(std::int32_t a, std::int32_t b) { return MergeRasterLayers(a, b); }

void ReditFitAspect(int, double& width, double& height) {
  reditStatus status;
  Status(status);
  if (status.HEIGHT == 0 || height == 0) return;
  const double r = status.WIDTH / status.HEIGHT;
  const double box = width / height;
  if (r == box) return;
  if (r > box) {
    height = double(std::int64_t(width / r + 0.5));
  } else {
    width = double(std::int64_t(r * height + 0.5));
  }
}

void ReditLayerNumber(std::int32_t& layer) {
  reditLayerStatus status{};
  layer = -1;
  if (RasterEdit(REDIT_LAYER_STATUS, &status) == kReditDone) layer = status.LAYERNUM;
}
