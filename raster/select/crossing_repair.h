// Crossings along a selected figure: where another stroke crosses or touches the figure, the
// figure's own pixels are missing from the kept picture K while the candidate picture S holds the
// crossing blob. These steps find such regions, widen them where a kept block turns out to belong
// to the crossing stroke, and add back the figure's pixels inside each region, bounded by the
// figure's edge that stays visible through it. The engines run them in the order declared here.
#pragma once

#include <cstdint>

#include "raster/picture/ppicture.h"
#include "raster/select/figure_fit.h"

constexpr std::int16_t kUnsetFirstRow = 32767;
constexpr std::int16_t kUnsetLastRow = -32767;

// One crossing region: rows in which the figure is interrupted in K while S holds runs on its
// path. The list runs from the lowest region upward (the newest record is the head).
struct IntersectionRecord {
  IntersectionRecord* next;
  std::int16_t firstRow;
  std::int16_t lastRow;
  // S's runs where the kept stroke enters the region from above and leaves it below. Only
  // their presence is looked at once S has changed.
  PSlice* upperCandidateRun;
  PSlice* lowerCandidateRun;
  // The source runs in the kept rows just above and just below the region.
  PSlice* upperSourceRun;
  PSlice* lowerSourceRun;
};

// Answers the list, or null for no region. When a record cannot be had it reports error 1,
// frees what it made, sets *outOfMemory and answers null.
IntersectionRecord* locate_intersects(PPicture* source, PPicture* s, PPicture* k,
                                      std::int16_t firstRow, std::int16_t lastRow,
                                      bool* outOfMemory);
int AbsorbMergedBlocks(PPicture* s, PPicture* k, IntersectionRecord* list);
void CloseIntersectionRanges(PPicture* s, std::int16_t firstRow, std::int16_t lastRow,
                             IntersectionRecord* list);
int RebuildCrossingPixels(PPicture* s, PPicture* k, std::int32_t widthLimit, FigureColumn column,
                          IntersectionRecord* list);
void FreeIntersectionList(IntersectionRecord* list);
