#include "raster/r2vtool/short_bars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

// Beyond the pen's half width a line's pixels may stray this far (as the filled-shape pass
// counts them).
constexpr double kStray = 1;
// The least angle between the bar and the line, degrees: ink leaving a line at a shallower
// slant is a strip beside it, the wedge between converging strokes or a head's barb.
constexpr double kLeastSlant = 25;
// The share of the swept pen the ink must fill; none of the ink may lie outside it.
constexpr double kFilled = 0.9;
// A scanner's ragged edge, pixels: how deep into a stroke's rim its pixels may flip.
constexpr double kRagged = 1;
// How many pens the bar reaches from the line's axis at least: shorter is a lump, a head.
constexpr double kLeastPens = 2;
// How far, pixels, the ink poking through the line may lie beyond the bar's half pen across its
// fitted axis: half a pixel for a pixel centre inside the pen's rim, half for the axis standing
// off.
constexpr double kAxisOff = 1;

// Whether q lies farther than r from the segment a-b, as the correctly rounded distance says.
// The fits ask this of every pixel in a box, for every direction tried: the plain square of the
// offsets (a few roundings off) settles it unless it lies within a millionth of r squared, where
// only the careful root can.
bool FartherThan(R2vPoint q, R2vPoint a, R2vPoint b, double r) {
  const R2vPoint d = b - a;
  const double l2 = Dot(d, d);
  const double t = l2 > 0 ? std::clamp(Dot(q - a, d) / l2, 0.0, 1.0) : 0;
  const double dx = q.x - (a.x + d.x * t), dy = q.y - (a.y + d.y * t);
  if (r >= 1e-3 && r < 1e100) {
    const double square = dx * dx + dy * dy, r2 = r * r;
    if (square > r2 * (1 + 1e-6)) return true;
    if (square < r2 * (1 - 1e-6)) return false;
  }
  return std::hypot(dx, dy) > r;
}

// The bar along the unit direction v (pointing away from the line) that the ink would be:
// its pen is the ink's extent across v, its axis the middle of that extent.
struct Candidate {
  R2vBar bar;
  double inside = 0;  // share of the swept pen's pixel centres that are ink
  double insideCore = 0;  // the same share a ragged pixel inside the pen's rim
  double standing = 0;  // how many pens it stands out beyond the line's stroke
  bool spills = true;  // some of the ink lies beyond the swept pen
};

std::int64_t Key(R2vPoint q) { return (std::int64_t(q.y) << 32) + std::int64_t(q.x); }

// The most pixels of the ink's box read as a bitmap: a sprawling piece of ink is looked up in
// its sorted keys instead.
constexpr std::int64_t kMostBoxPixels = std::int64_t(1) << 22;

// The ink's pixels as a bit each over its box, pixels keyed as Key keys them: every direction
// tried asks about every pixel centre of its swept pen, and a search of the sorted keys for each
// cost more than the fit's own arithmetic. Without `bitmap`, the keys are searched.
class InkBox {
 public:
  InkBox(const std::vector<R2vPoint>& ink, const std::vector<std::int64_t>& keys, bool bitmap)
      : keys_(keys) {
    for (const R2vPoint& q : ink) {
      const std::int64_t x = std::int64_t(q.x), y = std::int64_t(q.y);
      left_ = std::min(left_, x), right_ = std::max(right_, x);
      top_ = std::min(top_, y), bottom_ = std::max(bottom_, y);
    }
    columns_ = right_ - left_ + 1;
    if (!bitmap || ink.empty() || columns_ * (bottom_ - top_ + 1) > kMostBoxPixels) return;
    bits_.assign(std::size_t((columns_ * (bottom_ - top_ + 1) + 63) / 64), 0);
    for (const R2vPoint& q : ink) {
      const std::size_t at = Index(std::int64_t(q.x), std::int64_t(q.y));
      bits_[at / 64] |= std::uint64_t(1) << (at % 64);
    }
  }
  // Whether the ink holds the pixel keyed as q.
  bool Has(R2vPoint q) const {
    if (bits_.empty()) return std::binary_search(keys_.begin(), keys_.end(), Key(q));
    const std::int64_t x = std::int64_t(q.x), y = std::int64_t(q.y);
    if (x < left_ || x > right_ || y < top_ || y > bottom_) return false;
    const std::size_t at = Index(x, y);
    return (bits_[at / 64] >> (at % 64) & 1) != 0;
  }

 private:
  std::size_t Index(std::int64_t x, std::int64_t y) const {
    return std::size_t((y - top_) * columns_ + (x - left_));
  }
  const std::vector<std::int64_t>& keys_;
  std::int64_t left_ = INT64_MAX, right_ = INT64_MIN, top_ = INT64_MAX, bottom_ = INT64_MIN;
  std::int64_t columns_ = 0;
  std::vector<std::uint64_t> bits_;
};

// The pixels of the ink at the ends of its rows, the first and last of each: along a row,
// (q - a).w for a fixed w grows (or falls) with the column as the computer rounds it, every step
// of it rounding a value that grows with the column, so the extremes of the ink's extents across
// and along any direction lie among them.
std::vector<R2vPoint> RowEnds(const std::vector<R2vPoint>& ink) {
  std::vector<R2vPoint> sorted = ink;
  std::sort(sorted.begin(), sorted.end(), [](R2vPoint p, R2vPoint q) {
    return p.y != q.y ? p.y < q.y : p.x < q.x;
  });
  std::vector<R2vPoint> ends;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const bool first = i == 0 || sorted[i - 1].y != sorted[i].y;
    const bool last = i + 1 == sorted.size() || sorted[i + 1].y != sorted[i].y;
    if (first || last) ends.push_back(sorted[i]);
  }
  return ends;
}

// The candidate for the ink `off` (`ends` holding its extremes in every direction, as RowEnds
// gives them, or all of it) off the line from a along u, n towards the ink, half its pen `half`:
// its bar, how far it stands out and whether the ink spills out of its swept pen. How much of
// the pen the ink fills is counted apart (CountFilled), only for the candidates chosen among.
Candidate Fit(const std::vector<R2vPoint>& off, const std::vector<R2vPoint>& ends, R2vPoint a,
              R2vPoint u, R2vPoint n, double half, R2vPoint v) {
  const R2vPoint w{-v.y, v.x};
  double low = 1e9, high = -1e9, far = -1e9;
  for (const R2vPoint& q : ends) {
    const double across = Dot(q - a, w);
    low = std::min(low, across), high = std::max(high, across);
    far = std::max(far, Dot(q - a, v));
  }
  Candidate c;
  const double width = high - low + 1, middle = (low + high) / 2;
  // The axis, points p with (p - a).w == middle, meets the line a + u t where t u.w == middle.
  const double uw = Dot(u, w);
  if (std::fabs(uw) < 1e-9) return c;
  const R2vPoint from = a + u * (middle / uw);
  const double reach = far + 0.5 - Dot(from - a, v);  // ink from the line's axis to the far rim
  const R2vPoint to = from + v * std::max(reach - width / 2, 0.0);
  c.bar = {from, to, width};
  const double vn = Dot(v, n);
  if (vn > 0) c.standing = (reach - (half + kStray) / vn) / width;
  // Ink beyond the swept pen rules the candidate out whatever it fills. The sides hold all of
  // it by the width's making; the far rim, read off the outermost pixel centres and half a
  // pixel, may fall up to half a pixel short of a round end's rim (a pixel is ink wherever its
  // centre lies inside), and the pixels on the round end's shoulders then lie just outside a pen
  // swept to the short end though they are the bar's own. The pen is swept that half pixel on.
  const double pen = width / 2;
  // The ends first: where ink spills, it mostly spills there.
  const R2vPoint rim = to + v * 0.5;
  for (const std::vector<R2vPoint>* pixels : {&ends, &off}) {
    for (const R2vPoint& q : *pixels) {
      if (FartherThan(q, from, rim, pen)) return c;
    }
  }
  c.spills = false;
  return c;
}

// The shares of the pixel centres of the candidate's pen, swept from the line's stroke to its
// far end, and of its core, that `box` holds (the line from a, n towards the ink, half its pen
// `half`).
void CountFilled(Candidate& c, const InkBox& box, R2vPoint a, R2vPoint n, double half) {
  const R2vPoint from = c.bar.from, to = c.bar.to;
  const double pen = c.bar.width / 2;
  const double left = std::min(from.x, to.x) - pen, right = std::max(from.x, to.x) + pen;
  const double top = std::min(from.y, to.y) - pen, bottom = std::max(from.y, to.y) + pen;
  // The core is the pen a ragged pixel inside its rim: a scanner's ragged edge flips pixels of
  // the rim either way and widens the extent across by one of them.
  const double core = std::max(pen - 0.5 - kRagged, 0.5);
  long inside = 0, cells = 0, insideCore = 0, coreCells = 0;
  for (double y = std::ceil(top); y <= bottom; ++y) {
    for (double x = std::ceil(left); x <= right; ++x) {
      const R2vPoint q{x, y};
      if (Dot(q - a, n) <= half + kStray || FartherThan(q, from, to, pen - 0.5)) continue;
      const bool black = box.Has(q);
      ++cells;
      inside += black;
      if (FartherThan(q, from, to, core)) continue;
      ++coreCells;
      insideCore += black;
    }
  }
  c.inside = cells > 0 ? double(inside) / double(cells) : 0;
  c.insideCore = coreCells > 0 ? double(insideCore) / double(coreCells) : 0;
}

// Whether white paper lies along both sides of the bar, a pixel beyond its pen, and beyond its
// far end, bar a sample in ten: a stroke standing free off the line, not a piece of a head or a
// wedge whose other ink lies against it. Sides are looked at only clear of the line's stroke.
bool StandsFree(const TPicture* picture, const R2vBar& bar, R2vPoint a, R2vPoint n, double half) {
  const double length = std::hypot(bar.to.x - bar.from.x, bar.to.y - bar.from.y);
  if (!(length > 0)) return false;
  const R2vPoint v = (bar.to - bar.from) * (1 / length), w{-v.y, v.x};
  const double beside = bar.width / 2 + 1;
  int looked = 0, inked = 0;
  auto look = [&](R2vPoint q) {
    if (Dot(q - a, n) <= half + kStray + 1) return;
    ++looked;
    inked += r2vInkAt(picture, q.x, q.y);
  };
  for (double t = 0; t <= length; t += 0.5) {
    const R2vPoint c = bar.from + v * t;
    look(c + w * beside);
    look(c - w * beside);
  }
  for (double s = -bar.width / 2; s <= bar.width / 2; s += 0.5) look(bar.to + v * beside + w * s);
  return looked > 0 && inked * 10 <= looked;
}

// Whether the pixels are one piece, neighbours across sides or corners (keys sorted).
bool OnePiece(const std::vector<R2vPoint>& pixels, const std::vector<std::int64_t>& keys) {
  std::vector<char> reached(pixels.size(), 0);
  std::vector<R2vPoint> stack{pixels.front()};
  reached[std::size_t(std::lower_bound(keys.begin(), keys.end(), Key(pixels.front())) -
                      keys.begin())] = 1;
  std::size_t count = 1;
  while (!stack.empty()) {
    const R2vPoint q = stack.back();
    stack.pop_back();
    for (double dy = -1; dy <= 1; ++dy) {
      for (double dx = -1; dx <= 1; ++dx) {
        const std::int64_t k = Key({q.x + dx, q.y + dy});
        const auto at = std::lower_bound(keys.begin(), keys.end(), k);
        if (at == keys.end() || *at != k || reached[std::size_t(at - keys.begin())]) continue;
        reached[std::size_t(at - keys.begin())] = 1;
        ++count;
        stack.push_back({q.x + dx, q.y + dy});
      }
    }
  }
  return count == pixels.size();
}

}  // namespace

R2vPrimitive r2vLineOfBar(const R2vBar& bar) {
  R2vPrimitive line{1, {}};
  line.data[0] = std::int32_t(std::lround(bar.from.x * kR2vUnit));
  line.data[1] = std::int32_t(std::lround(bar.from.y * kR2vUnit));
  line.data[2] = std::int32_t(std::lround(bar.to.x * kR2vUnit));
  line.data[3] = std::int32_t(std::lround(bar.to.y * kR2vUnit));
  line.data[4] = std::int32_t(std::lround(bar.width * kR2vUnit));
  return line;
}

namespace {

// r2vBarOffLine; `plain` measures every candidate on every pixel of the ink, counts every
// candidate's pen, searching the ink's sorted keys, and takes the best in the order tried.
std::optional<R2vBar> BarOffLine(const TPicture* picture, const std::vector<R2vPoint>& off,
                                 R2vPoint a, R2vPoint u, double length, double half,
                                 double thinnest, bool plain) {
  if (off.empty()) return std::nullopt;
  // The side of the line the ink lies on: all of it, or it is no bar leaving the line. The bar's
  // round end may poke through the line's stroke into the next row, or, for a bar wider than
  // the line, as far as its half pen beyond the axis; those pixels stay the line's.
  R2vPoint n{-u.y, u.x};
  double sum = 0;
  for (const R2vPoint& q : off) sum += Dot(q - a, n);
  if (sum < 0) n = n * -1;
  std::vector<R2vPoint> beyond, through;
  for (const R2vPoint& q : off) {
    const double across = Dot(q - a, n);
    (across > 0 ? beyond : through).push_back(q);
  }
  if (beyond.empty()) return std::nullopt;
  std::vector<std::int64_t> keys;
  for (const R2vPoint& q : beyond) keys.push_back(Key(q));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  if (keys.size() != beyond.size() || !OnePiece(beyond, keys)) return std::nullopt;
  // A bar lies a pen or more inside the line's ends, and no bar is thinner than `thinnest`: ink
  // nearer an end than that is no bar whatever direction it is fitted in, and the directions
  // need not be tried.
  for (const R2vPoint& q : beyond) {
    const double along = Dot(q - a, u);
    if (along < thinnest || along > length - thinnest) return std::nullopt;
  }
  // The direction along which the ink stands out farthest for its width among those filling
  // their swept pen: a bar's own axis. Only where no direction fills the whole pen, as when a
  // ragged edge took pixels off its rim or widened it, is the pen's core asked to be filled.
  std::vector<Candidate> fits;
  const std::vector<R2vPoint> ends = plain ? beyond : RowEnds(beyond);
  for (double degrees = kLeastSlant; degrees <= 180 - kLeastSlant; degrees += 1) {
    const double t = degrees * std::numbers::pi / 180;
    const R2vPoint v = u * std::cos(t) + n * std::sin(t);
    const Candidate c = Fit(beyond, ends, a, u, n, half, v);
    if (!c.spills) fits.push_back(c);
  }
  // The highest standing of those filling their pen, the first of equals in the order tried. Put
  // highest first (equals in the order tried; standings are finite, the ink and the line lying
  // on whole pixels and units), the first filling its pen is that one, and the pens of those
  // after it need not be counted.
  std::vector<std::size_t> order(fits.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  if (!plain) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
      return fits[i].standing > fits[j].standing;
    });
  }
  const InkBox box(beyond, keys, !plain);
  std::vector<char> counted(fits.size(), 0);
  std::optional<Candidate> best;
  for (const bool ragged : {false, true}) {
    for (const std::size_t k : order) {
      Candidate& c = fits[k];
      if (counted[k] == 0) CountFilled(c, box, a, n, half), counted[k] = 1;
      if ((ragged ? c.insideCore : c.inside) < kFilled) continue;
      if (!plain) {
        best = c;
        break;
      }
      if (!best || c.standing > best->standing) best = c;
    }
    if (best) break;
  }
  if (!best) return std::nullopt;
  const R2vBar& bar = best->bar;
  const double reach = std::hypot(bar.to.x - bar.from.x, bar.to.y - bar.from.y) + bar.width / 2;
  if (bar.width < thinnest || reach < kLeastPens * bar.width) return std::nullopt;
  // What pokes through the line's stroke is the bar's own round end, on its axis.
  const double along = std::hypot(bar.to.x - bar.from.x, bar.to.y - bar.from.y);
  if (!(along > 0)) return std::nullopt;
  const R2vPoint v = (bar.to - bar.from) * (1 / along);
  // Deeper than the next row, only a round end wider than the line reaches: no farther behind
  // where its axis meets the line's than its half pen. Every pixel poking through lies within
  // the half pen of the axis and kAxisOff: the fitted axis of a bar hardly longer than wide leans
  // a few degrees and stands off its true one across its foot.
  for (const R2vPoint& q : through) {
    const bool nextRow = -Dot(q - a, n) <= half + kStray + 0.5;
    const R2vPoint d = q - bar.from;
    const double across = std::fabs(Dot(d, {-v.y, v.x}));
    const double away = nextRow ? across : std::max(across, -Dot(d, v)) - 0.5;
    if (away > bar.width / 2 + kAxisOff) return std::nullopt;
  }
  // It meets the line between its ends, its whole pen on the line, and all of it lies beside
  // the line a pen or more inside its ends: at an end it is a head's barb beside the shaft, a
  // corner or a flag.
  const double foot = Dot(bar.from - a, u);
  if (foot < bar.width / 2 + kStray || foot > length - bar.width / 2 - kStray) return std::nullopt;
  for (const R2vPoint& q : beyond) {
    const double along = Dot(q - a, u);
    if (along < bar.width || along > length - bar.width) return std::nullopt;
  }
  // It meets the line on the line's ink, not across a gap the line runs over.
  if (!r2vInkAt(picture, bar.from.x, bar.from.y)) return std::nullopt;
  if (!StandsFree(picture, bar, a, n, half)) return std::nullopt;
  return bar;
}

}  // namespace

std::optional<R2vBar> r2vBarOffLine(const TPicture* picture, const std::vector<R2vPoint>& off,
                                    R2vPoint a, R2vPoint u, double length, double half,
                                    double thinnest) {
  return BarOffLine(picture, off, a, u, length, half, thinnest, false);
}

std::optional<R2vBar> r2vBarOffLineCountingEvery(const TPicture* picture,
                                                 const std::vector<R2vPoint>& off, R2vPoint a,
                                                 R2vPoint u, double length, double half,
                                                 double thinnest) {
  return BarOffLine(picture, off, a, u, length, half, thinnest, true);
}
