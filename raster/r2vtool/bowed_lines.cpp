#include "raster/r2vtool/bowed_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/axis_looks.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

// Pixels beyond the half pen that the look across reaches on either side.
constexpr double kReach = 3;
// Pixels beyond the half pen within which no ink across makes a look white paper.
constexpr double kWhiteReach = 1;
// Pixels the ink across may be wider than the pen and still be the line's own stroke.
constexpr double kWiderThanPen = 2;
// Pixels the ink across may differ from its usual width along the line and still show its centre.
constexpr double kWidthSlack = 1;
// Pixels between the looks across, along the line.
constexpr double kStepAlong = 2;
// The stretch a departure must hold over, in pens, and at the least the looks across (kStepAlong
// apart) that averaged together stand against a ragged edge's pixels: a count of pixel readings,
// the same at every resolution (a stretch in inches left more long lines' ends off their ink at
// 600 dpi).
constexpr double kStretchPens = 10;
constexpr double kLeastLooks = 30;
// Pixels: the least departure that splits a line.
constexpr double kLeastDeparture = 1;
// Pixels: how far a straight stroke's own pixels stand off its centre-line. A line a little off
// the level or the upright steps a pixel every 1/tan(angle) px, and a stretch between two steps
// reads the row's middle, up to half a pixel off the line; its ends read at a row each may put the
// chord between them a pixel off the rows in between. A reading is good to a quarter pixel more.
constexpr double kStaircase = 0.5 + kInkLookStep / 2;
// Pixels: the most a straight stroke's readings on the two sides of a gap differ by, each read on
// a row of its staircase: a row, and a reading's quarter. A step of the stroke is more.
constexpr double kStaircaseStep = 1 + kInkLookStep / 2;

struct Sample {
  double t, d, width;
};

// Whether a run across the line may be its own stroke: within the half pen and a pixel of the
// centre-line, no wider than the pen and the slack, and not cut by the reach (its middle is
// unknown).
bool OwnStroke(const InkRun& r, double pen) {
  return !r.Cut() && r.Width() <= pen + kWiderThanPen && r.Off() <= pen / 2 + 1;
}

// The middle of the line's own ink across it at `at`, as an offset along `normal`: the run
// nearest the centre-line that OwnStroke takes; none where the ink there is no stroke of the
// line's pen (white, a crossing, a junction).

std::optional<Sample> InkMiddle(const TPicture* picture, R2vPoint at, R2vPoint normal, double pen) {
  const auto run = InkAcrossNearestRun(picture, at.x, at.y, normal.x, normal.y, pen / 2 + kReach,
                                       [&](const InkRun& r) { return OwnStroke(r, pen); });
  if (!run) return std::nullopt;
  return Sample{0, run->Middle(), run->Width()};
}

// The same at a + u t of a level or upright line, from its looks gathered by whole pixels.
std::optional<Sample> InkMiddleOnAxis(const TPicture* picture, R2vPoint a, R2vPoint u,
                                      const R2vAxisLooks& axis, double t, double pen) {
  InkNearestRun nearest;
  InkAcrossRunsOfLooks(r2vAxisLooksAt(picture, a, u, axis, t), axis.inside, axis.count, axis.from,
                       [&](const InkRun& r) {
                         if (OwnStroke(r, pen)) nearest.Offer(r);
                       });
  if (!nearest.run) return std::nullopt;
  return Sample{0, nearest.run->Middle(), nearest.run->Width()};
}

// The straight fit of the samples' centres along the line: its value at t and its slope (their
// mean and no slope where they all stand at one place); `from` to `to` is not empty.
struct Fit {
  double at, slope;
};

template <typename Samples>
Fit FitOf(Samples from, Samples to, double t) {
  double n = 0, st = 0, sd = 0, stt = 0, std_ = 0;
  for (auto s = from; s != to; ++s) {
    const double x = s->t - t;
    n += 1, st += x, sd += s->d, stt += x * x, std_ += x * s->d;
  }
  const double det = n * stt - st * st;
  if (!(det > 0)) return {sd / n, 0};
  // The fit's value at t itself (x = 0).
  return {(stt * sd - st * std_) / det, (n * std_ - st * sd) / det};
}

template <typename Samples>
double FitAt(Samples from, Samples to, double t) {
  return FitOf(from, to, t).at;
}

// The ink's centre at t: the straight fit of the samples within `stretch` of it (half a stretch
// each side); none where too few of them were read. Asked at t never falling, as a line's centres
// are read along it, the samples within reach slide along with t, not searched for afresh.
class SlidingCentre {
 public:
  using Samples = std::vector<Sample>::const_iterator;
  SlidingCentre(Samples first, Samples last, double stretch)
      : from_(first), to_(first), last_(last), stretch_(stretch) {}

  std::optional<double> At(double t) {
    while (from_ != last_ && from_->t < t - stretch_ / 2) ++from_;
    to_ = std::max(to_, from_);
    while (to_ != last_ && !(t + stretch_ / 2 < to_->t)) ++to_;
    if (to_ - from_ < stretch_ / kStepAlong / 2) return std::nullopt;
    return FitAt(from_, to_, t);
  }

 private:
  Samples from_, to_, last_;
  double stretch_;
};

struct Vertex {
  double t, d;
  // Whether the stroke is plain about it (read at its own width on every look within a pen and
  // the reach): a split there leaves the joint of two lines on the stroke alone, away from the
  // heads and strokes that meet it.
  bool plain;
};

// The line's direction and normal on the picture, and the stretch its centres are smoothed over.
struct Axes {
  R2vPoint u, normal;
  double stretch;
  // The coordinate across the pixel rows (or columns) the line runs along of the point at t along
  // it and d across it.
  double Across(const Vertex& v) const {
    return std::fabs(u.x) >= std::fabs(u.y) ? u.y * v.t + normal.y * v.d
                                            : u.x * v.t + normal.x * v.d;
  }
};

// Whether the centres from a to b are a straight stroke's pixel staircase, its rows two stretches
// long or more. Across the pixel rows (or columns) the line runs along, each averaged over a
// stretch (a ragged edge's readings wander a little either way), they step one way only, never
// back by a pixel row (a bow goes out and comes back; the readings are good to a quarter pixel),
// a row at a time, and one straight line holds them within kStaircase of it: the half width of
// the narrowest band holding them, over every slope (the band's width is convex in its slope, and
// the slopes worth trying lie within the steepest the centres show between neighbours).
bool Staircase(const std::vector<Vertex>& centres, std::size_t a, std::size_t b, const Axes& axes) {
  // Rows shorter than two stretches are smoothed into a slant by the readings' fit: such a line's
  // centres show its bows as they are.
  const double slope = std::min(std::fabs(axes.u.x), std::fabs(axes.u.y)) /
                       std::max(std::fabs(axes.u.x), std::fabs(axes.u.y));
  if (2 * axes.stretch * slope > 1) return false;
  std::vector<double> across, mean;
  for (std::size_t i = a; i <= b; ++i) across.push_back(axes.Across(centres[i]));
  std::size_t from = 0, to = 0;
  double sum = 0;
  for (std::size_t i = 0; i < across.size(); ++i) {
    const double t = centres[a + i].t;
    while (to < across.size() && centres[a + to].t <= t + axes.stretch / 2) sum += across[to++];
    while (centres[a + from].t < t - axes.stretch / 2) sum -= across[from++];
    mean.push_back(sum / double(to - from));
  }
  const double back = 1 - kInkLookStep / 2;
  double highest = mean[0], lowest = mean[0];
  bool rises = true, falls = true;
  for (const double m : mean) {
    rises = rises && m >= highest - back;
    falls = falls && m <= lowest + back;
    highest = std::max(highest, m), lowest = std::min(lowest, m);
  }
  if (!rises && !falls) return false;
  // Its rows are a stretch long or more (a line steeper reads smooth over a stretch): it climbs a
  // row at a time, no more than kStaircaseStep over a stretch (a stroke stepping sideways under a
  // head climbs more at once).
  for (std::size_t i = 0, j = 0; i < mean.size(); ++i) {
    while (j + 1 < mean.size() && centres[a + j + 1].t <= centres[a + i].t + axes.stretch) ++j;
    if (std::fabs(mean[j] - mean[i]) > kStaircaseStep) return false;
  }
  const auto halfWidth = [&](double slope) {
    double lo = mean[0] - slope * centres[a].t, hi = lo;
    for (std::size_t i = 1; i < mean.size(); ++i) {
      const double r = mean[i] - slope * centres[a + i].t;
      lo = std::min(lo, r), hi = std::max(hi, r);
    }
    return (hi - lo) / 2;
  };
  double steepest = 0;
  for (std::size_t i = 0; i + 1 < mean.size(); ++i) {
    const double dt = centres[a + i + 1].t - centres[a + i].t;
    if (dt > 0) steepest = std::max(steepest, std::fabs(mean[i + 1] - mean[i]) / dt);
  }
  // Golden-section search of the convex width over [-steepest, steepest].
  constexpr double kGolden = 0.6180339887498949;
  constexpr int kRounds = 48;
  double lo = -steepest, hi = steepest;
  double m1 = hi - kGolden * (hi - lo), m2 = lo + kGolden * (hi - lo);
  double w1 = halfWidth(m1), w2 = halfWidth(m2);
  for (int round = 0; round < kRounds; ++round) {
    if (w1 <= w2) {
      hi = m2, m2 = m1, w2 = w1, m1 = hi - kGolden * (hi - lo), w1 = halfWidth(m1);
    } else {
      lo = m1, m1 = m2, w1 = w2, m2 = lo + kGolden * (hi - lo), w2 = halfWidth(m2);
    }
  }
  return std::min(w1, w2) <= kStaircase;
}

// Splits [a, b] where the smoothed centre leaves their chord most, while both sides stay `shortest`
// long; the vertices between go to `out` in order.
void Split(const std::vector<Vertex>& centres, std::size_t a, std::size_t b, double limit,
           double shortest, std::vector<Vertex>& out) {
  const Vertex& va = centres[a];
  const Vertex& vb = centres[b];
  double worst = limit;
  std::size_t at = 0;
  for (std::size_t i = a + 1; i < b; ++i) {
    const Vertex& v = centres[i];
    if (!v.plain || v.t - va.t < shortest || vb.t - v.t < shortest) continue;
    const double chord = va.d + (vb.d - va.d) * (v.t - va.t) / (vb.t - va.t);
    if (std::fabs(v.d - chord) > worst) worst = std::fabs(v.d - chord), at = i;
  }
  if (at == 0) return;
  Split(centres, a, at, limit, shortest, out);
  out.push_back(centres[at]);
  Split(centres, at, b, limit, shortest, out);
}

// Whether no ink lies across the line at `at` within its half pen and a pixel.
bool WhiteAcross(const TPicture* picture, R2vPoint at, R2vPoint normal, double pen) {
  return !InkAcrossAny(picture, at.x, at.y, normal.x, normal.y, pen / 2 + kWhiteReach);
}

// The ink's centre at the line's end `end` (0 or the length), read off the line's own stroke
// nearest that end: a straight fit of the first stretch of samples met going in from the end that
// are as wide as the stroke mostly is there (a scan's stroke thickens and thins along a long line),
// carried out to the end itself. The ink at an end is often not the line's own (the rule it ends
// on, a barline, a head): the fit reads the stroke just clear of it. A scan's stroke may also wear
// a fringe a row or two deep along one side for part of that stretch, inside the pen: the fit then
// moves across by the median of how far the middles of all the line's readings over the stretch
// nearest the end stand off it, so the end stands on the ink as it runs along most of that stretch
// and the pen takes the fringe with the core. None where too few samples of the stroke's width lie
// within two stretches of the end.
std::optional<double> EndCentre(const std::vector<Sample>& read, const std::vector<double>& white,
                                double end, double stretch) {
  std::vector<Sample> near;
  for (const Sample& s : read) {
    if (std::fabs(s.t - end) <= 2 * stretch) near.push_back(s);
  }
  const auto wanted = static_cast<std::size_t>(stretch / kStepAlong);
  if (near.size() < wanted / 2) return std::nullopt;
  if (end > 0) std::reverse(near.begin(), near.end());
  const std::vector<Sample> last(near.begin(),
                                 near.begin() + std::ptrdiff_t(std::min(wanted, near.size())));
  std::vector<double> widths;
  for (const Sample& s : near) widths.push_back(s.width);
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2),
                   widths.end());
  const double usual = widths[widths.size() / 2];
  std::erase_if(near, [&](const Sample& s) { return std::fabs(s.width - usual) > kWidthSlack; });
  if (near.size() > wanted) near.resize(wanted);
  if (near.size() < wanted / 2) return std::nullopt;
  // A line that runs over white near its end (across gaps between strokes it joined) has no one
  // stroke there to centre it on.
  const double span = std::fabs(near.back().t - end);
  for (const double t : white) {
    if (std::fabs(t - end) <= span) return std::nullopt;
  }
  const Fit fit = FitOf(near.begin(), near.end(), end);
  std::vector<double> off;
  for (const Sample& s : last) off.push_back(s.d - (fit.at + fit.slope * (s.t - end)));
  std::nth_element(off.begin(), off.begin() + std::ptrdiff_t(off.size() / 2), off.end());
  return fit.at + off[off.size() / 2];
}

// Where a line's stroke steps sideways by more than a pixel near its end, hidden where it could not
// be read over more than two pens (a scan's staff line shifting under a head): the line follows
// each side, from the end to the step at the stroke's own level there (`end`, `inner`) and across
// the step to the level of the stroke beyond (`beyond`). None where the stroke near the end, read
// over at least a pen from within a pen and the reach of the end, stays within a pixel of the fit
// of the stroke beyond.
struct Step {
  Vertex end, inner, beyond;
};

std::optional<Step> EndStep(const std::vector<Sample>& own, const std::vector<double>& white,
                            double end, double stretch, double pen) {
  std::vector<Sample> in;
  for (const Sample& s : own) {
    if (std::fabs(s.t - end) <= 3 * stretch) in.push_back(s);
  }
  if (end > 0) std::reverse(in.begin(), in.end());
  // The stroke read without a break from the end in.
  std::size_t last = 0;
  while (last + 1 < in.size() && std::fabs(in[last + 1].t - in[last].t) <= kStepAlong) ++last;
  if (in.empty() || last + 1 >= in.size()) return std::nullopt;
  const double inner = in[last].t, across = in[last + 1].t;
  // What hides a step is wider than the stroke (a head, a crossing stroke); a ragged edge's bump
  // that the looks passed over is not.
  if (std::fabs(in[0].t - end) > pen + kReach || std::fabs(inner - in[0].t) < pen ||
      std::fabs(inner - end) > 2 * stretch || std::fabs(across - inner) <= 2 * pen)
    return std::nullopt;
  // Over white the line bridges a gap between strokes, not a step of one.
  for (const double t : white) {
    if (std::fabs(t - end) <= std::fabs(across - end)) return std::nullopt;
  }
  double level = 0;
  for (std::size_t i = 0; i <= last; ++i) level += in[i].d;
  level /= double(last + 1);
  auto to = in.begin() + std::ptrdiff_t(last + 1);
  while (to != in.end() && std::fabs(to->t - across) <= stretch) ++to;
  if (to - in.begin() - std::ptrdiff_t(last + 1) < stretch / kStepAlong / 2) return std::nullopt;
  const double beyond = FitAt(in.begin() + std::ptrdiff_t(last + 1), to, across);
  if (std::fabs(beyond - level) <= kStaircaseStep) return std::nullopt;
  return Step{{end, level, true}, {inner, level, true}, {across, beyond, true}};
}

// The median of the samples' centres; `from` to `to` is not empty.
template <typename Samples>
double MedianOf(Samples from, Samples to) {
  std::vector<double> d;
  for (auto s = from; s != to; ++s) d.push_back(s->d);
  std::nth_element(d.begin(), d.begin() + std::ptrdiff_t(d.size() / 2), d.end());
  return d[d.size() / 2];
}

// Where the line's stroke steps sideways by more than a pixel in its middle, hidden where it could
// not be read over more than two pens and at most a stretch (a scan's staff line shifting under a
// head; ink wider than the stroke over longer is a beam or a bar along it): the median of the
// stroke's own centres over half a stretch on each side, at the last reading before the step
// (`inner`) and the first after it (`beyond`). Steps lie a stretch or more inside `from` to `to`.
struct HiddenStep {
  Vertex inner, beyond;
};

std::vector<HiddenStep> MiddleSteps(const std::vector<Sample>& own,
                                    const std::vector<double>& white, double from, double to,
                                    double stretch, double pen) {
  std::vector<HiddenStep> steps;
  const auto least = static_cast<std::ptrdiff_t>(stretch / kStepAlong / 4);
  for (std::size_t k = 0; k + 1 < own.size(); ++k) {
    const double inner = own[k].t, across = own[k + 1].t;
    if (across - inner <= 2 * pen || across - inner > stretch || inner < from + stretch ||
        across > to - stretch)
      continue;
    const auto after = own.begin() + std::ptrdiff_t(k + 1);
    auto before = after;
    while (before != own.begin() && std::prev(before)->t >= inner - stretch / 2) --before;
    auto beyond = after;
    while (beyond != own.end() && beyond->t <= across + stretch / 2) ++beyond;
    if (after - before < least || beyond - after < least) continue;
    const double level = MedianOf(before, after), next = MedianOf(after, beyond);
    if (std::fabs(next - level) <= kLeastDeparture) continue;
    // Over white the line bridges a break between strokes, not a step of one.
    if (std::any_of(white.begin(), white.end(),
                    [&](double t) { return t > inner && t < across; }))
      continue;
    steps.push_back({{inner, level, true}, {across, next, true}});
  }
  return steps;
}

// The stretch a line's ink centre is smoothed over: ten pens, at least kLeastLooks looks.
double StretchOf(const R2vPrimitive& line) {
  return std::max(kStretchPens * std::max(line.data[4] / kR2vUnit, 1.0), kLeastLooks * kStepAlong);
}

// Whether the pass reads the line's stroke: a plain line long enough that a split leaves both
// pieces two stretches long.
bool Readable(const R2vPrimitive& line) {
  const double length = std::hypot(double(line.data[2] - line.data[0]),
                                   double(line.data[3] - line.data[1])) / kR2vUnit;
  return line.kind == 1 && length >= 4 * StretchOf(line);
}

// A readable line's stroke as the looks across it found it.
struct Stroke {
  R2vPoint a, u, normal;
  double length, pen, stretch;
  std::vector<Sample> read;
  // Looks over white paper.
  std::vector<double> white;
};

// `looks` is scratch shared by every line: the samples gather there and go to the stroke in one
// allocation of their final size, so the strokes kept for the whole pass hold no growth slack and
// no buffer is grown afresh for each line.
Stroke ReadStroke(const R2vPrimitive& line, const TPicture* picture, std::vector<Sample>& looks) {
  Stroke k;
  looks.clear();
  k.a = {line.data[0] / kR2vUnit, line.data[1] / kR2vUnit};
  const R2vPoint b{line.data[2] / kR2vUnit, line.data[3] / kR2vUnit};
  k.length = std::hypot(b.x - k.a.x, b.y - k.a.y);
  k.pen = std::max(line.data[4] / kR2vUnit, 1.0);
  k.stretch = StretchOf(line);
  k.u = (b - k.a) * (1 / k.length), k.normal = {-k.u.y, k.u.x};
  // A level or upright line's looks across meet the same pixels across at every step: they are
  // placed once, and each pixel is read once a step.
  const auto axis = r2vAxisLooksOf(picture, k.a, k.u, k.normal, k.pen / 2 + kReach);
  const auto whiteAxis = r2vAxisLooksOf(picture, k.a, k.u, k.normal, k.pen / 2 + kWhiteReach);
  const bool onAxis = axis.has_value() && whiteAxis.has_value();
  for (double t = 0; t <= k.length; t += kStepAlong) {
    auto s = onAxis ? InkMiddleOnAxis(picture, k.a, k.u, *axis, t, k.pen)
                    : InkMiddle(picture, k.a + k.u * t, k.normal, k.pen);
    if (s) {
      s->t = t, looks.push_back(*s);
    } else if (onAxis ? r2vAxisLooksAt(picture, k.a, k.u, *whiteAxis, t) == 0
                      : WhiteAcross(picture, k.a + k.u * t, k.normal, k.pen)) {
      k.white.push_back(t);
    }
  }
  k.read.assign(looks.begin(), looks.end());
  return k;
}

// What becomes of a line's end: read onto the stroke's centre, held where it is (it meets an
// arc, or more than one other long line), or placed at a joint shared with one other long line.
struct EndPlan {
  enum { kRead, kHold, kPlace } how = kRead;
  std::array<std::int32_t, 2> at{};
};

// The pieces that follow the line's stroke; empty where the line stays as it is.
std::vector<R2vPrimitive> Follow(const R2vPrimitive& line, const Stroke& stroke,
                                 const EndPlan plan[2]) {
  const R2vPoint a = stroke.a, u = stroke.u, normal = stroke.normal;
  const double length = stroke.length, pen = stroke.pen, stretch = stroke.stretch;
  const std::vector<Sample>& read = stroke.read;
  std::vector<Sample> samples;
  const auto looks = static_cast<std::size_t>(length / kStepAlong) + 1;
  if (read.empty()) return {};
  // Only the stroke's own width tells where its centre runs: where ink meets it on one side (a
  // head, a stroke joining at a slant) the run across widens and its middle moves off.
  std::vector<double> widths;
  for (const Sample& s : read) widths.push_back(s.width);
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2),
                   widths.end());
  const double usual = widths[widths.size() / 2];
  std::vector<char> own(looks, 0);
  for (const Sample& s : read) {
    if (std::fabs(s.width - usual) > kWidthSlack) continue;
    samples.push_back(s);
    own[std::min(looks - 1, static_cast<std::size_t>(std::lround(s.t / kStepAlong)))] = 1;
  }
  const auto around = static_cast<std::size_t>(std::ceil((pen + kReach) / kStepAlong));
  // How many of the looks before each were the stroke's own: a look's neighbourhood is counted
  // at once.
  std::vector<std::size_t> ownBefore(looks + 1, 0);
  for (std::size_t k = 0; k < looks; ++k) ownBefore[k + 1] = ownBefore[k] + (own[k] != 0);
  // The smoothed centres from `lo` to `hi`, read off the samples from `readFrom` to `readTo`.
  const auto centresOver = [&](double lo, double hi, double readFrom, double readTo) {
    const auto first = std::lower_bound(samples.cbegin(), samples.cend(), readFrom,
                                        [](const Sample& s, double v) { return s.t < v; });
    const auto last = std::upper_bound(first, samples.cend(), readTo,
                                       [](double v, const Sample& s) { return v < s.t; });
    SlidingCentre centre(first, last, stretch);
    std::vector<Vertex> centres;
    for (double t = 0; t < length + kStepAlong; t += kStepAlong) {
      const double at = std::min(t, length);
      if (at < lo || at > hi) continue;
      const auto look = std::min(looks - 1, static_cast<std::size_t>(std::lround(at / kStepAlong)));
      const bool plain = look >= around && look + around < looks &&
                         ownBefore[look + around + 1] - ownBefore[look - around] == 2 * around + 1;
      if (const auto d = centre.At(at)) centres.push_back({at, *d, plain});
    }
    return centres;
  };
  // The outer ends keep their places along the line (where it meets its junctions) and move across
  // onto the ink's centre there.
  std::optional<Vertex> ends[2];
  for (int end = 0; end < 2; ++end) {
    const double t = end == 0 ? 0 : length;
    if (plan[end].how == EndPlan::kPlace) {
      const R2vPoint q = R2vPoint{plan[end].at[0] / kR2vUnit, plan[end].at[1] / kR2vUnit} - a;
      ends[end] = Vertex{Dot(q, u), Dot(q, normal), true};
    } else if (plan[end].how == EndPlan::kHold) {
      continue;
    } else if (const auto d = EndCentre(read, stroke.white, t, stretch)) {
      // The looks across are half a pixel apart and a look halfway between two pixels rounds to
      // one side: a reading is good to about a quarter pixel, and an end that near the centre
      // read stands on it already.
      ends[end] = Vertex{t, std::fabs(*d) <= kInkLookStep / 2 ? 0.0 : *d, true};
    }
  }
  // Past a step near an end the line runs on from the step; the stretch beyond it is judged for
  // bows as the whole line is.
  std::vector<Vertex> stepped[2];
  double from = 0, to = length;
  for (int end = 0; end < 2; ++end) {
    if (plan[end].how != EndPlan::kRead) continue;
    const auto step = EndStep(samples, stroke.white, end == 0 ? 0 : length, stretch, pen);
    // A short line with one head in its middle shows the same step from both ends: the line
    // runs on from the first, and a second is taken only where a stretch of line lies between.
    if (!step.has_value() || (end == 1 && step->beyond.t < from + stretch)) continue;
    stepped[end] = {step->end, step->inner};
    ends[end] = step->beyond;
    (end == 0 ? from : to) = step->beyond.t;
  }
  // The joints where the line splits, judged for bows between `steps` (see MiddleSteps), each
  // stretch between them apart, with a short piece across each step.
  double firstCentre = 0, lastCentre = 0;
  const auto jointsBetween = [&](const std::vector<HiddenStep>& steps) {
    std::vector<Vertex> joints;
    for (std::size_t k = 0; k <= steps.size(); ++k) {
      const double lo = k == 0 ? from : steps[k - 1].beyond.t;
      const double hi = k == steps.size() ? to : steps[k].inner.t;
      const std::optional<Vertex> start = k == 0 ? ends[0] : steps[k - 1].beyond;
      const std::optional<Vertex> finish = k == steps.size() ? ends[1] : steps[k].inner;
      // Beside a step the centre is read off the stroke on this side of it alone.
      std::vector<Vertex> centres = centresOver(lo, hi, k == 0 ? -length : lo,
                                                k == steps.size() ? 2 * length : hi);
      // A bow is judged against the chord between the ends as they will be written; ends whose
      // ink cannot be read (a junction's crossing) give no chord to judge it by.
      if (!centres.empty()) {
        if (start.has_value() && centres.front().t > lo) centres.insert(centres.begin(), *start);
        if (finish.has_value() && centres.back().t < hi) centres.push_back(*finish);
        if (start.has_value()) centres.front() = *start;
        if (finish.has_value()) centres.back() = *finish;
        if (k == 0) firstCentre = centres.front().d;
        if (k == steps.size()) lastCentre = centres.back().d;
      }
      // A straight stroke's staircase stays one line: its steps are the line's own pixels, not
      // a bow. A line that bows is split as its centres lead, its pieces judged as before. Most
      // lines' centres lie along their chord and split nowhere: only a split is judged.
      if (centres.size() >= 2 && centres.front().t <= lo + stretch &&
          centres.back().t >= hi - stretch) {
        std::vector<Vertex> bows;
        Split(centres, 0, centres.size() - 1, kLeastDeparture, 2 * stretch, bows);
        if (!bows.empty() && !Staircase(centres, 0, centres.size() - 1, {u, normal, stretch}))
          joints.insert(joints.end(), bows.begin(), bows.end());
      }
      if (k < steps.size()) joints.insert(joints.end(), {steps[k].inner, steps[k].beyond});
    }
    return joints;
  };
  std::vector<Vertex> joints = jointsBetween({});
  // A step hidden in the middle matters where a bow's joint falls beside it: the pieces either
  // side of that joint would run slanting through both levels. Elsewhere the line stays as judged.
  std::vector<HiddenStep> middle = MiddleSteps(samples, stroke.white, from, to, stretch, pen);
  std::erase_if(middle, [&](const HiddenStep& step) {
    return std::none_of(joints.begin(), joints.end(), [&](const Vertex& j) {
      return j.t >= step.inner.t - stretch && j.t <= step.beyond.t + stretch;
    });
  });
  if (!middle.empty()) joints = jointsBetween(middle);
  const auto stays = [&](int end) {
    return stepped[end].empty() && (!ends[end].has_value() ||
                                    (ends[end]->d == 0 && plan[end].how != EndPlan::kPlace));
  };
  if (joints.empty() && stays(0) && stays(1)) return {};
  // An end whose own stroke cannot be read, or that is held, stays where it is on a line left
  // whole, and takes the smoothed centre nearest it when the line is split.
  // (Joints come only from two or more centres.)
  const auto unread = [&](int end) {
    const double t = end == 0 ? 0 : length;
    if (joints.empty()) return Vertex{t, 0, true};
    return Vertex{t, end == 0 ? firstCentre : lastCentre, true};
  };
  std::vector<Vertex> vertices = stepped[0];
  vertices.push_back(ends[0].has_value() ? *ends[0] : unread(0));
  vertices.insert(vertices.end(), joints.begin(), joints.end());
  vertices.push_back(ends[1].has_value() ? *ends[1] : unread(1));
  vertices.insert(vertices.end(), stepped[1].rbegin(), stepped[1].rend());
  std::vector<R2vPrimitive> pieces;
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    R2vPrimitive p = line;
    for (int end = 0; end < 2; ++end) {
      const Vertex& v = vertices[i + std::size_t(end)];
      const R2vPoint q = a + u * v.t + normal * v.d;
      p.data[2 * end] = static_cast<std::int32_t>(std::lround(q.x * kR2vUnit));
      p.data[2 * end + 1] = static_cast<std::int32_t>(std::lround(q.y * kR2vUnit));
    }
    pieces.push_back(p);
  }
  // A shared joint is the very same point for both lines.
  for (int end = 0; end < 2; ++end) {
    std::int32_t* at = end == 0 ? pieces.front().data : pieces.back().data + 2;
    if (plan[end].how == EndPlan::kPlace) at[0] = plan[end].at[0], at[1] = plan[end].at[1];
  }
  return pieces;
}

// Whether the point at `point` (x, y words) lies within half a pixel of `end`.
bool Meets(const std::int32_t* point, const std::array<std::int32_t, 2>& end) {
  return std::hypot(double(point[0] - end[0]), double(point[1] - end[1])) <= kR2vUnit / 2;
}

// The ends of the lines and arcs by the pixel they lie in, to find the primitives meeting at a
// point without a pass over all of them (a large sheet holds tens of thousands).
class EndIndex {
 public:
  struct End {
    std::size_t primitive;
    int word;  // the end's x among the primitive's words; y follows
  };

  explicit EndIndex(const std::vector<R2vPrimitive>& primitives) {
    for (std::size_t i = 0; i < primitives.size(); ++i) {
      const int kind = primitives[i].kind & 15;
      for (const int word : kind == 1 ? std::array{0, 2} : std::array{3, 5}) {
        if (kind != 1 && kind != 2) break;
        const std::int32_t* d = primitives[i].data + word;
        cells_[Key(d[0] / kR2vUnit, d[1] / kR2vUnit)].push_back({i, word});
      }
    }
  }

  // The ends within half a pixel of `end`.
  template <typename Visit>
  void Near(const std::vector<R2vPrimitive>& primitives, const std::array<std::int32_t, 2>& end,
            Visit visit) const {
    const double x = end[0] / kR2vUnit, y = end[1] / kR2vUnit;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const auto cell = cells_.find(Key(x + dx, y + dy));
        if (cell == cells_.end()) continue;
        for (const End& e : cell->second) {
          if (Meets(primitives[e.primitive].data + e.word, end)) visit(e);
        }
      }
    }
  }

 private:
  static std::int64_t Key(double x, double y) {
    return (static_cast<std::int64_t>(std::floor(y)) << 32) +
           static_cast<std::int64_t>(std::floor(x));
  }
  std::unordered_map<std::int64_t, std::vector<End>> cells_;
};

// Whether the arc whose end `e` lies at a line's end runs on along the line there (a bend written
// as an arc): its way out of that end lies nearer the line's direction than across it. An arc
// leaving across the line (a rounded corner of the stroke the line ends on) is no part of the
// line's stroke, and the line's end moves across it along the arc's own way.
bool RunsOnAlong(const R2vPrimitive& line, const R2vPrimitive& arc, const EndIndex::End& e) {
  const R2vPoint centre{double(arc.data[0]), double(arc.data[1])};
  const R2vPoint radial = R2vPoint{double(arc.data[e.word]), double(arc.data[e.word + 1])} - centre;
  const R2vPoint along{double(line.data[2] - line.data[0]), double(line.data[3] - line.data[1])};
  // The way out is across the radius: nearer the line's direction where the radius lies nearer
  // across the line.
  const double cosine = Dot(radial, along);
  return cosine * cosine < Dot(radial, radial) * Dot(along, along) / 2;
}

// The other primitives' ends at `end` of line `self` that a move of that end would part from: an
// arc's running on along the line or a line's the pass reads (a corner or a joint of two long
// lines). A shorter line's end there follows the move instead.
std::vector<EndIndex::End> Partners(const std::vector<R2vPrimitive>& primitives,
                                    const EndIndex& ends, std::size_t self,
                                    const std::array<std::int32_t, 2>& end) {
  std::vector<EndIndex::End> partners;
  ends.Near(primitives, end, [&](const EndIndex::End& e) {
    const R2vPrimitive& p = primitives[e.primitive];
    if (e.primitive == self) return;
    if ((p.kind & 15) == 2 ? RunsOnAlong(primitives[self], p, e) : Readable(p))
      partners.push_back(e);
  });
  return partners;
}

// The ink's centre at a line's end as an offset along its normal; none where it cannot be read.
std::optional<double> EndReading(const Stroke& stroke, int end) {
  return EndCentre(stroke.read, stroke.white, end == 0 ? 0 : stroke.length, stroke.stretch);
}

// Where the joint `at` of two long lines moves when each reads its stroke's centre `d` off it
// along its normal: where the two centre-lines cross, when that lies within the thinner half pen
// of the joint (a corner stays in both strokes' ink); else, for lines running on nearly in line,
// whose crossing slides far along them on a tenth of a pixel's disagreement, by the mean of the two
// moves.
std::array<std::int32_t, 2> SharedJoint(const std::array<std::int32_t, 2>& at, const Stroke& p,
                                        double dp, const Stroke& q, double dq) {
  const double det = p.normal.x * q.normal.y - p.normal.y * q.normal.x;
  R2vPoint move = (p.normal * dp + q.normal * dq) * 0.5;
  if (det != 0) {
    const R2vPoint cross{(dp * q.normal.y - dq * p.normal.y) / det,
                         (p.normal.x * dq - q.normal.x * dp) / det};
    if (std::hypot(cross.x, cross.y) <= std::min(p.pen, q.pen) / 2) move = cross;
  }
  return {at[0] + static_cast<std::int32_t>(std::lround(move.x * kR2vUnit)),
          at[1] + static_cast<std::int32_t>(std::lround(move.y * kR2vUnit))};
}

}  // namespace

void r2vFollowBowedLines(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  if (picture == nullptr) return;
  const EndIndex ends(primitives);
  std::vector<std::optional<Stroke>> strokes(primitives.size());
  std::vector<Sample> looks;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    // Plain lines only: a styled or hatch line's pattern runs over its gaps.
    if (Readable(primitives[i])) strokes[i] = ReadStroke(primitives[i], picture, looks);
  }
  // Each readable line's plan for its two ends. Two long lines meeting end to end, and nothing
  // else of weight there, move their joint together, so it stays closed on the stroke's centre.
  std::vector<std::array<EndPlan, 2>> plans(primitives.size());
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    if (!strokes[i].has_value()) continue;
    for (int end = 0; end < 2; ++end) {
      const std::array<std::int32_t, 2> at{primitives[i].data[2 * end],
                                           primitives[i].data[2 * end + 1]};
      const std::vector<EndIndex::End> partners = Partners(primitives, ends, i, at);
      if (partners.empty()) continue;
      plans[i][end].how = EndPlan::kHold;
      const std::size_t j = partners.front().primitive;
      if (partners.size() != 1 || (primitives[j].kind & 15) != 1) continue;
      if (j < i) {
        // The partner planned this joint already; where it saw the joint otherwise, it stays.
        const EndPlan& theirs = plans[j][partners.front().word / 2];
        if (theirs.how == EndPlan::kPlace) plans[i][end] = theirs;
        continue;
      }
      const auto mine = EndReading(*strokes[i], end);
      const auto theirs = EndReading(*strokes[j], partners.front().word / 2);
      if (mine.has_value() && theirs.has_value())
        plans[i][end] = {EndPlan::kPlace, SharedJoint(at, *strokes[i], *mine, *strokes[j], *theirs)};
    }
  }
  // Each line's pieces (none where it stays); where a shorter line's end follows a moved end.
  std::vector<std::vector<R2vPrimitive>> pieces(primitives.size());
  std::vector<R2vPrimitive> out = primitives;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    if (!strokes[i].has_value()) continue;
    const R2vPrimitive& p = primitives[i];
    const std::array<std::int32_t, 2> from[2] = {{p.data[0], p.data[1]}, {p.data[2], p.data[3]}};
    pieces[i] = Follow(p, *strokes[i], plans[i].data());
    if (pieces[i].empty()) continue;
    const std::int32_t* to[2] = {pieces[i].front().data, pieces[i].back().data + 2};
    for (int end = 0; end < 2; ++end) {
      // A moved end leaves an arc there (one leaving across the line) with the shorter lines
      // that meet it: they stay joined, and the end stays on the stroke they run along.
      bool arcThere = false;
      ends.Near(primitives, from[end], [&](const EndIndex::End& e) {
        arcThere = arcThere || (primitives[e.primitive].kind & 15) == 2;
      });
      if (arcThere) continue;
      ends.Near(primitives, from[end], [&](const EndIndex::End& e) {
        const R2vPrimitive& q = primitives[e.primitive];
        if (e.primitive == i || (q.kind & 15) != 1 || Readable(q)) return;
        out[e.primitive].data[e.word] = to[end][0];
        out[e.primitive].data[e.word + 1] = to[end][1];
      });
    }
  }
  std::vector<R2vPrimitive> written;
  written.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (pieces[i].empty()) {
      written.push_back(out[i]);
    } else {
      written.insert(written.end(), pieces[i].begin(), pieces[i].end());
    }
  }
  primitives = std::move(written);
}
