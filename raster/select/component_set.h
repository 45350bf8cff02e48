// The connected components (8-connected objects) of one colour inside a window of a picture,
// labelled run by run in one pass. A filter marks the components to keep, and the marked ones
// are written black into a target picture of the same size; the source is only read. Sizes are
// bounding-box extents minus one (a single pixel measures 0 x 0), areas are pixel counts.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"
#include "raster/select/pixel_window.h"

struct ComponentSet;

// Marks the components to keep and answers how many it kept.
using ComponentFilter = std::int32_t (*)(ComponentSet* set);

// Which sizes (or areas) a size test keeps: those outside minimum .. maximum, or those in it.
constexpr std::int32_t kKeepOutsideRange = 1;
constexpr std::int32_t kKeepInsideRange = 2;

// Where a component's box may lie against the position window, as a sum of these.
constexpr std::uint32_t kBoxMissesWindow = 1;
constexpr std::uint32_t kBoxInsideWindow = 2;
// Partly inside, with at least one of its sides inside the window.
constexpr std::uint32_t kBoxPartlyInside = 4;
constexpr std::uint32_t kBoxCoversWindow = 8;

struct ComponentFilterSettings {
  std::int64_t minimum;
  std::int64_t maximum;
  std::int32_t sizeMode;
  PixelWindow position;
  std::uint32_t positionMode;
  ComponentFilter filter;
};

// Labels the components of the colour (1 black, 0 white) inside the window, which must lie
// inside the source. Null when there is none or memory ran out. Memory comes from the scratch
// heap; the set belongs to the caller until FreeComponentSet.
ComponentSet* BuildComponentSet(TPicture* source, PixelWindow window, std::int32_t colour);
void FreeComponentSet(ComponentSet* set);

// The size range, position window and filter the next RunComponentFilter applies.
void SetComponentFilter(ComponentSet* set, const ComponentFilterSettings& settings);
// Runs the set's filter and answers the number of components it kept (0 without a filter).
std::int32_t RunComponentFilter(ComponentSet* set);

// Sets every pixel of the kept components black in the target. Answers 0 when the filter kept
// nothing (target unchanged), when memory ran out, or when a row write failed (the target is
// then cleared); 1 otherwise.
int SelectMarkedComponents(ComponentSet* set, TPicture* target);

// Filters. Speckles keep components whose width and height both pass the size test; window
// objects those whose larger side does; the area filter those whose area does. Each keeps only
// components that also pass the position test, and answers 0 when either test passed none.
std::int32_t SpeckleFilter(ComponentSet* set);
std::int32_t WindowObjectFilter(ComponentSet* set);
std::int32_t AreaFilter(ComponentSet* set);
// Keeps every component, whatever the settings; answers their number.
std::int32_t MarkAllComponents(ComponentSet* set);
// Keeps none; answers 0.
std::int32_t ClearComponentMarks(ComponentSet* set);
