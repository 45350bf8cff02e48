// Polyline segments with widths and bulges: pen strokes, thick strokes, tapered bands filled as
// quadrilaterals (split along the line type's dashes, with wedges closing the corner to the
// tapered band before) and arcs. Answers: 0 done, 2 failed (shown).
#pragma once

#include "raster/picture/geometry/geo_records.h"
#include "rasterize/dashed_segments.h"
#include "rasterize/transform_chain.h"

class ZcDbLinetypeTableRecord;

// The corner of the last tapered band drawn, in pixels: the middle of its end edge and the two
// ends of that edge. Valid only right after a tapered straight segment whose end width is not 0.
struct BandJoin {
  bool valid = false;
  geoPoint middle{}, minusSide{}, plusSide{};
};

// One polyline being drawn segment by segment. The caller sets the segment's points, widths and
// bulge before each call; the rest carries over from segment to segment.
struct PolylineSegmentState {
  geoPoint start{}, end{};
  double startWidth = 0, endWidth = 0;  // drawing units
  double bulge = 0;                     // tangent of a quarter of the included angle, > 0 counter-clockwise
  bool firstSegment = true;
  bool closed = false;
  double penWidth = 1;  // pixels, for segments without width
  const LinetypePattern* pattern = nullptr;
  // A line type whose elements carry shapes or texts lays them along the straight segments of
  // equal widths (open for read; none: the pattern serves), with the polyline's line-type scale.
  const ZcDbLinetypeTableRecord* linetype = nullptr;
  double linetypeScale = 1;
  const TransformChain* chain = nullptr;
  double previousEndWidth = 0;
  // Recorded with the first segment of a closed polyline, for its closing segment.
  geoPoint firstPoint{};
  double firstStartWidth = 0;
  BandJoin join;
};

// Draws the state's current segment; its start and end points stay as they were.
int DrawPolylineSegment(PolylineSegmentState& state);

// The arc of a bulged segment from start to end, counter-clockwise from its start angle.
ArcRecord BulgeArc(const geoPoint& start, const geoPoint& end, double bulge);
