#include "raster/r2vtool/lines_on_ink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/vector_records.h"
#include "raster/picture/pixel_access.h"
#include "raster/r2vtool/centre_lines.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/line_ends.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/r2vtool/stacked_stems.h"

namespace {

// The longest white stretch a poor scan cuts into a stroke, pixels: a line runs on across it (a
// cut of 3 px across a slant spans four samples).
constexpr double kLongestCut = 4;
// How many times longer than a bridged gap the ink on both its sides is at least. A rule broken
// by the scan or by a crossing keeps long ink either side of its gap; the stems of two
// neighbouring text rows, or a digit's stroke and a rule it touches, have little ink beside the
// white between them, and are not one line.
constexpr double kBridgedInk = 3;
// A part of a line split at white paper that is shorter than this many pens, or than
// kShortestSplit pixels, is where the line crossed another stroke, not a stroke of its own.
constexpr double kSplitPens = 4;
constexpr double kShortestSplit = 8;

bool Black(TPicture* picture, double x, double y) {
  if (x < 0 || y < 0 || x > double(picture->columns) - 1 || y > double(picture->rows) - 1)
    return false;
  const double point[2] = {x, y};
  return GetPixelAtTPicture(picture, point) != 0;
}

// Whether a black pixel of either picture lies within reach of p, looked for across the line
// (along its normal n, `spread` either way along it), where a stroke's pixels lie. Pixel centres
// stand on whole coordinates.
bool Inked(TPicture* const pictures[2], R2vPoint p, R2vPoint u, double reach, double spread = 0.5) {
  // Beyond the picture's pixels there is no ink.
  if (p.x < -0.5 || p.y < -0.5 || p.x > double(pictures[0]->columns) - 0.5 ||
      p.y > double(pictures[0]->rows) - 0.5)
    return false;
  const R2vPoint n{-u.y, u.x};
  for (int i = 0; i < 2; ++i) {
    TPicture* picture = pictures[i];
    if (i == 1 && picture == pictures[0]) continue;
    if (Black(picture, r2vRoundHalfAway(p.x), r2vRoundHalfAway(p.y))) return true;
    // Without spread one pass along the normal is all there is to look at.
    const int passes = spread > 0 ? 1 : 0;
    for (int pass = -passes; pass <= passes; ++pass) {
      const double along = pass * spread;
      for (double t = 0; t <= reach + 0.25; t += 0.5) {
        for (const double side : {-t, t}) {
          const double x = r2vRoundHalfAway(p.x + along * u.x + side * n.x);
          const double y = r2vRoundHalfAway(p.y + along * u.y + side * n.y);
          if (std::hypot(x - p.x, y - p.y) <= reach && Black(picture, x, y)) return true;
        }
      }
    }
  }
  return false;
}

// A stem of a figure stacked in a column, written as a line of its own.
struct Stem {
  R2vPoint from, to;
  double pen;
  // Whether this stem's line runs along most of the other's, within a pen of it.
  bool Covers(const Stem& other) const {
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    const double ox = other.to.x - other.from.x, oy = other.to.y - other.from.y;
    const double otherLength = std::hypot(ox, oy);
    if (!(length > 0) || !(otherLength > 0)) return false;
    const double ux = dx / length, uy = dy / length;
    const double mx = (other.from.x + other.to.x) / 2 - from.x;
    const double my = (other.from.y + other.to.y) / 2 - from.y;
    if (std::fabs(mx * uy - my * ux) > std::max(pen, other.pen)) return false;
    const double a = (other.from.x - from.x) * ux + (other.from.y - from.y) * uy;
    const double b = (other.to.x - from.x) * ux + (other.to.y - from.y) * uy;
    const double overlap = std::min(length, std::max(a, b)) - std::max(0.0, std::min(a, b));
    return 2 * overlap > otherLength;
  }
};

bool InsidePicture(const TPicture* picture, R2vPoint p) {
  return p.x >= 0 && p.y >= 0 && p.x <= double(picture->columns) - 1 &&
         p.y <= double(picture->rows) - 1;
}

// A stretch of samples [first, last] along the line.
struct Stretch {
  int first, last;
};

// An inked stretch can reach past the picture's edge by the pen's reach: its ends move along the
// centre-line only as far as points inside the picture, so a part keeps its line or circle. The
// record's own ends are left where the earlier steps put them. False when nothing is left.
bool KeepInsidePicture(const TPicture* picture, const R2vCentreLine& path, double step, int steps,
                       Stretch& part) {
  while (part.first < part.last && part.first != 0 &&
         !InsidePicture(picture, path.At(step * part.first)))
    ++part.first;
  while (part.last > part.first && part.last != steps &&
         !InsidePicture(picture, path.At(step * part.last)))
    --part.last;
  return part.first < part.last;
}

// The parts of the line on ink: stretches of ink joined across the white stretches a poor scan
// cuts, and across a gap the joining passes bridge where the ink on both sides of it (in the part
// so far, and from the gap to the end) is at least kBridgedInk times as long as the gap. With
// `boundTotal`, the gaps a part bridges add up to no more than gapLimit: the stems of figures
// stacked in a column, each gap short, are no line. In order along the line; none when no sample
// is on ink.
std::vector<Stretch> PartsOnInk(const std::vector<bool>& inked, double step, double gapLimit,
                                bool boundTotal) {
  std::vector<Stretch> ink;
  for (int i = 0; i < int(inked.size()); ++i) {
    if (!inked[std::size_t(i)]) continue;
    if (!ink.empty() && ink.back().last == i - 1) {
      ink.back().last = i;
    } else {
      ink.push_back({i, i});
    }
  }
  const double total = double(std::count(inked.begin(), inked.end(), true));
  std::vector<Stretch> parts;
  double before = 0;  // inked samples before the stretch k
  double inPart = 0;  // inked samples of the part before the stretch k
  double bridgedWhite = 0;  // pixels of white the part runs over beyond a scan's cuts
  for (std::size_t k = 0; k < ink.size(); ++k) {
    bool bridged = false;
    double white = 0;
    if (k > 0) {
      white = (ink[k].first - ink[k - 1].last - 1) * step;
      const double after = total - before;
      bridged = white <= kLongestCut ||
                ((boundTotal ? bridgedWhite : 0) + white <= gapLimit && inPart * step >= kBridgedInk * white &&
                 after * step >= kBridgedInk * white);
    }
    if (bridged) {
      parts.back().last = ink[k].last;
      if (white > kLongestCut) bridgedWhite += white;
    } else {
      parts.push_back(ink[k]);
      inPart = 0;
      bridgedWhite = 0;
    }
    const double samples = ink[k].last - ink[k].first + 1;
    before += samples;
    inPart += samples;
  }
  return parts;
}

// A further part of a line split at white paper, written as a line of its own with the
// original's pen: null when no record can be made.
VrRecord* SplitOff(VrDatabaseHandle* handle, const VrRecord* line, R2vPoint a, R2vPoint b) {
  VrRecord* piece = V_Create_record(kVrLine);
  if (piece == nullptr) return nullptr;
  piece->flags |= static_cast<std::uint16_t>(line->flags & kVrExtended);
  piece->width = line->width;
  piece->weight = line->weight;
  piece->hatch_mark = line->hatch_mark;
  piece->link.start_x = static_cast<std::int32_t>(std::lround(a.x * kR2vUnit));
  piece->link.start_y = static_cast<std::int32_t>(std::lround(a.y * kR2vUnit));
  r2vMoveLineEnd(piece, false, b.x * kR2vUnit, b.y * kR2vUnit);
  VrObject* saved = V_Get_work_object();
  V_Set_work_object(handle->first_object);
  V_Link_record(piece);
  V_Set_work_object(saved);
  return piece;
}

// Pieces of one straight stroke that a scan's cut broke apart, farther apart than the joining
// passes reach without seeing the ink (the skeleton's ends draw back from the cut by up to a pen
// on each side), are joined: two lines of one pen, the shorter wholly on the longer's axis (within
// kOnAxis px or a quarter pen) beyond its end, the way between them on ink but for one cut of at
// most kLongestCut, measured on the centre-line (ink looked for across the line only), so the
// joined line lies on ink. What stays apart: two cuts with ink between them (a dash-dot line's
// dot), a gap with a further piece on the axis beyond either line's other end (the dashes of a
// dashed line the line styles did not take), pieces that meet (a bend, not a cut), and pieces
// shorter than the gap or than a long part split off a line (kSplitPens, kShortestSplit).
constexpr double kOnAxis = 0.75;
constexpr double kTouching = 1;

struct LineAt {
  VrRecord* record;
  R2vCentreLine path;
};

bool OnePen(const VrRecord* a, const VrRecord* b) {
  return 4 * std::max(a->width, b->width) <= 5 * std::min(a->width, b->width);
}

// Where a piece lies on a line's axis: its far end from the line's start, and the gap between
// its near end and the point it was looked for from (pixels).
struct OnAxis {
  double farT, gap;
};

// The piece `other` when it lies wholly on the axis of `line` beyond the point `from` along it,
// looking forwards (sign 1) or backwards (sign -1), its near end more than kTouching and at most
// gapLimit beyond `from`.
std::optional<OnAxis> PieceBeyond(const LineAt& line, const LineAt& other, double from, int sign,
                                  double gapLimit) {
  const R2vCentreLine& l = line.path;
  const double off = std::max(kOnAxis, line.record->width / 5.0 / 4);
  double t[2];
  int k = 0;
  for (const R2vPoint p : {other.path.start, other.path.end}) {
    const double dx = p.x - l.start.x, dy = p.y - l.start.y;
    if (std::fabs(dx * l.direction.y - dy * l.direction.x) > off) return std::nullopt;
    t[k++] = sign * (dx * l.direction.x + dy * l.direction.y - from);
  }
  const double nearT = std::min(t[0], t[1]), farT = std::max(t[0], t[1]);
  if (nearT <= kTouching || nearT > gapLimit) return std::nullopt;
  return OnAxis{from + sign * farT, nearT};
}

// Straight lines handed out, indexed by the cells of their ends.
class LinePieces {
 public:
  LinePieces(VrDatabaseHandle* handle, double gapLimit) : cell_(std::max(1.0, gapLimit)) {
    vrStartRecordScan(handle, (1u << kVrLine) | (1u << kVrJoinedLine));
    while (VrRecord* r = vrNextRecord()) {
      if (r->style_mark != 0) continue;
      const R2vCentreLine path = r2vCentreLineOf(r, false);
      if (path.length > 0) lines.push_back({r, path});
    }
    vrEndRecordScan();
    // Longest first: a stroke's longest piece takes its pieces over.
    std::sort(lines.begin(), lines.end(), [](const LineAt& x, const LineAt& y) {
      return x.path.length > y.path.length;
    });
    for (int i = 0; i < int(lines.size()); ++i) {
      for (const R2vPoint p : {lines[std::size_t(i)].path.start, lines[std::size_t(i)].path.end})
        ends_[r2vCellKey(p.x, p.y, cell_, 0, 0)].push_back(i);
    }
  }

  // Calls visit(piece) for every line still handed out with an end within a cell of p, until
  // visit answers true; whether one did.
  template <typename Visit>
  bool Near(R2vPoint p, Visit visit) {
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const auto found = ends_.find(r2vCellKey(p.x, p.y, cell_, dx, dy));
        if (found == ends_.end()) continue;
        for (const int k : found->second) {
          LineAt& piece = lines[std::size_t(k)];
          if (piece.record->style_mark == 0 && visit(piece)) return true;
        }
      }
    }
    return false;
  }

  std::vector<LineAt> lines;

 private:
  double cell_;
  std::unordered_map<std::int64_t, std::vector<int>> ends_;
};

// Whether the way from `from` along u for `length` lies on ink but for one cut.
bool WayOnInk(TPicture* const pictures[2], R2vPoint from, R2vPoint u, double length,
              double reach) {
  const int steps = std::max(1, int(std::ceil(length)));
  int cuts = 0, white = 0;
  for (int i = 0; i <= steps; ++i) {
    const double t = length * i / steps;
    if (Inked(pictures, {from.x + u.x * t, from.y + u.y * t}, {u.x, u.y}, reach, 0)) {
      white = 0;
      continue;
    }
    if (white++ == 0) ++cuts;
    if (cuts > 1 || white * length / steps > kLongestCut) return false;
  }
  return true;
}

// Whether `line` takes over a shorter piece beyond its end (sign 1) or its start (sign -1): its
// end moves to the piece's far end, projected on its axis, and the piece is hidden.
bool TakesOverBeyond(TPicture* const pictures[2], LinePieces& pieces, LineAt& line, int sign,
                     double gapLimit) {
  const R2vCentreLine& l = line.path;
  const double from = sign > 0 ? l.length : 0;
  const double pen = std::max(1.0, line.record->width / 5.0), reach = pen / 2 + 1;
  auto lone = [&](const LineAt& taken, double at, int towards) {
    return !pieces.Near(l.At(at), [&](const LineAt& other) {
      return other.record != line.record && other.record != taken.record &&
             OnePen(line.record, other.record) &&
             PieceBeyond(line, other, at, towards, gapLimit).has_value();
    });
  };
  return pieces.Near(l.At(from), [&](LineAt& piece) {
    if (piece.record == line.record || !OnePen(line.record, piece.record) ||
        piece.path.length > l.length)
      return false;
    const std::optional<OnAxis> on = PieceBeyond(line, piece, from, sign, gapLimit);
    if (!on || piece.path.length < std::max({kShortestSplit, kSplitPens * pen, on->gap}))
      return false;
    const R2vPoint u{sign * l.direction.x, sign * l.direction.y};
    if (!WayOnInk(pictures, l.At(from), u, on->gap, reach) ||
        !lone(piece, sign > 0 ? 0 : l.length, -sign) || !lone(piece, on->farT, sign))
      return false;
    const R2vPoint far = l.At(on->farT);
    r2vMoveLineEnd(line.record, sign < 0, far.x * kR2vUnit, far.y * kR2vUnit);
    line.path = r2vCentreLineOf(line.record, false);
    piece.record->style_mark = kR2vHiddenMark;
    return true;
  });
}

void JoinPiecesAcrossCuts(VrDatabaseHandle* handle, TPicture* const pictures[2],
                          double gapLimit) {
  LinePieces pieces(handle, gapLimit);
  for (LineAt& line : pieces.lines) {
    if (line.record->style_mark != 0) continue;
    while (TakesOverBeyond(pictures, pieces, line, 1, gapLimit) ||
           TakesOverBeyond(pictures, pieces, line, -1, gapLimit)) {
    }
  }
}

// A circle the joining closed across the gap of a nearly complete arc: where its ring runs over
// white paper for longer than a scan's cut, that gap was the drawing's, and the circle is
// reopened there into the arc over the rest of its ring (the longest white stretch is the gap),
// to be kept on its ink as every arc is. True when the circle became an arc.
bool ReopenedAtWhite(VrDatabaseHandle* handle, TPicture* const pictures[2], VrRecord* circle) {
  const VrLinkBody& l = circle->link;
  R2vCentreLine ring;
  ring.arc = true;
  ring.centre = {l.center_x / kR2vUnit, l.center_y / kR2vUnit};
  ring.radius = l.radius / kR2vUnit;
  ring.startAngle =
      std::atan2(ring.centre.y - l.start_y / kR2vUnit, l.start_x / kR2vUnit - ring.centre.x);
  ring.sweep = 2 * std::numbers::pi;
  ring.length = ring.radius * ring.sweep;
  if (!(ring.length > 0)) return false;
  const double reach = circle->width / 5.0 / 2 + 1;
  const int steps = std::max(3, int(std::ceil(ring.length)));
  const double step = ring.length / steps;
  std::vector<bool> inked(std::size_t(steps), false);
  int first = -1;  // a sample on ink, where the walk round the ring starts
  for (int i = 0; i < steps; ++i) {
    inked[std::size_t(i)] = Inked(pictures, ring.At(step * i), ring.DirectionAt(step * i), reach);
    if (inked[std::size_t(i)] && first < 0) first = i;
  }
  if (first < 0) return false;
  int white = 0, longest = 0, after = first;  // after: the first sample on ink past the longest
  for (int k = 1; k <= steps; ++k) {
    const int i = (first + k) % steps;
    if (!inked[std::size_t(i)]) {
      ++white;
      continue;
    }
    if (white > longest) longest = white, after = i;
    white = 0;
  }
  if (longest * step <= kLongestCut) return false;
  const R2vPoint a = ring.At(step * after);
  const R2vPoint b = ring.At(step * ((after - longest - 1 + steps) % steps));
  VrObject* saved = V_Get_work_object();
  V_Set_work_object(handle->first_object);
  V_Change_record_type(circle, kVrArc);
  V_Set_work_object(saved);
  VrLinkBody& arc = circle->link;
  arc.start_x = static_cast<std::int32_t>(std::lround(a.x * kR2vUnit));
  arc.start_y = static_cast<std::int32_t>(std::lround(a.y * kR2vUnit));
  arc.end_x = static_cast<std::int32_t>(std::lround(b.x * kR2vUnit));
  arc.end_y = static_cast<std::int32_t>(std::lround(b.y * kR2vUnit));
  return true;
}

}  // namespace

void r2vKeepLinesOnInk(VrDatabaseHandle* handle, TPicture* traced, TPicture* scanned,
                       int gapLimit) {
  if (handle == nullptr || traced == nullptr || !handle->extended_integer) return;
  TPicture* const pictures[2] = {traced, scanned != nullptr ? scanned : traced};
  std::vector<VrRecord*> records;
  std::vector<VrRecord*> circles;
  vrStartRecordScan(handle, (1u << kVrLine) | (1u << kVrJoinedLine) | (1u << kVrArc) |
                                (1u << kVrJoinedArc) | (1u << kVrCircle) |
                                (1u << kVrJoinedCircle));
  while (VrRecord* r = vrNextRecord()) {
    const int kind = VrKind(r);
    if (kind == kVrCircle || kind == kVrJoinedCircle) {
      if (r->style_mark == 0) circles.push_back(r);
      continue;
    }
    // The stems of figures stacked in a column are no dashes: such a line is kept on its ink as
    // a plain line is, never running farther over white than the joining may bridge.
    if (r->style_mark != 0 && r->style_mark != kR2vHiddenMark &&
        (kind == kVrLine || kind == kVrJoinedLine) &&
        r2vReadStems(traced, r2vCentreLineOf(r, false), r->width / 5.0).stems)
      r->style_mark = 0;
    if (r->style_mark == 0) records.push_back(r);
  }
  vrEndRecordScan();
  for (VrRecord* circle : circles) {
    if (ReopenedAtWhite(handle, pictures, circle)) records.push_back(circle);
  }
  std::vector<bool> inked;
  std::vector<Stem> stemsWritten;
  for (VrRecord* record : records) {
    const int kind = VrKind(record);
    const bool arc = kind == kVrArc || kind == kVrJoinedArc;
    const R2vCentreLine path = r2vCentreLineOf(record, arc);
    if (!(path.length > 0)) continue;
    const double pen = record->width / 5.0, reach = pen / 2 + 1;
    const int steps = std::max(1, int(std::ceil(path.length)));
    const double step = path.length / steps;
    inked.assign(std::size_t(steps) + 1, false);
    for (int i = 0; i <= steps; ++i) {
      const R2vPoint p = path.At(step * i), u = path.DirectionAt(step * i);
      inked[std::size_t(i)] = Inked(pictures, {p.x, p.y}, {u.x, u.y}, reach);
    }
    // A line bridging more white in all than the joining may bridge at once is one only where
    // its ink is a dashed line's: dashes standing alone at regular gaps, not the stems of
    // figures stacked in a column, each met by its flag or foot. A line with no white along it
    // is one stroke, whatever crosses it.
    std::vector<Stretch> parts = PartsOnInk(inked, step, gapLimit, true);
    if (!arc && std::find(inked.begin(), inked.end(), false) != inked.end()) {
      const R2vStems stems = r2vReadStems(traced, path, pen);
      if (stems.stems) {
        // Each stem is a stroke of its own, however close the rows stand: the white between two
        // of them, or a rule crossing there, is no part of the line. A stem another line over
        // the same column already gave a line of its own is not written again.
        parts.clear();
        for (const R2vSpan& s : stems.spans) {
          const Stem stem{path.At(s.from), path.At(s.to), pen};
          if (std::any_of(stemsWritten.begin(), stemsWritten.end(),
                          [&](const Stem& w) { return w.Covers(stem); }))
            continue;
          stemsWritten.push_back(stem);
          parts.push_back({int(std::lround(s.from / step)), int(std::lround(s.to / step))});
        }
      } else if (parts.size() > 1) {
        std::vector<Stretch> dashed = PartsOnInk(inked, step, gapLimit, false);
        if (dashed.size() < parts.size()) parts = std::move(dashed);
      }
    }
    Stretch part{1, 0};
    for (const Stretch& p : parts) {
      if (part.first > part.last || p.last - p.first > part.last - part.first) part = p;
    }
    const bool whole = part.first == 0 && part.last == steps;
    if (arc && whole) continue;
    // An arc mostly over white paper was fitted to the wrong ink: it is no arc of the drawing.
    if (arc && (part.last - part.first) * step < path.length / 2) {
      record->style_mark = kR2vHiddenMark;
      continue;
    }
    if (!whole &&
        (part.first > part.last || (part.last - part.first) * step < std::max(1.0, pen))) {
      record->style_mark = kR2vHiddenMark;
      continue;
    }
    // A straight line's other long parts (the strokes it joined across white paper) are written
    // as lines of their own; short ones (where it only crossed another stroke) stay pixels.
    for (Stretch p : parts) {
      if (arc || p.first == part.first ||
          (p.last - p.first) * step < kSplitPens * std::max(1.0, pen) ||
          (p.last - p.first) * step < kShortestSplit ||
          !KeepInsidePicture(traced, path, step, steps, p))
        continue;
      SplitOff(handle, record, path.At(step * p.first), path.At(step * p.last));
    }
    if (!KeepInsidePicture(traced, path, step, steps, part)) {
      record->style_mark = kR2vHiddenMark;
      continue;
    }
    const R2vPoint a = part.first == 0 ? path.start : path.At(step * part.first);
    const R2vPoint b = part.last == steps ? path.end : path.At(step * part.last);
    if (arc) {
      // An arc keeps its circle; only its ends move along it.
      VrLinkBody& l = record->link;
      l.start_x = static_cast<std::int32_t>(std::lround(a.x * kR2vUnit));
      l.start_y = static_cast<std::int32_t>(std::lround(a.y * kR2vUnit));
      l.end_x = static_cast<std::int32_t>(std::lround(b.x * kR2vUnit));
      l.end_y = static_cast<std::int32_t>(std::lround(b.y * kR2vUnit));
      continue;
    }
    if (whole) continue;
    r2vMoveLineEnd(record, true, a.x * kR2vUnit, a.y * kR2vUnit);
    r2vMoveLineEnd(record, false, b.x * kR2vUnit, b.y * kR2vUnit);
  }
  if (gapLimit > 0) JoinPiecesAcrossCuts(handle, pictures, gapLimit);
}
