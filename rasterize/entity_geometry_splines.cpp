// Splines: cut into facets within a thousandth of a drawing unit, each facet drawn with the
// spline's line type.
#include <string>
#include <vector>

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/error_status.h"
#include "platform/host/editor/command_line.h"
#include "rasterize/entity_geometry.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/entity_walk.h"
#include "rasterize/spline_facets.h"

namespace {

constexpr double kChordTolerance = 0.001;
constexpr std::int32_t kMostNodes = 10000;

// The spline's facet points, or false after the message that says why not.
bool FacetPoints(const std::int64_t* entity, std::vector<ZcGePoint3d>& points) {
  ZcDbObjectId id;
  if (Zcad::ErrorStatus status = zcdbGetObjectId(id, entity); status != Zcad::eOk) {
    zcutPrintf(L"%s%s\n", PromptText(prompt::kEntityHasNoObject), zcadErrorStatusText(status));
    return false;
  }
  ZcDbEntity* object = nullptr;
  if (zcdbOpenObject(object, id, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L"%s\n", PromptText(prompt::kObjectCannotBeOpened));
    return false;
  }
  ZcDbSpline* spline = AsSpline(object);
  if (spline == nullptr) {
    zcutPrintf(L"%s%s\n", PromptText(prompt::kObjectOfOtherClass), object->dxfName());
    object->close();
    return false;
  }
  FacetSplineChordal facets;
  bool made = facets.Build(spline, kChordTolerance, kMostNodes);
  if (!made) {
    zcutPrintf(L"%s\n", PromptText(prompt::kSplineNotFaceted));
  } else if (!facets.GetPoints(points)) {
    zcutPrintf(L"%s\n", PromptText(prompt::kSplineFacetsNotCopied));
    made = false;
  }
  object->close();
  return made;
}

}  // namespace

int DrawSplineEntity(const EntityDrawInput& input) {
  std::vector<ZcGePoint3d> points;
  if (!FacetPoints(input.entity, points)) return 2;
  LinetypePattern pattern;
  ReadLinetypePattern(input.inheritedLinetype, input.layerLinetype, GroupText(input.definition, 6), 1.0, pattern);
  // Like arcs and ellipses, a spline lays only its line type's dashes, never its shapes or texts.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const geoPoint from{points[i - 1].x, points[i - 1].y}, to{points[i].x, points[i].y};
    // A spline not wholly burnt fails, so that it is kept.
    if (DrawDashedSegmentCopy(&pattern, from, to, input.penWidth, input.chain) == 2) return 2;
  }
  return 0;
}
