#include "raster/cleantool/dot_rows.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "raster/cleantool/page_axis.h"
#include "raster/cleantool/text_row.h"

namespace {

// An object the final erasure would remove, in page coordinates.
struct Dot {
  scObject* object;
  std::int32_t x0, y0, x1, y1;
};

using Axis = PageAxis;

bool Erasable(const scObject* o) {
  return o->mark == kClassNone || o->mark == kClassRejected || o->mark == kClassNoise;
}

// Leaders are rows of at least this many dots.
constexpr std::size_t kLeastLeaderDots = 6;

bool SameSize(const Dot& a, const Dot& b) {
  return std::abs((a.x1 - a.x0) - (b.x1 - b.x0)) <= 1 && std::abs((a.y1 - a.y0) - (b.y1 - b.y0)) <= 1;
}

// Each dot's nearest like dot further along on the same centre line, at most maxGap away and
// not closer than the dot is long; a dot that two others reach keeps the nearer one.
std::vector<std::int32_t> LinkDots(const std::vector<Dot>& dots, const Axis& a, std::int32_t maxGap) {
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> order;  // across2, along, dot
  order.reserve(dots.size());
  for (std::size_t i = 0; i < dots.size(); ++i)
    order.emplace_back(a.Across2(dots[i]), a.AlongMin(dots[i]), std::int32_t(i));
  std::sort(order.begin(), order.end());
  std::vector<std::int32_t> next(dots.size(), -1), previous(dots.size(), -1);
  std::vector<std::int32_t> gapTo(dots.size(), 0);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const Dot& d = dots[i];
    const std::int32_t length = a.AlongMax(d) - a.AlongMin(d) + 1;
    std::int32_t best = -1, bestGap = 0;
    for (std::int32_t across = a.Across2(d) - 2; across <= a.Across2(d) + 2; ++across) {
      auto it = std::lower_bound(order.begin(), order.end(),
                                 std::make_tuple(across, a.AlongMax(d) + length, std::int32_t(-1)));
      for (; it != order.end() && std::get<0>(*it) == across; ++it) {
        const std::int32_t gap = std::get<1>(*it) - a.AlongMax(d);
        if (gap > maxGap || (best >= 0 && gap >= bestGap)) break;
        const Dot& e = dots[std::size_t(std::get<2>(*it))];
        if (!SameSize(d, e)) continue;
        best = std::get<2>(*it);
        bestGap = gap;
        break;
      }
    }
    if (best < 0) continue;
    const std::int32_t held = previous[std::size_t(best)];
    if (held >= 0 && gapTo[std::size_t(held)] <= bestGap) continue;
    if (held >= 0) next[std::size_t(held)] = -1;
    previous[std::size_t(best)] = std::int32_t(i);
    next[i] = best;
    gapTo[i] = bestGap;
  }
  return next;
}

// Marks the erasable dots of the chain's runs at a steady pitch: every step within a tenth (at
// least two pixels) of the run's first step, at least kLeastLeaderDots dots. A full stop before
// a leader or a speck beyond its end breaks the pitch but not the run beside it.
std::int32_t KeepSteadyRuns(const std::vector<std::int32_t>& chain, std::vector<Dot>& dots, const Axis& a) {
  auto at = [&](std::size_t k) { return a.AlongMin(dots[std::size_t(chain[k])]); };
  std::int32_t kept = 0;
  std::size_t first = 0;
  while (first + 1 < chain.size()) {
    const std::int32_t pitch = at(first + 1) - at(first);
    const std::int32_t tolerance = std::max(2, pitch / 10);
    std::size_t last = first + 1;
    while (last + 1 < chain.size() && std::abs(at(last + 1) - at(last) - pitch) <= tolerance) ++last;
    if (last - first + 1 >= kLeastLeaderDots) {
      for (std::size_t k = first; k <= last; ++k) {
        scObject* o = dots[std::size_t(chain[k])].object;
        if (!Erasable(o)) continue;
        o->mark = kClassDotted;
        ++kept;
      }
    }
    first = last;
  }
  return kept;
}

std::int32_t KeepLeaders(std::vector<Dot>& dots, const Axis& a, std::int32_t maxGap) {
  const std::vector<std::int32_t> next = LinkDots(dots, a, maxGap);
  std::vector<bool> reached(dots.size(), false);
  for (std::int32_t n : next)
    if (n >= 0) reached[std::size_t(n)] = true;
  std::int32_t kept = 0;
  for (std::size_t head = 0; head < dots.size(); ++head) {
    if (reached[head] || next[head] < 0) continue;
    std::vector<std::int32_t> chain;
    for (std::int32_t k = std::int32_t(head); k >= 0; k = next[std::size_t(k)]) chain.push_back(k);
    if (chain.size() >= kLeastLeaderDots) kept += KeepSteadyRuns(chain, dots, a);
  }
  return kept;
}

// A dot of a full stop's size in the lower half of a row's band, less than half the row's height
// after its last member: the row's full stop.
std::int32_t KeepRowEndingDots(PageContext* context, const std::vector<Dot>& dots) {
  const std::int32_t smallest = std::max(2, context->dpi / 75);
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < context->rowCount; ++i) {
    const TextRow* row = context->rowArray[i];
    if (row == nullptr || row->swapped != 0 || row->horizontal != 1 || row->width < 2 * row->height) continue;
    const std::int32_t middle = (row->ymin + row->ymax) / 2, reach = row->xmax + row->height / 2;
    for (const Dot& d : dots) {
      if (d.x0 <= row->xmax || d.x0 > reach || d.y0 < middle || d.y1 > row->ymax + 2) continue;
      if (d.x1 - d.x0 + 1 < smallest || d.y1 - d.y0 + 1 < smallest) continue;
      if (!Erasable(d.object)) continue;
      d.object->mark = kClassDotted;
      ++kept;
    }
  }
  return kept;
}

}  // namespace

std::int32_t KeepContentDots(PageContext* context) {
  // Dots of a leader or full stops: a few points of type, up to a 25th of an inch across.
  const std::int32_t largest = std::max(context->dpi / 25, 4);
  std::vector<Dot> dots;
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    scObject* o = context->objectArray[i];
    // Dots another pass kept still link a leader; only those the erasure would take are marked.
    // Single pixels are no dots of type.
    if (o->width > largest || o->height > largest || o->width < 2 || o->height < 2) continue;
    Dot d{o, o->xmin, o->ymin, o->xmax, o->ymax};
    if (o->orientation != 0) d = Dot{o, o->ymin, o->xmin, o->ymax, o->xmax};
    dots.push_back(d);
  }
  if (dots.empty()) return 0;
  const std::int32_t maxGap = std::max(context->dpi / 8, 8);
  std::int32_t kept = KeepLeaders(dots, Axis{0}, maxGap) + KeepLeaders(dots, Axis{1}, maxGap);
  kept += KeepRowEndingDots(context, dots);
  return kept;
}
