// The rast API's file transfer: images read from and written to a raster file the caller opened
// (and closes), through the raster file library. Needs a counted call (scratch memory).
#pragma once

#include <cstdint>
#include <cstdio>

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tile_io.h"
#include "raster/picture/tpicture.h"
#include "raster/rio/rcb.h"

// A new image with the page's content and resolutions (format 0 detects; formatOut gets the
// format read, annotationOut the format's extension block, which the caller frees with free; both
// may be null). Null with 6 for a null file, or with the library's failure as the last error. An
// image also comes back for a page that ended early or whose progress callback cancelled (20):
// callers that clear the last error first tell these apart by it.
TPicture* rastImportImage(std::FILE* file, int format, TileProgressCallback progress,
                          std::int32_t* formatOut, char** annotationOut,
                          RioInputPageCallback pageCallback);
// As rastImportImage, scaled from the file's resolutions to the target ones (not scaled when the
// file records none). Reports a null file under the name rastImportImage.
TPicture* rastImportScaleImage(std::FILE* file, int format, TileProgressCallback progress,
                               std::int32_t* formatOut, char** annotationOut, double targetRowDpi,
                               double targetColumnDpi, RioInputPageCallback pageCallback);
// Writes the whole image in the format; 1, or 0 with 7 for a null image, 6 for a null file, or
// the failure of the write (20 cancelled or a row not written, 15 the file not finished, the
// library's own failures).
int rastExportImage(std::FILE* file, TPicture* image, int format, char* annotation,
                    TileProgressCallback progress, RioOutputPageCallback pageCallback);
// Writes the window (x1 .. x2, y1 .. y2 inclusive, truncated) of the image. Placed 1 keeps the
// window where it lies (white above and left of it); 0 writes the window alone. Checks: image (7);
// file (6); window outside the image (x1 < 0, y1 < 0, x2 > columns - 1, y2 > rows - 1: 8). The
// sixth argument is not read.
int rastExportImageWindow(std::FILE* file, TPicture* image, int format, char* annotation,
                          TileProgressCallback progress, const void* unused, const geoBox* window,
                          int placed);
