// Dragged shapes: the last point of an arc, a circle or a rectangle follows the cursor while the
// shape is shown, and the shape where the user picks is handed back. Each answers 1 when the
// drag ended with a pick and 0 otherwise (nothing is written then).
//
// Points given and handed back are in the user coordinate system, as the point prompts answer
// them; the drags themselves run in world coordinates.
#pragma once

#include "raster/picture/geometry/geo_records.h"

// An arc from `first` through `second` to the dragged third point.
int JigArc(const double first[2], const double second[2], const wchar_t* prompt, geoArc& arc);
// A circle with the given point as one end of a diameter and the dragged point as the other.
int JigCircleAtCenter(const wchar_t* prompt, const double point[2], geoCircle& circle);
// Asks the centre (prompt1), then drags the radius (prompt2); 0 when either prompt is missing.
int JigCircleFromPoint(const wchar_t* prompt1, const wchar_t* prompt2, geoCircle& circle);
// The circle drag on a world point, its result in world coordinates: with radiusMode the point
// is the centre and the drag gives the radius, otherwise the point and the dragged one are the
// ends of a diameter.
int RunCircleJig(const wchar_t* prompt, const double point[3], geoCircle& circle, int radiusMode);
// Corners 0 and 1 are the base line; the drag gives the width and corners 2 and 3, so that the
// four make a rectangle. Reports engine error 27 when the jig cannot be made.
int JigRotatedRectangle(geoPoint corners[4], const wchar_t* prompt);
// Corners 0 and 1 are the centre line; the drag gives the half width and all four corners, the
// rectangle symmetric about the line. Failures as JigRotatedRectangle.
int JigCenterRectangle(geoPoint corners[4], const wchar_t* prompt);
// The four corners move together with the cursor, which starts at `first`; on 1 the moved
// corners and the cursor's last point (into `point`) are written. Failures as
// JigRotatedRectangle.
int JigRectangle(geoPoint corners[4], const double first[2], double point[2],
                 const wchar_t* prompt);
