// Placements of block nesting levels, as the rasterizer passes them to its drawing primitives:
// one node per level, given by the innermost node, each node's `next` the enclosing level.
#pragma once

// p' = translate + R(rotation) S(scale) (p - base), applied from the given node outwards.
struct TransformChain {
  double scaleX;
  double scaleY;
  double rotation;  // radians, counter-clockwise
  double translateX;
  double translateY;
  double baseX;
  double baseY;
  const TransformChain* next;
};

// A circular arc, circle or ellipse of the rasterizer in drawing coordinates: arcs and circles
// use the centre, radiusX and (arcs) the two angles; an ellipse also radiusY and rotation.
struct ArcRecord {
  double centreX;
  double centreY;
  double radiusX;
  double radiusY;
  double startAngle;
  double endAngle;
  double rotation;
};

// Maps the point in place through every node of the chain (none leaves it as it is); 1 when both
// coordinates end at most 65535, 0 when one is beyond (the point is mapped all the same).
int TransformChainMapPoint(double point[2], const TransformChain* chain);
