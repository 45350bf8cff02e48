#include "raster/r2vtool/strokes_written_once.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

constexpr double kInsideSlack = 0.5;
// The erase of a line or an arc reaches the ink whose pixels' centres lie within its half pen
// and kTaken pixels: a stroke's last pixel just beyond kInsideSlack lies within the other's reach.
constexpr double kTaken = 1.5;
// Cells of the grid the bodies are filed under: kCell pixels square, larger on a picture whose
// drawing spans more than kMostCells of them.
constexpr double kCell = 32;
constexpr double kMostCells = 1 << 20;
// How far, in its own pens, a line runs along another's ink before it counts as the same stroke
// (see CutBackOverlap).
constexpr double kAlongPens = 4;
// The least share of the other's pen a line running along it has when both are of about one pen.
constexpr double kSamePenShare = 0.5;
// How far, in the other's pens, a thinner line runs inside another's body before it counts as
// running along it, not across (see CutBackOverlap).
constexpr double kAcrossPens = 1.5;
constexpr int kStride = 8;
// Two ends this close (pixels) are one point: where a stroke forks, recognition starts both
// prongs at the same pixel.
constexpr double kSharedEnd = 1;
// A ragged edge widens a stroke's measured pen by up to this many pixels: a prong no more than
// this much thicker than the line it forks from has that line's pen.
constexpr double kRaggedPen = 1;
// The least pen (pixels) whose bend recognition traces as a fork: on a thinner stroke the two
// prongs lie a ragged pixel or two apart, and a short piece there stands for ink of its own (a
// dense wave's crest, a digit's corner).
constexpr double kLeastForkedPen = 5;
// The thinnest pen whose ink holds a core: a pixel between a ragged pixel each side. On a thinner
// stroke the erase of a line running beside the ink (a chord across a thin wave's side) takes
// less than its pen reaches, and the arc there takes ink of its own.
constexpr double kCoredPen = 2 * kRaggedPen + 1;
// A line running more than this many of its own pens is a stroke of a drawing; a shorter, thicker
// one is a blob of bold lettering, whose arcs the judging of what erasing keeps reads with it.
constexpr double kStrokePens = 4;
// The ink a ragged edge puts beyond a stroke's reach: at most a row of pixels along it, one per
// pixel of its length.
constexpr double kRaggedRowPerPixel = 1;

// A line's or an arc's centre-line (y down; arcs run anticlockwise as displayed), its pen and
// its `steps` points about a pixel apart (the middles of equal stretches; none for no length).
struct Body {
  bool arc = false;
  R2vPoint a{}, b{}, centre{};
  double radius = 0, startAngle = 0, sweep = 0, length = 0, pen = 0;
  int steps = 0;

  R2vPoint At(int k) const {
    const double t = (k + 0.5) / steps;
    if (!arc) return a + (b - a) * t;
    const double angle = startAngle + sweep * t;
    return {centre.x + radius * std::cos(angle), centre.y - radius * std::sin(angle)};
  }
};

double AngleOf(R2vPoint centre, R2vPoint p) {
  const double a = std::atan2(centre.y - p.y, p.x - centre.x);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

double Turn(double from, double to) {
  return std::fmod(to - from + 4 * std::numbers::pi, 2 * std::numbers::pi);
}

Body BodyOf(const R2vPrimitive& p) {
  Body body;
  const int kind = p.kind & 15;
  if (kind != 1 && kind != 2) return body;
  const std::int32_t* d = p.data;
  if (kind == 1) {
    body.a = {d[0] / kR2vUnit, d[1] / kR2vUnit};
    body.b = {d[2] / kR2vUnit, d[3] / kR2vUnit};
    body.length = std::hypot(body.b.x - body.a.x, body.b.y - body.a.y);
    body.pen = d[4] / kR2vUnit;
  } else {
    body.arc = true;
    body.centre = {d[0] / kR2vUnit, d[1] / kR2vUnit};
    body.radius = d[2] / kR2vUnit;
    body.a = {d[3] / kR2vUnit, d[4] / kR2vUnit};
    body.b = {d[5] / kR2vUnit, d[6] / kR2vUnit};
    body.startAngle = AngleOf(body.centre, body.a);
    body.sweep = Turn(body.startAngle, AngleOf(body.centre, body.b));
    body.length = body.radius * body.sweep;
    body.pen = d[7] / kR2vUnit;
  }
  if (!(body.length > 0) || !std::isfinite(body.length)) {
    body.length = 0;
    return body;
  }
  body.steps = std::max(1, int(std::ceil(body.length)));
  return body;
}

double DistanceTo(const Body& body, R2vPoint p) {
  if (!body.arc) {
    const R2vPoint along = body.b - body.a;
    const double l2 = Dot(along, along);
    const double t = l2 > 0 ? std::clamp(Dot(p - body.a, along) / l2, 0.0, 1.0) : 0;
    const R2vPoint foot = body.a + along * t;
    return std::hypot(p.x - foot.x, p.y - foot.y);
  }
  if (Turn(body.startAngle, AngleOf(body.centre, p)) <= body.sweep)
    return std::fabs(std::hypot(p.x - body.centre.x, p.y - body.centre.y) - body.radius);
  return std::min(std::hypot(p.x - body.a.x, p.y - body.a.y),
                  std::hypot(p.x - body.b.x, p.y - body.b.y));
}

// How much of `inner`'s centre-line lies off `outer`'s body: farther from its centre-line than
// its half pen less inner's (none less) and kInsideSlack.
double LengthOffBody(const Body& inner, const Body& outer) {
  const double reach = std::max(outer.pen - inner.pen, 0.0) / 2 + kInsideSlack;
  int off = 0;
  for (int k = 0; k < inner.steps; ++k) off += DistanceTo(outer, inner.At(k)) > reach;
  return inner.steps > 0 ? inner.length * off / inner.steps : 0;
}

// Whether `inner`, a stroke of its own (longer than its pen), lies inside `outer`'s body: all of
// it but at most a pixel of its length, and that pixel's ink within what `outer`'s erase takes (a
// stub at a thick line's end sticks out of its body by its last pixel).
bool Inside(const Body& inner, const Body& outer) {
  if (inner.length <= inner.pen) return false;
  const double reach = std::max(outer.pen - inner.pen, 0.0) / 2 + kInsideSlack;
  const double taken = (outer.pen - inner.pen) / 2 + kTaken;
  const double piece = inner.length / inner.steps;
  double outside = 0;
  for (int k = 0; k < inner.steps; ++k) {
    const double d = DistanceTo(outer, inner.At(k));
    if (d <= reach) continue;
    outside += piece;
    if (d > taken || outside > 1) return false;
  }
  // The pixel sticking out reaches to the stroke's end, half a step past its last point.
  return outside == 0 ||
         std::max(DistanceTo(outer, inner.a), DistanceTo(outer, inner.b)) <= taken;
}

// The black pixels within `own`'s erase reach (its half pen and kTaken) that none of the
// `takers`' erases reaches.
int InkOnlyItTakes(const Body& own, const std::vector<const Body*>& takers,
                   const TPicture* picture) {
  const double reach = own.pen / 2 + kTaken;
  // The samples lie within half a step of the ends: a pixel more takes in all it reaches.
  double left = own.a.x, right = left, top = own.a.y, bottom = top;
  for (int k = 0; k < own.steps; ++k) {
    const R2vPoint p = own.At(k);
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  int only = 0;
  for (double y = std::floor(top - reach - 1); y <= bottom + reach + 1; ++y) {
    for (double x = std::floor(left - reach - 1); x <= right + reach + 1; ++x) {
      if (!r2vInkAt(picture, x, y) || DistanceTo(own, {x, y}) > reach) continue;
      only += std::none_of(takers.begin(), takers.end(), [&](const Body* t) {
        return DistanceTo(*t, {x, y}) <= t->pen / 2 + kTaken;
      });
    }
  }
  return only;
}

// Whether `arc` stands for nothing but the stroke of `line`, a straight stroke (longer than
// kStrokePens of its pens) running on past both the arc's ends by more than its pen (at a line's
// end an arc is a corner or a cap's turn): the arc's centre-line runs all along on the line's ink
// (within its half pen and a ragged pixel), and the line's erase takes all the ink the arc's
// would but for a ragged row of pixels along it. Recognition bends a line's centre-line round a
// notch in its edge and fits an arc there while the line is written whole through it; ink beyond
// the line's reach is a stroke, a bump or a bowed stretch the arc draws, and the arc stays.
bool ArcOnLinesStroke(const Body& arc, const Body& line, const TPicture* picture) {
  if (!arc.arc || line.arc || arc.length >= line.length) return false;
  if (arc.pen <= kCoredPen || line.pen <= kCoredPen || line.length <= kStrokePens * line.pen)
    return false;
  const R2vPoint along = (line.b - line.a) * (1 / line.length);
  for (const R2vPoint& end : {arc.a, arc.b}) {
    const double t = Dot(end - line.a, along);
    if (t < line.pen || t > line.length - line.pen) return false;
  }
  for (int k = 0; k < arc.steps; ++k) {
    if (DistanceTo(line, arc.At(k)) > line.pen / 2 + kRaggedPen) return false;
  }
  return InkOnlyItTakes(arc, {&line}, picture) <= kRaggedRowPerPixel * arc.length;
}

// Whether the body runs more than kStrokePens of its own pens: a stroke of a drawing.
bool StrokeOfADrawing(const Body& body) { return body.length > kStrokePens * body.pen; }

// Whether `p` lies on the straight `body`'s stroke beside its centre-line (within its half pen
// and `slack`, across it rather than beyond an end).
bool RunsThrough(const Body& body, R2vPoint p, double slack = 0) {
  const R2vPoint along = (body.b - body.a) * (1 / body.length);
  const double t = Dot(p - body.a, along);
  return t >= 0 && t <= body.length && DistanceTo(body, p) <= body.pen / 2 + slack;
}

// Whether `body` is a short straight line: no longer than kStrokePens of its pens, no stroke of
// a drawing of its own.
bool ShortLine(const Body& body) { return !body.arc && body.steps > 0 && !StrokeOfADrawing(body); }

// Whether the short line `stub` lies on the ink of strokes written through it, and the erases of
// the straight strokes of a drawing among the `lines` about it take all the ink its own erase
// would but for a ragged row along it: its ink stands in the drawing already, and writing it puts
// a second entity over those strokes. It lies so as a stub on a cored pen (a joint or a nub where
// strokes meet: a bar crossing a staff line, a staff line's step under a ragged edge, a blob on a
// stroke's end) with its ends and middle within one stroke's half pen, beside its centre-line;
// or, of any pen, as a rung from a stroke on a cored pen to another line on one: inside the
// stroke's body but for a pixel of its length, the end sticking out in the other's body beside
// its centre-line (recognition's bridge across the wedge where a dense wave's two sides merge
// below their crest; the other may be a piece of a side, whose erase then takes ink with the
// strokes'). Beside a close neighbour a thinner stroke's erase takes less than its pen reaches,
// and a rung across such strokes takes ink they leave. Arcs take no part: a small ring round a
// pin-hole is often left whole by the erasing, and a stub on it holds ink the ring's erase would
// not take. A stub holding ink of its own (a dot on a staff line, a head's blob) stays, and so
// does a joint between two strokes meeting end to end, which no stroke runs through.
bool StubOnStrokes(const Body& stub, const std::vector<const Body*>& lines,
                   const TPicture* picture) {
  std::vector<const Body*> strokes;
  for (const Body* l : lines) {
    if (StrokeOfADrawing(*l)) strokes.push_back(l);
  }
  const R2vPoint middle = stub.At(stub.steps / 2);
  const bool onOne =
      stub.pen > kCoredPen && std::any_of(strokes.begin(), strokes.end(), [&](const Body* s) {
        return RunsThrough(*s, stub.a) && RunsThrough(*s, middle) && RunsThrough(*s, stub.b);
      });
  if (!onOne) {
    // The line on a cored pen the rung's end sticking out of the first stroke's body lies in.
    const Body* second = nullptr;
    for (const Body* s : strokes) {
      if (s->pen <= kCoredPen || LengthOffBody(stub, *s) > 1) continue;
      const R2vPoint far = DistanceTo(*s, stub.a) > DistanceTo(*s, stub.b) ? stub.a : stub.b;
      const auto in = std::find_if(lines.begin(), lines.end(), [&](const Body* t) {
        return t != s && t->pen > kCoredPen && RunsThrough(*t, far, kInsideSlack);
      });
      if (in != lines.end()) {
        second = *in;
        break;
      }
    }
    if (second == nullptr) return false;
    if (std::find(strokes.begin(), strokes.end(), second) == strokes.end())
      strokes.push_back(second);
  }
  return InkOnlyItTakes(stub, strokes, picture) <= kRaggedRowPerPixel * stub.length;
}

// How far from its start (or its end) the line's centre-line runs within `reach` of `outer`'s.
double RunFromEnd(const Body& inner, const Body& outer, double reach, bool fromStart) {
  int k = 0;
  while (k < inner.steps &&
         DistanceTo(outer, inner.At(fromStart ? k : inner.steps - 1 - k)) <= reach)
    ++k;
  return inner.length * k / inner.steps;
}

// Cuts the shorter of two, a straight line running from an end along the other's stroke (a line
// or an arc) over half its length, back to where it leaves it: the two stand for one stroke
// twice there. A line of about the other's pen (kSamePenShare of it or more) runs along it with
// its centre-line on the other's ink (within its half pen) and its own ink within what the
// other's erase takes, over more than kAlongPens of its own pens (a shorter piece is a joint or a
// stub where strokes meet, as a short piece of a dense wave's crest beside its flank); it is
// dropped (kind 0) when no more than its pen is left. A thinner line runs along with its ink
// inside the other's body over more than that and kAcrossPens of the other's pen (a stem ending
// in a beam runs inside it for about the beam's width, a line crossing a thick one at over 40
// degrees for under one and a half), and is cut only when more than its pen is left. False when
// it is left as is.
bool CutBackOverlap(R2vPrimitive& line, Body& body, const Body& longer) {
  if (body.arc || body.length > longer.length) return false;
  const bool samePen = body.pen >= kSamePenShare * longer.pen;
  const double reach =
      samePen ? std::min(longer.pen / 2, std::max(longer.pen - body.pen, 0.0) / 2 + kTaken)
              : (longer.pen - body.pen) / 2 + kInsideSlack;
  const double shortest =
      std::max(kAlongPens * body.pen, samePen ? 0.0 : kAcrossPens * longer.pen);
  for (const bool fromStart : {true, false}) {
    const double run = RunFromEnd(body, longer, reach, fromStart);
    if (run <= shortest || 2 * run <= body.length) continue;
    if (body.length - run <= body.pen) {
      if (!samePen) continue;
      line.kind = 0;
      return true;
    }
    const R2vPoint along = (body.b - body.a) * (1 / body.length);
    const R2vPoint cut = fromStart ? body.a + along * run : body.b - along * run;
    line.data[fromStart ? 0 : 2] = std::int32_t(std::lround(cut.x * kR2vUnit));
    line.data[fromStart ? 1 : 3] = std::int32_t(std::lround(cut.y * kR2vUnit));
    body = BodyOf(line);
    return true;
  }
  return false;
}

// Whether `prong`, a straight line of kLeastForkedPen or more from an end it shares with `other`
// (a line no shorter, of about its pen: kSamePenShare of it or more, and the prong no more than
// kRaggedPen thicker), runs inside `other`'s pen (its centre-line within other's half pen) from
// there over more than its own pen and half its length, and leaves it by no more than its own
// half pen: one heavy stroke whose ragged bend or corner recognition traced as a fork of two
// lines a few degrees apart. Running along for more than a pen, the two part at under 30
// degrees; a second stroke meeting the other that narrowly runs on as a stroke of its own once
// the pens part, and a piece leaving at a corner parts from it within a pen.
bool ProngOfOneStroke(const Body& prong, const Body& other) {
  if (prong.arc || other.arc || prong.length > other.length || prong.pen < kLeastForkedPen ||
      prong.pen < kSamePenShare * other.pen || prong.pen > other.pen + kRaggedPen)
    return false;
  for (const bool fromStart : {true, false}) {
    const R2vPoint end = fromStart ? prong.a : prong.b;
    const auto apart = [&](R2vPoint e) { return std::hypot(e.x - end.x, e.y - end.y); };
    if (std::min(apart(other.a), apart(other.b)) > kSharedEnd) continue;
    const double run = RunFromEnd(prong, other, other.pen / 2, fromStart);
    if (run > prong.pen && 2 * run > prong.length && prong.length - run <= prong.pen / 2)
      return true;
  }
  return false;
}

}  // namespace

void r2vWriteStrokesOnce(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  std::vector<Body> bodies;
  bodies.reserve(primitives.size());
  double right = 0, bottom = 0;
  for (const R2vPrimitive& p : primitives) {
    bodies.push_back(BodyOf(p));
    // The cells clamp what lies beyond the ends' box (an arc's bulge) into the last ones.
    for (const R2vPoint& e : {bodies.back().a, bodies.back().b})
      right = std::max(right, e.x), bottom = std::max(bottom, e.y);
  }
  const double side = std::max(kCell, std::sqrt(right * bottom / kMostCells));
  const int columns = int(right / side) + 2, rows = int(bottom / side) + 2;
  auto cellOf = [&](double x, double y) {
    return std::size_t(std::clamp(int(y / side), 0, rows - 1)) * std::size_t(columns) +
           std::size_t(std::clamp(int(x / side), 0, columns - 1));
  };
  // Each cell lists the bodies reaching into it: every kStride-th point of the centre-line widened
  // by half the pen, half the stride and two pixels for the slack.
  std::vector<std::vector<std::size_t>> cells(std::size_t(columns) * std::size_t(rows));
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const Body& body = bodies[i];
    const double reach = body.pen / 2 + kStride / 2.0 + 2;
    for (int k = 0; k < body.steps;
         k = k == body.steps - 1 ? body.steps : std::min(k + kStride, body.steps - 1)) {
      const R2vPoint s = body.At(k);
      for (double y = s.y - reach; y < s.y + reach + side; y += side) {
        for (double x = s.x - reach; x < s.x + reach + side; x += side) {
          std::vector<std::size_t>& cell =
              cells[cellOf(std::min(x, s.x + reach), std::min(y, s.y + reach))];
          if (cell.empty() || cell.back() != i) cell.push_back(i);
        }
      }
    }
  }
  // The straight lines still written whose bodies reach the cells of body i's ends and middle.
  std::vector<const Body*> about;
  const auto linesAbout = [&](std::size_t i) -> const std::vector<const Body*>& {
    about.clear();
    const Body& body = bodies[i];
    for (const R2vPoint& p : {body.a, body.At(body.steps / 2), body.b}) {
      for (const std::size_t j : cells[cellOf(p.x, p.y)]) {
        if (j == i || primitives[j].kind == 0 || bodies[j].arc || bodies[j].steps == 0) continue;
        if (std::find(about.begin(), about.end(), &bodies[j]) == about.end())
          about.push_back(&bodies[j]);
      }
    }
    return about;
  };
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const Body& inner = bodies[i];
    if (inner.steps == 0 || primitives[i].kind == 0) continue;
    const R2vPoint middle = inner.At(inner.steps / 2);
    if (picture != nullptr && ShortLine(inner) && StubOnStrokes(inner, linesAbout(i), picture)) {
      primitives[i].kind = 0;
      continue;
    }
    for (const std::size_t j : cells[cellOf(middle.x, middle.y)]) {
      if (j == i || primitives[j].kind == 0) continue;
      if (picture != nullptr && ArcOnLinesStroke(inner, bodies[j], picture)) {
        primitives[i].kind = 0;
        break;
      }
      if (!Inside(inner, bodies[j])) continue;
      // Of two lying inside each other, the longer one stays (the earlier at equal length).
      const Body& outer = bodies[j];
      if (inner.length > outer.length || (inner.length == outer.length && i < j)) {
        if (Inside(outer, inner)) continue;
      }
      primitives[i].kind = 0;
      break;
    }
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (bodies[i].steps == 0 || primitives[i].kind == 0) continue;
    for (const bool atStart : {true, false}) {
      const R2vPoint end = bodies[i].At(atStart ? 0 : bodies[i].steps - 1);
      for (const std::size_t j : cells[cellOf(end.x, end.y)]) {
        if (j == i || primitives[j].kind == 0 || bodies[j].steps == 0) continue;
        if (ProngOfOneStroke(bodies[i], bodies[j])) {
          primitives[i].kind = 0;
          break;
        }
        if (CutBackOverlap(primitives[i], bodies[i], bodies[j])) break;
      }
      if (primitives[i].kind == 0) break;
    }
  }
}

double r2vShareWithinPen(const R2vPrimitive& inner, const R2vPrimitive& outer) {
  const Body a = BodyOf(inner), b = BodyOf(outer);
  if (a.length == 0 || b.length == 0) return 0;
  int within = 0;
  for (int k = 0; k < a.steps; ++k) within += DistanceTo(b, a.At(k)) <= b.pen / 2;
  return double(within) / a.steps;
}
