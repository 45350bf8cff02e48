#include "rasterize/transform_chain.h"

#include <cmath>
#include <numbers>

#include "raster/picture/geometry/geo_lines.h"

namespace {

constexpr double kTolerance = 1e-8;

// The direction angle a node gives a direction of the given angle, read counter-clockwise.
double NodeDirection(double angle, const TransformChain& node) {
  const double x = node.scaleX < 0 ? -std::cos(angle) : std::cos(angle);
  const double y = node.scaleY < 0 ? -std::sin(angle) : std::sin(angle);
  return std::atan2(y, x) + node.rotation;
}

// Maps the centre and the radius (radius x times the scale products' x) and, where the scales
// differ in magnitude, makes the record an ellipse of the chain's rotation.
int MapCentreAndRadius(ArcRecord& arc, const TransformChain* chain) {
  double sx = 1, sy = 1;
  TransformChainFactors(sx, sy, chain);
  double centre[2] = {arc.centreX, arc.centreY};
  TransformChainMapPoint(centre, chain);
  arc.centreX = centre[0];
  arc.centreY = centre[1];
  const double radius = arc.radiusX;
  arc.radiusX = std::fabs(sx * radius);
  if (std::fabs(std::fabs(sx) - std::fabs(sy)) < kTolerance) return kMappedCircular;
  arc.radiusY = sy * radius;
  double rotation = 0;
  arc.rotation = TransformChainRotation(rotation, chain);
  return kMappedElliptical;
}

}  // namespace

int TransformChainMapPoint(double point[2], const TransformChain* chain) {
  for (const TransformChain* node = chain; node != nullptr; node = node->next) {
    // Scaling before turning whatever the base point, so that a non-uniform scale inside a
    // turned block stays along the block's own axes.
    const double a = (point[0] - node->baseX) * node->scaleX;
    const double b = (point[1] - node->baseY) * node->scaleY;
    const double c = std::cos(node->rotation);
    const double s = std::sin(node->rotation);
    const bool turned = std::fabs(node->rotation) >= kTolerance;
    point[0] = (turned ? a * c - b * s : a) + node->translateX;
    point[1] = (turned ? a * s + b * c : b) + node->translateY;
  }
  return point[0] > 65535 || point[1] > 65535 ? 0 : 1;
}

void TransformChainFactors(double& sx, double& sy, const TransformChain* chain) {
  sx = 1;
  sy = 1;
  for (const TransformChain* node = chain; node != nullptr; node = node->next) {
    sx *= node->scaleX;
    sy *= node->scaleY;
  }
}

double TransformChainRotation(double& angle, const TransformChain* chain) {
  for (const TransformChain* node = chain; node != nullptr; node = node->next) {
    angle += node->scaleX < 0 ? -node->rotation : node->rotation;
  }
  return geoNormalizeAngle(angle);
}

int TransformChainMapArc(ArcRecord& arc, const TransformChain* chain) {
  if (chain == nullptr) return kMappedCircular;
  // Each level carries both ends to their new directions; a mirroring level (one negative scale)
  // reverses the sense of the arc, so the ends change places there.
  double start = arc.startAngle;
  double end = arc.endAngle;
  for (const TransformChain* node = chain; node != nullptr; node = node->next) {
    const double newStart = NodeDirection(start, *node);
    const double newEnd = NodeDirection(end, *node);
    const bool mirrored = (node->scaleX < 0) != (node->scaleY < 0);
    start = mirrored ? newEnd : newStart;
    end = mirrored ? newStart : newEnd;
  }
  const int result = MapCentreAndRadius(arc, chain);
  arc.startAngle = geoNormalizeAngle(start);
  arc.endAngle = geoNormalizeAngle(end);
  return result;
}

int TransformChainMapCircle(ArcRecord& circle, const TransformChain* chain) {
  if (chain == nullptr) return kMappedCircular;
  return MapCentreAndRadius(circle, chain);
}
