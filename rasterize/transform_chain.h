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

// The products of every node's scale x and of every node's scale y; 1 and 1 without a chain.
void TransformChainFactors(double& sx, double& sy, const TransformChain* chain);

// Adds every node's rotation to the angle, or subtracts it where the node's scale x is negative,
// leaves that raw sum in the variable and answers it normalised into [0, 2 pi).
double TransformChainRotation(double& angle, const TransformChain* chain);

// What the arc and circle mappings made of the record.
enum : int { kMappedCircular = 1, kMappedElliptical = 2 };

// Maps a circular arc through the chain: its centre and radius, and its angles so that the arc
// covers the same points counter-clockwise from start to end, mirrored levels included. A chain
// whose scale magnitudes differ turns it into an ellipse record (radius y, rotation) and answers
// kMappedElliptical; otherwise kMappedCircular. Without a chain the record stays as it is.
int TransformChainMapArc(ArcRecord& arc, const TransformChain* chain);
// The same for a full circle (its angles are not used).
int TransformChainMapCircle(ArcRecord& circle, const TransformChain* chain);
