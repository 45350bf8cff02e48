#include "raster/r2vtool/free_line_ends.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/picture/pixel_access.h"
#include "raster/picture/row_access.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/line_ends.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

// The widest pen whose free ends run on over their own pixels and end pieces: 3 px (the thin
// pens, whose cut-off end pieces pass for specks) up to 400 dpi, the same share of an inch above.
constexpr double kWidestWalkingPen = 3;
constexpr double kWalkingPenResolution = 400;
double WidestWalkingPen(int resolution) {
  return kWidestWalkingPen * std::max(1.0, resolution / kWalkingPenResolution);
}

// The steps of a line end's walk for its pen (pixels), each at least what it is for the widest
// walking pen at 400 dpi. Steps the stroke's own pixels may run on beyond its centre-line's end
// (more, and the end is not the stroke's end): a pen and one. The longest cut crossed: half a pen,
// at least four steps (the walk starts inside the stroke's last pixel, so a cut of 3 px across a
// slant takes up to four). The longest end piece taken beyond a cut, and how far beyond the piece
// the line's way must stay white (the dot of a dash-dot line has a dash a gap's length beyond
// it): two pens. All in steps of a pixel along the line.
struct WalkSteps {
  int ownRun, cut, endPiece, clearBeyond;
};
constexpr WalkSteps kLeastWalkSteps{4, 4, 6, 6};
WalkSteps WalkStepsFor(double pen) {
  const int whole = int(std::ceil(pen));
  return {std::max(kLeastWalkSteps.ownRun, whole + 1),
          std::max(kLeastWalkSteps.cut, int(std::ceil(pen / 2))),
          std::max(kLeastWalkSteps.endPiece, 2 * whole),
          std::max(kLeastWalkSteps.clearBeyond, 2 * whole)};
}
// Steps a way may run over black pixels into another stroke: a stem meeting a bar at 20 degrees
// runs alongside it, merged with it, for two pens over the sine of the angle (18 px for pens of
// 3 px), and a few steps more inside the bar; at least 24 steps.
constexpr int kLongestRunIn = 24;
constexpr double kLeastRunInSine = 0.34;
constexpr int kRunInBeyond = 6;

// The steps an end of a line with the pen (pixels) walks at the most.
int LongestWalk(double pen) {
  const int runIn =
      std::max(kLongestRunIn, int(std::ceil(2 * pen / kLeastRunInSine)) + kRunInBeyond);
  const WalkSteps w = WalkStepsFor(pen);
  return std::max(runIn, w.ownRun + w.cut + w.endPiece + w.clearBeyond);
}
// The least slant (sine) at which a way crosses the stroke it runs into: 10 degrees.
constexpr double kLeastCrossingSine = 0.17;
// The least gain worth moving an end for, pixels.
constexpr double kLeastGain = 0.5;
// A walk places the end within a pixel's fraction: worth a quarter pixel.
constexpr double kLeastWalkGain = 0.25;
// A black pixel within half the other record's pen and this much of its centre-line is its ink.
constexpr double kInkSlack = 1.0;
// Cells of the ink index, pixels; records are entered every half cell along their centre-lines,
// so a pen up to kCell wide is found from the nine cells around a pixel.
constexpr double kCell = 32;

bool Straight(const VrRecord* r) { return VrKind(r) == kVrLine || VrKind(r) == kVrJoinedLine; }
bool Round(const VrRecord* r) { return VrKind(r) == kVrCircle || VrKind(r) == kVrJoinedCircle; }

R2vPoint CentreOf(const VrLinkBody& l) { return {double(l.center_x), double(l.center_y)}; }

double DistanceToSegment(R2vPoint p, R2vPoint a, R2vPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  const double t =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Distance from a record's centre-line, pixels.
double DistanceFrom(const VrRecord* r, R2vPoint p) {
  const VrLinkBody& l = r->link;
  if (!Straight(r)) {
    return std::fabs(std::hypot(p.x * kR2vUnit - l.center_x, p.y * kR2vUnit - l.center_y) - l.radius) /
           kR2vUnit;
  }
  return DistanceToSegment(p, {l.start_x / kR2vUnit, l.start_y / kR2vUnit},
                           {l.end_x / kR2vUnit, l.end_y / kR2vUnit});
}

// The handed-out records by the cells their centre-lines pass through.
class InkIndex {
 public:
  void Add(VrRecord* r) {
    const VrLinkBody& l = r->link;
    if (r->width / 5.0 > kCell) {
      wide_.push_back(r);
      return;
    }
    if (Straight(r)) {
      const R2vPoint a{l.start_x / kR2vUnit, l.start_y / kR2vUnit}, b{l.end_x / kR2vUnit, l.end_y / kR2vUnit};
      const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / (kCell / 2))));
      for (int i = 0; i <= steps; ++i) {
        Enter(r, {a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
      }
      return;
    }
    // Arcs run counter-clockwise with y up from start to end; circles all round.
    const double radius = l.radius / kR2vUnit;
    double from = 0, sweep = 2 * std::numbers::pi;
    if (!Round(r)) {
      from = geoUpAngle(CentreOf(l), {double(l.start_x), double(l.start_y)});
      sweep = std::fmod(
          geoUpAngle(CentreOf(l), {double(l.end_x), double(l.end_y)}) - from + 4 * std::numbers::pi,
          2 * std::numbers::pi);
    }
    const int steps = std::max(1, int(std::ceil(radius * sweep / (kCell / 2))));
    const double cx = l.center_x / kR2vUnit, cy = l.center_y / kR2vUnit;
    for (int i = 0; i <= steps; ++i) {
      const double a = from + sweep * i / steps;
      Enter(r, {cx + radius * std::cos(a), cy - radius * std::sin(a)});
    }
  }
  // The record other than self whose ink the pixel is, or null.
  const VrRecord* InkOwner(const VrRecord* self, R2vPoint p) const {
    return Within(self, p, [&](const VrRecord* r) { return r->width / 10.0 + kInkSlack; });
  }
  // The record other than self whose centre-line passes within reach (up to kCell px) of p, or
  // null.
  const VrRecord* Near(const VrRecord* self, R2vPoint p, double reach) const {
    return Within(self, p, [&](const VrRecord*) { return reach; });
  }

 private:
  template <typename Reach>
  const VrRecord* Within(const VrRecord* self, R2vPoint p, const Reach& reach) const {
    auto inked = [&](const VrRecord* r) { return r != self && DistanceFrom(r, p) <= reach(r); };
    for (const VrRecord* r : wide_) {
      if (inked(r)) return r;
    }
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const auto cell = cells_.find(Key(p, dx, dy));
        if (cell == cells_.end()) continue;
        for (const VrRecord* r : cell->second) {
          if (inked(r)) return r;
        }
      }
    }
    return nullptr;
  }
  void Enter(VrRecord* r, R2vPoint p) {
    std::vector<VrRecord*>& cell = cells_[Key(p, 0, 0)];
    if (cell.empty() || cell.back() != r) cell.push_back(r);
  }
  static std::int64_t Key(R2vPoint p, int dx, int dy) { return r2vCellKey(p.x, p.y, kCell, dx, dy); }
  std::unordered_map<std::int64_t, std::vector<VrRecord*>> cells_;
  std::vector<VrRecord*> wide_;
};

// How far across the line's way a pixel of it may lie, pixels.
constexpr double kAcross = 1.2;

struct Pictures {
  TPicture* traced;
  TPicture* scanned;
};

// A black pixel on the line's way, by its whole steps beyond the end and how far beyond it lies.
struct WayPixel {
  R2vPoint at;
  int step;
  double along;
};

// What one whole step of the way holds: whether any of its pixels is black, how far beyond the
// end the farthest of them lies, and how many there are (a pixel black in both pictures once).
struct WayStep {
  bool black = false;
  double farthest = 0;
  int pixels = 0;
};

// The way beyond one end as its walk reads it, kept from walk to walk so that the buffers are
// reused: the rows read, the black pixels on the way and behind the end, and each step from 0 to
// the walk.
struct Way {
  std::vector<std::int32_t> runs;
  std::vector<WayPixel> pixels, behind;
  std::vector<WayStep> byStep;
};

// Steps of the stroke's own pixels behind its centre-line's end that show how wide it is.
constexpr int kOwnEndSteps = 3;

// The black pixels of either picture within the box whose places (along, across the way) lie
// on the way from the end out to `walk` steps, and in `behind` those of the traced picture over
// the stroke's last kOwnEndSteps steps before the end (smoothed, its edges hold no flipped pixels
// or specks that would widen the stroke). place(x, y, &along, &across).
template <typename Place>
void CollectWay(const Pictures& pictures, double left, double right, double top, double bottom,
                const Place& place, int walk, std::vector<std::int32_t>& runs,
                std::vector<WayPixel>& way, std::vector<WayPixel>& behind) {
  way.clear();
  behind.clear();
  TPicture* const both[2] = {pictures.traced, pictures.scanned};
  const int count = pictures.scanned == pictures.traced ? 1 : 2;
  for (int i = 0; i < count; ++i) {
    TPicture* picture = both[i];
    const double first = std::max(0.0, std::ceil(left - 0.5));
    const double last = std::min(double(picture->columns) - 1, std::floor(right + 0.5));
    const double from = std::max(0.0, std::ceil(top - 0.5));
    const double to = std::min(double(picture->rows) - 1, std::floor(bottom + 0.5));
    if (!(first <= last) || !(from <= to)) continue;
    runs.resize(std::size_t(last - first) + 4);
    for (auto y = std::uint32_t(from); y <= std::uint32_t(to); ++y) {
      GetSlineTPicture(picture, y, runs.data(), std::uint32_t(first), std::uint32_t(last), nullptr);
      for (std::size_t k = 0; runs[k] >= 0; k += 2) {
        for (std::int32_t x = runs[k]; x < runs[k + 1]; ++x) {
          double along = 0, across = 0;
          place(double(x), double(y), &along, &across);
          const long step = std::lround(along);
          if (std::fabs(across) > kAcross || step < -kOwnEndSteps || step > walk) continue;
          if (step >= 1)
            way.push_back({{double(x), double(y)}, int(step), along});
          else if (step <= -1 && picture == pictures.traced)
            behind.push_back({{double(x), double(y)}, int(step), along});
        }
      }
    }
  }
}

// The way of a line's end runs straight on along u.
void WayPixels(const Pictures& pictures, R2vPoint end, R2vPoint u, int walk,
               std::vector<std::int32_t>& runs, std::vector<WayPixel>& way,
               std::vector<WayPixel>& behind) {
  const R2vPoint n{-u.y, u.x};
  const double far = walk + 0.5;
  double left = end.x, right = end.x, top = end.y, bottom = end.y;
  for (const double t : {-0.5 - kOwnEndSteps, far}) {
    for (const double c : {-kAcross, kAcross}) {
      const double x = end.x + t * u.x + c * n.x, y = end.y + t * u.y + c * n.y;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  const auto place = [&](double x, double y, double* along, double* across) {
    const double dx = x - end.x, dy = y - end.y;
    *along = dx * u.x + dy * u.y;
    *across = dx * n.x + dy * n.y;
  };
  CollectWay(pictures, left, right, top, bottom, place, walk, runs, way, behind);
}

// An arc's circle (pixels) and one of its ends: its angle (counter-clockwise with y up) and the
// way out of the arc there (+1 counter-clockwise from the end, -1 clockwise from the start).
struct ArcEnd {
  double cx, cy, radius, angle;
  int out;
  R2vPoint At(double along, double across) const {
    const double a = angle + out * along / radius, d = radius + across;
    return {cx + d * std::cos(a), cy - d * std::sin(a)};
  }
};

// The way of an arc's end runs on along its circle; steps are pixels of arc length.
void ArcWayPixels(const Pictures& pictures, const ArcEnd& arc, int walk,
                  std::vector<std::int32_t>& runs, std::vector<WayPixel>& way,
                  std::vector<WayPixel>& behind) {
  const R2vPoint end = arc.At(0, 0);
  double left = end.x, right = end.x, top = end.y, bottom = end.y;
  for (int t = -1 - kOwnEndSteps; t <= walk + 1; ++t) {
    for (const double c : {-kAcross, kAcross}) {
      const R2vPoint p = arc.At(t, c);
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
  }
  const auto place = [&](double x, double y, double* along, double* across) {
    const double dx = x - arc.cx, dy = arc.cy - y;
    const double turn = std::remainder(arc.out * (std::atan2(dy, dx) - arc.angle),
                                       2 * std::numbers::pi);
    *along = turn * arc.radius;
    *across = std::hypot(dx, dy) - arc.radius;
  };
  CollectWay(pictures, left, right, top, bottom, place, walk, runs, way, behind);
}

// How many pixels the stroke holds a step over its last steps (whole pixels, at least one), each
// pixel counted once.
int PixelsAcross(std::vector<WayPixel>& behind) {
  std::sort(behind.begin(), behind.end(), [](const WayPixel& a, const WayPixel& b) {
    return a.at.y < b.at.y || (a.at.y == b.at.y && a.at.x < b.at.x);
  });
  const auto same = [](const WayPixel& a, const WayPixel& b) {
    return a.at.x == b.at.x && a.at.y == b.at.y;
  };
  const int pixels = int(std::unique(behind.begin(), behind.end(), same) - behind.begin());
  return std::max(1, pixels / kOwnEndSteps);
}

// Where the end's way first meets another record's ink: that record and the step, or null. The
// way is searched up to its first white stretch longer than a cut: nothing beyond it is walked.
struct Meeting {
  const VrRecord* other = nullptr;
  int step = 0;
};
Meeting MeetingOnTheWay(const InkIndex& ink, const VrRecord* line, int longestCut,
                        std::vector<WayPixel>& way) {
  std::sort(way.begin(), way.end(), [](const WayPixel& a, const WayPixel& b) {
    return a.step < b.step || (a.step == b.step && (a.at.y < b.at.y ||
                                                    (a.at.y == b.at.y && a.at.x < b.at.x)));
  });
  int lastBlack = 0;
  for (const WayPixel& p : way) {
    if (p.step - lastBlack - 1 > longestCut) break;
    lastBlack = p.step;
    if (const VrRecord* other = ink.InkOwner(line, p.at)) return {other, p.step};
  }
  return {};
}

// Whether the way up to (not including) step k is black but for one or two cuts of together at
// most one step more than the longest cut (a ragged stroke is often cut twice beside a narrow
// junction); single white steps are the gaps between the pixels of a slant.
bool BlackUpTo(const std::vector<WayStep>& byStep, int k, int longestCut) {
  int cuts = 0, white = 0, cutWhite = 0;
  for (int t = 1; t < k; ++t) {
    if (!byStep[std::size_t(t)].black) {
      ++white;
      continue;
    }
    if (white > longestCut) return false;
    if (white > 1) ++cuts, cutWhite += white;
    white = 0;
  }
  return white <= 1 && cuts <= 2 && cutWhite <= longestCut + 1;
}

// The last step of the line's own stroke going on beyond the stroke `other` that its way runs
// into at step `from` (a diode's bar across its wire, recognised on one side of the wire only),
// or 0. Beyond the other's ink the way must hold black that no record takes, each step but for
// single white steps (the gaps of a slant), at least a pen and half the line's length long (the
// bar's other half, not the corner of an L or the ragged edge of a T), ending no farther than
// the line is long, and then stay white for w.clearBeyond steps within the walk; else the end
// meets the other stroke or a piece that is some other stroke's.
int OwnStrokeBeyond(const InkIndex& ink, const VrRecord* line, const VrRecord* other, int from,
                    const std::vector<WayPixel>& way, const std::vector<WayStep>& byStep,
                    const WalkSteps& w, int walk, double length) {
  // The black steps alone must allow such a piece before the records are asked whose ink it is.
  int lastBlack = from;
  for (int k = from + 1, gap = 0; k <= walk && gap <= 1; ++k) {
    gap = byStep[std::size_t(k)].black ? 0 : gap + 1;
    if (gap == 0) lastBlack = k;
  }
  const int span = lastBlack - from;
  if (2 * span < length || span < line->width / 5.0 || lastBlack + w.clearBeyond > walk) return 0;
  for (int t = lastBlack + 1; t <= lastBlack + w.clearBeyond; ++t) {
    if (byStep[std::size_t(t)].black) return 0;
  }
  // By step: 0 white, 1 the other's ink, 2 black that no record takes.
  std::vector<char> owner(std::size_t(walk) + 1, 0);
  for (const WayPixel& p : way) {
    if (p.step < from) continue;
    const VrRecord* r = ink.InkOwner(line, p.at);
    if (r != nullptr && r != other) return 0;
    char& o = owner[std::size_t(p.step)];
    o = std::max<char>(o, r == nullptr ? 2 : 1);
  }
  int k = from, white = 0;
  while (k <= walk && owner[std::size_t(k)] != 2) {
    white = owner[std::size_t(k)] == 0 ? white + 1 : 0;
    if (white > 1) return 0;
    ++k;
  }
  const int first = k;
  int last = 0;
  for (white = 0; k <= walk; ++k) {
    if (owner[std::size_t(k)] == 1) return 0;
    if (owner[std::size_t(k)] == 2) {
      last = k, white = 0;
      continue;
    }
    if (++white > 1) break;
  }
  const int own = last - first + 1;
  if (own < line->width / 5.0 || 2 * own < length || last - from > length ||
      last + w.clearBeyond > walk)
    return 0;
  for (int t = last + 1; t <= last + w.clearBeyond; ++t) {
    if (owner[std::size_t(t)] != 0) return 0;
  }
  return last;
}

// The point where the line through `end` along u crosses the straight record, when the way runs
// into that record's ink at `step`: its centre-line is then no more than its pen and the ink
// slack, across the crossing's slant, beyond.
bool CrossingAhead(const VrRecord* other, R2vPoint end, R2vPoint u, int step, R2vPoint* at) {
  if (!Straight(other)) return false;
  const VrLinkBody& o = other->link;
  const R2vPoint p{o.start_x / kR2vUnit, o.start_y / kR2vUnit};
  const double vx = o.end_x / kR2vUnit - p.x, vy = o.end_y / kR2vUnit - p.y;
  const double length = std::hypot(vx, vy);
  if (!(length > 0)) return false;
  const R2vPoint v{vx / length, vy / length};
  const double sine = u.x * v.y - u.y * v.x;
  if (std::fabs(sine) < kLeastCrossingSine) return false;
  const double wx = p.x - end.x, wy = p.y - end.y;
  const double d = (wx * v.y - wy * v.x) / sine;  // along the line's way
  const double s = (wx * u.y - wy * u.x) / sine;  // along the other record
  const double half = other->width / 10.0;
  if (d < step - 2 || d > step + (half + kInkSlack + 1) / std::fabs(sine)) return false;
  if (s < -(half + 2) || s > length + half + 2) return false;
  *at = {end.x + d * u.x, end.y + d * u.y};
  return true;
}

// A line whose pen is too wide to walk may still end well short of its ink (the ragged end of a
// diode's thick bar): its own pixels run on beyond the centre-line's end for up to
// kLongestThickRun pens, and then the way stays white for w.clearBeyond steps. The answer is that
// run's last step, or 0 where the line is shorter than kLeastThickLength pens (a stub in
// unrecognised ink) or ink lies beside the run within kFlank px of the pen's edge (a close
// parallel stroke, whose pixels a longer line would take). The caller moves the end only when
// that gains a pen at least.
constexpr double kLongestThickRun = 2;
constexpr double kLeastThickLength = 3;
constexpr double kFlank = 1.5;
// at(t, d) is the point t steps out along the way and d px across it.
template <typename At>
int ThickOwnRun(TPicture* traced, const std::vector<WayStep>& byStep, const At& at, double pen,
                double length, const WalkSteps& w, int walk) {
  if (length < kLeastThickLength * pen) return 0;
  int own = 0;
  while (own < walk && byStep[std::size_t(own + 1)].black) ++own;
  if (own == 0 || own > kLongestThickRun * pen || own + w.clearBeyond > walk) return 0;
  for (int t = own + 1; t <= own + w.clearBeyond; ++t) {
    if (byStep[std::size_t(t)].black) return 0;
  }
  for (int t = 1; t <= own; ++t) {
    for (const double side : {-1.0, 1.0}) {
      const R2vPoint p = at(double(t), side * (pen / 2 + kFlank));
      if (r2vInkAt(traced, p.x, p.y)) return 0;
    }
  }
  return own;
}

// How far, whole pixels, a free end of a thin line may walk on over its own pixels and a cut to
// a small end piece; 0 when it may not. The steps count the way's black pixels, and across is
// how many the stroke holds a step (whole pixels, at least one): an end piece cut off the stroke
// is as wide, and fewer pixels beyond the cut are a speck of scanner noise in line with it.
int Reach(const std::vector<WayStep>& byStep, const WalkSteps& w, int across) {
  int own = 0;
  while (own < w.ownRun && byStep[std::size_t(own + 1)].black) ++own;
  if (own == w.ownRun) return 0;  // the stroke runs on: not an end the walk can place
  // The first black beyond a cut of at most w.cut white steps.
  int cut = own + 1;
  while (cut <= own + w.cut + 1 && !byStep[std::size_t(cut)].black) ++cut;
  if (cut > own + w.cut + 1) return own;
  // Pixels along a slant lie up to 1.4 steps apart: the piece's last black step within reach.
  int piece = cut;
  for (int t = cut + 1; t < cut + w.endPiece; ++t) {
    piece = byStep[std::size_t(t)].black ? t : piece;
  }
  for (int t = piece + 1; t <= piece + w.clearBeyond; ++t) {
    if (byStep[std::size_t(t)].black) return own;
  }
  int inPiece = 0;
  for (int t = cut; t <= piece; ++t) inPiece += byStep[std::size_t(t)].pixels;
  return inPiece >= across ? piece : own;
}

// Two pieces of one line cut at a crossing: once one's end has met the crossing, where the
// other's end stands, or where both end a few pixels apart inside the stretch merged with the
// other line, they are one line. Two line ends join when they stand within kJoinReach or half the
// narrower pen and half a pixel of each other with black all between, the two pens are alike
// (within a quarter), the pieces run on in the same direction (within 3 degrees) and both ends
// lie within a quarter of the narrower pen (at least 1 px) of the joined line.
constexpr double kJoinReach = 1.5;
constexpr double kJoinCosine = 0.9986;
constexpr double kJoinCell = 8;

std::int64_t JoinKey(R2vPoint p, int dx, int dy) { return r2vCellKey(p.x, p.y, kJoinCell, dx, dy); }

// Whether the traced picture is black all along from p to q (pixel by pixel): the two ends stand
// in one stroke, not across the gap between two dashes.
bool BlackBetween(TPicture* picture, R2vPoint p, R2vPoint q) {
  const int steps = int(std::ceil(2 * std::hypot(q.x - p.x, q.y - p.y)));
  for (int i = 0; i <= steps; ++i) {
    const double t = steps > 0 ? double(i) / steps : 0;
    const double point[2] = {r2vRoundHalfAway(p.x + (q.x - p.x) * t),
                             r2vRoundHalfAway(p.y + (q.y - p.y) * t)};
    if (point[0] < 0 || point[1] < 0 || point[0] >= double(picture->columns) ||
        point[1] >= double(picture->rows) || GetPixelAtTPicture(picture, point) == 0)
      return false;
  }
  return true;
}

bool JoinsEndToEnd(TPicture* picture, const R2vLineEnd& a, const R2vLineEnd& b) {
  const VrRecord* first = a.line;
  const VrRecord* second = b.line;
  if (first == second || second->style_mark == kR2vHiddenMark) return false;
  if (std::abs(int(first->width) - int(second->width)) * 4 > std::max(first->width, second->width))
    return false;
  const R2vPoint p = r2vEndInPixels(first, a.atStart), fa = r2vEndInPixels(first, !a.atStart);
  const R2vPoint q = r2vEndInPixels(second, b.atStart), fb = r2vEndInPixels(second, !b.atStart);
  const double reach = std::max(kJoinReach, std::min(first->width, second->width) / 10.0 + 0.5);
  if (std::hypot(p.x - q.x, p.y - q.y) > reach) return false;
  const double lengthA = std::hypot(p.x - fa.x, p.y - fa.y);
  const double lengthB = std::hypot(fb.x - q.x, fb.y - q.y);
  if (!(lengthA > 0) || !(lengthB > 0)) return false;
  const double cosine =
      ((p.x - fa.x) * (fb.x - q.x) + (p.y - fa.y) * (fb.y - q.y)) / (lengthA * lengthB);
  const double offLine = std::max(1.0, std::min(first->width, second->width) / 20.0);
  return cosine >= kJoinCosine && DistanceToSegment(p, fa, fb) <= offLine &&
         DistanceToSegment(q, fa, fb) <= offLine && BlackBetween(picture, p, q);
}

void JoinPiecesMetEndToEnd(TPicture* picture, const std::vector<VrRecord*>& lines) {
  std::unordered_map<std::int64_t, std::vector<R2vLineEnd>> ends;
  std::vector<R2vLineEnd> endsInOrder;
  for (VrRecord* line : lines) {
    for (const bool atStart : {true, false}) {
      ends[JoinKey(r2vEndInPixels(line, atStart), 0, 0)].push_back({line, atStart});
      endsInOrder.push_back({line, atStart});
    }
  }
  for (const R2vLineEnd& a : endsInOrder) {
    if (a.line->style_mark == kR2vHiddenMark) continue;
    const R2vPoint p = r2vEndInPixels(a.line, a.atStart);
    const R2vLineEnd* partner = nullptr;
    for (int dy = -1; dy <= 1 && partner == nullptr; ++dy) {
      for (int dx = -1; dx <= 1 && partner == nullptr; ++dx) {
        const auto cell = ends.find(JoinKey(p, dx, dy));
        if (cell == ends.end()) continue;
        for (const R2vLineEnd& b : cell->second) {
          if (JoinsEndToEnd(picture, a, b)) {
            partner = &b;
            break;
          }
        }
      }
    }
    if (partner == nullptr) continue;
    const R2vPoint far = r2vEndInPixels(partner->line, !partner->atStart);
    r2vMoveLineEnd(a.line, a.atStart, far.x * kR2vUnit, far.y * kR2vUnit);
    partner->line->style_mark = kR2vHiddenMark;
  }
}

// Beside a narrow junction the strokes run merged for a pen's width over the sine of their
// angle: a piece of a line that starts inside the merged stretch has its near part drawn towards
// the other stroke, so its own direction strays (8 degrees on a 20-degree T), while its far end
// still lies on the line. A straight piece A takes over a piece B of its pen beyond its end when
// B's far end lies on A's line (within a quarter of the pen, at least 1 px) at least three pens
// beyond, B's near end stands within a pen of that line and within the merged stretch of A's end
// (two pens over the sine of 20 degrees, black all between), and the joined line passes A's end
// within the same quarter pen.
constexpr double kLeastMergeSine = 0.34;

struct Takeover {
  VrRecord* piece = nullptr;
  bool farAtStart = false;
  double reach = 0;
};

Takeover PieceTakenOver(TPicture* picture, const std::vector<VrRecord*>& near, VrRecord* a,
                        bool atStart) {
  const R2vPoint p = r2vEndInPixels(a, atStart), fa = r2vEndInPixels(a, !atStart);
  const double lengthA = std::hypot(p.x - fa.x, p.y - fa.y);
  const double pen = a->width / 5.0;
  if (!(lengthA >= 3 * pen)) return {};
  const R2vPoint u{(p.x - fa.x) / lengthA, (p.y - fa.y) / lengthA};
  const double offLine = std::max(1.0, pen / 4);
  const double merged = 2 * pen / kLeastMergeSine;
  Takeover best;
  for (VrRecord* b : near) {
    if (b == a || b->style_mark == kR2vHiddenMark) continue;
    if (std::abs(int(a->width) - int(b->width)) * 4 > std::max(a->width, b->width)) continue;
    for (const bool farAtStart : {true, false}) {
      const R2vPoint fb = r2vEndInPixels(b, farAtStart), q = r2vEndInPixels(b, !farAtStart);
      const double qAlong = (q.x - p.x) * u.x + (q.y - p.y) * u.y;
      const double fbAlong = (fb.x - p.x) * u.x + (fb.y - p.y) * u.y;
      if (std::hypot(q.x - p.x, q.y - p.y) > merged || fbAlong < 3 * pen || fbAlong <= qAlong ||
          fbAlong <= best.reach || fbAlong > 2 * lengthA)
        continue;
      const double fbAcross = (fb.x - p.x) * u.y - (fb.y - p.y) * u.x;
      if (std::fabs(fbAcross) > offLine) continue;
      if (DistanceToSegment(p, fa, fb) > offLine || DistanceToSegment(q, fa, fb) > pen) continue;
      if (!BlackBetween(picture, p, q)) continue;
      best = {b, farAtStart, fbAlong};
    }
  }
  return best;
}

void TakeOverPiecesBeyondMergedEnds(TPicture* picture, const std::vector<VrRecord*>& lines) {
  std::unordered_map<std::int64_t, std::vector<VrRecord*>> byCell;
  auto cellKey = [](R2vPoint p, int dx, int dy) { return r2vCellKey(p.x, p.y, kCell, dx, dy); };
  for (VrRecord* line : lines) {
    for (const bool atStart : {true, false}) {
      std::vector<VrRecord*>& cell = byCell[cellKey(r2vEndInPixels(line, atStart), 0, 0)];
      if (std::find(cell.begin(), cell.end(), line) == cell.end()) cell.push_back(line);
    }
  }
  std::vector<VrRecord*> near;
  for (VrRecord* a : lines) {
    for (const bool atStart : {true, false}) {
      if (a->style_mark == kR2vHiddenMark) break;
      const R2vPoint p = r2vEndInPixels(a, atStart);
      near.clear();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const auto cell = byCell.find(cellKey(p, dx, dy));
          if (cell == byCell.end()) continue;
          for (VrRecord* b : cell->second) {
            if (std::find(near.begin(), near.end(), b) == near.end()) near.push_back(b);
          }
        }
      }
      const Takeover t = PieceTakenOver(picture, near, a, atStart);
      if (t.piece == nullptr) continue;
      const R2vPoint far = r2vEndInPixels(t.piece, t.farAtStart);
      r2vMoveLineEnd(a, atStart, far.x * kR2vUnit, far.y * kR2vUnit);
      t.piece->style_mark = kR2vHiddenMark;
    }
  }
}

// How far along the move from `end` towards `to` (0 to 1) stays inside the picture's pixel
// centres: an end moves along its own line and stops at the picture's edge, so it never leaves
// the picture and the line never turns.
double PartWithin(const TPicture* picture, R2vPoint end, R2vPoint to) {
  double part = 1;
  const double bounds[2][2] = {{0, double(picture->columns) - 1}, {0, double(picture->rows) - 1}};
  const double from[2] = {end.x, end.y}, delta[2] = {to.x - end.x, to.y - end.y};
  for (int axis = 0; axis < 2; ++axis) {
    const double target = from[axis] + delta[axis];
    if (target < bounds[axis][0]) part = std::min(part, (bounds[axis][0] - from[axis]) / delta[axis]);
    if (target > bounds[axis][1]) part = std::min(part, (bounds[axis][1] - from[axis]) / delta[axis]);
  }
  return std::max(part, 0.0);
}

// Whether p lies within the picture's pixel centres, where PartWithin stops a line's end.
bool WithinCentres(const TPicture* picture, R2vPoint p) {
  return p.x >= 0 && p.y >= 0 && p.x <= double(picture->columns) - 1 &&
         p.y <= double(picture->rows) - 1;
}

// The records a walk may meet, and the lines and arcs with no line style whose ends walk.
struct Records {
  InkIndex ink;
  std::vector<VrRecord*> lines, arcs;
};

// The records as recognised, read once: no walk sees another end's move.
Records GatherRecords(VrDatabaseHandle* handle) {
  Records records;
  vrStartRecordScan(handle, (1u << kVrLine) | (1u << kVrJoinedLine) | (1u << kVrArc) |
                                (1u << kVrJoinedArc) | (1u << kVrCircle) |
                                (1u << kVrJoinedCircle));
  while (VrRecord* r = vrNextRecord()) {
    if (r->style_mark == kR2vHiddenMark) continue;
    records.ink.Add(r);
    if (Straight(r) && r->style_mark == 0) records.lines.push_back(r);
    if (!Straight(r) && !Round(r) && r->style_mark == 0) records.arcs.push_back(r);
  }
  vrEndRecordScan();
  return records;
}

// Each step's black, farthest pixel and (cleared for CountPixels) pixel count, from the way's
// pixels: what the walk's rules read step by step.
void ReadSteps(Way& way, int walk) {
  way.byStep.assign(std::size_t(walk) + 1, WayStep{});
  for (const WayPixel& p : way.pixels) {
    WayStep& step = way.byStep[std::size_t(p.step)];
    step.black = true;
    step.farthest = std::max(step.farthest, p.along);
  }
}

// Each step's pixel count, which only an end piece's test needs. The way, sorted now, holds a
// pixel black in both pictures twice, side by side.
void CountPixels(Way& way) {
  for (std::size_t k = 0; k < way.pixels.size(); ++k) {
    const WayPixel& p = way.pixels[k];
    if (k > 0 && p.at.x == way.pixels[k - 1].at.x && p.at.y == way.pixels[k - 1].at.y) continue;
    ++way.byStep[std::size_t(p.step)].pixels;
  }
}

// The last step an end reaches whose way meets no other ink, or 0: a wide pen's own run (moved
// only when that gains a pen at least), a thin pen's own pixels and an end piece beyond a cut.
// at(t, d) is the point t steps out along the way and d px across it; inside is how far the
// centre-line ends inside the stroke's end.
template <typename At>
int FreeEndReach(TPicture* traced, Way& way, const At& at, double pen, double length,
                 const WalkSteps& steps, int walk, double inside, int resolution) {
  if (pen > WidestWalkingPen(resolution)) {
    const int own = ThickOwnRun(traced, way.byStep, at, pen, length, steps, walk);
    return own > 0 && way.byStep[std::size_t(own)].farthest - inside >= pen ? own : 0;
  }
  CountPixels(way);
  return Reach(way.byStep, steps, PixelsAcross(way.behind));
}

// A line's end and its walk: the end, the way out along the line, the line's length and pen, how
// far its centre-line ends inside the stroke's end, and the walk's steps for the pen.
struct LineEnd {
  VrRecord* line;
  R2vPoint end, out;
  double length, pen, inside;
  int walk;
  WalkSteps steps;
  R2vPoint Along(double gain) const { return {end.x + gain * out.x, end.y + gain * out.y}; }
};

// Where the end goes when its way runs into another stroke: on to its own stroke's end beyond it
// (a piece half the line long at least, so a line over twice as long as the rest of the walk is
// not looked at), or else to that stroke's centre-line. False where it stays.
bool PastMeeting(const InkIndex& ink, const LineEnd& e, const Meeting& meeting, const Way& way,
                 R2vPoint* to) {
  const bool blackUpTo = BlackUpTo(way.byStep, meeting.step, e.steps.cut);
  const int beyond = 2 * (e.walk - meeting.step) >= e.length && blackUpTo
                         ? OwnStrokeBeyond(ink, e.line, meeting.other, meeting.step, way.pixels,
                                           way.byStep, e.steps, e.walk, e.length)
                         : 0;
  if (beyond > 0) {
    *to = e.Along(way.byStep[std::size_t(beyond)].farthest - e.inside);
    return true;
  }
  R2vPoint at{};
  if (blackUpTo && CrossingAhead(meeting.other, e.end, e.out, meeting.step, &at) &&
      std::hypot(at.x - e.end.x, at.y - e.end.y) >= kLeastGain) {
    *to = at;
    return true;
  }
  return false;
}

// Where a line's end goes, pixels: it walks its way out, and goes past the stroke it runs into
// or on to where its own stroke ends. False where it stays.
bool LineEndTarget(const InkIndex& ink, const Pictures& pictures, int resolution,
                   const LineEnd& e, Way& way, R2vPoint* to) {
  WayPixels(pictures, e.end, e.out, e.walk, way.runs, way.pixels, way.behind);
  ReadSteps(way, e.walk);
  const Meeting meeting = MeetingOnTheWay(ink, e.line, e.steps.cut, way.pixels);
  if (meeting.other != nullptr) return PastMeeting(ink, e, meeting, way, to);
  const R2vPoint n{-e.out.y, e.out.x};
  const auto at = [&](double t, double d) {
    return R2vPoint{e.end.x + t * e.out.x + d * n.x, e.end.y + t * e.out.y + d * n.y};
  };
  // The end goes by the farthest pixel of the last step reached: a step spans a whole pixel
  // along the way, and a slant's last pixel may lie up to half a step beyond it.
  const int reach = FreeEndReach(pictures.traced, way, at, e.pen, e.length, e.steps, e.walk,
                                 e.inside, resolution);
  if (reach == 0) return false;
  const double gain = way.byStep[std::size_t(reach)].farthest - e.inside;
  if (gain < kLeastWalkGain) return false;
  *to = e.Along(gain);
  return true;
}

// An end to move, to a point in 1/1024 px.
struct Move {
  VrRecord* line;
  bool atStart;
  R2vPoint to;
};

// Where the ends of the lines go.
std::vector<Move> LineEndMoves(const Records& records, const Pictures& pictures, int resolution,
                               Way& way) {
  std::vector<Move> moves;
  for (VrRecord* line : records.lines) {
    const VrLinkBody& l = line->link;
    const R2vPoint s{l.start_x / kR2vUnit, l.start_y / kR2vUnit}, e{l.end_x / kR2vUnit, l.end_y / kR2vUnit};
    const double length = std::hypot(e.x - s.x, e.y - s.y);
    if (!(length > 0)) continue;
    const R2vPoint u{(e.x - s.x) / length, (e.y - s.y) / length};
    // The centre-line of a pen ends half a pen inside the stroke's end, the far edge of its last
    // pixel: half a pixel square's extent along the way beyond that pixel's centre.
    const double inside =
        std::max(0.0, line->width / 10.0 - (std::fabs(u.x) + std::fabs(u.y)) / 2);
    const double pen = line->width / 5.0;
    for (const bool atStart : {true, false}) {
      const R2vPoint out = atStart ? R2vPoint{-u.x, -u.y} : u;
      const LineEnd end{line, atStart ? s : e, out, length, pen, inside, LongestWalk(pen),
                        WalkStepsFor(pen)};
      R2vPoint to{};
      if (LineEndTarget(records.ink, pictures, resolution, end, way, &to))
        moves.push_back({line, atStart, {to.x * kR2vUnit, to.y * kR2vUnit}});
    }
  }
  return moves;
}

// Where an arc's end goes, pixels: along its circle by the rules of a line's free end. Only an
// end with no other record within its walk is free: a fillet's end runs on into its side, which
// leaves the circle and so looks like the stroke's end to a walk along it. Both ends may gain at
// most mostGain, which keeps the arc short of a full circle. False where it stays.
bool ArcEndTarget(const InkIndex& ink, const Pictures& pictures, int resolution,
                  const VrRecord* arc, const ArcEnd& e, double sweep, double mostGain, Way& way,
                  R2vPoint* to) {
  const double pen = arc->width / 5.0;
  const int walk = LongestWalk(pen);
  const WalkSteps steps = WalkStepsFor(pen);
  if (ink.Near(arc, e.At(0, 0), std::min(double(walk), kCell)) != nullptr) return false;
  ArcWayPixels(pictures, e, walk, way.runs, way.pixels, way.behind);
  ReadSteps(way, walk);
  if (MeetingOnTheWay(ink, arc, steps.cut, way.pixels).other != nullptr) return false;
  const double tangent = e.angle + e.out * std::numbers::pi / 2;
  const double inside = std::max(
      0.0, arc->width / 10.0 - (std::fabs(std::cos(tangent)) + std::fabs(std::sin(tangent))) / 2);
  const auto at = [&](double t, double d) { return e.At(t, d); };
  const int reach = FreeEndReach(pictures.traced, way, at, pen, e.radius * sweep, steps, walk,
                                 inside, resolution);
  if (reach == 0) return false;
  const double gain = way.byStep[std::size_t(reach)].farthest - inside;
  if (gain < kLeastWalkGain || gain > mostGain) return false;
  *to = e.At(gain, 0);
  // The walk starts where the end's direction meets the circle, which lies beyond the picture's
  // edge when the recognised end sat just inside it off the circle: the end goes only to a point
  // in the picture, however far it came from.
  return WithinCentres(pictures.traced, *to);
}

// Where the ends of the arcs go.
std::vector<Move> ArcEndMoves(const Records& records, const Pictures& pictures, int resolution,
                              Way& way) {
  std::vector<Move> moves;
  for (VrRecord* arc : records.arcs) {
    const VrLinkBody& l = arc->link;
    const double radius = l.radius / kR2vUnit;
    if (!(radius > 0)) continue;
    const double from = geoUpAngle(CentreOf(l), {double(l.start_x), double(l.start_y)});
    const double sweep = std::fmod(
        geoUpAngle(CentreOf(l), {double(l.end_x), double(l.end_y)}) - from + 4 * std::numbers::pi,
        2 * std::numbers::pi);
    const double mostGain = (2 * std::numbers::pi - sweep) / 2 * radius - 1;
    for (const bool atStart : {true, false}) {
      const ArcEnd e{l.center_x / kR2vUnit, l.center_y / kR2vUnit, radius, atStart ? from : from + sweep,
                     atStart ? -1 : 1};
      R2vPoint to{};
      if (ArcEndTarget(records.ink, pictures, resolution, arc, e, sweep, mostGain, way, &to))
        moves.push_back({arc, atStart, {to.x * kR2vUnit, to.y * kR2vUnit}});
    }
  }
  return moves;
}

// An arc's end goes where its walk found, to the nearest whole unit.
void MoveArcEnds(const std::vector<Move>& moves) {
  for (const Move& m : moves) {
    VrLinkBody& l = m.line->link;
    (m.atStart ? l.start_x : l.end_x) = std::int32_t(std::lround(m.to.x));
    (m.atStart ? l.start_y : l.end_y) = std::int32_t(std::lround(m.to.y));
  }
}

// A line's end goes along its line towards where its walk found, no farther than the picture's
// edge.
void MoveLineEnds(TPicture* traced, const std::vector<Move>& moves) {
  for (const Move& m : moves) {
    const R2vPoint end = r2vEndInPixels(m.line, m.atStart), to{m.to.x / kR2vUnit, m.to.y / kR2vUnit};
    const double part = PartWithin(traced, end, to);
    r2vMoveLineEnd(m.line, m.atStart, (end.x + part * (to.x - end.x)) * kR2vUnit,
                   (end.y + part * (to.y - end.y)) * kR2vUnit);
  }
}

}  // namespace

void r2vReachFreeLineEnds(VrDatabaseHandle* handle, TPicture* traced, TPicture* scanned,
                          int resolution) {
  if (handle == nullptr || traced == nullptr || !handle->extended_integer) return;
  const Pictures pictures{traced, scanned != nullptr ? scanned : traced};
  const Records records = GatherRecords(handle);
  // Every walk is decided on the records as recognised, so no end depends on another's move.
  Way way;
  const std::vector<Move> lineMoves = LineEndMoves(records, pictures, resolution, way);
  const std::vector<Move> arcMoves = ArcEndMoves(records, pictures, resolution, way);
  MoveArcEnds(arcMoves);
  MoveLineEnds(traced, lineMoves);
  JoinPiecesMetEndToEnd(traced, records.lines);
  TakeOverPiecesBeyondMergedEnds(traced, records.lines);
}
