#include "raster/rastedit/rast_transforms.h"

#include <algorithm>
#include <cmath>

#include "raster/picture/mirror.h"
#include "raster/picture/resize.h"
#include "raster/picture/rotate.h"
#include "raster/picture/shear.h"
#include "raster/picture/translate.h"
#include "raster/rastedit/rast_angles.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_rounding.h"
#include "raster/rastedit/rast_transform_steps.h"

TPicture* rastTranslateImageData(TPicture* image, double dx, double dy, int copy) {
  constexpr const char* kName = "rastTranslateImageData";
  if (image == nullptr) return RastFailNull(7, kName);
  const double columns = double(image->columns), rows = double(image->rows);
  if (dx < -columns || dx > columns || dy < -rows || dy > rows) {
    // Everything leaves the image.
    if (copy == 0) {
      ClearTPicture(image);
      return image;
    }
    TPicture* white = AllocRegisterTPicture(image);
    return white != nullptr ? white : RastFailNull(19, kName);
  }
  TPicture* work = copy != 0 ? CopyTPicture(image) : image;
  if (work == nullptr) return RastFailNull(19, kName);
  // A translation that fails changes nothing, so in place the caller's image is as it was and
  // the translation's own code (3 or 1) stays the last error.
  if (TranslateTPicture(work, RastTruncate(dx), RastTruncate(dy))) return work;
  if (copy == 0) return nullptr;
  FreeTPicture(work);
  return RastFailNull(19, kName);
}

namespace {

// Rotates the trimmed content (offsets ox, oy in the original image) by the angle so that the
// trimmed picture's point (qx, qy) lands on (px, py), in a picture of rows x columns. The trimmed
// picture is consumed; null on failure with the failing operation's code.
TPicture* RotateTrimmedAbout(TPicture* trimmed, std::int32_t qx, std::int32_t qy, std::int32_t px,
                             std::int32_t py, double angle, std::uint32_t rows,
                             std::uint32_t columns) {
  RotateTPicturePoint(trimmed, &qx, &qy, angle);
  TPicture* rotated = RotateTPicture(trimmed, angle, 0);
  if (rotated == nullptr) {
    FreeTPicture(trimmed);
    return nullptr;
  }
  const std::int64_t sx = std::int64_t(px) - qx, sy = std::int64_t(py) - qy;
  if (sx > 0 || sy > 0) {
    TPicture* enlarged = ResizeTPicture(rotated, HeldSide(rotated->rows + std::max<std::int64_t>(sy, 0)),
                                        HeldSide(rotated->columns + std::max<std::int64_t>(sx, 0)));
    if (enlarged == rotated) {
      FreeTPicture(rotated);
      return nullptr;
    }
    rotated = enlarged;
  }
  const auto dx = std::int32_t(std::clamp<std::int64_t>(sx, INT32_MIN, INT32_MAX));
  const auto dy = std::int32_t(std::clamp<std::int64_t>(sy, INT32_MIN, INT32_MAX));
  if (!TranslateTPicture(rotated, dx, dy)) {
    FreeTPicture(rotated);
    return nullptr;
  }
  TPicture* placed = ResizeTPicture(rotated, rows, columns);
  if (placed == rotated) {
    FreeTPicture(rotated);
    return nullptr;
  }
  return placed;
}

// The rotation and the mirror about a point. The mirror reverses the trimmed picture's rows first
// and then turns by twice the line's angle: a reversal followed by that turn is the reflection
// about the line.
TPicture* TransformAboutPoint(TPicture* image, const geoPoint* point, double angle, int copy,
                              bool mirror, const char* name) {
  if (image == nullptr) return RastFailNull(7, name);
  if (point == nullptr) return RastFailNull(6, name);
  double turn = mirror ? -2 * angle : -angle;
  if (!RastNormaliseAngle(&turn)) return RastFailNull(8, name);
  const std::int32_t px = RastTruncate(point->x), py = RastTruncate(point->y);
  // Working in place needs the content cut out of the image, which an image with a journal
  // refuses; the input is otherwise kept until the result exists.
  if (copy == 0 && image->undoJournal != nullptr) return RastFailNull(19, name);
  std::int32_t ox = 0, oy = 0;
  TPicture* trimmed = TrimmedCopy(image, &ox, &oy);
  if (trimmed == nullptr) return RastFailNull(19, name);
  std::int64_t qx = std::int64_t(px) - ox, qy = std::int64_t(py) - oy;
  if (mirror) {
    MirrorHorizontalTPicture(trimmed);
    // The reversal works on the tile-aligned height.
    trimmed->rows = trimmed->tileRows * kTileSide;
    qy = std::int64_t(trimmed->rows) - 1 - qy;
  }
  TPicture* result = RotateTrimmedAbout(
      trimmed, std::int32_t(std::clamp<std::int64_t>(qx, INT32_MIN, INT32_MAX)),
      std::int32_t(std::clamp<std::int64_t>(qy, INT32_MIN, INT32_MAX)), px, py, turn, image->rows,
      image->columns);
  if (result == nullptr) return nullptr;
  return HandOver(image, result, copy);
}

}  // namespace

TPicture* rastRotateImageData(TPicture* image, const geoPoint* point, double angle, int copy) {
  return TransformAboutPoint(image, point, angle, copy, false, "rastRotateImageData");
}

TPicture* rastMirrorImageData(TPicture* image, const geoPoint* point, double angle, int copy) {
  return TransformAboutPoint(image, point, angle, copy, true, "rastMirrorImageData");
}

TPicture* rastRotateImage(TPicture* image, double angle, geoPoint* origin, int copy) {
  constexpr const char* kName = "rastRotateImage";
  if (image == nullptr) return RastFailNull(7, kName);
  double turn = -angle;
  if (!RastNormaliseAngle(&turn)) return RastFailNull(8, kName);
  // In place the picture layer refuses a recording image; the rotation below always works on a
  // copy so that the input survives a failure of the later steps.
  if (copy == 0 && TPictureRecords(image)) return RastFailNull(3, kName);
  // Without rows or columns there are no corners to place; the picture turns into itself.
  if (image->rows == 0 || image->columns == 0) return copy != 0 ? CopyTPicture(image) : image;
  const std::int32_t lastColumn = std::int32_t(image->columns) - 1;
  const std::int32_t lastRow = std::int32_t(image->rows) - 1;
  const std::int32_t corners[4][2] = {
      {0, 0}, {lastColumn, 0}, {lastColumn, lastRow}, {0, lastRow}};
  std::int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
  std::int32_t originX = 0, originY = 0;
  for (int i = 0; i < 4; ++i) {
    std::int32_t x = corners[i][0], y = corners[i][1];
    RotateTPicturePoint(image, &x, &y, turn);
    if (i == 0) {
      originX = x;
      originY = y;
    }
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  TPicture* rotated = RotateTPicture(image, turn, 1);
  if (rotated == nullptr) return nullptr;
  if (!TranslateTPicture(rotated, -xmin, -ymin)) {
    FreeTPicture(rotated);
    return nullptr;
  }
  const std::uint32_t rows = HeldSide(std::int64_t(ymax) - ymin + 1);
  const std::uint32_t columns = HeldSide(std::int64_t(xmax) - xmin + 1);
  // A rotation that has the fitted size already (quarter turns) is not copied once more: that
  // copy was a third full picture beside the image and its rotation.
  const bool fits = rotated->rows == rows && rotated->columns == columns;
  TPicture* fitted = fits ? rotated : ResizeTPicture(rotated, rows, columns);
  if (!fits && fitted == rotated) {
    FreeTPicture(rotated);
    return nullptr;
  }
  if (origin != nullptr) {
    origin->x = double(originX) - xmin;
    origin->y = double(originY) - ymin;
  }
  return HandOver(image, fitted, copy);
}

namespace {

// The mirror on the image itself or on a copy. A mirror that cannot be done answers null: in
// place the image is then as it was.
TPicture* MirrorImage(TPicture* image, int copy, int (*mirror)(TPicture*)) {
  TPicture* work = copy != 0 ? CopyTPicture(image) : image;
  if (work == nullptr) return nullptr;
  if (mirror(work)) return work;
  if (copy != 0) FreeTPicture(work);
  return nullptr;
}

// A flip about the image's own middle. The picture's flips reflect the whole tile grid, which
// moves the content by the grid's padding and grows the image to whole tiles: the content is
// moved back and the image keeps its size.
int FlipInPlace(TPicture* picture, int (*flip)(TPicture*)) {
  const std::uint32_t rows = picture->rows;
  const std::uint32_t columns = picture->columns;
  if (!flip(picture)) return 0;
  const std::int32_t dy = -std::int32_t(picture->rows - rows);
  const std::int32_t dx = -std::int32_t(picture->columns - columns);
  const bool moved = (dx == 0 && dy == 0) || TranslateTPicture(picture, dx, dy);
  // A shift that cannot be had is undone by flipping again: the content is back at its places.
  if (!moved) flip(picture);
  picture->rows = rows;
  picture->columns = columns;
  return moved ? 1 : 0;
}

int FlipRows(TPicture* picture) { return FlipInPlace(picture, MirrorHorizontalTPicture); }
int FlipColumns(TPicture* picture) { return FlipInPlace(picture, MirrorVerticalTPicture); }

}  // namespace

TPicture* rastHorizontalMirrorImage(TPicture* image, const void*, int copy) {
  if (image == nullptr) return RastFailNull(7, "rastHorizontalMirrorImage");
  return MirrorImage(image, copy, FlipRows);
}

TPicture* rastVerticalMirrorImage(TPicture* image, const void*, int copy) {
  if (image == nullptr) return RastFailNull(7, "rastVerticalMirrorImage");
  return MirrorImage(image, copy, FlipColumns);
}

TPicture* rastDiagonalMirrorImage(TPicture* image, const void* second, int copy) {
  if (image == nullptr) return RastFailNull(7, "rastDiagonalMirrorImage");
  if (second == nullptr) return RastFailNull(6, "rastDiagonalMirrorImage");
  return MirrorImage(image, copy, MirrorDiagonalTPicture);
}

namespace {

// One shear pass that keeps its input: backward for a positive factor, forward for a negative.
TPicture* ShearPass(TPicture* picture, double factor) {
  return factor > 0 ? ShearBackwardTPicture(picture, factor, 1)
                    : ShearForwardTPicture(picture, -factor, 1);
}

}  // namespace

TPicture* rastShearImage(TPicture* image, double firstFactor, double secondFactor, int keep) {
  if (image == nullptr) return RastFailNull(7, "rastShearImage");
  const double rows = double(image->rows), columns = double(image->columns);
  if ((rows - 1) * std::fabs(firstFactor) + 0.5 < 1 &&
      (columns - 1) * std::fabs(secondFactor) + 0.5 < 1)
    return keep != 0 ? CopyTPicture(image) : image;
  // Every pass keeps its input, so the caller's image survives a failure of any later pass.
  TPicture* sheared = firstFactor != 0 ? ShearPass(image, firstFactor) : CopyTPicture(image);
  if (sheared == nullptr) return nullptr;
  if (secondFactor != 0) {
    TPicture* across = nullptr;
    if (MirrorDiagonalTPicture(sheared)) across = ShearPass(sheared, secondFactor);
    FreeTPicture(sheared);
    if (across == nullptr || !MirrorDiagonalTPicture(across)) {
      if (across != nullptr) FreeTPicture(across);
      return nullptr;
    }
    sheared = across;
  }
  return HandOver(image, sheared, keep);
}

TPicture* rastTranslateImage(TPicture* image, double, double, int) {
  if (image == nullptr) return RastFailNull(7, "rastTranslateImage");
  return RastFailNull(10, "rastTranslateImage");
}

TPicture* rastMirrorImage(TPicture* image, const geoPoint* point, double, int) {
  if (image == nullptr) return RastFailNull(7, "rastMirrorImage");
  if (point == nullptr) return RastFailNull(6, "rastMirrorImage");
  return RastFailNull(10, "rastMirrorImage");
}
