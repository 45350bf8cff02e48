#include "raster/select/line_run_engine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "raster/select/crossing_repair.h"
#include "raster/select/run_classification.h"

namespace {

// Columns by which the fitted line may miss a run: first split, merge, recheck.
constexpr std::int32_t kSplitTolerance = 4;
constexpr std::int32_t kMergeTolerance = 0;
constexpr std::int32_t kRecheckTolerance = 3;

std::int16_t ClampToInt16(std::int64_t value) {
  return std::int16_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                                               std::numeric_limits<std::int16_t>::max()));
}

// Fits the line to the moment sums and sets its offset; false for a line that is horizontal
// in the engine's picture (or no points at all).
bool FitLine() {
  FitLineToMoments(false);
  if (FigureFit.a == 0) return false;
  FigureFit.lineOffset = std::int32_t(std::int64_t(FigureFit.meanColumn) * FigureFit.a -
                                      std::int64_t(FigureFit.meanRow) * FigureFit.b);
  return true;
}

bool AnyRowWithRuns(const PPicture* k, std::int32_t from, std::int32_t to) {
  for (std::int32_t row = from; row <= to; ++row) {
    if (RowHasRuns(k, row)) return true;
  }
  return false;
}

void DiscardRows(PPicture* k, std::int32_t from, std::int32_t to) {
  for (std::int32_t row = from; row <= to; ++row) DiscardRow(k, row);
}

// The crossings along the kept stroke, repaired from its visible edges.
int RepairCrossings(PPicture* p, PPicture* s, PPicture* k, std::int32_t ymin, std::int32_t ymax,
                    std::int32_t limit) {
  bool outOfMemory = false;
  IntersectionRecord* list =
      locate_intersects(p, s, k, std::int16_t(ymin), std::int16_t(ymax), &outOfMemory);
  if (outOfMemory) return 0;
  int done = AbsorbMergedBlocks(s, k, list);
  if (done) {
    CloseIntersectionRanges(s, std::int16_t(ymin), std::int16_t(ymax), list);
    done = RebuildCrossingPixels(s, k, limit, LineColumnAtRow, list);
  }
  FreeIntersectionList(list);
  return done;
}

}  // namespace

int CollectLineCandidates(PPicture* p, PPicture* s, std::int16_t x1, std::int16_t y1,
                          std::int16_t x2, std::int16_t y2, std::int32_t ymin, std::int32_t ymax,
                          std::int32_t tolerance, WidthHistogram* histogram) {
  std::int16_t first = 0;
  std::int16_t row = 0;
  std::int16_t length = 0;
  const std::int64_t dy = std::int64_t(y2) - y1;
  RewindPPictureToRow(p, std::int16_t(std::max(ymin, 0)));
  while (NextPSlice(p, &first, &row, &length) != nullptr && row <= ymax) {
    // The drawn line's column at this row.
    const std::int64_t xd = (dy * x1 + (std::int64_t(x1) - x2) * (std::int64_t(y1) - row)) / dy;
    if (first - tolerance <= xd && xd <= first + length - 1 + tolerance) {
      if (!BlackPSlice(s, first, row, length)) return 0;
      CountWidth(histogram, length);
    }
  }
  return 1;
}

int TrimSegmentEnds(PPicture* k, std::int32_t ymin, std::int32_t ymax, std::int32_t limit) {
  if (k == nullptr) return 0;
  if (ymin + limit >= ymax) return 1;
  // A stub at a drawn end, shorter than the limit and cut off by an empty row, is dropped.
  if (RowHasRuns(k, ymin)) {
    for (std::int32_t row = ymin; row <= ymin + limit - 1; ++row) {
      if (!RowHasRuns(k, row)) {
        DiscardRows(k, ymin, row - 1);
        break;
      }
    }
  }
  if (RowHasRuns(k, ymax)) {
    for (std::int32_t row = ymax; row >= ymax - limit + 1; --row) {
      if (!RowHasRuns(k, row)) {
        DiscardRows(k, row + 1, ymax);
        break;
      }
    }
  }
  return 1;
}

int DropEndBlocks(PPicture* k, std::int32_t ymin, std::int32_t ymax) {
  if (RowHasRuns(k, ymin)) {
    std::int32_t row = ymin;
    while (row < ymax && RowHasRuns(k, row)) DiscardRow(k, row++);
    if (row == ymax) return 0;
  }
  if (RowHasRuns(k, ymax)) {
    std::int32_t row = ymax;
    while (row > ymin && RowHasRuns(k, row)) DiscardRow(k, row--);
  }
  return 1;
}

void FindOpenLineEnds(PPicture* s, PPicture* k, std::int32_t ymin, std::int32_t ymax,
                      std::int32_t* row1, std::int32_t* row2) {
  *row1 = ymin;
  *row2 = ymax;
  for (std::int32_t i = ymin; i <= ymax - 1; ++i) {
    if (!RowHasRuns(k, i)) continue;
    std::int32_t row = i - 1;
    while (row >= ymin && RowHasRuns(s, row)) --row;
    *row1 = row;
    break;
  }
  for (std::int32_t i = ymax; i >= ymin + 1; --i) {
    if (!RowHasRuns(k, i)) continue;
    std::int32_t row = i + 1;
    while (row <= ymax && RowHasRuns(s, row)) ++row;
    *row2 = row;
    break;
  }
}

int MarkEndBlocks(PPicture* s, PPicture* k, std::int32_t ymin, std::int32_t ymax,
                  std::int32_t* row1, std::int32_t* row2, std::int32_t strokeWidth) {
  if (RowHasRuns(k, ymin)) {
    std::int32_t row = ymin;
    while (row < ymax && RowHasRuns(k, row)) DiscardRow(k, row++);
    if (row == ymax) return 0;
    *row1 = RowHasRuns(s, row) ? row : row - strokeWidth;
  } else {
    *row1 = RowHasRuns(s, ymin) ? ymin : kUnsetEndRow;
  }
  if (RowHasRuns(k, ymax)) {
    std::int32_t row = ymax;
    while (row > ymin && RowHasRuns(k, row)) DiscardRow(k, row--);
    if (row == ymin) return 0;
    *row2 = RowHasRuns(s, row) ? row : row + strokeWidth;
  } else {
    *row2 = RowHasRuns(s, ymax) ? ymax : kUnsetEndRow;
  }
  return 1;
}

int ResolveLineEnds(PPicture* s, std::int32_t ymin, std::int32_t ymax, std::int32_t* row1,
                    std::int32_t* row2) {
  const bool bothUnset = *row1 == kUnsetEndRow && *row2 == kUnsetEndRow;
  if (*row1 == kUnsetEndRow) {
    std::int32_t row = ymin;
    while (row <= ymax - 1 && !RowHasRuns(s, row)) ++row;
    if (row > ymax - 1) return 0;
    *row1 = row;
  }
  if (*row2 == kUnsetEndRow) {
    for (std::int32_t row = ymax; row >= ymin + 1; --row) {
      if (RowHasRuns(s, row)) {
        *row2 = row;
        break;
      }
    }
  }
  if (!bothUnset) return 1;
  // Candidates in every row between the ends: nothing tells where the stroke ends.
  for (std::int32_t row = *row1; row <= *row2 - 1; ++row) {
    if (!RowHasRuns(s, row)) return 1;
  }
  return 0;
}

std::int32_t SelectLineRuns(PPicture* p, PPicture* s, PPicture* k, std::int16_t x1, std::int16_t y1,
                            std::int16_t x2, std::int16_t y2, std::int16_t bandMargin,
                            std::int16_t widthTolerance, SelectionEndType endType,
                            std::int16_t closing, std::int16_t* outX1, std::int16_t* outY1,
                            std::int16_t* outX2, std::int16_t* outY2, std::int16_t* outWidth) {
  // No circle: run widths are plain lengths.
  FigureFit.centreColumn = 0;
  FigureFit.centreRow = 0;
  FigureFit.radius = 0;
  if (y1 == y2 || endType < 0 || endType > 2) return 0;
  const std::int32_t ymin = std::min(y1, y2);
  const std::int32_t ymax = std::max(y1, y2);
  if (closing != 0 && !ClosePPicture(p, s)) return 0;

  WidthHistogram histogram;
  ClearWidthHistogram(&histogram);
  if (!CollectLineCandidates(p, s, x1, y1, x2, y2, ymin, ymax, widthTolerance, &histogram)) {
    return 0;
  }
  const std::int32_t w0 = DominantWidth(&histogram);
  if (w0 > bandMargin * 3 / 2) return 0;
  const std::int32_t limit0 = w0 + 4;

  ResetMoments(kMomentsToSecondOrder);
  AccumulateRunCentres(s, limit0, false);
  if (!FitLine()) return 0;
  FigureFit.lineTolerance = kSplitTolerance;
  if (!SplitRunsByFigure(s, k, ymin, ymax, limit0, LineRunTest)) return 0;
  ClearWidthHistogram(&histogram);
  FigureFit.lineTolerance = kMergeTolerance;
  if (!MergeRowFragments(p, s, k, ymin, ymax, limit0, LineRunTest, &histogram)) return 0;

  const std::int32_t w1 = DominantWidth(&histogram);
  const std::int32_t limit1 = w1 + 4;
  ResetMoments(kMomentsToSecondOrder);
  AccumulateKeptCentres(k, ymin, ymax, w1, false);
  if (!FitLine()) return 0;
  FigureFit.lineTolerance = kRecheckTolerance;
  if (!RecheckRunsAgainstFigure(p, s, k, ymin, ymax, limit1, LineRunTest) ||
      !ReassignShortBlocks(p, s, k, ymin, ymax, w1, limit1)) {
    return 0;
  }
  ExtendWideBlocks(s, k, ymin, ymax, w1);

  std::int32_t row1 = ymin;
  std::int32_t row2 = ymax;
  if (endType == 0) {
    TrimSegmentEnds(k, ymin, ymax, limit1);
    CleanKeptBlocks(p, s, k, ymin, ymax, LineColumnAtRow, limit1);
  } else if (endType == 1) {
    if (!DropEndBlocks(k, ymin, ymax)) return 0;
    CleanKeptBlocks(p, s, k, ymin, ymax, LineColumnAtRow, limit1);
    if (!AnyRowWithRuns(k, ymin, ymax)) return 0;
    FindOpenLineEnds(s, k, ymin, ymax, &row1, &row2);
  } else {
    if (!MarkEndBlocks(s, k, ymin, ymax, &row1, &row2, w1)) return 0;
    CleanKeptBlocks(p, s, k, ymin, ymax, LineColumnAtRow, limit1);
    if (!ResolveLineEnds(s, ymin, ymax, &row1, &row2)) return 0;
  }

  if (!RepairCrossings(p, s, k, ymin, ymax, limit1)) return 0;

  if (endType == 0) {
    row1 = ymin;
    while (row1 <= ymax && !RowHasRuns(k, row1)) ++row1;
    if (row1 > ymax) return 0;
    row2 = ymax;
    while (!RowHasRuns(k, row2)) --row2;
  }

  // The width across the line in tenths, and half of it along the rows: the ends move in to
  // where the stroke's caps begin.
  const std::int64_t absA = std::abs(std::int32_t(FigureFit.a));
  const std::int64_t normal = RoundedSquareRootWide(std::int64_t(FigureFit.a) * FigureFit.a +
                                                    std::int64_t(FigureFit.b) * FigureFit.b);
  const std::int64_t tenths = std::int64_t(w1) * 10 * absA / normal;
  *outWidth = ClampToInt16(tenths / 10 + (tenths % 10 >= 5 ? 1 : 0));
  const std::int64_t halfWidthAlongRows = (tenths * absA / normal) / 20;
  row1 += std::int32_t(halfWidthAlongRows);
  row2 -= std::int32_t(halfWidthAlongRows);
  *outY1 = ClampToInt16(row1);
  *outY2 = ClampToInt16(row2);
  *outX1 = ClampToInt16(LineColumnAtRow(row1));
  *outX2 = ClampToInt16(LineColumnAtRow(row2));

  ClearPPicture(p);
  ClearPPicture(s);
  return 1;
}
