// Integer geometry of arcs for the engine's arc drawing and the selection engines: the end and
// middle points of an arc record, the circle through three points and the box of an arc.
#pragma once

#include <cstdint>

// The engine's arc record: centre and radius in pixels, angles in radians counter-clockwise on
// the screen, so the point at angle a is (xCenter + radius cos a, yCenter - radius sin a).
struct ArcRecord {
  double xCenter;
  double yCenter;
  double radius;
  double startAngle;
  double endAngle;
};

// Start, middle (halfway along the counter-clockwise arc) and end points, each coordinate
// truncated toward zero (and held within the range of i32). Always 1.
int ArcEndAndMidPoints(const ArcRecord* arc, std::int32_t* startX, std::int32_t* startY,
                       std::int32_t* midX, std::int32_t* midY, std::int32_t* endX,
                       std::int32_t* endY);

// The circle through three points, in single precision: centre truncated, radius the truncated
// distance from the centre to the third point. 0 with all three outputs 0 when the points lie
// on one line, or so nearly on one that the centre falls outside the range of i32.
int CircleFromThreePoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          std::int32_t x3, std::int32_t y3, std::int32_t* cx, std::int32_t* cy,
                          std::int32_t* radius);

// The box of the arc of the given radius about (cx, cy) that runs counter-clockwise on the
// screen from point 1 to point 2; equal points stand for the whole circle.
void ArcBoundingBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t cx, std::int32_t cy, std::int32_t* minX, std::int32_t* minY,
                    std::int32_t* maxX, std::int32_t* maxY, std::int32_t radius);
