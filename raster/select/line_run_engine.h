// The line run engine: given the band around a line the user drew (always at least as steep as
// 45 degrees: the caller transposes flatter bands), decides which runs belong to the drawn
// stroke, fits its centre line and width, and leaves the stroke's runs in the kept picture.
#pragma once

#include <cstdint>

#include "raster/picture/ppicture.h"
#include "raster/select/figure_fit.h"

// How the stroke's ends are found: at the drawn ends (0), past the blobs that adjoin the kept
// stroke (1), or where the kept blocks touching the drawn ends stop (2).
using SelectionEndType = std::int16_t;

// P holds the band's pixels, S and K are empty pictures of its size. On 1 K holds the stroke,
// P and S are empty, and the out end points lie on the fitted centre line, the one with the
// smaller row first; out width is the stroke's width across the line. On 0 the pictures are in
// any state and the outputs may be partly written.
std::int32_t SelectLineRuns(PPicture* p, PPicture* s, PPicture* k, std::int16_t x1, std::int16_t y1,
                            std::int16_t x2, std::int16_t y2, std::int16_t bandMargin,
                            std::int16_t widthTolerance, SelectionEndType endType,
                            std::int16_t closing, std::int16_t* outX1, std::int16_t* outY1,
                            std::int16_t* outX2, std::int16_t* outY2, std::int16_t* outWidth);

// An end row not found yet.
constexpr std::int32_t kUnsetEndRow = 32767;

// The passes only the line engine uses.
int CollectLineCandidates(PPicture* p, PPicture* s, std::int16_t x1, std::int16_t y1,
                          std::int16_t x2, std::int16_t y2, std::int32_t ymin, std::int32_t ymax,
                          std::int32_t tolerance, WidthHistogram* histogram);
int TrimSegmentEnds(PPicture* k, std::int32_t ymin, std::int32_t ymax, std::int32_t limit);
int DropEndBlocks(PPicture* k, std::int32_t ymin, std::int32_t ymax);
void FindOpenLineEnds(PPicture* s, PPicture* k, std::int32_t ymin, std::int32_t ymax,
                      std::int32_t* row1, std::int32_t* row2);
int MarkEndBlocks(PPicture* s, PPicture* k, std::int32_t ymin, std::int32_t ymax,
                  std::int32_t* row1, std::int32_t* row2, std::int32_t strokeWidth);
int ResolveLineEnds(PPicture* s, std::int32_t ymin, std::int32_t ymax, std::int32_t* row1,
                    std::int32_t* row2);
