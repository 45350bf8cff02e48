// Reading one page of a raster file into a new picture, at the file's own size or scaled to
// target resolutions, through the raster file library.
#pragma once

#include <cstdint>
#include <cstdio>

#include "raster/picture/tile_io.h"
#include "raster/picture/tpicture.h"
#include "raster/rio/rcb.h"

// Reads the page from the caller's open file (format 0 detects it). formatOut (optional) gets the
// format read; annotationOut (optional) gets the format's extension block, which the caller then
// owns (freed with free). A picture comes back also when the data stopped early or the progress
// callback cancelled: it holds the rows read, and the last error says why (20 cancelled, or the
// library's status as a core code). Null when the file cannot be opened as a raster, is too large,
// or memory runs out.
TPicture* ImportTPicture(std::FILE* file, int format, TileProgressCallback progress,
                         std::int32_t* formatOut, char** annotationOut,
                         RioInputPageCallback pageCallback);

// As ImportTPicture, scaled so that the picture has the target resolutions (dots per inch): rows
// that fall on one picture row are ORed together, and enlarged rows are repeated. A file that
// records no resolution keeps its size. The option word must be 0 (else error 10); the targets
// must be positive (else error 9). The two unused words are ignored.
TPicture* ImportScaleTPicture(std::FILE* file, int format, TileProgressCallback progress,
                              std::int32_t* formatOut, char** annotationOut, std::int32_t option,
                              double targetRowDpi, double targetColumnDpi, std::int32_t unused1,
                              std::int32_t unused2, RioInputPageCallback pageCallback);

// Not offered: reports error 10 and answers null without touching the file.
TPicture* ImportRotateTPicture(std::FILE* file, std::int32_t unused);
