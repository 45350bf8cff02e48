#include "raster/r2vtool/stroke_changes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/axis_looks.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/rastedit/conversion_footprint.h"

namespace {

// Pixels beyond the half pen that the look across reaches on either side.
constexpr double kReach = 3;
// Pixels the ink across may be wider than the pen and still be one stroke, not a bridge.
constexpr double kWiderThanPen = 2;
// Pixels a run's width as read (from its first look across to its last) may fall short of the pen
// of a line along it: the looks half a pixel apart miss up to that much of its edges.
constexpr double kWidthSampling = 1;
// Pixels across that two strokes and the white between them take at the least: a pixel of ink,
// one of white, one of ink. A narrower pen covers one stroke only.
constexpr double kTwoStrokesAcross = 3;
// A stretch on one stroke is at least this many pens and pixels long; shorter ones are specks or
// the corners of a bridge.
constexpr double kStretchPens = 4;
constexpr double kShortestStretch = 20;
// Looks across (a pixel apart) that must find two strokes side by side where a line changes
// stroke.
constexpr int kSideBySideLooks = 3;
// The share of a piece's looks along it that must find ink under its centre-line.
constexpr double kOnInkShare = 0.9;

struct Reading {
  double t, d, width;
};

// The line along which the readings are taken: its start, direction and normal.
struct Along {
  R2vPoint a, u, normal;
  R2vPoint At(double t, double d) const { return a + u * t + normal * d; }
};

// Whether a run across the line can be its own stroke: within the half pen and a pixel of the
// centre-line, no wider than the pen and the slack, and not cut by the reach (its middle is
// unknown).
bool StrokeWide(const InkRun& run, double pen) {
  return !run.Cut() && run.Width() <= pen + kWiderThanPen && run.Off() <= pen / 2 + 1;
}

Reading ReadingOf(double t, const InkRun& run) { return Reading{t, run.Middle(), run.Width()}; }

// The stroke-wide run of ink across the line at t nearest its centre-line (its middle as an
// offset along the normal, and its width); none where no such run comes within the half pen and
// a pixel.
std::optional<Reading> NearestMiddle(const TPicture* picture, const Along& line, double t,
                                     double pen) {
  const double reach = pen / 2 + kReach;
  const R2vPoint p = line.a + line.u * t;
  // The run across the centre-line, when stroke-wide, is nearer than any other run can be: the
  // rest of the look across need not be read.
  const auto through = InkAcrossRunThrough(picture, p.x, p.y, line.normal.x, line.normal.y, reach);
  if (through && StrokeWide(*through, pen)) return ReadingOf(t, *through);
  const auto nearest = InkAcrossNearestRun(picture, p.x, p.y, line.normal.x, line.normal.y, reach,
                                           [&](const InkRun& run) { return StrokeWide(run, pen); });
  if (!nearest) return std::nullopt;
  return ReadingOf(t, *nearest);
}

// The same of a level or plumb line, from its looks gathered by whole pixels.
std::optional<Reading> NearestMiddleOnAxis(const TPicture* picture, const Along& line,
                                           const R2vAxisLooks& axis, double t, double pen) {
  InkNearestRun nearest;
  InkAcrossRunsOfLooks(r2vAxisLooksAt(picture, line.a, line.u, axis, t), axis.inside, axis.count,
                       axis.from, [&](const InkRun& run) {
                         if (StrokeWide(run, pen)) nearest.Offer(run);
                       });
  if (!nearest.run) return std::nullopt;
  return ReadingOf(t, *nearest.run);
}

// The straight fit d = d0 + slope * t of readings, and its sum of squared misses.
struct Fit {
  double d0 = 0, slope = 0, misses = 0;
  double At(double t) const { return d0 + slope * t; }
};

// Running sums over the readings, to fit any run of them at once.
class Sums {
 public:
  Sums() = default;
  explicit Sums(const std::vector<Reading>& readings) : sums_(readings.size() + 1) {
    for (std::size_t i = 0; i < readings.size(); ++i) {
      const Reading& r = readings[i];
      const Sum& s = sums_[i];
      sums_[i + 1] = {s.n + 1, s.t + r.t, s.d + r.d, s.tt + r.t * r.t, s.td + r.t * r.d,
                      s.dd + r.d * r.d};
    }
  }

  // The fit of readings [from, to).
  Fit Of(std::size_t from, std::size_t to) const {
    Fit f = LineOf(from, to);
    AddMisses(from, to, f);
    return f;
  }

  // The same fit, its misses left at zero: where the line alone decides, they need not be summed.
  Fit LineOf(std::size_t from, std::size_t to) const {
    const Sum& a = sums_[from];
    const Sum& b = sums_[to];
    const double n = b.n - a.n, st = b.t - a.t, sd = b.d - a.d, stt = b.tt - a.tt;
    const double std_ = b.td - a.td;
    Fit f;
    const double det = n * stt - st * st;
    f.slope = det > 0 ? (n * std_ - st * sd) / det : 0;
    f.d0 = (sd - f.slope * st) / n;
    return f;
  }

  // Sets the misses of f, the line LineOf(from, to) gave.
  void AddMisses(std::size_t from, std::size_t to, Fit& f) const {
    const Sum& a = sums_[from];
    const Sum& b = sums_[to];
    const double sd = b.d - a.d, std_ = b.td - a.td, sdd = b.dd - a.dd;
    f.misses = std::max(0.0, sdd - f.d0 * sd - f.slope * std_);
  }

 private:
  struct Sum {
    double n = 0, t = 0, d = 0, tt = 0, td = 0, dd = 0;
  };
  std::vector<Sum> sums_;
};

// Whether ink lies within half a pixel across the line of offset d at t.
bool InkNear(const TPicture* picture, const Along& line, double t, double d) {
  const R2vPoint p = line.At(t, d);
  return InkAcrossAny(picture, p.x, p.y, line.normal.x, line.normal.y, kInkLookStep);
}

// Whether the two fits are strokes side by side about t: within `span` of it, on several looks
// across, two runs of ink with white paper between them lie near the two fits (within the half
// pen and a pixel: fits carried beyond their own readings drift). Where one stroke bends away
// from the line (a corner, a leader into its head) the readings step too, but no second stroke
// runs beside the first.
bool SideBySide(const TPicture* picture, const Along& line, const Fit& one, const Fit& other,
                double t, double span, double pen) {
  const double near = pen / 2 + 1;
  int looks = 0;
  for (double at = t - span; at <= t + span; at += 1) {
    const double d1 = one.At(at), d2 = other.At(at);
    // Two different runs, one near each fit: found unless the only run near either is one
    // and the same.
    int nearOne = 0, nearOther = 0, nearBoth = 0;
    const double between = (d1 + d2) / 2;
    const R2vPoint p = line.At(at, between);
    const auto count = [&](const InkRun& run) {
      const double middle = between + run.Middle();
      const bool one1 = std::fabs(middle - d1) <= near, one2 = std::fabs(middle - d2) <= near;
      nearOne += one1, nearOther += one2, nearBoth += one1 && one2;
    };
    InkAcrossRuns(picture, p.x, p.y, line.normal.x, line.normal.y, std::fabs(d1 - d2) / 2 + near,
                  count);
    const bool found = nearOne > 0 && nearOther > 0 && !(nearOne == 1 && nearOther == 1 && nearBoth == 1);
    looks += found;
  }
  return looks >= kSideBySideLooks;
}

// Splits readings [from, to) where two straight fits, each over at least `shortest` pixels along
// the line, miss least and leave a step of more than `jump` between them at the split, two strokes
// running side by side there: the ink under the line moves over to the other stroke. A line along
// a curved stroke bends off its chord smoothly and leaves no step. The first reading of each
// stretch after the first goes to `starts` in order.
void SplitAtSteps(const TPicture* picture, const Along& line, const std::vector<Reading>& readings,
                  const Sums& sums, std::size_t from, std::size_t to, double pen, double shortest,
                  std::vector<std::size_t>& starts) {
  const double jump = pen / 2 + 1;
  double least = -1, step = 0;
  std::size_t at = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (readings[i - 1].t - readings[from].t < shortest ||
        readings[to - 1].t - readings[i].t < shortest)
      continue;
    Fit before = sums.LineOf(from, i), after = sums.LineOf(i, to);
    const double t = (readings[i - 1].t + readings[i].t) / 2;
    if (std::fabs(before.At(t) - after.At(t)) <= jump) continue;
    sums.AddMisses(from, i, before);
    sums.AddMisses(i, to, after);
    if (least < 0 || before.misses + after.misses < least)
      least = before.misses + after.misses, at = i, step = t;
  }
  if (at == 0 ||
      !SideBySide(picture, line, sums.Of(from, at), sums.Of(at, to), step, shortest, pen))
    return;
  SplitAtSteps(picture, line, readings, sums, from, at, pen, shortest, starts);
  starts.push_back(at);
  SplitAtSteps(picture, line, readings, sums, at, to, pen, shortest, starts);
}

// A stretch of the line on one stroke: along it from `first` to `last`, the ink's middle `fit`.
struct Stretch {
  double first, last;
  Fit fit;
  double width;
};

// The line's stretches on one stroke each, in order along it.
std::vector<Stretch> StrokeStretches(const TPicture* picture, const Along& line,
                                     const std::vector<Reading>& readings, const Sums& sums,
                                     double pen, double shortest) {
  if (readings.empty()) return {};
  std::vector<std::size_t> starts{0};
  SplitAtSteps(picture, line, readings, sums, 0, readings.size(), pen, shortest, starts);
  starts.push_back(readings.size());
  std::vector<Stretch> stretches;
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    std::vector<double> widths;
    for (std::size_t i = starts[k]; i < starts[k + 1]; ++i) widths.push_back(readings[i].width);
    std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2),
                     widths.end());
    stretches.push_back({readings[starts[k]].t, readings[starts[k + 1] - 1].t,
                         sums.Of(starts[k], starts[k + 1]), widths[widths.size() / 2]});
  }
  return stretches;
}

// Whether the centre-line from `from` to `to` lies on ink (within half a pixel across) at
// kOnInkShare of its looks a pixel apart.
bool OnInk(const TPicture* picture, R2vPoint from, R2vPoint to) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  if (!(length > 0)) return false;
  const R2vPoint u = (to - from) * (1 / length);
  const Along line{from, u, {-u.y, u.x}};
  int looks = 0, inked = 0;
  for (double t = 0; t <= length; t += 1, ++looks) inked += InkNear(picture, line, t, 0);
  return inked >= kOnInkShare * looks;
}

// The middle of the stroke-wide ink nearest the centre-line, read every pixel along the line.
std::vector<Reading> ReadingsAlong(const TPicture* picture, const Along& along, double length,
                                   double pen) {
  std::vector<Reading> readings;
  const double reach = pen / 2 + kReach;
  const auto axis = r2vAxisLooksOf(picture, along.a, along.u, along.normal, reach);
  for (double t = 0; t <= length; t += 1) {
    const auto r = axis ? NearestMiddleOnAxis(picture, along, *axis, t, pen)
                        : NearestMiddle(picture, along, t, pen);
    if (r) readings.push_back(*r);
  }
  return readings;
}

// The line from a to b as the readings see it.
Along AlongLine(R2vPoint a, R2vPoint b, double length) {
  const R2vPoint u = (b - a) * (1 / length);
  return {a, u, {-u.y, u.x}};
}

// A plain line and the readings of the ink along it (none for a line shorter than a stretch),
// with their running sums, which the split and the cut back both fit from.
struct LineRead {
  R2vPoint a, b;
  double length, pen, shortest;
  Along along;
  std::vector<Reading> readings;
  Sums sums;
};

LineRead Read(const R2vPrimitive& line, const TPicture* picture) {
  LineRead r;
  r.a = {line.data[0] / kR2vUnit, line.data[1] / kR2vUnit};
  r.b = {line.data[2] / kR2vUnit, line.data[3] / kR2vUnit};
  r.length = std::hypot(r.b.x - r.a.x, r.b.y - r.a.y);
  r.pen = std::max(line.data[4] / kR2vUnit, 1.0);
  r.shortest = std::max(kStretchPens * r.pen, kShortestStretch);
  if (!(r.length >= r.shortest)) return r;
  r.along = AlongLine(r.a, r.b, r.length);
  r.readings = ReadingsAlong(picture, r.along, r.length, r.pen);
  r.sums = Sums(r.readings);
  return r;
}

// One line per stroke the line runs along; empty where it stays on one.
std::vector<R2vPrimitive> Split(const R2vPrimitive& line, const LineRead& read,
                                const TPicture* picture) {
  const auto& [a, b, length, pen, shortest, along, readings, sums] = read;
  if (!(length >= 2 * shortest)) return {};
  const std::vector<Stretch> stretches =
      StrokeStretches(picture, along, readings, sums, pen, shortest);
  if (stretches.size() < 2) return {};
  // A line wider than the ink it reads (a pen over two thin strokes and the white between them)
  // is no stroke's own line: which stroke a stretch lies on tells nothing there. A pen too narrow
  // to cover two strokes (the thinnest recognition writes, over a pixel-wide stroke at 150 dpi)
  // is the one stroke's.
  for (const Stretch& s : stretches) {
    if (pen >= kTwoStrokesAcross && s.width < pen - kWidthSampling) return {};
  }
  std::vector<R2vPrimitive> pieces;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const Stretch& s = stretches[i];
    R2vPoint from = i == 0 ? a : along.At(s.first, s.fit.At(s.first));
    R2vPoint to = i + 1 == stretches.size() ? b : along.At(s.last, s.fit.At(s.last));
    // The line's own end stays where recognition put it, unless the piece then leaves the ink: a
    // line drifting across from one stroke onto the next has its outer ends off the middle of the
    // ink they lie on by up to half the pen and a pixel (on a thin pen, a pixel is half of it),
    // and those ends move onto their stretch's middle.
    if (!OnInk(picture, from, to)) {
      if (i == 0) from = along.At(0, s.fit.At(0));
      if (i + 1 == stretches.size()) to = along.At(length, s.fit.At(length));
    }
    // A piece that leaves the ink did not find one stroke under it: the line stays as it was.
    if (!OnInk(picture, from, to)) return {};
    R2vPrimitive p = line;
    p.data[0] = static_cast<std::int32_t>(std::lround(from.x * kR2vUnit));
    p.data[1] = static_cast<std::int32_t>(std::lround(from.y * kR2vUnit));
    p.data[2] = static_cast<std::int32_t>(std::lround(to.x * kR2vUnit));
    p.data[3] = static_cast<std::int32_t>(std::lround(to.y * kR2vUnit));
    pieces.push_back(p);
  }
  return pieces;
}

// The first i in [from, past) for which `holds` is true, `holds` being false up to some i and
// true from there on; past where it holds for none.
template <typename Holds>
std::size_t FirstWhere(std::size_t from, std::size_t past, Holds holds) {
  while (from < past) {
    const std::size_t middle = from + (past - from) / 2;
    if (holds(middle)) {
      past = middle;
    } else {
      from = middle + 1;
    }
  }
  return from;
}

// Where the readings [0, n) leave the line's stroke for a neighbour at one end (`start`: the
// first readings, else the last): the readings of the end's stretch lie along a parallel of the
// fit of the rest (the neighbour runs beside the stroke), a step of more than the half pen and a
// pixel across from it, over at least kSideBySideLooks readings but less than `shortest` (longer
// ones are the split's); the rest is `shortest` long or more, both strokes run side by side at
// the step and the rest runs along its stroke. Answers the first (or one past the last) reading
// of the rest.
std::optional<std::size_t> CrossingAtEnd(const TPicture* picture, const Along& line,
                                         const std::vector<Reading>& readings, const Sums& sums,
                                         bool start, double pen, double shortest) {
  const std::size_t n = readings.size();
  const double jump = pen / 2 + 1;
  double least = -1, step = 0;
  std::size_t at = 0;
  Fit rest, end;
  // Whether the split before reading i leaves the end's stretch too long or the rest too short.
  // Along the readings (t grows) the end's stretch only grows and the rest only shrinks from the
  // first end, the other way round from the last: the splits within length are those before the
  // first i out of length (from the first end) or after the last (from the last end).
  const auto outOfLength = [&](std::size_t i) {
    const std::size_t endFrom = start ? 0 : i, endTo = start ? i : n;
    const std::size_t restFrom = start ? i : 0, restTo = start ? n : i;
    return readings[endTo - 1].t - readings[endFrom].t >= shortest ||
           readings[restTo - 1].t - readings[restFrom].t < shortest;
  };
  const std::size_t looks = kSideBySideLooks;
  std::size_t first = looks, past = n + 1 >= 2 * looks ? n + 1 - looks : first;
  if (start) {
    past = FirstWhere(first, past, outOfLength);
  } else {
    first = FirstWhere(first, past, [&](std::size_t i) { return !outOfLength(i); });
  }
  for (std::size_t i = first; i < past; ++i) {
    const std::size_t endFrom = start ? 0 : i, endTo = start ? i : n;
    const std::size_t restFrom = start ? i : 0, restTo = start ? n : i;
    Fit r = sums.LineOf(restFrom, restTo);
    Fit e = r;
    double shift = 0;
    for (std::size_t k = endFrom; k < endTo; ++k) shift += readings[k].d - r.At(readings[k].t);
    e.d0 += shift / double(endTo - endFrom);
    if (std::fabs(e.d0 - r.d0) <= jump) continue;
    sums.AddMisses(restFrom, restTo, r);
    e.misses = 0;
    for (std::size_t k = endFrom; k < endTo; ++k) {
      const double miss = readings[k].d - e.At(readings[k].t);
      e.misses += miss * miss;
    }
    if (least < 0 || r.misses + e.misses < least)
      least = r.misses + e.misses, step = (readings[i - 1].t + readings[i].t) / 2, at = i,
      rest = r, end = e;
  }
  if (least < 0 || !SideBySide(picture, line, rest, end, step, shortest, pen)) return std::nullopt;
  // The rest runs along its stroke, the ink under it drifting across it by no more than its pen:
  // a line crossing strokes at a slant is no stroke's.
  const double restLength =
      start ? readings[n - 1].t - readings[at].t : readings[at - 1].t - readings[0].t;
  if (std::fabs(rest.slope) * restLength > pen) return std::nullopt;
  return at;
}

// The line cut back to its own stroke where an end runs over onto a neighbour beside it for
// less than a split's stretch (a chord of one of two close curves crossing to the other at its
// end, a line running on past its stroke's end along a neighbour): it ends where its centre-line
// last lies on its own stroke's ink, its direction kept; the crossing stays as pixels. None where
// no end does so, or where what is left is thinner than the pen or leaves the ink.
std::optional<R2vPrimitive> CutBackFromNeighbours(const R2vPrimitive& line, const LineRead& read,
                                                  const TPicture* picture) {
  const auto& [a, b, length, pen, shortest, along, readings, sums] = read;
  if (readings.size() < 2 * kSideBySideLooks) return std::nullopt;
  std::size_t from = 0, to = readings.size();
  R2vPoint ends[2] = {a, b};
  for (const bool start : {true, false}) {
    const auto at = CrossingAtEnd(picture, along, readings, sums, start, pen, shortest);
    if (!at) continue;
    // From the step into the rest: the first reading whose run holds the centre-line.
    std::size_t k = start ? *at : *at - 1;
    while (k > from && k + 1 < to && std::fabs(readings[k].d) > readings[k].width / 2)
      k = start ? k + 1 : k - 1;
    ends[start ? 0 : 1] = along.At(readings[k].t, 0);
    (start ? from : to) = start ? k : k + 1;
  }
  if ((from == 0 && to == readings.size()) || from + 1 >= to ||
      readings[to - 1].t - readings[from].t < shortest)
    return std::nullopt;
  std::vector<double> widths;
  for (std::size_t i = from; i < to; ++i) widths.push_back(readings[i].width);
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2),
                   widths.end());
  if (widths[widths.size() / 2] < pen - kWidthSampling || !OnInk(picture, ends[0], ends[1]))
    return std::nullopt;
  R2vPrimitive p = line;
  p.data[0] = static_cast<std::int32_t>(std::lround(ends[0].x * kR2vUnit));
  p.data[1] = static_cast<std::int32_t>(std::lround(ends[0].y * kR2vUnit));
  p.data[2] = static_cast<std::int32_t>(std::lround(ends[1].x * kR2vUnit));
  p.data[3] = static_cast<std::int32_t>(std::lround(ends[1].y * kR2vUnit));
  return p;
}

}  // namespace

void r2vSplitLinesAtStrokeChanges(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  if (picture == nullptr) return;
  std::vector<R2vPrimitive> written;
  written.reserve(primitives.size());
  for (const R2vPrimitive& p : primitives) {
    // Plain lines only: a styled or hatch line's pattern runs over its gaps by design.
    std::vector<R2vPrimitive> pieces;
    if (p.kind == 1) {
      const LineRead read = Read(p, picture);
      pieces = Split(p, read, picture);
      // A line that erasing would take nothing for, crossing over at an end, is cut back to its
      // own stroke, which it then takes.
      if (pieces.empty()) {
        const auto cut = CutBackFromNeighbours(p, read, picture);
        if (cut && LineTakesNoStroke(picture, p.data)) pieces.push_back(*cut);
      }
    }
    if (pieces.empty()) {
      written.push_back(p);
    } else {
      written.insert(written.end(), pieces.begin(), pieces.end());
    }
  }
  primitives = std::move(written);
}
