#include "raster/r2vtool/stem_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "raster/r2vtool/drawing_scale.h"
#include "raster/r2vtool/filled_shapes_walk.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/r2vtool/runs_across_line.h"
#include "raster/r2vtool/short_bars.h"

namespace {

// Beyond the pen's half width a line's pixels may stray this far (as the filled-shape pass
// counts them): ink farther out is no part of its stroke.
constexpr double kStray = 1;
// The thinnest stem looked at (a 4 px pen's): thinner strokes are traced well by recognition.
constexpr double kThinnest = 3.5;
// How many times as wide as the line a stem is: a thick bar on a thin line, whose stub beyond
// the line's stroke is too short for its centre-line. The strokes of lettering, of like weight,
// meet with recognised pens up to 1.4 times one another's and are traced well.
constexpr double kThicker = 1.5;
// Cells of the index of lines, pixels.
constexpr double kCell = 64;
// How far, in the line's pens, ink off a line may reach from where it leaves the line and still
// be a stem recognition left no record of: a stub whose centre-line is shorter than the widths at
// its ends is taken into the junction, and a longer one is traced (a 0.35 mm stem 1/20 in long
// on a 0.18 mm line reaches 4.3 of the line's recorded pens at 150 dpi).
constexpr double kLostStemReach = 6;
// The least a stem stands out of the line it leaves, inches: a mark standing off a line less than
// that is a speck or a bump of the scan (a 1/30 in stem at 150 dpi stands out 5 px, over twice
// this; a speck on a scanned line 3 px at 400 dpi, under this).
constexpr double kLeastStemInches = 1.0 / 80;
// The fewest pixels of ink beyond a line's stroke a lost stem is fitted to: fewer (a speck, the
// corner of a marker) fit a bar in most directions, and tell none.
constexpr std::size_t kFewestStemPixels = 5;
// How deep beyond a line's stroke, pixels, ink facing a stem across the line is looked for: the
// other half of an arrowhead at 150 dpi lies a pixel or two beyond it.
constexpr double kBehindDepth = 2;

bool Plain(const R2vPrimitive& p) { return (p.kind & 15) == 1 && (p.kind & 16) == 0; }

struct Segment {
  R2vPoint a, b, u;
  double length, half;
};

std::optional<Segment> SegmentOf(const R2vPrimitive& p) {
  const R2vPoint a{p.data[0] / kR2vUnit, p.data[1] / kR2vUnit}, b{p.data[2] / kR2vUnit, p.data[3] / kR2vUnit};
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  if (!(length >= 1 && length < 1e6)) return std::nullopt;
  return Segment{a, b, (b - a) * (1 / length), length, p.data[4] / kR2vUnit / 2};
}

double DistanceToSegment(R2vPoint q, const Segment& s) {
  const double t = std::clamp(Dot(q - s.a, s.u), 0.0, s.length);
  const R2vPoint d = q - (s.a + s.u * t);
  return std::hypot(d.x, d.y);
}

// Squares of distances tell farther or nearer alike where they differ by more than their rounding
// can; this margin is far beyond it. Only the few too close to call need the exact distance.
constexpr double kSquareMargin = 1e-9;

// Whether (dx, dy) is longer than `limit`, exactly as std::hypot(dx, dy) > limit decides it, but
// without the library call where the squares settle it.
bool LongerThan(double dx, double dy, double limit) {
  const double square = dx * dx + dy * dy, limitSquare = limit * limit;
  if (square > limitSquare * (1 + kSquareMargin)) return true;
  if (square < limitSquare * (1 - kSquareMargin)) return false;
  return std::hypot(dx, dy) > limit;
}

// Whether q lies farther than `limit` from the segment, as DistanceToSegment(q, s) > limit.
bool FartherFromSegment(R2vPoint q, const Segment& s, double limit) {
  const double t = std::clamp(Dot(q - s.a, s.u), 0.0, s.length);
  const R2vPoint d = q - (s.a + s.u * t);
  return LongerThan(d.x, d.y, limit);
}

std::int64_t Key(double x, double y) {
  return (std::int64_t(std::floor(y)) << 32) + std::int64_t(std::floor(x) + 2147483648.0);
}

// The plain lines by the cells of their boxes.
class LineIndex {
 public:
  void Add(const Segment& s, int i) {
    const double pad = s.half + kStray;
    for (double y = std::floor((std::min(s.a.y, s.b.y) - pad) / kCell);
         y <= std::floor((std::max(s.a.y, s.b.y) + pad) / kCell); ++y) {
      for (double x = std::floor((std::min(s.a.x, s.b.x) - pad) / kCell);
           x <= std::floor((std::max(s.a.x, s.b.x) + pad) / kCell); ++x)
        cells_[Key(x, y)].push_back(i);
    }
  }
  const std::vector<int>& At(R2vPoint p) const {
    static const std::vector<int> none;
    const auto found = cells_.find(Key(std::floor(p.x / kCell), std::floor(p.y / kCell)));
    return found == cells_.end() ? none : found->second;
  }

 private:
  std::unordered_map<std::int64_t, std::vector<int>> cells_;
};

// The pixels of the picture some walk has followed, a bit each, and the list of those marked so
// that only they are cleared for the next walk: the walks beside every line of a page mark few
// pixels each, and a hash set of them cost more than the following itself.
class PixelMarks {
 public:
  explicit PixelMarks(const TPicture* picture)
      : columns_(picture->columns), bits_((std::size_t(picture->columns) * picture->rows + 63) / 64) {}
  // Marks the pixel (inside the picture); false when it was marked before.
  bool Insert(R2vPoint q) {
    const std::size_t at = std::size_t(q.y) * columns_ + std::size_t(q.x);
    std::uint64_t& word = bits_[at / 64];
    const std::uint64_t bit = std::uint64_t(1) << (at % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
    marked_.push_back(at);
    return true;
  }
  bool Has(R2vPoint q) const {
    const std::size_t at = std::size_t(q.y) * columns_ + std::size_t(q.x);
    return (bits_[at / 64] >> (at % 64) & 1) != 0;
  }
  void Clear() {
    for (const std::size_t at : marked_) bits_[at / 64] = 0;
    marked_.clear();
  }

 private:
  std::size_t columns_;
  std::vector<std::uint64_t> bits_;
  std::vector<std::size_t> marked_;
};

// The ink off the line's stroke joined to the seeds, followed 8-wise over black pixels farther
// than half the line's pen and a stray pixel from its centre-line, each pixel followed marked in
// `seen`, into `found`; empty when it runs to a pixel `tooFar` holds for or the seeds hold none.
// `stack` is the walk's own, handed in to be reused.
template <typename TooFar>
void InkOffLine(const TPicture* picture, const Segment& line, const std::vector<R2vPoint>& seeds,
                TooFar tooFar, PixelMarks& seen, std::vector<R2vPoint>& found,
                std::vector<R2vPoint>& stack) {
  const double stroke = line.half + kStray;
  auto off = [&](R2vPoint q) {
    return r2vInkAt(picture, q.x, q.y) && FartherFromSegment(q, line, stroke);
  };
  found.clear();
  stack.clear();
  for (const R2vPoint& s : seeds) {
    const R2vPoint q{r2vRoundHalfAway(s.x), r2vRoundHalfAway(s.y)};
    if (off(q) && seen.Insert(q)) stack.push_back(q);
  }
  while (!stack.empty()) {
    const R2vPoint q = stack.back();
    stack.pop_back();
    if (tooFar(q)) {
      found.clear();
      return;
    }
    found.push_back(q);
    // A neighbour followed already is not read again (most are: each pixel has eight).
    for (double dy = -1; dy <= 1; ++dy) {
      for (double dx = -1; dx <= 1; ++dx) {
        const R2vPoint r{q.x + dx, q.y + dy};
        if (!r2vInsidePicture(picture, r.x, r.y) || seen.Has(r)) continue;
        if (off(r) && seen.Insert(r)) stack.push_back(r);
      }
    }
  }
}

// Whether q lies farther than `reach` from `from`.
bool Beyond(R2vPoint q, R2vPoint from, double reach) {
  return LongerThan(q.x - from.x, q.y - from.y, reach);
}

// The bar the stem's ink is off the line, when the stem's end `near` lies on the line's stroke
// and the far end `far` beyond it.
std::optional<R2vBar> BarOfStem(const TPicture* picture, const Segment& line, R2vPoint near,
                                R2vPoint far, double pen, PixelMarks& seen) {
  const R2vPoint n{-line.u.y, line.u.x};
  const double across = Dot(near - line.a, n), farAcross = Dot(far - line.a, n);
  const double along = Dot(near - line.a, line.u);
  if (std::fabs(across) > pen + line.half + kStray || along <= 0 || along >= line.length)
    return std::nullopt;
  // The far end beyond the stroke; the near one may lie a little either side of the axis.
  if (std::fabs(farAcross) <= std::max(std::fabs(across), line.half + kStray)) return std::nullopt;
  const R2vPoint foot = line.a + line.u * along;
  const double side = farAcross > 0 ? 1 : -1;
  // From the stem's far half on its side, and from its round end poking through the line on
  // the other.
  std::vector<R2vPoint> seeds;
  const double length = std::hypot(far.x - near.x, far.y - near.y);
  for (double t = length / 2; t <= length; t += 0.5)
    seeds.push_back(near + (far - near) * (length > 0 ? t / length : 0));
  const double poke = pen / 2 + kStray;
  for (double y = std::floor(foot.y - poke); y <= foot.y + poke; ++y) {
    for (double x = std::floor(foot.x - poke); x <= foot.x + poke; ++x) {
      const R2vPoint q{x, y};
      if (Dot(q - line.a, n) * side < 0 && std::hypot(x - foot.x, y - foot.y) <= poke)
        seeds.push_back(q);
    }
  }
  const double reach = std::hypot(far.x - foot.x, far.y - foot.y) + pen + 2;
  // Ink running farther than that from the foot is no bar standing free.
  std::vector<R2vPoint> ink, stack;
  InkOffLine(
      picture, line, seeds, [&](R2vPoint q) { return Beyond(q, foot, reach); }, seen, ink, stack);
  seen.Clear();
  if (ink.empty()) return std::nullopt;
  const std::optional<R2vBar> bar =
      r2vBarOffLine(picture, ink, line.a, line.u, line.length, line.half);
  if (!bar || std::hypot(bar->to.x - far.x, bar->to.y - far.y) > pen) return std::nullopt;
  // The same stroke, leaning: the stem's middle lies on the bar's pen (a stroke of the same ink
  // leaving it at a corner, a letter's foot beside its stem, lies off it).
  const double barLength = std::hypot(bar->to.x - bar->from.x, bar->to.y - bar->from.y);
  if (!(barLength > 0)) return std::nullopt;
  const Segment axis{bar->from, bar->to, (bar->to - bar->from) * (1 / barLength), barLength, 0};
  if (DistanceToSegment((near + far) * 0.5, axis) > bar->width / 2 + kStray) return std::nullopt;
  return bar;
}

// Whole numbers from `least` to `most` counted by value: the median of a line's readings across
// it without keeping and sorting one reading per pixel along it. The readings span a few pixels,
// so the counts are few.
class WholeTally {
 public:
  WholeTally(std::int64_t least, std::int64_t most)
      : least_(least), counts_(std::size_t(most - least + 1), 0) {}
  void Add(std::int64_t v) {
    ++counts_[std::size_t(v - least_)];
    ++total_;
  }
  bool Empty() const { return total_ == 0; }
  // The reading at rank total / 2 of them in order (of an even count, the upper of the middle
  // two); of some.
  std::int64_t Median() const {
    std::size_t rank = total_ / 2;
    std::size_t i = 0;
    while (rank >= counts_[i]) rank -= counts_[i++];
    return least_ + std::int64_t(i);
  }

 private:
  std::int64_t least_;
  std::vector<std::size_t> counts_;
  std::size_t total_ = 0;
};

// The line's stroke as its ink lies: recognition's record of a thin line may stand half a pixel
// off its ink and round its pen up to the next whole pixel, which at 1 or 2 px is a stroke
// twice as wide as drawn. Across the line at every pixel along it, the black run through the
// axis, stepping a pixel at a time across; the commonest reading (the median) of its middle and
// its width places the stroke. The record as it is where the axis lies on no ink.
Segment StrokeOfInk(const TPicture* picture, const Segment& line) {
  const R2vPoint n{-line.u.y, line.u.x};
  // Twice the middle and the width, whole numbers of pixels both. A run reaches at most a step
  // beyond `most` either way, and no farther than the picture's ink does.
  const double most = 2 * line.half + kStray;
  const auto reach =
      std::int64_t(std::min(std::ceil(most), double(picture->columns) + picture->rows)) + 1;
  WholeTally middles(-2 * reach, 2 * reach), widths(1, 2 * reach + 1);
  std::vector<R2vRunAcross> runs;
  r2vRunsAcrossLine(picture, line.a, line.u, line.length, most, runs);
  for (const R2vRunAcross& run : runs) {
    middles.Add(std::int64_t(run.low + run.high));
    widths.Add(std::int64_t(run.high - run.low + 1));
  }
  if (middles.Empty()) return line;
  const double shift = double(middles.Median()) / 2, half = double(widths.Median()) / 2;
  return Segment{line.a + n * shift, line.b + n * shift, line.u, line.length, half};
}

// How far the ink (on `side` of the line) stands out of the line's own stroke, pixels: from the
// stroke's edge to the far rim of its outermost pixel.
double StandsOut(const Segment& line, const std::vector<R2vPoint>& ink, double side) {
  const R2vPoint n{-line.u.y, line.u.x};
  double farthest = 0;
  for (const R2vPoint& q : ink) farthest = std::max(farthest, side * Dot(q - line.a, n));
  return farthest + 0.5 - line.half;
}

// Whether some primitive but `self` takes the pixel q.
bool TakenByOther(const std::vector<R2vPrimitive>& primitives,
                  const filled_shapes::Places& places, R2vPoint q, int self) {
  for (const int k : places.At(q.x, q.y)) {
    if (k != self && places.Near(k, q) && filled_shapes::Accounts(primitives[std::size_t(k)], q))
      return true;
  }
  return false;
}

// Whether some primitive but `self` takes a pixel of the ink.
bool TakenByOther(const std::vector<R2vPrimitive>& primitives,
                  const filled_shapes::Places& places, const std::vector<R2vPoint>& ink,
                  int self) {
  return std::any_of(ink.begin(), ink.end(), [&](R2vPoint q) {
    return TakenByOther(primitives, places, q, self);
  });
}

// Whether ink beyond the line's stroke on the side away from `ink` (which lies on `side`) faces it
// across the line: a filled shape the line runs into or through (an arrowhead, a dot, whatever
// primitive was made for its other half) spreads both ways, where a stem (the bar the ink is)
// leaves it on one side only.
bool SpreadsBehind(const TPicture* picture, const Segment& line,
                   const std::vector<R2vPoint>& ink, double side, const R2vBar& bar) {
  double first = line.length, last = 0;
  for (const R2vPoint& q : ink) {
    const double along = Dot(q - line.a, line.u);
    first = std::min(first, along), last = std::max(last, along);
  }
  const R2vPoint n{-line.u.y, line.u.x};
  // The pixel centres in a band kBehindDepth deep beyond the stroke behind the line, but for the
  // stem's own round end poking through the line about its foot.
  const double poke = bar.width / 2 + kStray;
  const double near = line.half + kStray, far = near + kBehindDepth;
  const double from = std::max(first, 0.0), to = std::min(last, line.length);
  const R2vPoint corners[] = {line.a + line.u * from - n * (side * near),
                              line.a + line.u * from - n * (side * far),
                              line.a + line.u * to - n * (side * near),
                              line.a + line.u * to - n * (side * far)};
  double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (const R2vPoint& c : corners) {
    left = std::min(left, c.x), right = std::max(right, c.x);
    top = std::min(top, c.y), bottom = std::max(bottom, c.y);
  }
  for (double y = std::ceil(top); y <= bottom; ++y) {
    for (double x = std::ceil(left); x <= right; ++x) {
      const R2vPoint q{x, y};
      const double across = -side * Dot(q - line.a, n), along = Dot(q - line.a, line.u);
      if (across <= near || across > far || along < from || along > to) continue;
      if (std::hypot(x - bar.from.x, y - bar.from.y) <= poke) continue;
      if (r2vInkAt(picture, x, y)) return true;
    }
  }
  return false;
}

// Recognition takes the stub of a stem no longer than the widths at its two ends for part of the
// junction and keeps no record of it (at 150 dpi a 0.35 mm stem 1/30 in long on a 0.18 mm line):
// ink off a line's stroke that no primitive takes, reaching no farther than kLostStemReach of the
// line's pens from the line, that is a bar leaving the line no thinner than the line's own pen, is
// that stem, and is written as a line.
void AddLostStems(std::vector<R2vPrimitive>& primitives,
                  const std::vector<std::optional<Segment>>& segments, const TPicture* picture,
                  PixelMarks& looked) {
  filled_shapes::Places places;
  places.Cover(picture->columns, picture->rows);
  for (std::size_t i = 0; i < primitives.size(); ++i) places.Add(primitives, int(i));
  std::vector<R2vPoint> seed(1), ink, stack;
  std::vector<char> inkBeside;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (!segments[i]) continue;
    const Segment line = StrokeOfInk(picture, *segments[i]);
    const R2vPoint n{-line.u.y, line.u.x};
    const double pen = 2 * line.half, recorded = 2 * segments[i]->half;
    const double beyond = line.half + kStray + 1;
    const double least = r2vPixelsOfInches(picture, kLeastStemInches);
    looked.Clear();
    for (const double side : {1.0, -1.0}) {
      r2vInkBesideLine(picture, line.a, line.u, line.length, side * beyond, inkBeside);
      std::size_t step = 0;
      for (double t = 0; t <= line.length; ++t) {
        if (inkBeside[step++] == 0) continue;
        const R2vPoint at = line.a + line.u * t + n * (side * beyond);
        const R2vPoint q{r2vRoundHalfAway(at.x), r2vRoundHalfAway(at.y)};
        if (looked.Has(q) || TakenByOther(primitives, places, q, int(i))) continue;
        // Ink is followed once, from the first pixel beside the line that meets it, and no
        // farther than twice the reach from there (beyond which no foot's reach holds it); a stem
        // short enough to be lost lies within reach of the foot nearest its middle.
        const double reach = kLostStemReach * recorded;
        seed[0] = q;
        InkOffLine(
            picture, line, seed, [&](R2vPoint p) { return Beyond(p, q, 2 * reach); }, looked, ink,
            stack);
        if (!ink.empty()) {
          R2vPoint middle{0, 0};
          for (const R2vPoint& p : ink) middle = middle + p;
          middle = middle * (1.0 / double(ink.size()));
          const R2vPoint nearest = line.a + line.u * Dot(middle - line.a, line.u);
          auto outOfReach = [&](R2vPoint p) { return Beyond(p, nearest, reach); };
          if (std::any_of(ink.begin(), ink.end(), outOfReach)) ink.clear();
        }
        // Ink standing out too little is no stem whatever bar it is, and the bar is costly.
        if (ink.size() < kFewestStemPixels || StandsOut(line, ink, side) < least ||
            TakenByOther(primitives, places, ink, int(i)))
          continue;
        const std::optional<R2vBar> bar =
            r2vBarOffLine(picture, ink, line.a, line.u, line.length, line.half, pen);
        if (!bar || SpreadsBehind(picture, line, ink, side, *bar)) continue;
        primitives.push_back(r2vLineOfBar(*bar));
        places.Add(primitives, int(primitives.size()) - 1);
      }
    }
  }
}

}  // namespace

void r2vFitStemsToTheirInk(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  if (picture == nullptr) return;
  LineIndex index;
  PixelMarks marks(picture);
  std::vector<std::optional<Segment>> segments(primitives.size());
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    if (!Plain(primitives[i])) continue;
    segments[i] = SegmentOf(primitives[i]);
    if (segments[i]) index.Add(*segments[i], int(i));
  }
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    if (!segments[i] || 2 * segments[i]->half < kThinnest) continue;
    const Segment stem = *segments[i];
    std::optional<R2vBar> bar;
    for (int end = 0; end < 2 && !bar; ++end) {
      const R2vPoint near = end == 0 ? stem.a : stem.b, far = end == 0 ? stem.b : stem.a;
      for (const int k : index.At(near)) {
        if (std::size_t(k) == i || !segments[std::size_t(k)]) continue;
        const Segment& line = *segments[std::size_t(k)];
        if (line.length <= stem.length || stem.half < kThicker * line.half) continue;
        bar = BarOfStem(picture, line, near, far, 2 * stem.half, marks);
        if (bar) break;
      }
    }
    if (!bar) continue;
    const R2vPrimitive fitted = r2vLineOfBar(*bar);
    std::copy(fitted.data, fitted.data + 5, primitives[i].data);
  }
  AddLostStems(primitives, segments, picture, marks);
}
