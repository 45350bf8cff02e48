#include "raster/r2vtool/arc_pixel_fit.h"

#include "raster/r2vtool/arc_pixel_fit_geometric.h"
#include "raster/r2vtool/arc_pixel_fit_moments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/picture/row_access.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

// An arc's circle so far comes from the pixels of its one-pixel centre-line, which barely fix the
// circle of a short arc: a 45-degree arc of radius 60 px came out with its centre 3 to 8 px off.
// Every pixel of the stroke, both edges included, fixes it several times better.
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Pixels of the band beyond the pen's half width on either side.
constexpr double kBandMargin = 1;
// The fewest pixels that make a fit.
constexpr std::size_t kFewestPixels = 12;
// Pixels the first band reaches beyond the later rounds' bands.
constexpr double kSlack = 2;
// Pixels: how far the new circle may pass from either end of the arc, at the least. The ends
// come from the stroke's centre-line, which bends off the circle by up to a pen near them, so a
// wider pen allows as much as its width, up to a share of the first radius: beyond it the fit
// has left the arc for the strokes it meets (a wide fillet for its sides).
constexpr double kEndTolerance = 1;
constexpr double kEndRadiusShare = 0.1;
// Each round takes the band about the circle of the round before.
constexpr int kRounds = 3;
// Bending straight pieces (beyond the least sagitta): the band's margin in pixels beyond the half
// pen, the fewest pixels, the longest radius per length, how much closer to the circle than to
// the line the pixels must lie (mean square, px^2, and ratio), and how far beyond a clean pen's
// own spread (pen^2 / 12) they may scatter about the circle (px^2): pixels of strokes meeting
// the piece's ends scatter more and keep it straight.
constexpr double kBendMargin = 2;
constexpr std::size_t kFewestBendPixels = 10;
constexpr double kLongestBendRadius = 2.5;
constexpr double kBendGain = 0.03;
constexpr double kBendRatio = 0.9;
constexpr double kBendSpread = 0.1;

using Circle = PixelCircle;

// Counter-clockwise with y up, as arcs run from start to end.
double Turn(double from, double to) {
  double t = std::fmod(to - from, kTwoPi);
  return t < 0 ? t + kTwoPi : t;
}

struct Box {
  double left, top, right, bottom;
  void Take(double x, double y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

// The box of the band between the angles a0 and a0 + sweep: its four corners at the ends and
// its outer edge where the sweep passes an axis.
Box BandBox(const Circle& c, double a0, double sweep, double inner, double outer) {
  Box box{1e300, 1e300, -1e300, -1e300};
  for (const double a : {a0, a0 + sweep}) {
    for (const double r : {inner, outer}) box.Take(c.x + r * std::cos(a), c.y - r * std::sin(a));
  }
  for (int quarter = 0; quarter < 4; ++quarter) {
    const double a = quarter * std::numbers::pi / 2;
    if (Turn(a0, a) <= sweep) box.Take(c.x + outer * std::cos(a), c.y - outer * std::sin(a));
  }
  return box;
}

// The sector the arc sweeps from start to end (counter-clockwise with y up) about the circle's
// centre, with what its tests of many points share.
struct Sector {
  double cx, cy, sx, sy, ex, ey;
  bool convex;  // the arc turns no more than half a turn
  Sector(const Circle& c, const R2vPoint& start, const R2vPoint& end)
      : cx(c.x), cy(c.y), sx(start.x - c.x), sy(c.y - start.y), ex(end.x - c.x), ey(c.y - end.y),
        convex(sx * ey - sy * ex >= 0) {}
  // Whether the point lies in the sector.
  bool Holds(double x, double y) const {
    const double px = x - cx, py = cy - y;
    const bool afterStart = sx * py - sy * px >= 0, beforeEnd = px * ey - py * ex >= 0;
    return convex ? afterStart && beforeEnd : afterStart || beforeEnd;
  }
};

// Calls take(x) for each black pixel of the row between columns from and to, clipped to the
// band's box first .. last. The spans callers give reach a pixel beyond what their tests keep,
// so rounding never drops a pixel those tests would take.
template <typename Take>
void ForEachBlackPixel(TPicture* picture, std::uint32_t row, double from, double to,
                       std::uint32_t first, std::uint32_t last, std::vector<std::int32_t>& runs,
                       Take take) {
  from = std::max(std::floor(from), double(first));
  to = std::min(std::ceil(to), double(last));
  if (!(from <= to)) return;
  GetSlineTPicture(picture, row, runs.data(), static_cast<std::uint32_t>(from),
                   static_cast<std::uint32_t>(to), nullptr);
  for (std::size_t k = 0; runs[k] >= 0; k += 2) {
    for (std::int32_t x = runs[k]; x < runs[k + 1]; ++x) take(x);
  }
}

// The black pixels within halfBand of the circle between the arc's two ends.
void BandPixels(TPicture* picture, const Circle& c, const R2vPoint& start, const R2vPoint& end,
                double halfBand, std::vector<std::int32_t>& runs, std::vector<R2vPoint>& pixels) {
  pixels.clear();
  const double a0 = geoUpAngle({c.x, c.y}, start);
  const double sweep = Turn(a0, geoUpAngle({c.x, c.y}, end));
  const double outer = c.radius + halfBand;
  const double inner = std::max(0.0, c.radius - halfBand);
  const Box box = BandBox(c, a0, sweep, inner, outer);
  const Sector sector(c, start, end);
  const double top = std::max(0.0, std::floor(box.top));
  const double bottom = std::min(double(picture->rows) - 1, std::ceil(box.bottom));
  const double left = std::max(0.0, std::floor(box.left));
  const double right = std::min(double(picture->columns) - 1, std::ceil(box.right));
  if (!(top <= bottom && left <= right)) return;
  const auto first = static_cast<std::uint32_t>(left), last = static_cast<std::uint32_t>(right);
  runs.resize(last - first + 4);
  for (auto row = static_cast<std::uint32_t>(top); row <= static_cast<std::uint32_t>(bottom); ++row) {
    const double dy = row - c.y;
    const auto take = [&](std::int32_t x) {
      const double dx = x - c.x, d2 = dx * dx + dy * dy;
      if (d2 > outer * outer || d2 < inner * inner || !sector.Holds(x, row)) return;
      pixels.push_back({double(x), double(row)});
    };
    // Only the spans of the row that the ring crosses are read: one, or two about its hole.
    const double reach = std::sqrt(std::max(0.0, outer * outer - dy * dy)) + 1;
    const double hole = std::sqrt(std::max(0.0, inner * inner - dy * dy)) - 1;
    if (hole > 0) {
      ForEachBlackPixel(picture, row, c.x - reach, c.x - hole, first, last, runs, take);
      ForEachBlackPixel(picture, row, c.x + hole, c.x + reach, first, last, runs, take);
    } else {
      ForEachBlackPixel(picture, row, c.x - reach, c.x + reach, first, last, runs, take);
    }
  }
}

// The pixels of the wider first band that lie within halfBand of the circle and its sweep.
void KeepBand(const std::vector<R2vPoint>& from, const Circle& c, const R2vPoint& start,
              const R2vPoint& end, double halfBand, std::vector<R2vPoint>& pixels) {
  pixels.clear();
  const double outer = c.radius + halfBand, inner = std::max(0.0, c.radius - halfBand);
  const Sector sector(c, start, end);
  for (const R2vPoint& p : from) {
    const double d2 = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y);
    if (d2 <= outer * outer && d2 >= inner * inner && sector.Holds(p.x, p.y)) {
      pixels.push_back(p);
    }
  }
}

bool SamePixels(const std::vector<R2vPoint>& a, const std::vector<R2vPoint>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const R2vPoint& p, const R2vPoint& q) { return p.x == q.x && p.y == q.y; });
}

bool PassesThrough(const Circle& c, const R2vPoint& p, double tolerance) {
  return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - c.radius) <= tolerance;
}

bool Representable(const Circle& c) {
  constexpr double kLargest = INT32_MAX / kR2vUnit;
  return std::fabs(c.x) < kLargest && std::fabs(c.y) < kLargest && c.radius < kLargest;
}

struct Scratch {
  std::vector<std::int32_t> runs;
  std::vector<R2vPoint> wide, pixels, fitted;
};

void FitArc(TPicture* picture, VrRecord* arc, Scratch& scratch) {
  VrLinkBody& l = arc->link;
  const R2vPoint start{l.start_x / kR2vUnit, l.start_y / kR2vUnit}, end{l.end_x / kR2vUnit, l.end_y / kR2vUnit};
  const Circle original{l.center_x / kR2vUnit, l.center_y / kR2vUnit, l.radius / kR2vUnit};
  if (!(original.radius > 0)) return;
  const double halfBand = arc->width / 10.0 + kBandMargin;  // widths are in 1/5 pixel
  const double endTolerance = std::max(
      kEndTolerance, std::min(arc->width / 5.0, kEndRadiusShare * original.radius));
  // The later rounds' bands lie within this one as long as their circles stay near the ends.
  std::vector<R2vPoint>& wide = scratch.wide;
  std::vector<R2vPoint>& pixels = scratch.pixels;
  BandPixels(picture, original, start, end, halfBand + kSlack, scratch.runs, wide);
  Circle c = original;
  // A round that keeps the pixels the round before fitted starts from that fit's sums about c.
  std::vector<R2vPoint>& fitted = scratch.fitted;
  fitted.clear();
  DirectionSums atC, atNext;
  int round = 0;
  for (; round < kRounds; ++round) {
    KeepBand(wide, c, start, end, halfBand, pixels);
    if (pixels.size() < kFewestPixels) break;
    const bool again = round > 0 && SamePixels(pixels, fitted);
    Circle next = c;
    if (!FitGeometric(pixels, &next, again ? &atC : nullptr, round + 1 < kRounds ? &atNext : nullptr))
      break;
    // A circle that leaves the arc's ends, that grows past what the record holds, or that
    // shrinks under half the pen (a blob, no arc stroke), is none.
    if (!PassesThrough(next, start, endTolerance) || !PassesThrough(next, end, endTolerance))
      break;
    if (!(next.radius < 8 * original.radius) || !Representable(next)) break;
    if (!(next.radius >= arc->width / 10.0)) break;
    c = next;
    atC = atNext;
    fitted.swap(pixels);
  }
  if (round == 0) return;
  l.center_x = static_cast<std::int32_t>(std::lround(c.x * kR2vUnit));
  l.center_y = static_cast<std::int32_t>(std::lround(c.y * kR2vUnit));
  l.radius = static_cast<std::int32_t>(std::lround(c.radius * kR2vUnit));
}

// A straight piece's black pixels, in its own frame: t along it from its start, d across it;
// their moments in the picture's grid go into sums.
void LineBandPixels(TPicture* picture, const R2vPoint& start, const R2vPoint& end, double halfBand,
                    std::vector<std::int32_t>& runs, std::vector<R2vPoint>& pixels, regres* sums) {
  pixels.clear();
  V_Clear_regres(sums);
  RegresPoints moments;
  const double length = std::hypot(end.x - start.x, end.y - start.y);
  if (!(length > 0)) return;
  const double ux = (end.x - start.x) / length, uy = (end.y - start.y) / length;
  const double top = std::max(0.0, std::floor(std::min(start.y, end.y) - halfBand));
  const double bottom =
      std::min(double(picture->rows) - 1, std::ceil(std::max(start.y, end.y) + halfBand));
  const double left = std::max(0.0, std::floor(std::min(start.x, end.x) - halfBand));
  const double right =
      std::min(double(picture->columns) - 1, std::ceil(std::max(start.x, end.x) + halfBand));
  if (!(top <= bottom && left <= right)) return;
  const auto first = static_cast<std::uint32_t>(left), last = static_cast<std::uint32_t>(right);
  runs.resize(last - first + 4);
  for (auto row = static_cast<std::uint32_t>(top); row <= static_cast<std::uint32_t>(bottom); ++row) {
    const double dy = row - start.y;
    // The span of the row within the band: 0 <= t <= length and |d| <= halfBand, solved for dx.
    double from = -1e300, to = 1e300;
    const auto within = [&from, &to](double a, double b) {
      from = std::max(from, std::min(a, b));
      to = std::min(to, std::max(a, b));
    };
    if (std::fabs(ux) > 1e-9) within(-dy * uy / ux, (length - dy * uy) / ux);
    if (std::fabs(uy) > 1e-9) within((dy * ux - halfBand) / uy, (dy * ux + halfBand) / uy);
    ArcFitRowMoments rowMoments;
    ForEachBlackPixel(picture, row, start.x + from - 1, start.x + to + 1, first, last, runs,
                      [&](std::int32_t x) {
                        const double dx = x - start.x;
                        const double t = dx * ux + dy * uy, d = dy * ux - dx * uy;
                        if (t < 0 || t > length || std::fabs(d) > halfBand) return;
                        pixels.push_back({t, d});
                        rowMoments.Add(static_cast<std::uint16_t>(x));
                      });
    rowMoments.AddTo(&moments, static_cast<std::uint16_t>(row));
  }
  V_Add_points_regres(sums, moments);
}

// The mean square distance of the pixels from their best line.
double LineVariance(const std::vector<R2vPoint>& pixels) {
  const double n = double(pixels.size());
  double mx = 0, my = 0;
  for (const R2vPoint& p : pixels) mx += p.x, my += p.y;
  mx /= n, my /= n;
  double sxx = 0, sxy = 0, syy = 0;
  for (const R2vPoint& p : pixels) {
    sxx += (p.x - mx) * (p.x - mx);
    sxy += (p.x - mx) * (p.y - my);
    syy += (p.y - my) * (p.y - my);
  }
  sxx /= n, sxy /= n, syy /= n;
  const double half = (sxx + syy) / 2, root = std::sqrt((sxx - syy) * (sxx - syy) / 4 + sxy * sxy);
  return half - root;
}

double CircleVariance(const std::vector<R2vPoint>& pixels, const Circle& c) {
  double sum = 0;
  for (const R2vPoint& p : pixels) {
    const double e = std::hypot(p.x - c.x, p.y - c.y) - c.radius;
    sum += e * e;
  }
  return sum / double(pixels.size());
}

// A straight piece whose stroke bends about one centre is an arc: its pixels lie clearly closer
// to their best circle than to their best line. The circle is taken in the piece's own frame
// and must pass near both ends.
bool BendLine(TPicture* picture, VrRecord* line, Scratch& scratch) {
  VrLinkBody& l = line->link;
  if (line->style_mark != 0 || line->hatch_mark != 0 || l.owners[0] != nullptr) return false;
  const R2vPoint start{l.start_x / kR2vUnit, l.start_y / kR2vUnit}, end{l.end_x / kR2vUnit, l.end_y / kR2vUnit};
  const double length = std::hypot(end.x - start.x, end.y - start.y);
  const double halfBand = line->width / 10.0 + kBendMargin;
  std::vector<R2vPoint>& pixels = scratch.pixels;
  regres sums{};
  LineBandPixels(picture, start, end, halfBand, scratch.runs, pixels, &sums);
  if (pixels.size() < kFewestBendPixels || picture->columns > 65536 || picture->rows > 65536)
    return false;
  VrCircleCentre taubin{};
  if (!VrFitCircleTaubin(&sums, &taubin)) return false;
  // In the frame the piece runs from (0, 0) to (length, 0).
  const double ux = (end.x - start.x) / length, uy = (end.y - start.y) / length;
  const double tx = taubin.x - start.x, ty = taubin.y - start.y;
  Circle frame{tx * ux + ty * uy, ty * ux - tx * uy, taubin.radius};
  if (!FitGeometric(pixels, &frame)) return false;
  const double chordHalf = length / 2;
  if (!(frame.radius > chordHalf) || frame.radius > kLongestBendRadius * length) return false;
  // A circle under half the pen is a blob of the stroke, no arc of it.
  if (!(frame.radius >= line->width / 10.0)) return false;
  const double sagitta = frame.radius - std::sqrt(frame.radius * frame.radius - chordHalf * chordHalf);
  if (sagitta < kR2vLeastSagitta) return false;
  // The straight piece runs along the stroke's best line, which stands off the arc's ends by
  // up to two thirds of the sagitta.
  const double endTolerance = std::max(kEndTolerance, sagitta);
  if (std::fabs(std::hypot(frame.x, frame.y) - frame.radius) > endTolerance ||
      std::fabs(std::hypot(length - frame.x, frame.y) - frame.radius) > endTolerance)
    return false;
  const double lineVariance = LineVariance(pixels), circleVariance = CircleVariance(pixels, frame);
  const double pen = line->width / 5.0;
  if (!(circleVariance <= pen * pen / 12 + kBendSpread &&
        lineVariance - circleVariance > kBendGain &&
        circleVariance < kBendRatio * lineVariance))
    return false;
  const double cx = start.x + frame.x * ux - frame.y * uy;
  const double cy = start.y + frame.x * uy + frame.y * ux;
  const Circle c{cx, cy, frame.radius};
  VrObject* object = V_Get_scan_object();
  if (!Representable(c) || object == nullptr || object == V_Get_scan_state()) return false;
  // The ends move onto the circle, but not beyond the picture: a stroke along its edge stays a
  // line rather than have an end pushed out of it.
  const auto onCircle = [&c](std::int32_t& ex, std::int32_t& ey) {
    const double x = ex / kR2vUnit - c.x, y = ey / kR2vUnit - c.y, d = std::hypot(x, y);
    if (!(d > 0)) return;
    ex = static_cast<std::int32_t>(std::lround((c.x + x * c.radius / d) * kR2vUnit));
    ey = static_cast<std::int32_t>(std::lround((c.y + y * c.radius / d) * kR2vUnit));
  };
  std::int32_t ends[4] = {l.start_x, l.start_y, l.end_x, l.end_y};
  onCircle(ends[0], ends[1]);
  onCircle(ends[2], ends[3]);
  const double right = (double(picture->columns) - 1) * kR2vUnit, bottom = (double(picture->rows) - 1) * kR2vUnit;
  for (int i = 0; i < 4; i += 2) {
    if (ends[i] < 0 || ends[i + 1] < 0 || ends[i] > right || ends[i + 1] > bottom) return false;
  }
  l.start_x = ends[0];
  l.start_y = ends[1];
  l.end_x = ends[2];
  l.end_y = ends[3];
  // Arcs run counter-clockwise with y up from start to end, the short way.
  if (Turn(geoUpAngle({c.x, c.y}, start), geoUpAngle({c.x, c.y}, end)) > std::numbers::pi) {
    std::swap(l.start_junction, l.end_junction);
    std::swap(l.start_x, l.end_x);
    std::swap(l.start_y, l.end_y);
  }
  l.center_x = static_cast<std::int32_t>(std::lround(c.x * kR2vUnit));
  l.center_y = static_cast<std::int32_t>(std::lround(c.y * kR2vUnit));
  l.radius = static_cast<std::int32_t>(std::lround(c.radius * kR2vUnit));
  l.dir_x = l.dir_y = 0;
  // The record joins the arcs of the object the scan stands in; the scan meets it there again.
  VrObject* saved = V_Get_work_object();
  V_Set_work_object(object);
  V_Change_record_type(line, kVrArc);
  V_Set_work_object(saved);
  return true;
}

}  // namespace

void r2vFitArcsToPixels(VrDatabaseHandle* handle, TPicture* picture) {
  if (handle == nullptr || picture == nullptr || !handle->extended_integer) return;
  Scratch scratch;
  vrStartRecordScan(handle, (1u << kVrLine) | (1u << kVrArc) | (1u << kVrJoinedArc));
  while (VrRecord* r = vrNextRecord()) {
    if (VrKind(r) == kVrLine) {
      BendLine(picture, r, scratch);
    } else {
      FitArc(picture, r, scratch);
    }
  }
  vrEndRecordScan();
}
