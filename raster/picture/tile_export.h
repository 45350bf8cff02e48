// Writing a picture, or a rectangular window of it, to a raster file through the raster file
// library. Failures are also noted, one line each, in the "debug.out" log of the state folder.
#pragma once

#include <cstdint>
#include <cstdio>

#include "raster/picture/tile_io.h"
#include "raster/picture/tpicture.h"
#include "raster/rio/rcb.h"

// Writes rows firstRow .. lastRow, columns firstColumn .. lastColumn (inclusive) to the caller's
// open file in the format. Placed (1), the output keeps the window where it lies in the picture:
// it has lastColumn + 1 columns and lastRow + 1 rows, white above and left of the window. Not
// placed (0), the output is the window alone. The annotation block (may be null) is written with
// the page; the caller keeps it. 1 on success; 0 with the last error set when the file or the
// picture is missing or the window does not lie inside the picture (8), the library fails (its
// status as a core code, also for a page it cannot finish), the progress callback cancels (20) or
// the file reports an I/O error when the output is flushed (15).
int ExportTPictureWindow(std::FILE* file, TPicture* picture, int format, char* annotation,
                         TileProgressCallback progress, RioOutputPageCallback outputCallback,
                         std::uint32_t firstRow, std::uint32_t firstColumn, std::uint32_t lastRow,
                         std::uint32_t lastColumn, int placed);

// The whole picture; a picture without rows or columns is a size out of range (9).
int ExportTPicture(std::FILE* file, TPicture* picture, int format, char* annotation,
                   TileProgressCallback progress, RioOutputPageCallback outputCallback);
