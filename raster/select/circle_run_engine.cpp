#include "raster/select/circle_run_engine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "raster/select/crossing_repair.h"
#include "raster/select/run_classification.h"

namespace {

enum HalfIndex { kLeft, kRight, kUpper, kLower };

// Rows of a ring passed by the first split and by the recheck: 0.8 r either side of each
// half's axis, about 53 degrees, so that neighbouring halves overlap.
std::int32_t SplitSpan(std::int32_t radius) { return radius * 8 / 10; }

struct Half {
  PPicture* source;
  PPicture* s;
  PPicture* k;
  bool transposed;
  std::int32_t side;
  // The two row intervals of the collection, then their hull as the half's range.
  RowRange a, b;
  std::int32_t first, last;
};

// Runs step on every half, left, right, upper, lower; the fit state's centre is exchanged for
// the transposed halves, so each step sees it in its own picture's coordinates.
template <typename Step>
int ForEachHalf(Half halves[4], Step step) {
  for (int i = 0; i < 4; ++i) {
    if (i == kUpper) SwapFitCentre();
    FigureFit.side = halves[i].side;
    if (!step(halves[i])) {
      if (i >= kUpper) SwapFitCentre();
      return 0;
    }
  }
  SwapFitCentre();
  return 1;
}

std::int64_t Squared(std::int64_t v) { return v * v; }

void SetRing(std::int64_t inner, std::int64_t outer) {
  FigureFit.innerBound = inner < 0 ? 0 : Squared(inner);
  FigureFit.outerBound = Squared(outer);
}

bool InRange(RowRange range, std::int32_t row) { return range.first <= row && row <= range.last; }

// Every drawn point lies within the band margin of the fitted circle, inside or outside.
bool DrawnPointsOnCircle(const std::int16_t xs[3], const std::int16_t ys[3],
                         std::int32_t bandMargin) {
  for (int i = 0; i < 3; ++i) {
    const std::int64_t d =
        RoundedSquareRootWide(Squared(std::int64_t(xs[i]) - FigureFit.centreColumn) +
                              Squared(std::int64_t(ys[i]) - FigureFit.centreRow));
    if (std::llabs(d - FigureFit.radius) > bandMargin) return false;
  }
  return true;
}

int RepairCrossings(Half& half, std::int32_t limit) {
  bool outOfMemory = false;
  IntersectionRecord* list = locate_intersects(
      half.source, half.s, half.k, std::int16_t(half.first), std::int16_t(half.last), &outOfMemory);
  if (outOfMemory) return 0;
  int done = AbsorbMergedBlocks(half.s, half.k, list);
  if (done) {
    CloseIntersectionRanges(half.s, std::int16_t(half.first), std::int16_t(half.last), list);
    done = RebuildCrossingPixels(half.s, half.k, limit, CircleColumnAtRow, list);
  }
  FreeIntersectionList(list);
  return done;
}

// Cuts off pieces shorter than the limit at the drawn arc's ends. The side of each drawn end is
// judged against the drawn centre, its window against the fitted one.
void TrimArcEnds(const Half halves[4], std::int16_t sx, std::int16_t sy, std::int16_t ex,
                 std::int16_t ey, std::int32_t cx0, std::int32_t cy0, std::int32_t span,
                 std::int32_t limit) {
  const std::int32_t cx = FigureFit.centreColumn;
  const std::int32_t cy = FigureFit.centreRow;
  const Half& left = halves[kLeft];
  const Half& right = halves[kRight];
  const Half& upper = halves[kUpper];
  const Half& lower = halves[kLower];
  const auto besideRow = [&](std::int32_t y) { return cy - span < y && y < cy + span; };
  const auto besideColumn = [&](std::int32_t x) { return cx - span < x && x < cx + span; };
  if (sx < cx0 && besideRow(sy)) {
    TrimArcEndStub(left.k, std::max<std::int32_t>(sy, left.first), std::min(left.last, cy + span),
                   limit);
  }
  if (ex < cx0 && besideRow(ey)) {
    TrimArcEndStub(left.k, std::min<std::int32_t>(left.last, ey), std::max(cy - span, left.first),
                   limit);
  }
  if (cx0 < sx && besideRow(sy)) {
    TrimArcEndStub(right.k, std::min<std::int32_t>(right.last, sy),
                   std::max(cy - span, right.first), limit);
  }
  if (cx0 < ex && besideRow(ey)) {
    TrimArcEndStub(right.k, std::max<std::int32_t>(ey, right.first),
                   std::min(right.last, cy + span), limit);
  }
  if (sy < cy0 && besideColumn(sx)) {
    TrimArcEndStub(upper.k, std::min<std::int32_t>(upper.last, sx),
                   std::max(cx - span, upper.first), limit);
  }
  if (ey < cy0 && besideColumn(ex)) {
    TrimArcEndStub(upper.k, std::max<std::int32_t>(ex, upper.first),
                   std::min(upper.last, cx + span), limit);
  }
  if (cy0 < sy && besideColumn(sx)) {
    TrimArcEndStub(lower.k, std::max<std::int32_t>(sx, lower.first),
                   std::min(lower.last, cx + span), limit);
  }
  if (cy0 < ey && besideColumn(ex)) {
    TrimArcEndStub(lower.k, std::min<std::int32_t>(lower.last, ex),
                   std::max(cx - span, lower.first), limit);
  }
}

std::int16_t ClampToInt16(std::int64_t value) {
  return std::int16_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                                               std::numeric_limits<std::int16_t>::max()));
}

// Searches the halves along the arc from one drawn end for the first kept row. ascending[h]
// says whether half h is walked toward growing rows; order lists the halves to visit from each
// quadrant of the end point.
bool SearchArcEnd(std::int32_t px, std::int32_t py, PPicture* const kept[4],
                  const HalfRanges& halves, const bool ascending[4], const int order[8],
                  int quadrant, std::int16_t* outX, std::int16_t* outY) {
  const std::int64_t cx = FigureFit.centreColumn;
  const std::int64_t cy = FigureFit.centreRow;
  const auto root = [](std::int64_t v) {
    return RoundedSquareRootWide(FigureFit.radiusSquared - v * v);
  };
  for (int visit = 0; visit < 5; ++visit) {
    const int half = order[quadrant + visit];
    const bool byRow = half == kLeft || half == kRight;
    // The drawn end's and the centre's coordinate along the half's rows.
    const std::int32_t p = byRow ? py : px;
    const std::int32_t c = std::int32_t(byRow ? cy : cx);
    const RowRange range = halves.ranges[half];
    const std::int32_t nearEnd = ascending[half] ? range.first : range.last;
    const std::int32_t farEnd = ascending[half] ? range.last : range.first;
    std::int32_t from = nearEnd;
    std::int32_t to = farEnd;
    if (visit == 0) from = ascending[half] ? std::max(p, c) : std::min(p, c);
    if (visit == 1) from = p;
    if (visit == 4) to = c;
    if (ascending[half] ? !(from < to) : !(to < from)) continue;
    std::int32_t u = 0;
    if (!FirstOccupiedRow(kept[half], from, to, &u)) continue;
    switch (half) {
      case kLeft:
        *outX = ClampToInt16(cx - root(u - cy));
        *outY = ClampToInt16(u);
        break;
      case kRight:
        *outX = ClampToInt16(cx + root(u - cy));
        *outY = ClampToInt16(u);
        break;
      case kUpper:
        *outX = ClampToInt16(u);
        *outY = ClampToInt16(cy - root(u - cx));
        break;
      default:
        *outX = ClampToInt16(u);
        *outY = ClampToInt16(cy + root(u - cx));
        break;
    }
    return true;
  }
  return false;
}

}  // namespace

int CollectCurveCandidates(PPicture* source, PPicture* firstHalf, PPicture* secondHalf,
                           std::int32_t centreColumn, std::int32_t centreRow, std::int32_t r0,
                           RowRange a, RowRange b, RowRange c, RowRange d,
                           WidthHistogram* histogram) {
  if (source == nullptr || r0 <= 0) return 1;
  const std::int32_t fromRow = std::min({a.first, b.first, c.first, d.first});
  const std::int32_t toRow = std::max({a.last, b.last, c.last, d.last});
  const std::int64_t cx = centreColumn;
  const std::int64_t cy = centreRow;
  std::int16_t first = 0;
  std::int16_t row = 0;
  std::int16_t length = 0;
  RewindPPictureToRow(source, std::int16_t(std::max(fromRow, 0)));
  while (NextPSlice(source, &first, &row, &length) != nullptr && row <= toRow) {
    const std::int64_t last = first + length - 1;
    const std::int64_t d1 = Squared(cx - first) + Squared(cy - row);
    const std::int64_t d2 = Squared(cx - last) + Squared(cy - row);
    const bool offRing = (d1 < FigureFit.innerBound && d2 < FigureFit.innerBound) ||
                         (d1 > FigureFit.outerBound && d2 > FigureFit.outerBound);
    PPicture* half = nullptr;
    std::int64_t index = 0;
    // Runs that end at least two columns short of the centre column, or start beyond it.
    if (first + length < cx) {
      if (InRange(a, row) || InRange(b, row)) half = firstHalf;
      index = (cx - last) * length / r0;
    } else if (first > cx) {
      if (InRange(c, row) || InRange(d, row)) half = secondHalf;
      index = length * (first - cx) / r0;
    }
    if (half == nullptr || offRing) continue;
    if (!BlackPSlice(half, first, row, length)) return 0;
    if (index < kWidthHistogramSize) histogram->counts[index] += 1;
  }
  return 1;
}

void TrimArcEndStub(PPicture* k, std::int32_t from, std::int32_t to, std::int32_t limit) {
  if (k == nullptr) return;
  const std::int32_t lastRow = k->rows - 1;
  std::int32_t stop = 0;
  const bool downward = from < to;
  if (downward) {
    if (to < 0) return;
    to = std::min(to, lastRow);
    stop = std::min(to, from < 0 ? limit : from + limit);
  } else {
    if (from < 0) return;
    to = std::max(to, 0);
    stop = std::max(std::min(from, lastRow) - limit, to);
  }
  if (from < 0 || from > lastRow || !RowHasRuns(k, from)) return;
  const std::int32_t step = downward ? 1 : -1;
  const auto before = [&](std::int32_t row) { return downward ? row < stop : row > stop; };
  for (std::int32_t row = from; before(row); row += step) {
    if (!RowHasRuns(k, row)) {
      stop = row;
      break;
    }
  }
  if (std::abs(stop - from) >= limit) return;
  for (std::int32_t row = from; before(row); row += step) DiscardRow(k, row);
}

int FirstOccupiedRow(const PPicture* k, std::int32_t from, std::int32_t to, std::int32_t* row) {
  if (k == nullptr) return 0;
  const std::int32_t lastRow = k->rows - 1;
  if (from < to) {
    to = std::min(to, lastRow);
    for (std::int32_t r = std::max(from, 0); r < to; ++r) {
      if (RowHasRuns(k, r)) {
        *row = r;
        return 1;
      }
    }
  } else {
    to = std::max(to, 0);
    for (std::int32_t r = std::min(from, lastRow); r > to; --r) {
      if (RowHasRuns(k, r)) {
        *row = r;
        return 1;
      }
    }
  }
  return 0;
}

void FindArcEndPoints(std::int16_t sx, std::int16_t sy, std::int16_t ex, std::int16_t ey,
                      PPicture* kl, PPicture* kr, PPicture* kt, PPicture* kb,
                      const HalfRanges& halves, std::int16_t* outStartX, std::int16_t* outStartY,
                      std::int16_t* outEndX, std::int16_t* outEndY) {
  PPicture* const kept[4] = {kl, kr, kt, kb};
  const std::int32_t cx = FigureFit.centreColumn;
  const std::int32_t cy = FigureFit.centreRow;
  // From the start the arc runs down the left half, up the right, leftward through the upper
  // and rightward through the lower half; the end is searched walking back along it.
  static constexpr bool kStartAscending[4] = {true, false, false, true};
  static constexpr bool kEndAscending[4] = {false, true, true, false};
  static constexpr int kStartOrder[8] = {kUpper, kLeft, kLower, kRight,
                                         kUpper, kLeft, kLower, kRight};
  static constexpr int kEndOrder[8] = {kLeft, kUpper, kRight, kLower,
                                       kLeft, kUpper, kRight, kLower};
  const int startQuadrant = sx < cx ? (sy < cy ? 0 : 1) : (sy < cy ? 3 : 2);
  const int endQuadrant = ex < cx ? (ey < cy ? 0 : 3) : (ey < cy ? 1 : 2);
  SearchArcEnd(sx, sy, kept, halves, kStartAscending, kStartOrder, startQuadrant, outStartX,
               outStartY);
  SearchArcEnd(ex, ey, kept, halves, kEndAscending, kEndOrder, endQuadrant, outEndX, outEndY);
}

std::int32_t SelectCurveRuns(PPicture* p, PPicture* pt, PPicture* sl, PPicture* sr, PPicture* st,
                             PPicture* sb, PPicture* kl, PPicture* kr, PPicture* kt, PPicture* kb,
                             std::int16_t sx, std::int16_t sy, std::int16_t mx, std::int16_t my,
                             std::int16_t ex, std::int16_t ey, std::int32_t cx0, std::int32_t cy0,
                             std::int16_t wholeCircle, std::int16_t bandMargin,
                             std::int16_t widthTolerance, SelectionEndType endType,
                             std::int16_t closing, std::int16_t* outStartX, std::int16_t* outStartY,
                             std::int16_t* outEndX, std::int16_t* outEndY, std::int32_t* outCentreX,
                             std::int32_t* outCentreY, std::int16_t* outRadius,
                             std::int16_t* outWidth) {
  const std::int64_t drawnRadius =
      RoundedSquareRootWide(Squared(std::int64_t(sx) - cx0) + Squared(std::int64_t(sy) - cy0));
  // Radii are 16-bit throughout; a larger circle cannot be fitted in any case.
  if (drawnRadius == 0 || drawnRadius > std::numeric_limits<std::int16_t>::max()) return 0;
  const auto r0 = std::int16_t(drawnRadius);
  const std::int16_t drawnX[3] = {sx, mx, ex};
  const std::int16_t drawnY[3] = {sy, my, ey};

  Half halves[4] = {{p, sl, kl, false, -1, {}, {}, 0, 0},
                    {p, sr, kr, false, +1, {}, {}, 0, 0},
                    {pt, st, kt, true, -1, {}, {}, 0, 0},
                    {pt, sb, kb, true, +1, {}, {}, 0, 0}};
  // In the transposed picture the coordinates are exchanged and so are start and end, which
  // keeps the arc's direction.
  if (wholeCircle) {
    ArcRowRanges(0, 0, 0, 0, cx0, cy0, &halves[kLeft].a, &halves[kLeft].b, &halves[kRight].a,
                 &halves[kRight].b, r0);
    ArcRowRanges(0, 0, 0, 0, cy0, cx0, &halves[kUpper].a, &halves[kUpper].b, &halves[kLower].a,
                 &halves[kLower].b, r0);
  } else {
    ArcRowRanges(sx, sy, ex, ey, cx0, cy0, &halves[kLeft].a, &halves[kLeft].b, &halves[kRight].a,
                 &halves[kRight].b, r0);
    ArcRowRanges(ey, ex, sy, sx, cy0, cx0, &halves[kUpper].a, &halves[kUpper].b, &halves[kLower].a,
                 &halves[kLower].b, r0);
  }

  if (closing != 0) {
    PPicture* scratch = sl != nullptr ? sl : sr;
    if (p != nullptr && scratch != nullptr && !ClosePPicture(p, scratch)) return 0;
    PPicture* transposedScratch = st != nullptr ? st : sb;
    if (pt != nullptr && transposedScratch != nullptr && !ClosePPicture(pt, transposedScratch)) {
      return 0;
    }
  }

  // First collection: runs that cut the drawn circle widened by the tolerance.
  WidthHistogram histogram;
  ClearWidthHistogram(&histogram);
  SetRing(r0 < widthTolerance ? -1 : r0 - widthTolerance, std::int64_t(r0) + widthTolerance);
  if (!CollectCurveCandidates(p, sl, sr, cx0, cy0, r0, halves[kLeft].a, halves[kLeft].b,
                              halves[kRight].a, halves[kRight].b, &histogram) ||
      !CollectCurveCandidates(pt, st, sb, cy0, cx0, r0, halves[kUpper].a, halves[kUpper].b,
                              halves[kLower].a, halves[kLower].b, &histogram)) {
    return 0;
  }
  for (Half& half : halves) {
    half.first = std::min(half.a.first, half.b.first);
    half.last = std::max(half.a.last, half.b.last);
  }
  const std::int32_t w0 = DominantWidth(&histogram);
  if (w0 > bandMargin * 3 / 2) return 0;
  const std::int32_t limit0 = w0 + 4;

  ResetMoments(kMomentsToThirdOrder);
  for (const Half& half : halves) AccumulateRunCentres(half.s, limit0, half.transposed);
  FitCircleToMoments(false);
  if (FigureFit.radius == 0 || !DrawnPointsOnCircle(drawnX, drawnY, bandMargin)) return 0;

  std::int32_t r = FigureFit.radius;
  std::int32_t h = (w0 + 1) / 2;
  std::int32_t span = SplitSpan(r);
  FigureFit.radiusSquared = Squared(r);
  SetRing(r - h - 4, r + h + 4);
  if (!ForEachHalf(halves, [&](Half& half) {
        return SplitRunsByFigure(half.s, half.k, FigureFit.centreRow - span,
                                 FigureFit.centreRow + span, limit0, RingRunTest);
      })) {
    return 0;
  }
  for (Half& half : halves) {
    const PPicture* picture = half.k != nullptr ? half.k : half.s;
    if (picture == nullptr) continue;
    half.first = std::max(half.first, 0);
    half.last = std::min<std::int32_t>(half.last, picture->rows - 1);
  }

  ClearWidthHistogram(&histogram);
  SetRing(r - h, r + h);
  if (!ForEachHalf(halves, [&](Half& half) {
        return MergeRowFragments(half.source, half.s, half.k, half.first, half.last, limit0,
                                 RingRunTest, &histogram);
      })) {
    return 0;
  }

  const std::int32_t w1 = DominantWidth(&histogram);
  const std::int32_t limit1 = w1 + 4;
  ResetMoments(kMomentsToThirdOrder);
  ForEachHalf(halves, [&](Half& half) {
    AccumulateKeptCentres(half.k, half.first, half.last, w1, half.transposed);
    return 1;
  });
  FitCircleToMoments(false);
  if (FigureFit.radius == 0 || !DrawnPointsOnCircle(drawnX, drawnY, bandMargin)) return 0;

  r = FigureFit.radius;
  h = (w1 + 1) / 2;
  span = SplitSpan(r);
  FigureFit.radiusSquared = Squared(r);
  SetRing(r - h - 3, r + h + 3);
  if (!ForEachHalf(halves,
                   [&](Half& half) {
                     return RecheckRunsAgainstFigure(
                         half.source, half.s, half.k, FigureFit.centreRow - span,
                         FigureFit.centreRow + span, limit1, RingRunTest);
                   }) ||
      !ForEachHalf(halves, [&](Half& half) {
        return ReassignShortBlocks(half.source, half.s, half.k, half.first, half.last, w1, limit1);
      })) {
    return 0;
  }
  ForEachHalf(halves, [&](Half& half) {
    ExtendWideBlocks(half.s, half.k, half.first, half.last, w1);
    return 1;
  });

  if (!wholeCircle) TrimArcEnds(halves, sx, sy, ex, ey, cx0, cy0, span, limit1);
  ForEachHalf(halves, [&](Half& half) {
    CleanKeptBlocks(half.source, half.s, half.k, half.first, half.last, CircleColumnAtRow, limit1);
    return 1;
  });
  if (!wholeCircle && (endType == 0 || endType == 1)) {
    HalfRanges ranges;
    for (int i = 0; i < 4; ++i) {
      ranges.ranges[i] = RowRange{ClampToInt16(halves[i].first), ClampToInt16(halves[i].last)};
    }
    FindArcEndPoints(sx, sy, ex, ey, kl, kr, kt, kb, ranges, outStartX, outStartY, outEndX,
                     outEndY);
  }
  if (!ForEachHalf(halves, [&](Half& half) { return RepairCrossings(half, limit1); })) return 0;

  *outWidth = std::int16_t(w1);
  *outCentreX = FigureFit.centreColumn;
  *outCentreY = FigureFit.centreRow;
  *outRadius = FigureFit.radius;
  return 1;
}
