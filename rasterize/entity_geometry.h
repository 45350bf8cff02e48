// The handlers that burn one geometric drawing entity: the entity walk settles the pen width, the
// placement and the line types a handler inherits, and hands the entity over with them. Each
// handler reads its own groups, settles its own colour and line type and draws through the stroke
// primitives. Answers: 0 drawn (also when nothing of it lies on the image), 2 failed (a message
// has been shown; the walk keeps the entity).
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/database/resbuf.h"
#include "raster/picture/geometry/geo_records.h"
#include "rasterize/transform_chain.h"

// What the walk hands to a handler.
struct EntityDrawInput {
  const std::int64_t* entity = nullptr;     // the entity's name (a zds_name); polylines open it
  const resbuf* definition = nullptr;       // its definition list, owned by the walk
  const TransformChain* chain = nullptr;    // the enclosing block references, or none
  int penWidth = 1;                         // w in pixels (1 to 32767)
  int penTableMode = 0;                     // widths follow the entity's colour through the pen table
  int imageMode = 1;                        // 1 burning into the image, 0 selecting under the strokes
  std::wstring inheritedLinetype;           // the enclosing reference's line type; empty at top level
  std::wstring layerLinetype;               // the line type of the entity's layer
};

int DrawLineEntity(const EntityDrawInput& input);               // LINE
int DrawRayEntity(const EntityDrawInput& input);                // RAY, to the image rectangle's side
int DrawConstructionLineEntity(const EntityDrawInput& input);   // XLINE, across the image rectangle
int DrawPointEntity(const EntityDrawInput& input);              // POINT, a dot as wide as the pen
int DrawArcEntity(const EntityDrawInput& input);                // ARC
int DrawCircleEntity(const EntityDrawInput& input);             // CIRCLE
int DrawEllipseEntity(const EntityDrawInput& input);            // ELLIPSE, whole or an arc of it
int DrawSplineEntity(const EntityDrawInput& input);             // SPLINE, as facets
int DrawPolylineEntity(const EntityDrawInput& input);           // LWPOLYLINE and old-style POLYLINE
int DrawSolidEntity(const EntityDrawInput& input);              // SOLID and TRACE
int DrawShapeEntity(const EntityDrawInput& input);              // SHAPE

// Group readers of arcs, circles and ellipses: fill what the list holds into the record, the
// line type name and the colour (left as given when absent).
void ReadArcGroups(const resbuf* definition, ArcRecord& arc, std::wstring& linetype, int& colour);
void ReadEllipseGroups(const resbuf* definition, ArcRecord& ellipse, std::wstring& linetype, int& colour);

// Removes every point equal (within 1e-8 in x and y) to the point before it; the number kept.
int CompactPointList(geoPoint* points, int count);
