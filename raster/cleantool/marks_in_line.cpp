#include "raster/cleantool/marks_in_line.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "raster/cleantool/page_axis.h"

namespace {

// Marks up to a quarter of an inch are judged here; neighbours up to an inch (a centre line's
// long dashes, letters) are looked at.
constexpr std::int32_t kMarkFraction = 4;
constexpr std::int32_t kNeighbourInches = 1;
// Marks of a line are at most a sixth of an inch apart, and four at least make a line.
constexpr std::int32_t kLeastInLine = 4;
constexpr std::int32_t kGapFraction = 6;
// A stem is at least twice as long as it is wide; a dot stands off its end by at most twice its
// own size (or the stem's width).
constexpr std::int32_t kStemShape = 2;
constexpr std::int32_t kDotReach = 2;

struct Mark {
  scObject* object;
  std::int32_t x0, y0, x1, y1;  // page coordinates
  bool erasable;
  bool noise;  // found by the noise scan: crowds a line, is no mark of one
};

// What the noise scan found in a noisy area was already judged with its neighbours: it is
// neither judged again nor a neighbour in a line, but it crowds one.
bool Erasable(const scObject* o) { return o->mark == kClassNone || o->mark == kClassRejected; }

using Axis = PageAxis;

class MarkIndex {
 public:
  MarkIndex(const std::vector<Mark>& marks, std::int32_t cell) : marks_(marks), cell_(std::max(cell, 8)) {
    for (std::size_t i = 0; i < marks.size(); ++i)
      for (std::int32_t cy = marks[i].y0 / cell_; cy <= marks[i].y1 / cell_; ++cy)
        for (std::int32_t cx = marks[i].x0 / cell_; cx <= marks[i].x1 / cell_; ++cx)
          cells_[Key(cx, cy)].push_back(std::int32_t(i));
  }

  // Every mark whose box meets the box, each once.
  template <typename Visit>
  void Near(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Visit visit) const {
    seen_.clear();
    for (std::int32_t cy = std::max(y0, 0) / cell_; cy <= std::max(y1, 0) / cell_; ++cy)
      for (std::int32_t cx = std::max(x0, 0) / cell_; cx <= std::max(x1, 0) / cell_; ++cx) {
        const auto it = cells_.find(Key(cx, cy));
        if (it == cells_.end()) continue;
        for (std::int32_t i : it->second) {
          const Mark& m = marks_[std::size_t(i)];
          if (m.x1 < x0 || m.x0 > x1 || m.y1 < y0 || m.y0 > y1) continue;
          if (std::find(seen_.begin(), seen_.end(), i) != seen_.end()) continue;
          seen_.push_back(i);
          visit(i);
        }
      }
  }

 private:
  static std::int64_t Key(std::int32_t cx, std::int32_t cy) { return (std::int64_t(cy) << 32) | std::uint32_t(cx); }
  const std::vector<Mark>& marks_;
  std::int32_t cell_;
  std::unordered_map<std::int64_t, std::vector<std::int32_t>> cells_;
  mutable std::vector<std::int32_t> seen_;
};

struct Neighbour {
  std::int32_t index = -1, gap = 0;
};

class LineJudge {
 public:
  LineJudge(const std::vector<Mark>& marks, const MarkIndex& index, std::int32_t maxGap)
      : marks_(marks), index_(index), maxGap_(maxGap) {}

  // The nearest mark on the same centre line and of a like thickness, forwards (+1) or backwards
  // (-1) along the axis, within the largest gap.
  Neighbour Next(std::int32_t i, const Axis& a, int direction) const {
    const Mark& d = marks_[std::size_t(i)];
    const std::int32_t t = a.Thickness(d);
    const std::int32_t tolerance = std::max(2, t / 2);  // in doubled units: a quarter of t
    const std::int32_t lo = direction > 0 ? a.AlongMax(d) + 1 : a.AlongMin(d) - maxGap_ - 1;
    const std::int32_t hi = direction > 0 ? a.AlongMax(d) + maxGap_ + 1 : a.AlongMin(d) - 1;
    Neighbour best;
    auto visit = [&](std::int32_t j) {
      const Mark& n = marks_[std::size_t(j)];
      if (j == i || n.noise) return;
      const std::int32_t gap = direction > 0 ? a.AlongMin(n) - a.AlongMax(d) - 1 : a.AlongMin(d) - a.AlongMax(n) - 1;
      if (gap < 0 || gap > maxGap_) return;
      if (std::abs(a.Across2(n) - a.Across2(d)) > tolerance) return;
      if (std::abs(a.Thickness(n) - t) > std::max(1, t / 2)) return;
      if (best.index < 0 || gap < best.gap) best = Neighbour{j, gap};
    };
    if (a.axis == 0) {
      index_.Near(lo, a.AcrossMin(d), hi, a.AcrossMax(d), visit);
    } else {
      index_.Near(a.AcrossMin(d), lo, a.AcrossMax(d), hi, visit);
    }
    return best;
  }

  // At least kLeastInLine marks on this one's centre line at a like spacing, this one among them,
  // on clean paper: no mark off the line lies as near it as its neighbours in the line do (specks
  // of a dirty patch fall in line by chance among others that do not).
  bool InLine(std::int32_t i, const Axis& a) const {
    const Mark& d = marks_[std::size_t(i)];
    const std::int32_t tolerance = std::max(2, a.Thickness(d) / 2);
    std::int32_t count = 1, widest = a.Thickness(d);
    for (int direction : {-1, +1}) {
      std::int32_t at = i, previousGap = -1;
      for (std::int32_t step = 1; step < kLeastInLine; ++step) {
        const Neighbour n = Next(at, a, direction);
        if (n.index < 0 || std::abs(a.Across2(marks_[std::size_t(n.index)]) - a.Across2(d)) > tolerance) break;
        if (previousGap >= 0 && !Like(previousGap, n.gap)) break;
        ++count;
        widest = std::max(widest, n.gap);
        previousGap = n.gap;
        at = n.index;
      }
    }
    return count >= kLeastInLine && !Crowded(i, a, widest);
  }

 private:
  bool Crowded(std::int32_t i, const Axis& a, std::int32_t reach) const {
    const Mark& d = marks_[std::size_t(i)];
    const std::int32_t tolerance = std::max(2, a.Thickness(d) / 2);
    bool crowded = false;
    index_.Near(d.x0 - reach, d.y0 - reach, d.x1 + reach, d.y1 + reach, [&](std::int32_t j) {
      const Mark& n = marks_[std::size_t(j)];
      if (j != i && (n.erasable || n.noise) && std::abs(a.Across2(n) - a.Across2(d)) > tolerance) crowded = true;
    });
    return crowded;
  }

  static bool Like(std::int32_t g, std::int32_t h) {
    return std::max(g, h) <= 2 * std::min(g, h) + 2;
  }
  const std::vector<Mark>& marks_;
  const MarkIndex& index_;
  std::int32_t maxGap_;
};

// A stem beside the mark, whose long axis points at it: the dot of an i or a j, in any
// orientation of the text.
bool OverStem(const std::vector<Mark>& marks, const MarkIndex& index, std::int32_t i) {
  const Mark& d = marks[std::size_t(i)];
  for (int axis : {0, 1}) {
    const Axis a{axis};
    const std::int32_t centre2 = a.Across2(d);
    const std::int32_t reach = kDotReach * std::max(a.Length(d), a.Thickness(d)) + 1;
    bool found = false;
    auto visit = [&](std::int32_t j) {
      const Mark& n = marks[std::size_t(j)];
      if (j == i || found || n.noise) return;
      // The stem runs along the axis; the dot's centre lies across its width.
      if (2 * a.AcrossMin(n) > centre2 || 2 * a.AcrossMax(n) < centre2) return;
      const std::int32_t width = a.Thickness(n), length = a.Length(n);
      if (length < kStemShape * width || length < kStemShape * a.Length(d)) return;
      if (a.Thickness(d) > kStemShape * width + 1) return;
      const std::int32_t gap = std::max(a.AlongMin(n) - a.AlongMax(d), a.AlongMin(d) - a.AlongMax(n)) - 1;
      if (gap >= 0 && gap <= std::max(reach, kDotReach * width)) found = true;
    };
    const std::int32_t grow = reach + kDotReach * a.Thickness(d);
    if (axis == 0) {
      index.Near(d.x0 - grow, d.y0, d.x1 + grow, d.y1, visit);
    } else {
      index.Near(d.x0, d.y0 - grow, d.x1, d.y1 + grow, visit);
    }
    if (found) return true;
  }
  return false;
}

}  // namespace

std::int32_t KeepMarksInLine(PageContext* context) {
  const std::int32_t dpi = std::max(context->dpi, 1);
  const std::int32_t largestMark = dpi / kMarkFraction, largestNeighbour = dpi * kNeighbourInches;
  std::vector<Mark> marks;
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    scObject* o = context->objectArray[i];
    if (std::max(o->width, o->height) > largestNeighbour || o->mass < 2) continue;
    Mark m{o, o->xmin, o->ymin, o->xmax, o->ymax, false, o->mark == kClassNoise};
    if (o->orientation != 0) m = Mark{o, o->ymin, o->xmin, o->ymax, o->xmax, false, m.noise};
    m.erasable = Erasable(o) && std::max(o->width, o->height) <= largestMark;
    marks.push_back(m);
  }
  const MarkIndex index(marks, dpi / kMarkFraction);
  const LineJudge judge(marks, index, dpi / kGapFraction);
  std::vector<scObject*> kept;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i].erasable) continue;
    const std::int32_t k = std::int32_t(i);
    if (judge.InLine(k, Axis{0}) || judge.InLine(k, Axis{1}) || OverStem(marks, index, k))
      kept.push_back(marks[i].object);
  }
  // Marked only when all are judged, so that every judgement sees the page as the passes left it.
  for (scObject* o : kept) o->mark = kClassDotted;
  return std::int32_t(kept.size());
}
