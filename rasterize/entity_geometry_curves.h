// Arcs, circles and ellipses with a line type, in drawing coordinates through the block chain.
// A circular arc or circle that stays circular is drawn by the engine's own arc and circle, one
// engine call per dash; one that the chain stretches, and every ellipse, by chords no farther than
// half a pixel from the curve, each chord laying the pattern afresh. Answers: 0 done, 2 failed
// (shown).
#pragma once

#include <cstdint>

#include "rasterize/dashed_segments.h"
#include "rasterize/transform_chain.h"

// The number of chords over the sweep (radians) of a curve whose largest radius is radiusPixels,
// such that no chord departs more than half a pixel from it; `fewest` when the radius is too small
// for that to mean anything.
std::int32_t CurveChordCount(double radiusPixels, double sweep, std::int32_t fewest);

// The record holds the mapped arc afterwards.
int DrawPatternArc(ArcRecord& arc, const LinetypePattern* pattern, double w, const TransformChain* chain);
// The record holds the mapped circle afterwards (its centre in pixels when drawn solid and circular).
int DrawPatternCircle(ArcRecord& circle, const LinetypePattern* pattern, double w, const TransformChain* chain);
// A whole ellipse: radius x the major and radius y the minor semi-axis, turned by rotation.
int DrawPatternEllipse(ArcRecord& ellipse, const LinetypePattern* pattern, double w, const TransformChain* chain);
// The ellipse from its start to its end parameter, counter-clockwise.
int DrawPatternEllipseArc(const ArcRecord& ellipse, const LinetypePattern* pattern, double w,
                          const TransformChain* chain);
