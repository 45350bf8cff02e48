/*
 * Draws single entities from their group lists: straight lines, rays, construction lines, points,
 * arcs, circles and ellipses. Values are looked up by group code with a fallback for absent
 * groups, then go with a line-type pattern and a pen width to the dash, curve or stroke drawers,
 * whose answer is returned unchanged. Points skip the pattern. Placement through the chain is left
 * to those drawers, except for unbounded lines, which must be placed first because their ends
 * depend on the current image's rectangle.
 */
#include "rasterize/entity_geometry.h"

#include <cmath>
#include <numbers>

#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "rasterize/complex_linetypes.h"
#include "rasterize/dashed_segments.h"
#include "rasterize/entity_geometry_curves.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/entity_walk.h"
#include "rasterize/raster_strokes.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kTolerance = 1e-8;

// The straight line kinds with their entity's line type: a line type whose elements carry shapes
// or texts lays them along the line from its record.
int DrawStraightWithLinetype(const EntityDrawInput& input, geoPoint from, geoPoint to, double scale, int w,
                             const TransformChain* chain) {
  // The pattern is read first because its hasShapesOrText flag decides whether the record is
  // opened at all. If the record cannot be had, the line still gets its plain dashes.
  LinetypePattern pattern;
  const std::wstring linetype = GroupText(input.definition, 6);
  ReadLinetypePattern(input.inheritedLinetype, input.layerLinetype, linetype, scale, pattern);
  const ComplexLinetype complex(pattern.hasShapesOrText, input.inheritedLinetype, input.layerLinetype, linetype);
  // The record's lengths are unscaled, so the scale is passed on here, whereas the pattern below
  // already contains it. `complex` has to outlive this call, since its destructor closes the
  // record.
  if (complex.record() != nullptr) return DrawLinetypeSegment(complex.record(), from, to, w, scale, chain);
  return DrawDashedSegment(&pattern, from, to, w, chain);
}

// The simple pattern of an arc, circle or ellipse (its own line-type scale is not applied).
LinetypePattern CurvePattern(const EntityDrawInput& input, const std::wstring& linetype) {
  LinetypePattern pattern;
  ReadLinetypePattern(input.inheritedLinetype, input.layerLinetype, linetype, 1.0, pattern);
  return pattern;
}

// Ellipse parameters given beyond one turn come back into it.
double ReduceParameter(double parameter) {
  while (parameter > kTwoPi + 0.1) parameter -= kTwoPi;
  return parameter;
}

// The far ends of a ray or construction line on the sides of the image rectangle (drawing
// units), given its placed base point and direction. A ray runs from its base to the side ahead;
// a construction line from the side behind to the side ahead.
void EndsOnImageRectangle(geoPoint base, geoPoint direction, bool ray, geoPoint& from, geoPoint& to) {
  const double* rect = CurrentImageRecord->imageRect;
  const double xmin = rect[0], ymin = rect[1], xmax = rect[2], ymax = rect[3];
  from = base;
  // Vertical directions are taken out before the slope is computed, which would otherwise divide
  // by zero or by almost nothing. The tolerance is absolute, as the direction is not normalised.
  if (std::fabs(direction.x) < kTolerance) {
    const bool up = direction.y > 0;
    to = geoPoint{base.x, up ? ymax : ymin};
    if (!ray) from = geoPoint{base.x, up ? ymin : ymax};
    return;
  }
  if (std::fabs(direction.y) < kTolerance) {
    const bool right = direction.x > 0;
    to = geoPoint{right ? xmax : xmin, base.y};
    if (!ray) from = geoPoint{right ? xmin : xmax, base.y};
    return;
  }
  // Only x is put on a side of the rectangle; y follows the slope and may lie beyond it. With a
  // rectangle from 0,0 to 10,10, base 2,1 and direction 1,2, the end ahead is 10,17 and the one
  // behind is 0,-3.
  const double slope = direction.y / direction.x;
  const bool right = direction.x >= 0;
  const double ahead = right ? xmax : xmin;
  to = geoPoint{ahead, base.y + slope * (ahead - base.x)};
  if (!ray) {
    const double behind = right ? xmin : xmax;
    from = geoPoint{behind, base.y + slope * (behind - base.x)};
  }
}

// Rays and construction lines: the base point and direction are placed through the chain first,
// so that the ends found on the image rectangle are the drawing's own.
int DrawUnboundedLine(const EntityDrawInput& input, bool ray) {
  const geoPoint base = GroupPoint(input.definition, 10, geoPoint{0, 0});
  const geoPoint direction = GroupPoint(input.definition, 11, geoPoint{1, 0});
  double placedBase[2] = {base.x, base.y};
  // The direction is placed as a second point and the placed base is subtracted afterwards, so the
  // chain's translation cancels out while its rotation and scale remain.
  double ahead[2] = {base.x + direction.x, base.y + direction.y};
  TransformChainMapPoint(placedBase, input.chain);
  TransformChainMapPoint(ahead, input.chain);
  geoPoint from, to;
  EndsOnImageRectangle(geoPoint{placedBase[0], placedBase[1]},
                       geoPoint{ahead[0] - placedBase[0], ahead[1] - placedBase[1]}, ray, from, to);
  // No chain is passed because both ends are already placed; passing it would transform them
  // twice.
  return DrawStraightWithLinetype(input, from, to, GroupReal(input.definition, 48, 1.0), input.penWidth, nullptr);
}

// Arcs and circles: their groups, their simple pattern and their own pen, then the drawer.
int DrawCircularEntity(const EntityDrawInput& input,
                       int (*draw)(ArcRecord&, const LinetypePattern*, double, const TransformChain*)) {
  // Zeroed because the reader keeps the present value of every field whose group is absent.
  // Likewise a colour left at 0 makes EntityPenWidth take the input's width.
  ArcRecord arc{};
  std::wstring linetype;
  int colour = 0;
  ReadArcGroups(input.definition, arc, linetype, colour);
  const LinetypePattern pattern = CurvePattern(input, linetype);
  return draw(arc, &pattern, EntityPenWidth(input, colour), input.chain);
}

}  // namespace

// The first match wins, so later groups with the same code are not seen through this function.
// Null stands for an absent group or an empty list.
const resbuf* FindGroup(const resbuf* list, int code) {
  for (const resbuf* node = list; node != nullptr; node = node->rbnext) {
    if (node->restype == code) return node;
  }
  return nullptr;
}

double GroupReal(const resbuf* list, int code, double fallback) {
  const resbuf* node = FindGroup(list, code);
  // The value is a union, so its real member is read only when the code's kind says it holds a
  // real. A code of another kind gives the fallback even if the group is present.
  return node != nullptr && ResbufKindOf(code) == ResbufValueKind::kReal ? node->resval.rreal : fallback;
}

int GroupInt(const resbuf* list, int code, int fallback) {
  const resbuf* node = FindGroup(list, code);
  if (node == nullptr) return fallback;
  // Short and long integers sit in different union members, so the kind of the code selects which
  // one is read.
  switch (ResbufKindOf(code)) {
    case ResbufValueKind::kShort:
      return node->resval.rint;
    case ResbufValueKind::kLong:
      return node->resval.rlong;
    default:
      return fallback;
  }
}

geoPoint GroupPoint(const resbuf* list, int code, geoPoint fallback) {
  const resbuf* node = FindGroup(list, code);
  if (node == nullptr || ResbufKindOf(code) != ResbufValueKind::kPoint) return fallback;
  // The z coordinate is dropped.
  return geoPoint{node->resval.rpoint[0], node->resval.rpoint[1]};
}

std::wstring GroupText(const resbuf* list, int code) {
  const resbuf* node = FindGroup(list, code);
  if (node == nullptr || ResbufKindOf(code) != ResbufValueKind::kString || node->resval.rstring == nullptr) return {};
  return node->resval.rstring;
}

int EntityPenWidth(const EntityDrawInput& input, int colour) {
  // The pen table is asked only for an entity with a nonzero colour of its own while the table
  // mode is on; otherwise the width handed down in the input applies.
  return colour != 0 && input.penTableMode != 0 ? PenWidthForColor(colour, input.imageMode) : input.penWidth;
}

int DrawLineEntity(const EntityDrawInput& input) {
  const resbuf* list = input.definition;
  const int w = EntityPenWidth(input, GroupInt(list, 62, 0));
  return DrawStraightWithLinetype(input, GroupPoint(list, 10, geoPoint{0, 0}), GroupPoint(list, 11, geoPoint{0, 0}),
                                  GroupReal(list, 48, 1.0), w, input.chain);
}

int DrawRayEntity(const EntityDrawInput& input) { return DrawUnboundedLine(input, true); }

int DrawConstructionLineEntity(const EntityDrawInput& input) { return DrawUnboundedLine(input, false); }

int DrawPointEntity(const EntityDrawInput& input) {
  const geoPoint at = GroupPoint(input.definition, 10, geoPoint{0, 0});
  // A point is a stroke of zero length, so the pen alone gives it its size.
  return DrawRasterSegment(at, at, EntityPenWidth(input, GroupInt(input.definition, 62, 0)), input.chain, 0);
}

void ReadArcGroups(const resbuf* definition, ArcRecord& arc, std::wstring& linetype, int& colour) {
  // Tested separately because GroupText answers an absent group with an empty string, which would
  // wipe the caller's line type.
  if (FindGroup(definition, 6) != nullptr) linetype = GroupText(definition, 6);
  const geoPoint centre = GroupPoint(definition, 10, geoPoint{arc.centreX, arc.centreY});
  arc.centreX = centre.x;
  arc.centreY = centre.y;
  arc.radiusX = GroupReal(definition, 40, arc.radiusX);
  arc.startAngle = GroupReal(definition, 50, arc.startAngle);
  arc.endAngle = GroupReal(definition, 51, arc.endAngle);
  colour = GroupInt(definition, 62, colour);
}

void ReadEllipseGroups(const resbuf* definition, ArcRecord& ellipse, std::wstring& linetype, int& colour) {
  // A whole turn is set beforehand, as these fields serve as the fallbacks for groups 41 and 42
  // below.
  ellipse.startAngle = 0;
  ellipse.endAngle = kTwoPi;
  if (FindGroup(definition, 6) != nullptr) linetype = GroupText(definition, 6);
  const geoPoint centre = GroupPoint(definition, 10, geoPoint{ellipse.centreX, ellipse.centreY});
  ellipse.centreX = centre.x;
  ellipse.centreY = centre.y;
  const geoPoint major = GroupPoint(definition, 11, geoPoint{1, 0});
  const double ratio = GroupReal(definition, 40, 1.0);
  double start = ReduceParameter(GroupReal(definition, 41, ellipse.startAngle));
  double end = ReduceParameter(GroupReal(definition, 42, ellipse.endAngle));
  colour = GroupInt(definition, 62, colour);
  const resbuf* extrusion = FindGroup(definition, 210);
  if (extrusion != nullptr && extrusion->resval.rpoint[2] < 0) {
    // Seen from above, an ellipse whose normal points down runs its parameters the other way.
    const double flippedStart = kTwoPi - end;
    end = kTwoPi - start;
    start = flippedStart;
  }
  // Reduced again because mirroring a negative parameter leads past one turn: -1 becomes 2 pi + 1
  // and comes back to 1.
  ellipse.startAngle = ReduceParameter(start);
  ellipse.endAngle = ReduceParameter(end);
  // The major axis is a vector from the centre, so it yields both the long radius and the
  // rotation. With 3,4 and a ratio of 0.5 the radii are 5 and 2.5 and the rotation is about 0.927
  // radians.
  ellipse.radiusX = std::hypot(major.x, major.y);
  ellipse.radiusY = ellipse.radiusX * ratio;
  ellipse.rotation = std::atan2(major.y, major.x);
}

int DrawArcEntity(const EntityDrawInput& input) { return DrawCircularEntity(input, DrawPatternArc); }

int DrawCircleEntity(const EntityDrawInput& input) { return DrawCircularEntity(input, DrawPatternCircle); }

int DrawEllipseEntity(const EntityDrawInput& input) {
  ArcRecord ellipse{};
  std::wstring linetype;
  int colour = 0;
  ReadEllipseGroups(input.definition, ellipse, linetype, colour);
  const LinetypePattern pattern = CurvePattern(input, linetype);
  const int w = EntityPenWidth(input, colour);
  // The absolute difference also admits an end below the start, as in an arc running through
  // parameter 0. Less than a full turn between them goes to the arc drawer.
  if (std::fabs(ellipse.endAngle - ellipse.startAngle) >= kTwoPi) {
    return DrawPatternEllipse(ellipse, &pattern, w, input.chain);
  }
  return DrawPatternEllipseArc(ellipse, &pattern, w, input.chain);
}
