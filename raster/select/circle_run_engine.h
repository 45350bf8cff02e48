// The circle and arc run engine: given a ring-shaped band around a circle or arc the user drew,
// upright (rows = y) and transposed (rows = x), fits the circle to the stroke and keeps its runs.
// It works in four overlapping halves, so that in each the stroke crosses the rows steeply:
//
//   left, right   band picture, runs wholly left or right of the centre column
//   upper, lower  transposed band picture, runs wholly above or below the centre row
//
// Each half has its own candidate picture S and kept picture K; any half may be absent (null),
// as may the transposed band when neither the upper nor the lower half is wanted.
#pragma once

#include <cstdint>

#include "raster/picture/ppicture.h"
#include "raster/select/figure_band.h"
#include "raster/select/figure_fit.h"
#include "raster/select/line_run_engine.h"

// The drawn start, second and end points and the centre are in the band's coordinates; for an
// arc the points run counter-clockwise on the screen from start to end, for a circle they are
// any three points of it. On 1 the kept pictures hold the selection (KL and KR in band rows, KT
// and KB in transposed rows) and the fitted centre, radius and width are written; the fitted
// arc ends are written only for an arc of end type 0 or 1, each only when found.
std::int32_t SelectCurveRuns(PPicture* p, PPicture* pt, PPicture* sl, PPicture* sr, PPicture* st,
                             PPicture* sb, PPicture* kl, PPicture* kr, PPicture* kt, PPicture* kb,
                             std::int16_t sx, std::int16_t sy, std::int16_t mx, std::int16_t my,
                             std::int16_t ex, std::int16_t ey, std::int32_t cx0, std::int32_t cy0,
                             std::int16_t wholeCircle, std::int16_t bandMargin,
                             std::int16_t widthTolerance, SelectionEndType endType,
                             std::int16_t closing, std::int16_t* outStartX, std::int16_t* outStartY,
                             std::int16_t* outEndX, std::int16_t* outEndY, std::int32_t* outCentreX,
                             std::int32_t* outCentreY, std::int16_t* outRadius,
                             std::int16_t* outWidth);

// The passes only the curve engine uses. The ring bounds of the fit state select the runs.
int CollectCurveCandidates(PPicture* source, PPicture* firstHalf, PPicture* secondHalf,
                           std::int32_t centreColumn, std::int32_t centreRow, std::int32_t r0,
                           RowRange a, RowRange b, RowRange c, RowRange d,
                           WidthHistogram* histogram);
// Drops a piece shorter than limit at an arc's end, walking from `from` toward `to`.
void TrimArcEndStub(PPicture* k, std::int32_t from, std::int32_t to, std::int32_t limit);
// The first row from `from` toward `to` (excluded) that holds runs.
int FirstOccupiedRow(const PPicture* k, std::int32_t from, std::int32_t to, std::int32_t* row);

// The four halves' ranges, in the order left, right, upper, lower.
struct HalfRanges {
  RowRange ranges[4];
};

void FindArcEndPoints(std::int16_t sx, std::int16_t sy, std::int16_t ex, std::int16_t ey,
                      PPicture* kl, PPicture* kr, PPicture* kt, PPicture* kb,
                      const HalfRanges& halves, std::int16_t* outStartX, std::int16_t* outStartY,
                      std::int16_t* outEndX, std::int16_t* outEndY);
