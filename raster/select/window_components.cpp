/*
 * Selects the connected objects of one colour that fit a window and pass a size test. The two
 * entry points differ only in the size range, range mode and filter they choose. SelectComponents
 * then gathers the components, filters them, hands the marked ones to the target and frees the
 * set, in that order.
 */
#include "raster/select/window_components.h"

#include <algorithm>

#include "raster/select/component_set.h"

namespace {

int SelectComponents(TPicture* source, TPicture* target, PixelWindow window, std::int32_t colour,
                     std::int32_t growth, ComponentFilterSettings settings) {
  const std::int64_t lastColumn = std::int64_t(source->columns) - 1;
  const std::int64_t lastRow = std::int64_t(source->rows) - 1;
  // Negative growth counts as none. The sums below are made in 64 bits, so an edge near the 32-bit
  // limit cannot wrap before it is clamped.
  const std::int64_t g = std::max(growth, 0);
  PixelWindow grown;
  grown.left = std::int32_t(std::max<std::int64_t>(std::int64_t(window.left) - g, 0));
  grown.top = std::int32_t(std::max<std::int64_t>(std::int64_t(window.top) - g, 0));
  grown.right = std::int32_t(std::min<std::int64_t>(std::int64_t(window.right) + g, lastColumn));
  grown.bottom = std::int32_t(std::min<std::int64_t>(std::int64_t(window.bottom) + g, lastRow));
  // A window wholly outside the picture, or inverted, holds nothing.
  if (grown.left > grown.right || grown.top > grown.bottom) return 0;
  // Gathered from the grown window but tested against the ungrown one, so a component reaching
  // past the window can still show its overhang.
  ComponentSet* set = BuildComponentSet(source, grown, colour);
  if (set == nullptr) return 0;
  // The position window deliberately stops 5 short of the right and bottom edges.
  settings.position.left = std::max(window.left, 0);
  settings.position.top = std::max(window.top, 0);
  // With 100 columns lastColumn is 99 and the right limit at most 95; with fewer than 5 columns it
  // is negative, below the left limit.
  settings.position.right = std::int32_t(std::min<std::int64_t>(window.right, lastColumn - 4));
  settings.position.bottom = std::int32_t(std::min<std::int64_t>(window.bottom, lastRow - 4));
  settings.positionMode = kBoxInsideWindow;
  SetComponentFilter(set, settings);
  RunComponentFilter(set);
  int selected = SelectMarkedComponents(set, target);
  FreeComponentSet(set);
  return selected != 0 ? 1 : 0;
}

}  // namespace

int SelectSpecklesTPicture(TPicture* source, TPicture* target, PixelWindow window,
                           std::int32_t colour, std::int32_t size) {
  return SelectComponents(source, target, window, colour, size,
                          {0, size, kKeepInsideRange, {}, 0, SpeckleFilter});
}

int SelectWindowObjectsTPicture(TPicture* source, TPicture* target, PixelWindow window,
                                std::int32_t colour, std::int32_t minimum, std::int32_t maximum,
                                std::int32_t outsideFlag) {
  return SelectComponents(
      source, target, window, colour, maximum,
      {minimum, maximum, outsideFlag != 0 ? kKeepOutsideRange : kKeepInsideRange, {}, 0,
       WindowObjectFilter});
}
