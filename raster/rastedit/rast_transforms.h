// The rast API's transforms: moving, scaling, rotating, mirroring and shearing image content.
//
// Copy flag 1 leaves the input unchanged and answers a new image, always a distinct one. Copy flag
// 0 hands the input over: the answer replaces it (it may be the same image) and the caller uses
// only the answer. Whatever the flag, a call that fails answers null and leaves the input
// allocated, unchanged and the caller's, so callers keep using it. The keep flag of the scaling
// and the shear means the same as the copy flag.
//
// The content transforms about a point (scale, rotate, mirror) work on the content cut to its
// non-white tiles and refuse (19) an image with an undo journal when asked to work in place.
#pragma once

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// Moves the content by the truncated (dx, dy); what leaves the image is lost, uncovered pixels are
// white. A move beyond the width or height clears the image (copy 0) or answers a new white image
// (copy 1). In place it refuses while the image records undo (3); a failed copy or move is 19.
TPicture* rastTranslateImageData(TPicture* image, double dx, double dy, int copy);
// A new image scaled by the factors. Checks: image (7); scaled columns or rows above 2147483647
// or below 1 (8).
TPicture* rastScaleImage(TPicture* image, double rowFactor, double columnFactor, int keep);
// A new image of the rounded size holding the window (xmin, ymin, xmax, ymax as first column,
// first row, last column, last row) scaled to it, with the image's resolutions; the image is
// kept. Checks: image (7); window (6).
TPicture* rastScaleImageWindow(TPicture* image, double columns, double rows, const geoBox* window);
// The content scaled about the point, in an image of the same size. Checks: image (7); point (6);
// a failed step (19).
TPicture* rastScaleImageData(TPicture* image, const geoPoint* point, double rowFactor,
                             double columnFactor, int copy);
// The whole image rotated by the angle (radians, counter-clockwise on the screen) into an image
// just large enough for it; where the old top left pixel went is written to origin (may be null).
TPicture* rastRotateImage(TPicture* image, double angle, geoPoint* origin, int copy);
// The content rotated by the angle about the point (truncated), in an image of the same size.
// Checks: image (7); point (6); a failed step (19).
TPicture* rastRotateImageData(TPicture* image, const geoPoint* point, double angle, int copy);
// The content mirrored about the line through the point at the angle, in an image of the same
// size. Checks: image (7); point (6); a failed step (19).
TPicture* rastMirrorImageData(TPicture* image, const geoPoint* point, double angle, int copy);
// Rows reversed (top to bottom), columns reversed, or transposed. The second argument is not read,
// except that the transpose wants it given (6). A mirror that cannot be done answers null (3
// while the image records undo).
TPicture* rastHorizontalMirrorImage(TPicture* image, const void* unused, int copy);
TPicture* rastVerticalMirrorImage(TPicture* image, const void* unused, int copy);
TPicture* rastDiagonalMirrorImage(TPicture* image, const void* second, int copy);
// Rows shifted by the first factor per row (positive factors shift the lower rows less), then the
// columns of the result by the second factor. When no pixel would move the image itself is
// answered (keep 0) or a copy of it (keep 1). A first factor of 0 shears the columns alone.
TPicture* rastShearImage(TPicture* image, double firstFactor, double secondFactor, int keep);

// Not offered: 7 for a null image (and 6 for a null point), else 10; always null.
TPicture* rastTranslateImage(TPicture* image, double dx, double dy, int flag);
TPicture* rastMirrorImage(TPicture* image, const geoPoint* point, double angle, int flag);
