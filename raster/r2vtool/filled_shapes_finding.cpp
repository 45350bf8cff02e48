// Finding the filled shapes along the plain lines: what takes each pixel, the look across a line
// at every sample, the stretches where ink spreads beyond its stroke, and a shape's pixels.
#include "raster/r2vtool/filled_shapes_walk.h"
#include "raster/r2vtool/filled_shapes_squares.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "raster/picture/geometry/geo_up_angle.h"

namespace filled_shapes {

namespace {

// The fewest pixels by which a shape spreads beyond a line's stroke along a stretch.
constexpr int kSmallestSpread = 2;

}  // namespace

namespace {

// The primitives other than `self` that take the pixel at a centre (whole coordinates), as
// Walk::Other counts them, each handed to `met` until it answers true; whether one did. A flood
// steps from centre to centre and needs no rounding.
template <typename Met>
bool OthersAtCentre(const Walk& walk, R2vPoint centre, int self, Met met) {
  for (const int i : walk.places.At(centre.x, centre.y)) {
    // Most primitives of a cell lie clear of the pixel: their boxes, kept together, tell first.
    if (!walk.places.Near(i, centre)) continue;
    if (walk.CanBeOther(i, self) && Accounts(walk.primitives[std::size_t(i)], centre) && met(i))
      return true;
  }
  return false;
}

// Walk::Other at a pixel centre.
int OtherAtCentre(const Walk& walk, R2vPoint centre, int self) {
  int found = -1;
  OthersAtCentre(walk, centre, self, [&](int i) {
    found = i;
    return true;
  });
  return found;
}

// The primitives other than `self` that take a black pixel beside the shape's pixels, each
// handed to `met` until it answers true; whether one did. Inside the shape a pixel lies beside
// up to four of its pixels: it is asked about once (what takes it hangs on its centre alone).
template <typename Met>
bool OthersBeside(const Walk& walk, const std::vector<R2vPoint>& pixels, int self, Met met) {
  R2vPixelSet asked;
  for (const R2vPoint& q : pixels) {
    for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
      const R2vPoint r{q.x + step.x, q.y + step.y};
      const R2vPoint centre{r2vRoundHalfAway(r.x), r2vRoundHalfAway(r.y)};
      if (!walk.Black(r) || !asked.Insert(Walk::Key(centre))) continue;
      if (OthersAtCentre(walk, centre, self, met)) return true;
    }
  }
  return false;
}

// Whether the pixel at a centre (whole coordinates) is black, as Walk::Black answers there;
// nothing outside the picture is.
bool BlackCentre(const TPicture* picture, R2vPoint centre) {
  return centre.x >= 0 && centre.y >= 0 && centre.x < double(picture->columns) &&
         centre.y < double(picture->rows) &&
         r2vInkAtPixel(picture, std::uint32_t(centre.x), std::uint32_t(centre.y));
}

}  // namespace

// Whether the pixel at q lies within what the primitive's stroke or area takes.
bool Accounts(const R2vPrimitive& p, R2vPoint q) {
  const std::int32_t* d = p.data;
  switch (p.kind & 15) {
    case 1:
      return DistanceToSegment(q, {d[0] / kR2vUnit, d[1] / kR2vUnit}, {d[2] / kR2vUnit, d[3] / kR2vUnit}) <=
             Width(p, 4) / 2 + kStray;
    case 2: {
      const double cx = d[0] / kR2vUnit, cy = d[1] / kR2vUnit, r = d[2] / kR2vUnit;
      const double reach = Width(p, 7) / 2 + kStray;
      if (std::fabs(Length(q.x - cx, q.y - cy) - r) > reach) return false;
      const double a0 = geoUpAngleFromZero({cx, cy}, {d[3] / kR2vUnit, d[4] / kR2vUnit});
      const double sweep = std::fmod(
          geoUpAngleFromZero({cx, cy}, {d[5] / kR2vUnit, d[6] / kR2vUnit}) - a0 + 4 * std::numbers::pi,
          2 * std::numbers::pi);
      const double at = std::fmod(
          geoUpAngleFromZero({cx, cy}, {q.x, q.y}) - a0 + 4 * std::numbers::pi,
          2 * std::numbers::pi);
      return at <= sweep || Length(q.x - d[3] / kR2vUnit, q.y - d[4] / kR2vUnit) <= reach ||
             Length(q.x - d[5] / kR2vUnit, q.y - d[6] / kR2vUnit) <= reach;
    }
    case 3:
      return std::fabs(Length(q.x - d[0] / kR2vUnit, q.y - d[1] / kR2vUnit) - d[2] / kR2vUnit) <=
             Width(p, 3) / 2 + kStray;
    case 4: {
      const R2vPoint a = Corner(p, 0), b = Corner(p, 1), c = Corner(p, 2);
      auto side = [&](R2vPoint u, R2vPoint v) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
      const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
      if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
      return std::min({DistanceToSegment(q, a, b), DistanceToSegment(q, b, c),
                       DistanceToSegment(q, c, a)}) <= kStray;
    }
    default:
      return false;
  }
}

// The primitive other than `self` that takes the pixel at q, or -1. Filled triangles that
// recognition made take none: they are fitted again where a line runs through their shape.
int Walk::Other(R2vPoint q, int self) const {
  return OtherAtCentre(*this, {r2vRoundHalfAway(q.x), r2vRoundHalfAway(q.y)}, self);
}

// Across the line at c on one side: the black pixels beyond half its pen (`wider`), and beyond
// its stroke (farther than half its pen and a stray pixel) those that no other primitive takes
// (`beyond`, noted in `found`) and those that one does (`others`, triangles among them noted
// in `triangles`).
Walk::Side Walk::Unaccounted(R2vPoint c, R2vPoint n, double half, OthersBySquare& others,
                              std::vector<int>& triangles, std::vector<R2vPoint>& found,
                              bool decide) const {
  Side side;
  int othersInRow = 0;
  // The pen's own pixels are taken as inked; its edge is looked at when deciding, and only
  // the ink beyond the stroke when finding the stretches (`wider` is then left to Wider).
  const int first = decide ? std::max(1, int(half)) : int(std::floor(half + kStray)) + 1;
  for (int s = first; s <= kReach; ++s) {
    if (s <= half) continue;
    const R2vPoint q{c.x + n.x * s, c.y + n.y * s};
    // A white pixel within the stroke's reach is the stroke's ragged edge or the rim of a
    // shape beyond the line's end; the ink beyond it is looked at as when finding.
    if (!Black(q)) {
      if (s <= half + kStray) continue;
      break;
    }
    ++side.wider;
    if (s <= half + kStray) continue;
    // Finding the stretches needs only to know that ink spreads beyond the stroke.
    if (!decide && side.beyond + side.others >= kSmallestSpread) break;
    // A black pixel's centre lies inside the picture.
    const R2vPoint centre{r2vRoundHalfAway(q.x), r2vRoundHalfAway(q.y)};
    const int other = others.At(centre);
    if (other < 0) {
      ++side.beyond;
      found.push_back(centre);
      othersInRow = 0;
      continue;
    }
    ++side.others;
    if ((primitives[std::size_t(other)].kind & 15) == 4) triangles.push_back(other);
    if (++othersInRow >= kOtherRun) break;
  }
  return side;
}

// The black pixels connected to the seeds that no other primitive takes (stubby lines and
// recognition's triangles take none), each marked in `seen`; empty when they grow beyond
// largestMark.
std::vector<R2vPoint> Walk::LoneInk(const std::vector<R2vPoint>& seeds, Seen& seen) const {
  std::vector<R2vPoint> stack, pixels;
  for (const R2vPoint& q : seeds) {
    if (seen.Contains(Key(q)) || !Black(q) || Other(q, -1) >= 0) continue;
    seen.Insert(Key(q));
    stack.push_back(q);
  }
  bool large = false;
  while (!stack.empty()) {
    const R2vPoint q = stack.back();
    stack.pop_back();
    pixels.push_back(q);
    large = large || pixels.size() > largestMark;
    for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
      const R2vPoint r{q.x + step.x, q.y + step.y};
      if (!Black(r) || !seen.Insert(Key(r))) continue;
      if (Other(r, -1) < 0) stack.push_back(r);
    }
  }
  return large ? std::vector<R2vPoint>{} : pixels;
}

// The stubby line (`kind` 1) or the filled triangle of recognition (4) that takes the pixel
// at q, or -1.
int Walk::TakenBy(int kind, R2vPoint q) const {
  for (const int i : places.At(q.x, q.y)) {
    const R2vPrimitive& p = primitives[std::size_t(i)];
    if ((p.kind & 15) != kind || !places.Near(i, q) || !Accounts(p, q)) continue;
    if (kind == 1 && std::size_t(i) < swallowed.size() && swallowed[std::size_t(i)] != 0)
      return i;
    if (kind == 4 && (std::size_t(i) >= fitted.size() || fitted[std::size_t(i)] == 0))
      return i;
  }
  return -1;
}

// Whether some primitive takes the pixel at q, filled triangles of recognition included.
bool Walk::TakenByAny(R2vPoint q) const {
  for (const int i : places.At(q.x, q.y)) {
    const R2vPrimitive& p = primitives[std::size_t(i)];
    if (p.kind != 0 && places.Near(i, q) && Accounts(p, q)) return true;
  }
  return false;
}

// Whether a black pixel beside the shape's pixels is another primitive's.
bool Walk::TouchesOther(const std::vector<R2vPoint>& pixels, int self) const {
  return OthersBeside(*this, pixels, self, [](int) { return true; });
}

// The strokes other than `self` that take a black pixel beside the shape's pixels and their two
// widest pens: the strokes meeting there, pieces of self's own stroke traced apart among them.
// Infinite where one of them holds no pen (a filled shape written already), 0 where none does.
Walk::PensMeeting Walk::WidestPensMeeting(const std::vector<R2vPoint>& pixels, int self) const {
  PensMeeting pens;
  std::vector<int>& met = pens.strokes;
  OthersBeside(*this, pixels, self, [&](int i) {
    if (std::find(met.begin(), met.end(), i) != met.end()) return false;
    met.push_back(i);
    const R2vPrimitive& p = primitives[std::size_t(i)];
    const int kind = p.kind & 15;
    const double pen = kind >= 1 && kind <= 3 ? Width(p, PenWord(p))
                                              : std::numeric_limits<double>::infinity();
    pens.next = std::max(pens.next, std::min(pen, pens.widest));
    pens.widest = std::max(pens.widest, pen);
    return !std::isfinite(pens.widest);
  });
  return pens;
}

// Whether the pixel at q, which the line takes, lies inside a shape that line, a plain one,
// runs through: the ink there reaches beyond its stroke on both sides. A line crossing the
// shape cuts its pixels in two, and each part alone fits no polygon the whole does.
bool Walk::SpreadsAcross(const LineStroke& line, R2vPoint q) const {
  if (!line.plain || !(line.length >= 1)) return false;
  const R2vPoint a = line.a, u = line.u;
  const double along = (q.x - a.x) * u.x + (q.y - a.y) * u.y;
  if (along < 0 || along > line.length) return false;
  const R2vPoint c{a.x + u.x * along, a.y + u.y * along};
  const double beyond = line.beyond;
  return Black({c.x - u.y * beyond, c.y + u.x * beyond}) &&
         Black({c.x + u.y * beyond, c.y - u.x * beyond});
}

// The shape's pixels: black pixels that no other primitive but a filled triangle or a plain
// line running through the shape (see SpreadsAcross) takes, connected to the seed; of the
// line's own stroke (which stops at its ends: a head beyond a shaft's end is all shape) only
// those where its ink spreads wider than the pen (`wide`, by sample) between samples from and
// to, all of it when the line lies wholly inside shapes. Empty when the shape grows beyond
// largestMark pixels. `seen` keeps the pixels met over the shapes along one stretch.
std::vector<R2vPoint> Walk::Region(int self, R2vPoint a, R2vPoint u, double half, int from,
                                   int to, R2vPoint seed, const std::vector<Sample>& samples,
                                   Seen& seen) const {
  std::vector<R2vPoint> pixels;
  std::vector<R2vPoint> stack{seed};
  seen.Insert(Key(seed));
  const R2vPrimitive& line = primitives[std::size_t(self)];
  const R2vPoint b{line.data[2] / kR2vUnit, line.data[3] / kR2vUnit};
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  OthersBySquare others(*this, self);
  while (!stack.empty()) {
    const R2vPoint q = stack.back();
    stack.pop_back();
    pixels.push_back(q);
    if (pixels.size() > largestMark) return {};
    for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
      // Seeds are pixel centres, and so is every step from one.
      const R2vPoint r{q.x + step.x, q.y + step.y};
      if (!BlackCentre(picture, r) || !seen.Insert(Key(r))) continue;
      const OthersBySquare::Candidate* other = others.Taking(r);
      if (other != nullptr && !(other->line && SpreadsAcross(other->stroke, r))) continue;
      // The line's own stroke is left out unless the line gives way or its ink spreads there;
      // the distance to it is measured only when that decides.
      if (swallowed[std::size_t(self)] == 0) {
        const double along = (r.x - a.x) * u.x + (r.y - a.y) * u.y;
        const auto sample = long(r2vRoundHalfAway(along));
        const bool spreads =
            sample >= from && sample <= to && samples[std::size_t(sample)].wide != 0;
        if (!spreads && along >= 0 && along <= length &&
            DistanceToSegment(r, a, b) <= half + kStray)
          continue;
      }
      stack.push_back(r);
    }
  }
  return pixels;
}

// Whether the ink at c reaches beyond half the pen on either side.
bool Walk::Wider(R2vPoint c, R2vPoint n, double half) const {
  for (const double side : {-1.0, 1.0}) {
    for (int s = std::max(1, int(half)); s <= half + kStray; ++s) {
      if (!Black({c.x + side * n.x * s, c.y + side * n.y * s})) break;
      if (s > half) return true;
    }
  }
  return false;
}

// Looks across the line at every sample (deciding, only about the stretches `near`).
std::vector<Walk::Sample> Walk::LookAcross(const LineAlong& line, const Stretches& near) const {
  std::vector<Sample> samples(static_cast<std::size_t>(line.samples));
  const R2vPoint n = line.n;
  // Nothing changes while the line is looked across.
  OthersBySquare others(*this, line.self);
  for (int i = 0; i < line.samples; ++i) {
    if (line.decide && !line.Close(near.firm, i) && !line.Close(near.small, i)) continue;
    const R2vPoint c = line.At(i);
    // Finding the stretches, a side without ink just beyond the stroke ends the look at once.
    if (!line.decide) {
      const double beyond = std::floor(line.half + kStray) + 1;
      if (!Black({c.x + n.x * beyond, c.y + n.y * beyond}) &&
          !Black({c.x - n.x * beyond, c.y - n.y * beyond}))
        continue;
    }
    if (!Black(c)) continue;
    Sample& at = samples[std::size_t(i)];
    at.left = Unaccounted(c, n, line.half, others, at.met, at.wider, line.decide);
    at.right = Unaccounted(c, {-n.x, -n.y}, line.half, others, at.met, at.wider, line.decide);
  }
  return samples;
}

// Ink beyond the stroke on both sides, and some of it that no other primitive takes (the
// other side may be a line that meets the shape).
bool Walk::Both(const Sample& at) {
  const Side& l = at.left;
  const Side& r = at.right;
  return (l.beyond > 0 && r.beyond + r.others > 0) || (r.beyond > 0 && l.others > 0);
}

// Whether the ink at sample i spreads beyond the pen on either side (finding, Wider is asked
// once a sample).
bool Walk::Either(const LineAlong& line, Sample& at, int i) const {
  if (at.left.wider > 0 || at.right.wider > 0) return true;
  if (line.decide) return false;
  if (at.widerAt < 0) {
    const R2vPoint c = line.At(i);
    at.widerAt = Black(c) && Wider(c, line.n, line.half) ? 1 : 0;
  }
  return at.widerAt > 0;
}

// Whether the ink at sample i spreads beyond the half pen on the given side.
bool Walk::WiderOn(const LineAlong& line, const Sample& at, int i, double side) const {
  if (line.decide) return at.On(side).wider > 0;
  const R2vPoint c = line.At(i), n = line.n;
  for (int s = std::max(1, int(line.half)); s <= line.half + kStray; ++s) {
    if (s > line.half && Black({c.x + side * n.x * s, c.y + side * n.y * s})) return true;
  }
  return false;
}

// A small shape (an arrowhead hardly wider than the stroke's reach) spreads beyond the
// stroke on one side only, and beyond the half pen on the other: such samples count when
// kLeaning of them follow each other, which a speck beside a line seldom makes.
void Walk::MarkLeaning(const LineAlong& line, std::vector<Sample>& samples) const {
  const int count = line.samples;
  for (const double side : {1.0, -1.0}) {
    auto beyond = [&](int i) { return samples[std::size_t(i)].On(side).beyond > 0; };
    for (int i = 0; i < count;) {
      int end = i;
      while (end < count && beyond(end)) ++end;
      // Shorter runs mark nothing, whatever lies about them: most samples start none.
      if (end - i < kLeaning) {
        i = std::max(end, i + 1);
        continue;
      }
      bool other = false;
      const int first = std::max(0, i - 1), last = std::min(end, count - 1);
      const bool nearEnd = line.AtEnd(i, end - 1);
      // Away from the line's ends only a dot that meets no other stroke is looked at.
      bool touches = false;
      for (int j = first; !nearEnd && j <= last && !touches; ++j) {
        const Sample& at = samples[std::size_t(j)];
        touches = at.left.others + at.right.others > 0;
      }
      if (!touches) {
        for (int j = first; j <= last && !other; ++j)
          other = WiderOn(line, samples[std::size_t(j)], j, -side);
      }
      for (int j = i; other && j < end; ++j) {
        char& leaning = samples[std::size_t(j)].leaning;
        leaning = leaning == kAtEnd || nearEnd ? kAtEnd : kMidLine;
      }
      i = std::max(end, i + 1);
    }
  }
}

// A filled shape on one side of the line only (a note head touching a staff line, a head
// through whose rim a stem ends): its ink lies beyond the stroke along a run as long as the
// stroke's reach across and more, on the same side.
void Walk::MarkOneSide(const LineAlong& line, std::vector<Sample>& samples) {
  const int count = line.samples;
  const int run = int(std::ceil(2 * (line.half + kStray))) + 1;
  for (const double side : {1.0, -1.0}) {
    auto beyond = [&](int i) {
      const Sample& at = samples[std::size_t(i)];
      return at.On(side).beyond > 0 && !Both(at);
    };
    for (int i = 0; i < count;) {
      int end = i;
      while (end < count && beyond(end)) ++end;
      for (int j = i; end - i >= run && j < end; ++j) samples[std::size_t(j)].oneSide = 1;
      i = std::max(end, i + 1);
    }
  }
}

// Adds the stretches of samples where `shaped` holds (a single sample without it bridged),
// each going on along the line while its ink spreads beyond the pen on one side (a
// triangle's tip, a dot's rim), as far again or four times the stroke's reach. Stretches
// nearer than the room a line keeps off a shape are one shape (a diode's triangle and bar).
template <typename Shaped>
void Walk::Gather(const LineAlong& line, std::vector<Sample>& samples,
                  std::vector<Stretch>& stretches, Shaped shaped, bool firm, bool dot,
                  bool lopsided) const {
  const int count = line.samples;
  const double half = line.half;
  for (int i = 0; i < count;) {
    if (!shaped(i)) {
      ++i;
      continue;
    }
    int last = i, spread = 0;
    for (int j = i; j < count && (shaped(j) || (j + 1 < count && shaped(j + 1))); ++j) {
      last = j;
      spread += samples[std::size_t(j)].left.beyond + samples[std::size_t(j)].right.beyond;
    }
    const int shape = last - i + 1;
    if (spread >= kSmallestSpread) {
      const double further = std::max(double(shape), 4 * (half + kStray));
      int from = i, to = last;
      while (from > 0 && i - from < further &&
             Either(line, samples[std::size_t(from - 1)], from - 1))
        --from;
      while (to + 1 < count && to - last < further &&
             Either(line, samples[std::size_t(to + 1)], to + 1))
        ++to;
      const bool joins = !stretches.empty() && stretches.back().firm == firm &&
                         stretches.back().dot == dot && from >= stretches.back().from &&
                         from - stretches.back().to <= 2 * (half + kClearance);
      if (joins) {
        stretches.back().to = std::max(stretches.back().to, to);
        stretches.back().lopsided = stretches.back().lopsided && lopsided;
      } else {
        stretches.push_back({from, to, firm, dot, lopsided});
      }
    }
    i = last + 1;
  }
}

// The stretches of filled shapes (ink spreading on both sides, then on one side only, away
// from those), in order along the line, then those of small shapes, gathered apart where no
// filled shape is. Deciding, filled shapes are sought only about those found firm before.
std::vector<Walk::Stretch> Walk::FindStretches(const LineAlong& line, const Stretches& near,
                                               std::vector<Sample>& samples) const {
  std::vector<Stretch> stretches;
  auto looked = [&](int i) { return !line.decide || line.Close(near.firm, i); };
  Gather(line, samples, stretches,
         [&](int i) { return Both(samples[std::size_t(i)]) && looked(i); }, true, false);
  auto firmNear = [&](int i, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      if (i >= stretches[k].from - 2 * (line.half + kClearance) &&
          i <= stretches[k].to + 2 * (line.half + kClearance))
        return true;
    }
    return false;
  };
  // A filled shape on one side only is held to the same rule, so that the line's stroke
  // never takes its rim; too few pixels off the stroke are no such shape.
  const std::size_t bothCount = stretches.size();
  Gather(line, samples, stretches, [&](int i) {
    return samples[std::size_t(i)].oneSide != 0 && !firmNear(i, bothCount) && looked(i);
  }, true, false, true);
  std::sort(stretches.begin(), stretches.end(),
            [](const Stretch& p, const Stretch& q) { return p.from < q.from; });
  const std::size_t firmCount = stretches.size();
  for (const char where : {kAtEnd, kMidLine}) {
    Gather(line, samples, stretches, [&](int i) {
      return samples[std::size_t(i)].leaning == where && !firmNear(i, firmCount);
    }, false, where == kMidLine);
  }
  return stretches;
}

// The shapes' seeds met across samples from to to, each once, in row order.
std::vector<R2vPoint> Walk::Seeds(const std::vector<Sample>& samples, int from, int to) {
  std::vector<R2vPoint> all;
  for (int j = from; j <= to; ++j) {
    const std::vector<R2vPoint>& wider = samples[std::size_t(j)].wider;
    all.insert(all.end(), wider.begin(), wider.end());
  }
  std::sort(all.begin(), all.end(),
            [](R2vPoint p, R2vPoint q) { return p.y < q.y || (p.y == q.y && p.x < q.x); });
  all.erase(std::unique(all.begin(), all.end(),
                        [](R2vPoint p, R2vPoint q) { return p.x == q.x && p.y == q.y; }),
            all.end());
  return all;
}

// The stretches of the line (from, to in pixels along it) to take out of filled shapes
// (`firm`). With `decide` false only the stretches are found (as if the line were taken out of
// every shape), small shapes' apart, and nothing is written or dropped; with it, the line is
// looked at only about the stretches found before (`near`), and only those found firm may
// take the line out of a shape.
Stretches Walk::ShapesAlong(int self, bool decide, const Stretches& near) {
  const R2vPrimitive& primitive = primitives[std::size_t(self)];
  const R2vPoint a{primitive.data[0] / kR2vUnit, primitive.data[1] / kR2vUnit};
  const R2vPoint b{primitive.data[2] / kR2vUnit, primitive.data[3] / kR2vUnit};
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  Stretches out;
  if (!(length >= 1 && length < 1e6)) return out;
  const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
  const LineAlong line{self,   decide, a, b, u, {-u.y, u.x}, length, Width(primitive, 4) / 2,
                       int(std::floor(length)) + 1};
  std::vector<Sample> samples = LookAcross(line, near);
  for (int i = 0; decide && i < line.samples; ++i)
    samples[std::size_t(i)].wide = Either(line, samples[std::size_t(i)], i);
  MarkLeaning(line, samples);
  MarkOneSide(line, samples);
  for (const Stretch& stretch : FindStretches(line, near, samples)) {
    if (decide) {
      TakeOut(line, stretch, samples, out);
      continue;
    }
    Ranges& found = stretch.firm ? out.firm : out.small;
    found.emplace_back(stretch.from - line.half - kClearance,
                       stretch.to + line.half + kClearance);
    if (stretch.firm && HoldsShapeBeyondStroke(line, stretch, false)) out.swallowing.push_back(found.back());
  }
  return out;
}

}  // namespace filled_shapes
