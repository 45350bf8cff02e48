// The rast API's display: a window of an image scaled onto a canvas and handed to the caller's
// callbacks row by row, as run lists, packed rows or line segments.
#pragma once

#include <cstdint>

#include "raster/picture/display_scaler.h"
#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// Called before the first row with (context, canvas row offset, canvas column offset, canvas rows,
// canvas columns); 0 ends the display with 0.
using RastDisplayStartCallback = int (*)(void* context, int rowOffset, int columnOffset, int rows,
                                         int columns);
// Called after the last row with the context; 0 makes the display answer 0.
using RastDisplayEndCallback = int (*)(void* context);

// Renders the window (x1, y1, x2, y2 as first column, first row, last column, last row; x2 and y2
// may equal the image's columns and rows) scaled to the canvas. Each output row goes to the run
// callback, which fills the run buffer and answers the next one, or to the bitmap callback.
// Checks: image (7); window (6); no row callback (6); a run callback without its buffer (6); a
// bitmap callback without its buffer (6); window outside the image (8). 1 when every row was
// delivered and the end callback agreed.
int rastDisplayImage(TPicture* image, void* context, RastDisplayStartCallback start,
                     RastDisplayEndCallback end, std::int32_t* runBuffer,
                     SlineRowCallback runCallback, std::uint32_t* bitmapBuffer,
                     BitmapRowCallback bitmapCallback, int canvasColumnOffset, int canvasRowOffset,
                     int canvasColumns, int canvasRows, const geoBox* window);
// The same rendering, every black run of every output row handed to the line callback as (first
// column, last column, row), rows counted from the canvas row offset. Checks: image (7); window
// (6); window outside the image (8). 1, or 0 when the rendering could not be done.
int rastDisplayImageAsLineDraw(TPicture* image, LineDrawCallback line, int canvasColumnOffset,
                               int canvasRowOffset, int canvasColumns, int canvasRows,
                               const geoBox* window);
// Not offered: 7 for a null image, 6 for a null pointer, else 10; nothing drawn, always 0.
int rastDisplayImageAsBitmap(TPicture* image, int first, int second, void* pointer);
