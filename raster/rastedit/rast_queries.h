// The rast API's queries of an image: the box of its content, single pixels,
// and the header of a raster file. Queries of a number answer 0 on failure (error 7 for a null
// image).
#pragma once

#include <cstdint>
#include <cstdio>

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// The box of the tiles that hold anything but the white marker, in whole tiles (a materialised
// tile counts even when white), its far sides clipped to the last column and row. Four zeros when
// every tile is the white marker. 1, or 0 for a null image (7).
int rastGetImageBounds(TPicture* image, double* xmin, double* ymin, double* xmax, double* ymax);

// The black pixel nearest to the point (truncated to whole pixels): 1 with its column and row in
// found; 0 without an error when the image has no black pixel; 0 with 7 for a null image, 6 for a
// null point or output.
int rastFindClosestBlackPixel(TPicture* image, const geoPoint* point, geoPoint* found);
// Pixel tests at the truncated point. A point outside the image (x < 0, x >= columns, y < 0,
// y >= rows, tested on the doubles) counts as white. 0 with 7 for a null image, 6 for a null
// point.
int rastPixelIsWhite(TPicture* image, const geoPoint* point);
int rastPixelIsBlack(TPicture* image, const geoPoint* point);

// Reads the header of the raster file at the caller's open file (format 0 detects it) and writes
// its size, resolutions and format (the detected one after detection; formatOut may be null).
// 1 when read. 0 with *status 1 and error 1 when no stream can be had; 0 with *status 11 and no
// last error when the library cannot open the file as a raster. The file stays open; its position
// is left where the reading stopped. Needs a counted call (scratch memory).
int rastReadHeaderFromImageFile(std::FILE* file, int format, int* formatOut, double* rows,
                                double* columns, double* xDpi, double* yDpi, int* status);
