// Shapes asked on the command line for the raster editing commands: lines, point pairs, windows,
// turned rectangles, arcs, circles, closed polygons and open fences. Polygons and fences are
// shown while they are drawn as temporary lines of the drawing, which every way out erases.
//
// Each answers 1 for a complete shape and 0 otherwise (InputStatus then tells why). Where a
// first point may be given, a given one is used as it is and no first prompt is shown.
#pragma once

#include <cstdint>

#include "frame/keyword_table.h"
#include "raster/picture/geometry/geo_records.h"

// The most vertices a polygon or fence may have, its closing copy included; records need room
// for this many points.
inline constexpr std::int32_t kShapeVertexLimit = 127;

int InputLine(const wchar_t* prompt1, const wchar_t* prompt2, geoLine& line);
int InputLineWithKeywords(const KeywordEntry* table, const wchar_t* keywords,
                          const wchar_t* prompt1, const wchar_t* prompt2, const double* first,
                          geoLine& line);
// Also 1 when the second point got Enter; the second point then stays as the caller set it.
int InputPointPair(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt1,
                   const wchar_t* prompt2, const double* first, geoLine& pair);
// Corners ordered into minimum and maximum.
int InputWindow(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt1,
                const wchar_t* prompt2, const double* first, geoBox& window);
// Two corners, then the width dragged: a closed polygon of 5 points.
int InputRectangleSelection(const KeywordEntry* table, const wchar_t* keywords,
                            const wchar_t* prompt1, const wchar_t* prompt2,
                            const wchar_t* jigPrompt, geoPolyline& polygon);
int InputRotatedRectangle(const wchar_t* prompt1, const wchar_t* prompt2,
                          const wchar_t* jigPrompt, geoPoint rectangle[4]);
// Two points, then the third dragged.
int InputArc(const wchar_t* prompt1, const wchar_t* prompt2, const wchar_t* jigPrompt,
             geoArc& arc);
// The arc through three points, running counter-clockwise; the first point is copied out when
// firstOut is given.
int InputArcBy3Points(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt1,
                      const wchar_t* prompt2, const wchar_t* prompt3, const double* first,
                      geoArc& arc, double* firstOut);
int InputCircle(const wchar_t* prompt, const wchar_t* jigPrompt, geoCircle& circle);
int InputCircleFromCenter(const KeywordEntry* table, const wchar_t* keywords,
                          const wchar_t* centrePrompt, const wchar_t* jigPrompt,
                          geoCircle& circle);
int InputCircleBy3Points(const KeywordEntry* table, const wchar_t* keywords,
                         const wchar_t* prompt1, const wchar_t* prompt2, const wchar_t* prompt3,
                         geoCircle& circle);
// Vertices until Enter; refuses a repeated point and an edge that crosses the outline; the
// record gets the vertices with a closing copy of the first, and flag 1.
int InputPolygon(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
                 const wchar_t* nextPrompt, geoPolyline& polygon);
// Vertices until Enter (one is enough), flag 0.
int InputFence(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
               const wchar_t* nextPrompt, geoPolyline& polygon);

// 0 with centre (0, 0) and radius 0 for collinear points.
int CircleThrough3Points(const geoPoint& p1, const geoPoint& p2, const geoPoint& p3,
                         geoPoint& centre, double& radius);
// Centre midway between the points, radius half their distance.
void CircleThrough2Points(const geoPoint& p1, const geoPoint& p2, geoPoint& centre,
                          double& radius);
// The arc's points at its start, middle and end angles.
int ArcPoints(const geoArc& arc, geoPoint& start, geoPoint& middle, geoPoint& end);

// The temporary outline: vertices in pixels, shown as lines of the drawing; answers the number
// of vertices shown.
int AddBoundaryPoint(double x, double y);
void AddBoundaryLine(const double from[2], const double to[2]);
void EraseBoundaryLines();
// Lines of the outline in the drawing now.
int BoundaryLineCount();
