#include "raster/select/figure_selection.h"

#include <algorithm>
#include <utility>

#include "raster/draw/arc_geometry.h"
#include "raster/draw/circles.h"
#include "raster/draw/polygon_fill.h"
#include "raster/picture/booleans.h"
#include "raster/picture/mirror.h"
#include "raster/picture/ppicture.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/rast_error.h"
#include "raster/select/circle_run_engine.h"
#include "raster/select/figure_band.h"

namespace {

constexpr std::int32_t kPackedLimit = 32767;

// Everything one figure selection allocates, so that every path frees it all.
struct FigureWork {
  TPicture* target;
  std::int32_t* runs = nullptr;
  TPicture* ring = nullptr;
  PPicture* pictures[12] = {};
  int pictureCount = 0;
  bool transposed = false;

  explicit FigureWork(TPicture* t) : target(t) {}
};

PPicture* NewPacked(FigureWork& work, std::int32_t rows, std::int32_t columns) {
  PPicture* picture = AllocPPicture(std::int16_t(rows), std::int16_t(columns));
  if (picture != nullptr) work.pictures[work.pictureCount++] = picture;
  return picture;
}

void FreePacked(FigureWork& work) {
  for (int i = 0; i < work.pictureCount; ++i) FreePPicture(work.pictures[i]);
  work.pictureCount = 0;
}

void ReleaseWork(FigureWork& work) {
  FreePacked(work);
  if (work.runs != nullptr) free_sline(work.runs);
  work.runs = nullptr;
  if (work.ring != nullptr) FreeTPicture(work.ring);
  work.ring = nullptr;
}

bool Transpose(FigureWork& work) {
  if (MirrorDiagonalTPicture(work.target) == 0) return false;
  work.transposed = !work.transposed;
  return true;
}

// Frees everything and leaves the target white with the source's rows and columns.
int Fail(FigureWork& work) {
  ReleaseWork(work);
  ClearTPicture(work.target);
  if (work.transposed && MirrorDiagonalTPicture(work.target) == 0) {
    // A white picture turned by its header alone is the same white picture, transposed.
    MirrorDiagonaTPicturePanic(work.target);
  }
  work.transposed = false;
  return 0;
}

// The band box in the target's current orientation: unclipped origin and size, and the part
// inside the picture.
struct Band {
  std::int32_t originColumn, originRow;
  std::int32_t width, height;
  std::int32_t firstColumn, firstRow, lastColumn, lastRow;
};

// Clips the box to the picture; false when the clipped box spans at most one column or row, or
// the box is larger than a run-list picture can hold.
bool ClipBand(const BandBox& box, const TPicture* picture, Band* band) {
  const std::int64_t width = std::int64_t(box.lastColumn) - box.firstColumn + 1;
  const std::int64_t height = std::int64_t(box.lastRow) - box.firstRow + 1;
  if (width > kPackedLimit || height > kPackedLimit || width <= 0 || height <= 0) return false;
  band->originColumn = box.firstColumn;
  band->originRow = box.firstRow;
  band->width = std::int32_t(width);
  band->height = std::int32_t(height);
  band->firstColumn = std::max(box.firstColumn, 0);
  band->firstRow = std::max(box.firstRow, 0);
  band->lastColumn =
      std::int32_t(std::min<std::int64_t>(box.lastColumn, std::int64_t(picture->columns) - 1));
  band->lastRow =
      std::int32_t(std::min<std::int64_t>(box.lastRow, std::int64_t(picture->rows) - 1));
  return band->firstColumn < band->lastColumn && band->firstRow < band->lastRow;
}

Band TransposedBand(const Band& band) {
  return Band{band.originRow, band.originColumn, band.height,  band.width,
              band.firstRow,  band.firstColumn,  band.lastRow, band.lastColumn};
}

// Reads the target's black runs inside the clipped box (its last row left out) into a new band
// picture, then clears the target.
PPicture* ReadBand(FigureWork& work, const Band& band) {
  work.runs = alloc_sline(work.target->columns);
  if (work.runs == nullptr) return nullptr;
  PPicture* picture = NewPacked(work, band.height, band.width);
  if (picture == nullptr) return nullptr;
  for (std::int32_t row = band.firstRow; row < band.lastRow; ++row) {
    GetSlineTPicture(work.target, std::uint32_t(row), work.runs, std::uint32_t(band.firstColumn),
                     std::uint32_t(band.lastColumn), nullptr);
    for (const std::int32_t* run = work.runs; run[0] != kSlineEnd; run += 2) {
      if (BlackPSlice(picture, run[0] - band.originColumn, row - band.originRow, run[1] - run[0]) ==
          0) {
        return nullptr;
      }
    }
  }
  ClearTPicture(work.target);
  free_sline(work.runs);
  work.runs = nullptr;
  return picture;
}

// Sets the runs of a result picture black in the target; originColumn and originRow are those
// of the picture's own coordinates (exchanged for a transposed result written while the target
// is transposed). Runs are kept inside the target.
bool WriteResult(TPicture* target, PPicture* result, std::int32_t originColumn,
                 std::int32_t originRow) {
  if (result == nullptr) return true;
  RewindPPicture(result);
  std::int16_t first, row, length;
  while (NextPSlice(result, &first, &row, &length) != nullptr) {
    const std::int64_t y = std::int64_t(row) + originRow;
    const std::int64_t from = std::max<std::int64_t>(std::int64_t(first) + originColumn, 0);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t(first) + originColumn + length - 1,
                                                   std::int64_t(target->columns) - 1);
    if (y < 0 || y >= std::int64_t(target->rows) || from > to) continue;
    if (PutSliceTPicture(target, std::uint32_t(y), std::uint32_t(from), std::int32_t(to), 1) == 0)
      return false;
  }
  return true;
}

// The band drawn black, masked with the source.
bool MaskWithSource(TPicture* target, TPicture* source) {
  return TPictureAndTPicture(target, source, 0) != 0;
}

bool DrawRing(TPicture* picture, std::int32_t cx, std::int32_t cy, std::int32_t r) {
  if (DrawFilledCircleTPicture(picture, cx, cy, r + kFigureBandMargin, 1) == 0) return false;
  if (r - kFigureBandMargin >= 1 &&
      DrawFilledCircleTPicture(picture, cx, cy, r - kFigureBandMargin, 0) == 0) {
    return false;
  }
  return true;
}

bool FitsInt16(std::int64_t value) { return value >= -32768 && value <= 32767; }

}  // namespace

std::int16_t FigureWidthTolerance(std::int32_t tolerance) {
  if (tolerance == 0) return 7;
  if (tolerance < 0 || tolerance <= 3) return 3;
  return std::int16_t(std::min(tolerance, kPackedLimit));
}

int SelectLineTPicture(TPicture* source, TPicture* target, std::int32_t x1, std::int32_t y1,
                       std::int32_t x2, std::int32_t y2, SelectionEndType endType,
                       std::int32_t closing, std::int32_t tolerance, std::int32_t* outX1,
                       std::int32_t* outY1, std::int32_t* outX2, std::int32_t* outY2,
                       std::int16_t* outWidth) {
  FigureWork work(target);
  const std::int16_t widthTolerance = FigureWidthTolerance(tolerance);
  BandBox box;
  std::int32_t count = 0, shallow = 0;
  std::int32_t vertices[2 * kLineBandVertexRoom];
  if (LineBandPolygon(x1, y1, x2, y2, kFigureBandMargin, &box, &count, vertices, &shallow) == 0)
    return Fail(work);
  Band band;
  if (!ClipBand(box, target, &band)) return Fail(work);
  if (FillPolygonTPicture(target, vertices, std::uint32_t(count), 1) == 0) return Fail(work);
  if (!MaskWithSource(target, source)) return Fail(work);
  // The engine always sees a line at least as steep as 45 degrees.
  if (shallow != 0) {
    if (!Transpose(work)) return Fail(work);
    band = TransposedBand(band);
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  PPicture* p = ReadBand(work, band);
  if (p == nullptr) return Fail(work);
  PPicture* s = NewPacked(work, band.height, band.width);
  PPicture* k = NewPacked(work, band.height, band.width);
  if (s == nullptr || k == nullptr) return Fail(work);
  std::int16_t fx1, fy1, fx2, fy2, width;
  if (SelectLineRuns(p, s, k, std::int16_t(x1 - band.originColumn),
                     std::int16_t(y1 - band.originRow), std::int16_t(x2 - band.originColumn),
                     std::int16_t(y2 - band.originRow), kFigureBandMargin, widthTolerance, endType,
                     std::int16_t(closing), &fx1, &fy1, &fx2, &fy2, &width) == 0) {
    return Fail(work);
  }
  if (!WriteResult(target, k, band.originColumn, band.originRow)) return Fail(work);
  std::int32_t ax = fx1 + band.originColumn, ay = fy1 + band.originRow;
  std::int32_t bx = fx2 + band.originColumn, by = fy2 + band.originRow;
  if (shallow != 0) {
    std::swap(ax, ay);
    std::swap(bx, by);
    if (!Transpose(work)) return Fail(work);
  }
  ReleaseWork(work);
  *outX1 = ax;
  *outY1 = ay;
  *outX2 = bx;
  *outY2 = by;
  *outWidth = width;
  return 1;
}

int SelectCircleTPicture(TPicture* source, TPicture* target, std::int32_t cx, std::int32_t cy,
                         std::int32_t r, std::int32_t closing, std::int32_t tolerance,
                         std::int32_t* outCx, std::int32_t* outCy, std::int16_t* outRadius,
                         std::int16_t* outWidth) {
  FigureWork work(target);
  const std::int16_t widthTolerance = FigureWidthTolerance(tolerance);
  const std::int64_t reach = std::int64_t(r) + kFigureBandMargin;
  // A square too large for a run-list picture fails before anything is drawn.
  if (r < 0 || 2 * reach + 1 > kPackedLimit) return Fail(work);
  const BandBox box{std::int32_t(cx - reach), std::int32_t(cy - reach), std::int32_t(cx + reach),
                    std::int32_t(cy + reach)};
  Band band;
  if (!ClipBand(box, target, &band)) return Fail(work);
  if (!DrawRing(target, cx, cy, r)) return Fail(work);
  if (!MaskWithSource(target, source)) return Fail(work);
  PPicture* p = ReadBand(work, band);
  if (p == nullptr) return Fail(work);
  const std::int32_t side = band.width;
  PPicture* pt = NewPacked(work, side, side);
  if (pt == nullptr || MirrorPPicture(p, pt) == 0) return Fail(work);
  PPicture* scratch[4];
  PPicture* kept[4];
  for (int i = 0; i < 4; ++i) {
    scratch[i] = NewPacked(work, side, side);
    kept[i] = NewPacked(work, side, side);
    if (scratch[i] == nullptr || kept[i] == nullptr) return Fail(work);
  }
  const std::int32_t c = std::int32_t(reach);
  const auto m = std::int16_t(kFigureBandMargin);
  std::int16_t unusedX, unusedY, radius, width;
  std::int32_t fittedCx, fittedCy;
  if (SelectCurveRuns(p, pt, scratch[0], scratch[1], scratch[2], scratch[3], kept[0], kept[1],
                      kept[2], kept[3], std::int16_t(2 * r + m), std::int16_t(c), m,
                      std::int16_t(c), std::int16_t(c), std::int16_t(2 * r + m), c, c, 1, m,
                      widthTolerance, 0, std::int16_t(closing), &unusedX, &unusedY, &unusedX,
                      &unusedY, &fittedCx, &fittedCy, &radius, &width) == 0) {
    return Fail(work);
  }
  if (!Transpose(work)) return Fail(work);
  if (!WriteResult(target, kept[2], band.originRow, band.originColumn) ||
      !WriteResult(target, kept[3], band.originRow, band.originColumn)) {
    return Fail(work);
  }
  if (!Transpose(work)) return Fail(work);
  if (!WriteResult(target, kept[0], band.originColumn, band.originRow) ||
      !WriteResult(target, kept[1], band.originColumn, band.originRow)) {
    return Fail(work);
  }
  ReleaseWork(work);
  *outCx = fittedCx + band.originColumn;
  *outCy = fittedCy + band.originRow;
  *outRadius = radius;
  *outWidth = width;
  return 1;
}

int SelectArcTPicture(TPicture* source, TPicture* target, std::int32_t sx, std::int32_t sy,
                      std::int32_t mx, std::int32_t my, std::int32_t ex, std::int32_t ey,
                      SelectionEndType endType, std::int32_t closing, std::int32_t tolerance,
                      std::int32_t* outSx, std::int32_t* outSy, std::int32_t* outMx,
                      std::int32_t* outMy, std::int32_t* outEx, std::int32_t* outEy,
                      std::int16_t* outWidth) {
  FigureWork work(target);
  const std::int16_t widthTolerance = FigureWidthTolerance(tolerance);
  std::int32_t cx, cy, r;
  if (CircleFromThreePoints(sx, sy, mx, my, ex, ey, &cx, &cy, &r) == 0) {
    RastFail(2, "SelectArcTPicture");
    return Fail(work);
  }
  if (r > kPackedLimit) return Fail(work);
  // From here on the arc runs counter-clockwise from start to end.
  if (IsClockwiseArc(sx, sy, ex, ey, mx, my) != 0) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  work.ring = AllocRegisterTPicture(source);
  if (work.ring == nullptr || !DrawRing(work.ring, cx, cy, r)) return Fail(work);
  BandBox box;
  std::int32_t count = 0;
  std::int32_t vertices[2 * kArcBandVertexRoom];
  ArcBandPolygon(source, cx, cy, sx, sy, ex, ey, &box, &count, kFigureBandMargin, r, vertices);
  if (FillPolygonTPicture(target, vertices, std::uint32_t(count), 1) == 0 ||
      TPictureAndTPicture(target, work.ring, 1) == 0 || !MaskWithSource(target, source)) {
    return Fail(work);
  }
  FreeTPicture(work.ring);
  work.ring = nullptr;
  Band band;
  if (!ClipBand(box, target, &band)) return Fail(work);
  const std::int32_t half = r / 2;
  const bool left = box.firstColumn < cx - half;
  const bool right = cx + half < box.lastColumn;
  const bool top = box.firstRow < cy - half;
  const bool bottom = cy + half < box.lastRow;
  // The engine takes the given points relative to the band in 16 bits.
  const std::int64_t rsx = std::int64_t(sx) - band.originColumn,
                     rsy = std::int64_t(sy) - band.originRow;
  const std::int64_t rmx = std::int64_t(mx) - band.originColumn,
                     rmy = std::int64_t(my) - band.originRow;
  const std::int64_t rex = std::int64_t(ex) - band.originColumn,
                     rey = std::int64_t(ey) - band.originRow;
  if (!FitsInt16(rsx) || !FitsInt16(rsy) || !FitsInt16(rmx) || !FitsInt16(rmy) || !FitsInt16(rex) ||
      !FitsInt16(rey)) {
    return Fail(work);
  }
  PPicture* p = ReadBand(work, band);
  if (p == nullptr) return Fail(work);
  const std::int32_t h = band.height, w = band.width;
  PPicture *sl = nullptr, *sr = nullptr, *st = nullptr, *sb = nullptr;
  PPicture *kl = nullptr, *kr = nullptr, *kt = nullptr, *kb = nullptr, *pt = nullptr;
  if (left && ((sl = NewPacked(work, h, w)) == nullptr || (kl = NewPacked(work, h, w)) == nullptr))
    return Fail(work);
  if (right && ((sr = NewPacked(work, h, w)) == nullptr || (kr = NewPacked(work, h, w)) == nullptr))
    return Fail(work);
  if (top || bottom) {
    pt = NewPacked(work, w, h);
    if (pt == nullptr || MirrorPPicture(p, pt) == 0) return Fail(work);
  }
  if (top && ((st = NewPacked(work, w, h)) == nullptr || (kt = NewPacked(work, w, h)) == nullptr))
    return Fail(work);
  if (bottom &&
      ((sb = NewPacked(work, w, h)) == nullptr || (kb = NewPacked(work, w, h)) == nullptr))
    return Fail(work);
  // With end type 2 no ends are fitted: the given ones stand.
  std::int16_t fsx = std::int16_t(rsx), fsy = std::int16_t(rsy);
  std::int16_t fex = std::int16_t(rex), fey = std::int16_t(rey);
  std::int16_t radius, width;
  std::int32_t fcx, fcy;
  if (SelectCurveRuns(p, pt, sl, sr, st, sb, kl, kr, kt, kb, fsx, fsy, std::int16_t(rmx),
                      std::int16_t(rmy), fex, fey, cx - band.originColumn, cy - band.originRow, 0,
                      kFigureBandMargin, widthTolerance, endType, std::int16_t(closing), &fsx, &fsy,
                      &fex, &fey, &fcx, &fcy, &radius, &width) == 0) {
    return Fail(work);
  }
  std::int32_t fmx, fmy;
  if (ProjectPointOnCircle(std::int32_t(rmx), std::int32_t(rmy), fcx, fcy, radius, &fmx, &fmy) ==
      0) {
    return Fail(work);
  }
  if ((fmx == fsx && fmy == fsy) || (fmx == fex && fmy == fey)) return Fail(work);
  if (top || bottom) {
    if (!Transpose(work)) return Fail(work);
    if (!WriteResult(target, kt, band.originRow, band.originColumn) ||
        !WriteResult(target, kb, band.originRow, band.originColumn)) {
      return Fail(work);
    }
    if (!Transpose(work)) return Fail(work);
  }
  if (!WriteResult(target, kl, band.originColumn, band.originRow) ||
      !WriteResult(target, kr, band.originColumn, band.originRow)) {
    return Fail(work);
  }
  ReleaseWork(work);
  *outSx = fsx + band.originColumn;
  *outSy = fsy + band.originRow;
  *outMx = fmx + band.originColumn;
  *outMy = fmy + band.originRow;
  *outEx = fex + band.originColumn;
  *outEy = fey + band.originRow;
  *outWidth = width;
  return 1;
}
