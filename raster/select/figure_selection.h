// Selection of the stroke the user pointed at approximately as a line, a circle or an arc: the
// source's pixels in a band around the given figure go to the run engines, which keep the
// stroke's runs and fit the figure to them; the kept runs are set black in the target.
//
// The source is never changed. The target has the source's size and is white on entry; it is
// used as scratch space and holds exactly the selected pixels on 1, and is white (at its
// original size) on 0. The out values are meaningful only on 1.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"
#include "raster/select/line_run_engine.h"

// Half-width of the band around a figure, and how far it reaches past a line's or arc's ends.
constexpr std::int32_t kFigureBandMargin = 30;

// The caller's tolerance as the run engines take it: 0 gives 7, 1 to 3 and negative values 3.
std::int16_t FigureWidthTolerance(std::int32_t tolerance);

// The fitted ends come ordered by row for a steep line (45 degrees counts as steep) and by
// column for a shallow one, whatever order they were given in; width is across the line.
int SelectLineTPicture(TPicture* source, TPicture* target, std::int32_t x1, std::int32_t y1,
                       std::int32_t x2, std::int32_t y2, SelectionEndType endType,
                       std::int32_t closing, std::int32_t tolerance, std::int32_t* outX1,
                       std::int32_t* outY1, std::int32_t* outX2, std::int32_t* outY2,
                       std::int16_t* outWidth);

int SelectCircleTPicture(TPicture* source, TPicture* target, std::int32_t cx, std::int32_t cy,
                         std::int32_t r, std::int32_t closing, std::int32_t tolerance,
                         std::int32_t* outCx, std::int32_t* outCy, std::int16_t* outRadius,
                         std::int16_t* outWidth);

// The arc through start, middle and end. The fitted points come counter-clockwise: for an arc
// given clockwise the returned start lies near the given end. Collinear points fail with error
// 2. With end type 2 the ends are not fitted and the given ones are returned.
int SelectArcTPicture(TPicture* source, TPicture* target, std::int32_t sx, std::int32_t sy,
                      std::int32_t mx, std::int32_t my, std::int32_t ex, std::int32_t ey,
                      SelectionEndType endType, std::int32_t closing, std::int32_t tolerance,
                      std::int32_t* outSx, std::int32_t* outSy, std::int32_t* outMx,
                      std::int32_t* outMy, std::int32_t* outEx, std::int32_t* outEy,
                      std::int16_t* outWidth);
