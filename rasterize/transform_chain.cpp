#include "rasterize/transform_chain.h"

#include <cmath>

int TransformChainMapPoint(double point[2], const TransformChain* chain) {
  for (const TransformChain* node = chain; node != nullptr; node = node->next) {
    // Scaling before turning whatever the base point, so that a non-uniform scale inside a
    // turned block stays along the block's own axes.
    const double a = (point[0] - node->baseX) * node->scaleX;
    const double b = (point[1] - node->baseY) * node->scaleY;
    const double c = std::cos(node->rotation);
    const double s = std::sin(node->rotation);
    const bool turned = std::fabs(node->rotation) >= 1e-8;
    point[0] = (turned ? a * c - b * s : a) + node->translateX;
    point[1] = (turned ? a * s + b * c : b) + node->translateY;
  }
  return point[0] > 65535 || point[1] > 65535 ? 0 : 1;
}
