// One-line engine operations of the application: each fills one handle record, calls RasterEdit
// and answers its status, or runs a short fixed sequence that stops at the first failing step
// and answers that step's status.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"
#include "raster/rastedit/redit_records.h"

// Loads the file into layer 0 (resolution defaults 300 dpi, warnings accepted), hidden, with
// colours 0 and 1, no insertion, zoomed to its whole image.
int ReditLoadLayerZero(const char* fileName);
// Makes the layer current and creates its picture of that size, visible and zoomed whole.
int ReditCreateLayer(std::int32_t layer, double width, double height, double rowDpi,
                     double columnDpi);
// Writes the working image to the file (its own or another) with the format and rotation, and
// records the file as written by the current drawing.
int ReditSaveImage(const char* fileName, std::int32_t format, double angle);
// The engine's write alone, for a file no user had yet (a name reserved beside the one it will
// replace): no backup, no record.
int ReditWriteNewImageFile(const char* fileName, std::int32_t format, double angle);
// TIFF (format 10), unrotated.
int ReditSaveFormat10(const char* fileName);
// CALS CCITT Group 4 (format 6), unrotated.
int ReditSaveFormat6(const char* fileName);
int ReditCloseLayer();
// An image of 10 dpi or less gets 300 dpi; 0 or the resolution reset's status.
int ReditFixLowResolution();
int ReditResetDpi(double rowDpi, double columnDpi);
// The engine image's resolutions down (row) and across (column); 0 or the status's answer.
int ReditImageDpi(double& rowDpi, double& columnDpi);
int ReditSetLayerVisible(std::int32_t layer, std::int32_t value);
int ReditZoomLayerCanvas(std::int32_t layer, std::int32_t canvasColumns, std::int32_t canvasRows,
                         std::int32_t offsetX, std::int32_t offsetY);
// The layer's whole image on a canvas of its own size, redrawn; the bounds' status.
int ReditZoomAllAndRedraw(std::int32_t layer);
// The window (clipped to the image) on the canvas.
int ReditZoomLayerWindow(std::int32_t layer, double xmin, double ymin, double xmax, double ymax,
                         std::int32_t canvasRows, std::int32_t canvasColumns);
// The window zoom, then a foreground, highlight or full redraw.
int ReditZoomWindowForeground(std::int32_t layer, double xmin, double ymin, double xmax,
                              double ymax, std::int32_t canvasRows, std::int32_t canvasColumns);
int ReditZoomWindowHighlight(std::int32_t layer, double xmin, double ymin, double xmax,
                             double ymax, std::int32_t canvasRows, std::int32_t canvasColumns);
int ReditZoomWindowRedraw(std::int32_t layer, double xmin, double ymin, double xmax, double ymax,
                          std::int32_t canvasRows, std::int32_t canvasColumns);
// The same with the window given by two corners.
int ReditZoomWindowForeground(std::int32_t layer, const geoPoint& first, const geoPoint& second,
                              std::int32_t canvasRows, std::int32_t canvasColumns);
int ReditZoomWindowHighlight(std::int32_t layer, const geoPoint& first, const geoPoint& second,
                             std::int32_t canvasRows, std::int32_t canvasColumns);
int ReditZoomWindowRedraw(std::int32_t layer, const geoPoint& first, const geoPoint& second,
                          std::int32_t canvasRows, std::int32_t canvasColumns);
int ReditInstallDisplay(std::int32_t layer, std::int32_t* rowBuffer, void* context,
                        ReditColorCallback color, ReditDisplayStart start,
                        SlineRowCallback rowDone, ReditDisplayEnd end);
int ReditInstallLineDraw(std::int32_t layer);
int ReditInstallLineDrawAndZoom(std::int32_t layer);
int ReditInstallLineDrawAndZoomWindow(std::int32_t layer, const geoBox& window,
                                      std::int32_t canvasRows, std::int32_t canvasColumns);
// Every display callback and buffer of the engine null.
int ReditResetFunctions();
// Where ForwardColor and ForwardLineDraw send the engine's calls; null targets drop them.
void ReditSetForwarders(ReditColorCallback color, LineDrawCallback lineDraw);
void ForwardColor(std::int32_t color, std::int32_t foreground);
void ForwardLineDraw(std::int32_t first, std::int32_t last, std::int32_t row);
int ReditBeginRasterize();
int ReditEndRasterize();
int ReditDrawLine(double x1, double y1, double x2, double y2, std::int32_t width);
// Runs of a row drawn as horizontal lines; answer 1.
int ReditDrawRun(std::int32_t row, std::int32_t first, std::int32_t last, std::int32_t width);
int ReditDrawRunThin(std::int32_t row, std::int32_t first, std::int32_t last);
// ReditDrawRunThin that also prints the run on the command line for the first 500 calls.
int ReditDrawRunTraced(std::int32_t row, std::int32_t first, std::int32_t last);
// Draws every run of set bits of a packed row (bit 7 of byte 0 the first pixel); answer 1.
int ReditDrawBitRow(std::int32_t row, std::int32_t bits, const std::uint8_t* bytes);
// One row of the working picture as packed words (bit 7 of byte 0 the first pixel).
int ReditWriteRow(std::int32_t row, std::uint32_t* words);
int ReditCutAllToPasteBuffer();
int ReditEraseAll();
// 1 when the selection's bounds are not empty.
int ReditBoundsNonEmpty();
int ReditSelectionBounds(geoBox& bounds);
int ReditForegroundRedraw();
int ReditHighlightRedraw();
int ReditMergeLayers(std::int32_t a, std::int32_t b);
// Shapes the box to the working image's aspect ratio, keeping its longer side.
void ReditFitAspect(int unused, double& width, double& height);
// The current layer's number, -1 when the engine answers none.
void ReditLayerNumber(std::int32_t& layer);
