// The display scaler: maps a viewport of a tiled picture onto a canvas and hands the canvas over
// row by row, top to bottom, as run lists or packed rows through the caller's callbacks. Callbacks
// run inside the call and must not start another scaling.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// Called once per delivered row after the row was written into the current buffer; answers the
// buffer for the next row, or null to stop the delivery (the scaler then answers 0 and reports
// nothing).
using SlineRowCallback = std::int32_t* (*)(void* context);
using BitmapRowCallback = std::uint32_t* (*)(void* context);
// A black run of a delivered row as a horizontal segment: first column, last column, row number.
using LineDrawCallback = void (*)(std::int32_t first, std::int32_t last, std::int32_t row);

// The viewport (source pixel coordinates, far edges exclusive) must lie inside the picture and be
// wider and higher than nothing, the canvas at least 1 x 1, and the chosen output form's callback
// and buffer given; otherwise error 9 (viewport, canvas) or 10 (callbacks), nothing delivered. A
// bitmap callback alone with an x offset outside 0 .. 31 is error 10. The run buffer holds a run
// list for x offset + canvas columns pixels; delivered packed rows are ORed into the bitmap buffers,
// white left of the x offset and from x offset + canvas columns on. The canvas y offset is not
// read.
std::int32_t ScaleTPictureWindow(TPicture* picture, void* context, std::int32_t* runBuffer,
                                 SlineRowCallback runCallback, std::uint32_t* bitmapBuffer,
                                 BitmapRowCallback bitmapCallback, std::int32_t canvasYOffset,
                                 std::int32_t canvasXOffset, std::int32_t canvasRows,
                                 std::int32_t canvasColumns, double firstRow, double firstColumn,
                                 double lastRow, double lastColumn);

// Delivers every black run as a segment, rows numbered from firstRowNumber. Its run buffer lives
// on the C heap from call to call and only grows; 0 when it cannot.
std::int32_t ScaleTPictureWindowAsLineDraw(TPicture* picture, LineDrawCallback line,
                                           std::int32_t firstRowNumber, std::int32_t canvasXOffset,
                                           std::int32_t canvasRows, std::int32_t canvasColumns,
                                           double firstRow, double firstColumn, double lastRow,
                                           double lastColumn);
// The run-list callback of the line-draw form: segments of every run, then the next row number.
std::int32_t* LineDrawRowCallback(void* context);
