// Ink that erasing a conversion took and that no entity stands for: the user's lost work.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/r2vtool/fidelity_figures.h"

namespace erased_far {

// The pixels of a page from column `left` and row `top` to `right` and `bottom` inclusive.
struct Box {
  std::uint32_t left, top, right, bottom;
};

// The erased ink in `box` farther than `reach` beyond half the pen of every line, arc and circle
// written and outside every filled triangle; with `solidEdges`, farther than `reach` from each
// filled triangle's edges as well.
inline long ErasedFarFromEntities(const BitPicture& page, const fidelity::Erasure& e, double reach,
                                  bool solidEdges, Box box) {
  using namespace fidelity;
  Figure near = FigureOf(e.conversion.entities);
  for (Stroke& s : near.strokes) s.width += 2 * reach;
  for (ArcStroke& a : near.arcs) a.width += 2 * reach;
  for (Ring& r : near.rings) r.width += 2 * reach;
  for (const Polygon& p : near.polygons) {
    for (std::size_t i = 0, j = p.size() - 1; solidEdges && i < p.size(); j = i++)
      near.strokes.push_back({p[j].first, p[j].second, p[i].first, p[i].second, 2 * reach});
  }
  const BitPicture drawn = Render(near, int(page.columns), int(page.rows));
  long far = 0;
  for (std::uint32_t y = box.top; y <= box.bottom && y < page.rows; ++y) {
    for (std::uint32_t x = box.left; x <= box.right && x < page.columns; ++x)
      far += page.at(x, y) && e.erased.at(x, y) && !drawn.at(x, y);
  }
  return far;
}

// The same over the whole page.
inline long ErasedFarFromEntities(const BitPicture& page, const fidelity::Erasure& e, double reach,
                                  bool solidEdges) {
  return ErasedFarFromEntities(page, e, reach, solidEdges,
                               Box{0, 0, page.columns - 1, page.rows - 1});
}

}  // namespace erased_far
