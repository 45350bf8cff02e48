/*
 * Finds near boxes by sweeping them in order of their left edges, so that each is compared with a
 * stretch of that order and not with the whole page.
 */
#include "raster/textrec/text_neighbours.h"

#include <algorithm>
#include <numeric>

std::vector<std::vector<std::uint32_t>> textNeighbours(const std::vector<TextBox>& boxes) {
  const auto side = [](const TextBox& b) { return std::max(b.xmax - b.xmin, b.ymax - b.ymin); };
  // The largest side bounds the sweep: a near box ends at most 3 x widest left of a, so it starts
  // at most 4 x widest left.
  int widest = 0;
  for (const TextBox& b : boxes) widest = std::max(widest, side(b));
  std::vector<std::uint32_t> byLeft(boxes.size());
  std::iota(byLeft.begin(), byLeft.end(), 0u);
  std::stable_sort(byLeft.begin(), byLeft.end(), [&](std::uint32_t a, std::uint32_t b) {
    return boxes[a].xmin < boxes[b].xmin;
  });
  std::vector<std::vector<std::uint32_t>> near(boxes.size());
  for (std::size_t n = 0; n < byLeft.size(); ++n) {
    const TextBox& a = boxes[byLeft[n]];
    // Only boxes whose left edges lie within the widest reach can be near.
    std::size_t from = n;
    while (from > 0 && boxes[byLeft[from - 1]].xmin >= a.xmin - 4 * widest - 2) --from;
    for (std::size_t m = from; m < byLeft.size(); ++m) {
      const TextBox& b = boxes[byLeft[m]];
      if (b.xmin > a.xmax + 3 * widest + 2) break;
      // Sides 10 and 4 give a reach of 30; overlapping boxes have a negative distance and pass.
      const int reach = 3 * std::max(side(a), side(b));
      if (std::max(a.xmin, b.xmin) - std::min(a.xmax, b.xmax) > reach ||
          std::max(a.ymin, b.ymin) - std::min(a.ymax, b.ymax) > reach) {
        continue;
      }
      near[byLeft[n]].push_back(byLeft[m]);
    }
  }
  return near;
}
