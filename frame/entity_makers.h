// The vector entities the plug-in's own commands add to the drawing: lines, arcs, circles,
// filled triangles, old-style polylines, splines and single-line texts, in drawing units with z 0;
// and the view operations that read the drawing's extents and zoom the host's view.
//
// A pen index picks a row of the current image record's pen table (its pen number becomes the
// colour); -1 writes no colour. A null layer means the drawing's current layer. The width
// argument is accepted for the callers and not written.
#pragma once

#include <string>

#include "raster/picture/geometry/geo_records.h"

// Each answers 1 when the drawing took the entity, 0 when it could not be built or the drawing
// refused it (both are reported).
int MakeLineEntity(const geoLine& line, double width, int pen, const wchar_t* layer);
int MakeArcEntity(const geoArc& arc, double width, int pen, const wchar_t* layer);
int MakeCircleEntity(const geoCircle& circle, double width, int pen, const wchar_t* layer);
// The third point is written twice: a triangle of the host's four-point solid.
int MakeSolidEntity(const double triangle[6], int pen, const wchar_t* layer);
// An open polyline through the points (repeat the first point to close it).
int MakePolylineEntity(int count, const geoPoint* points, double width, int pen,
                       const wchar_t* layer);
// Through the points as fit points; the colour is an entity colour number (1 to 255 set, any
// other value leaves the default). 1 added, 0 when the drawing refused it.
int MakeSplineEntity(int count, const geoPoint* points, double width, int color,
                     const wchar_t* layer);
// The height snaps to the nearest configured text height (the host's text size when none is
// configured); rotation in whole degrees. 0 for a null text and for a text the drawing refused
// (reported).
int MakeTextEntity(double height, const double insertion[2], short rotationDegrees,
                   const wchar_t* text, int pen, const wchar_t* layer);
// Makes a nearly horizontal or vertical line exactly so when it strays less than the tolerance
// (pixels) across it, in place, then makes it on the current layer.
int MakeStraightenedLineEntity(geoLine& line, double tolerancePixels, int pen, const void* unused);

// Lower-left x, y and upper-right x, y of the drawing's extents.
void GetDrawingExtents(double box[4]);
// Zooms to the drawing's extents grown to hold the box, only when the box reaches outside them;
// switches to the graphics screen either way.
int ZoomToIncludeBox(double x1, double y1, double x2, double y2);
// Lower-left x, y and upper-right x, y from the two corner variables of the prompt table.
void GetCornerVariables(double box[4]);
// Zooms to the drawing's extents with both corners multiplied by the factor.
void ZoomToScaledExtents(double factor);
// The host's zoom command of the prompt table; 1.
int RunZoomCommand();
// Looks for the file named by the drawing-name variable on the host's search path: as it stands
// when it has a folder and an extension, else with each suffix (".dwg", ...; the list ends with a
// null) in turn. 1 with the full path in `name` and its extension (dot included) in `extension`;
// 0 for the name of a new unsaved drawing, and 0 with a message when nothing is found.
int FindFileNamedByVariable(std::wstring& name, std::wstring& extension,
                            const wchar_t* const* suffixes);
