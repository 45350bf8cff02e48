#include "raster/cleantool/line_tracks.h"

#include <algorithm>
#include <cmath>

#include "platform/heap/win32_heap.h"
#include "raster/picture/block_pool.h"
#include "raster/picture/row_access.h"

namespace {

// A black run {a, e exclusive} of one row.
struct Run {
  std::int32_t a, e;
};

// Sum of u * u for u = 0 .. k (and its continuation below 0), so that a run's sum of squares is
// the difference of two of them.
double SquaresTo(double k) { return k * (k + 1) * (2 * k + 1) / 6; }

// Runs followed from row to row, with the least-squares sums of their pixels taken from an
// origin of their own, so that long tracks keep their precision.
struct Track {
  Run last;
  std::int32_t firstRow, lastRow, minX, maxX, runs;
  std::int32_t x0, y0;
  double n, sx, sy, sxx, sxy, syy;

  void Start(Run run, std::int32_t y) {
    *this = Track{};
    firstRow = y;
    minX = run.a;
    maxX = run.e - 1;
    x0 = run.a;
    y0 = y;
    Add(run, y);
  }
  void Add(Run run, std::int32_t y) {
    const double p = run.a - x0, q = run.e - 1 - x0, m = run.e - run.a, v = y - y0;
    const double su = m * (p + q) / 2;
    n += m, sx += su, sy += m * v, sxx += SquaresTo(q) - SquaresTo(p - 1), sxy += v * su;
    syy += m * v * v;
    last = run;
    lastRow = y;
    minX = std::min(minX, run.a);
    maxX = std::max(maxX, run.e - 1);
    ++runs;
  }
  double MeanRun() const { return n / runs; }
};

enum class Axis { Horizontal, Vertical };

struct Limits {
  LineTrackLimits line;
  std::int32_t columns, rows;
  LineTrackSink sink;
  void* context;
};

// Hands the track over when it is a line: long, fitted tightly by a straight line, no thicker
// than a pen, within the angle; a track along the columns must hold a run in nearly every row.
void Finish(const Track& t, Axis axis, const Limits& limits) {
  const bool horizontal = axis == Axis::Horizontal;
  const std::int32_t length = horizontal ? t.maxX - t.minX + 1 : t.lastRow - t.firstRow + 1;
  if (length < limits.line.minimumLength) return;
  if (!horizontal && 10 * std::int64_t(t.runs) < 9 * std::int64_t(length)) return;
  const double mx = t.sx / t.n, my = t.sy / t.n;
  const double varX = t.sxx / t.n - mx * mx, varY = t.syy / t.n - my * my;
  const double cov = t.sxy / t.n - mx * my;
  const double along = horizontal ? varX : varY, across = horizontal ? varY : varX;
  if (along <= 0) return;
  const double slope = cov / along;
  const double angle = horizontal ? std::atan(slope) : -std::atan(slope);
  if (std::fabs(angle) > limits.line.maximumAngle) return;
  // Pixels across the line where it crosses a row or column, and the spread the fit leaves: a
  // straight stroke of w pixels spreads as w / sqrt(12); a curve, a blob or two lines more.
  const double thickness = horizontal ? t.n / length : t.n / t.runs;
  if (thickness > limits.line.widestPen) return;
  const double residual = std::max(across - cov * slope, 0.0);
  if (std::sqrt(12 * residual + 1) > thickness + 1.5) return;
  const std::int32_t reach = limits.line.widestPen + 2;
  const bool border = horizontal
                          ? t.minX <= reach || t.maxX >= limits.columns - 1 - reach
                          : t.firstRow <= reach || t.lastRow >= limits.rows - 1 - reach;
  limits.sink(LineTrack{angle, length, horizontal, t.x0 + mx, t.y0 + my, border}, limits.context);
}

// Pairs every run with the track it overlaps most (diagonal contact counts) when that track
// overlaps no other run more; trackOfRun gets the pairing, -1 where none. Tracks are in order of
// their last run's start, runs in row order.
void Pair(const Track* pool, const std::int32_t* tracks, std::int32_t trackCount, const Run* runs,
          std::int32_t runCount, std::int32_t* trackOfRun, std::int32_t* runOfTrack,
          std::int32_t* runScore, std::int32_t* trackScore) {
  std::fill(trackOfRun, trackOfRun + runCount, -1);
  std::fill(runScore, runScore + runCount, -1);
  std::fill(runOfTrack, runOfTrack + trackCount, -1);
  std::fill(trackScore, trackScore + trackCount, -1);
  std::int32_t j = 0;
  for (std::int32_t i = 0; i < trackCount; ++i) {
    const Run& last = pool[tracks[i]].last;
    while (j < runCount && runs[j].e < last.a) ++j;
    for (std::int32_t k = j; k < runCount && runs[k].a <= last.e; ++k) {
      const std::int32_t overlap = std::min(runs[k].e, last.e) - std::max(runs[k].a, last.a);
      if (overlap < 0) continue;
      if (overlap > trackScore[i]) trackScore[i] = overlap, runOfTrack[i] = k;
      if (overlap > runScore[k]) runScore[k] = overlap, trackOfRun[k] = i;
    }
  }
  for (std::int32_t k = 0; k < runCount; ++k) {
    if (trackOfRun[k] >= 0 && runOfTrack[trackOfRun[k]] != k) trackOfRun[k] = -1;
  }
}

// The tracks of one axis: a pool with its free slots, and the live ones in order of their last
// run's start (the next generation is built beside them).
struct TrackList {
  Track* pool;
  std::int32_t* free;
  std::int32_t freeCount;
  std::int32_t* live;
  std::int32_t* next;
  std::int32_t count;
};

struct Sweep {
  Limits limits;
  std::int32_t gap;  // rows a column track may miss where lines cross it
  std::int32_t capacity;
  TrackList lists[2];
  Run* runs[2];
  std::int32_t runCount[2];
  std::int32_t *trackOfRun, *runOfTrack, *runScore, *trackScore, *continuedBy;
};

bool Continues(const Track& t, Run run, Axis axis, std::int32_t widestPen) {
  const std::int32_t m = run.e - run.a;
  // A run as narrow as a pen and far shorter than a row track's runs is a crossing stroke
  // leaving it, and one far longer than a column track's is a crossing line.
  if (axis == Axis::Horizontal) return m > widestPen || 3 * m >= t.MeanRun();
  return m <= 3 * t.MeanRun() + 2;
}

void Advance(Sweep& s, Axis axis, std::int32_t y) {
  TrackList& list = s.lists[int(axis)];
  const Run* runs = s.runs[int(axis)];
  const std::int32_t runCount = s.runCount[int(axis)];
  Pair(list.pool, list.live, list.count, runs, runCount, s.trackOfRun, s.runOfTrack, s.runScore,
       s.trackScore);
  std::int32_t* continuedBy = s.continuedBy;
  std::fill(continuedBy, continuedBy + list.count, -1);
  for (std::int32_t k = 0; k < runCount; ++k) {
    const std::int32_t i = s.trackOfRun[k];
    if (i >= 0 && Continues(list.pool[list.live[i]], runs[k], axis, s.limits.line.widestPen)) {
      continuedBy[i] = k;
      s.trackOfRun[k] = list.live[i];  // from here on the slot, as the live list is compacted
    } else {
      s.trackOfRun[k] = -1;
    }
  }
  // Tracks left without a run end, except column tracks waiting across a gap while there is room;
  // they keep their order, and the tracks of this row's runs are merged in.
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < list.count; ++i) {
    const std::int32_t slot = list.live[i];
    if (continuedBy[i] >= 0) continue;
    const bool wait = axis == Axis::Vertical && y - list.pool[slot].lastRow <= s.gap &&
                      kept + runCount < s.capacity;
    if (wait) {
      list.live[kept++] = slot;
    } else {
      Finish(list.pool[slot], axis, s.limits);
      list.free[list.freeCount++] = slot;
    }
  }
  std::int32_t* next = list.next;
  std::int32_t out = 0, w = 0;
  for (std::int32_t k = 0; k < runCount; ++k) {
    std::int32_t slot;
    if (s.trackOfRun[k] >= 0) {
      slot = s.trackOfRun[k];
      list.pool[slot].Add(runs[k], y);
    } else {
      slot = list.free[--list.freeCount];
      list.pool[slot].Start(runs[k], y);
    }
    while (w < kept && list.pool[list.live[w]].last.a < runs[k].a) next[out++] = list.live[w++];
    next[out++] = slot;
  }
  while (w < kept) next[out++] = list.live[w++];
  std::swap(list.live, list.next);
  list.count = out;
}

}  // namespace

int FindLineTracks(TPicture* picture, std::int32_t firstColumn, std::int32_t firstRow,
                   std::int32_t lastColumn, std::int32_t lastRow, const LineTrackLimits& limits,
                   LineTrackSink sink, void* context) {
  firstColumn = std::max(firstColumn, 0);
  firstRow = std::max(firstRow, 0);
  lastColumn = std::min<std::int64_t>(lastColumn, std::int64_t(picture->columns) - 1);
  lastRow = std::min<std::int64_t>(lastRow, std::int64_t(picture->rows) - 1);
  if (firstColumn > lastColumn || firstRow > lastRow) return 1;
  HANDLE heap = CreateNamedHeap(0, "LineTracks");
  if (heap == nullptr) return 0;
  const std::int32_t width = lastColumn - firstColumn + 1;
  // A row holds at most width / 2 + 1 runs; column tracks waiting across a gap as many again.
  const std::int32_t runCapacity = width / 2 + 2, capacity = 2 * runCapacity;
  auto take = [&](std::size_t bytes) { return HeapAlloc(heap, 0, bytes); };
  Sweep s{};
  s.limits = Limits{limits, std::int32_t(picture->columns), std::int32_t(picture->rows), sink, context};
  s.gap = limits.widestPen;
  s.capacity = capacity;
  auto* sline = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * (std::size_t(width) + 5)));
  bool ok = sline != nullptr;
  for (auto& list : s.lists) {
    list.pool = static_cast<Track*>(take(sizeof(Track) * std::size_t(capacity)));
    list.free = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * std::size_t(capacity)));
    list.live = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * std::size_t(capacity)));
    list.next = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * std::size_t(capacity)));
    ok = ok && list.pool != nullptr && list.free != nullptr && list.live != nullptr &&
         list.next != nullptr;
    for (std::int32_t i = 0; ok && i < capacity; ++i) list.free[i] = capacity - 1 - i;
    list.freeCount = capacity;
  }
  for (auto& runs : s.runs) {
    runs = static_cast<Run*>(take(sizeof(Run) * std::size_t(runCapacity)));
    ok = ok && runs != nullptr;
  }
  s.trackOfRun = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * std::size_t(runCapacity)));
  s.runScore = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * std::size_t(runCapacity)));
  s.runOfTrack = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * std::size_t(capacity)));
  s.trackScore = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * std::size_t(capacity)));
  s.continuedBy = static_cast<std::int32_t*>(take(sizeof(std::int32_t) * std::size_t(capacity)));
  ok = ok && s.trackOfRun != nullptr && s.runScore != nullptr && s.runOfTrack != nullptr &&
       s.trackScore != nullptr && s.continuedBy != nullptr;
  if (ok) {
    // Runs of lines near the rows are long, of lines near the columns as wide as the pen.
    const std::int32_t longRun = std::max(4, limits.widestPen / 3);
    for (std::int32_t y = firstRow; y <= lastRow; ++y) {
      GetSlineTPicture(picture, std::uint32_t(y), sline, std::uint32_t(firstColumn),
                       std::uint32_t(lastColumn), nullptr);
      s.runCount[0] = s.runCount[1] = 0;
      for (const std::int32_t* r = sline; r[0] >= 0; r += 2) {
        const Run run{r[0], r[1]};
        if (run.e - run.a >= longRun) s.runs[0][s.runCount[0]++] = run;
        if (run.e - run.a <= limits.widestPen) s.runs[1][s.runCount[1]++] = run;
      }
      Advance(s, Axis::Horizontal, y);
      Advance(s, Axis::Vertical, y);
    }
    for (int axis = 0; axis < 2; ++axis) {
      const TrackList& list = s.lists[axis];
      for (std::int32_t i = 0; i < list.count; ++i) Finish(list.pool[list.live[i]], Axis(axis), s.limits);
    }
  }
  HeapDestroy(heap);
  return ok ? 1 : 0;
}
