// Arcs, circles and ellipses with a line type, in drawing coordinates through the block chain.
// A circular arc or circle that stays circular is drawn by the engine's own arc and circle; one
// that the chain stretches, and every ellipse, by chords no farther than about a pixel from the
// curve. Answers: 0 done, 2 failed (shown).
#pragma once

#include "rasterize/dashed_segments.h"
#include "rasterize/transform_chain.h"

// The record holds the mapped arc afterwards.
int DrawPatternArc(ArcRecord& arc, const LinetypePattern* pattern, double w, const TransformChain* chain);
// The record holds the mapped circle afterwards (its centre in pixels when drawn circular).
int DrawPatternCircle(ArcRecord& circle, const LinetypePattern* pattern, double w, const TransformChain* chain);
// A whole ellipse: radius x the major and radius y the minor semi-axis, turned by rotation.
int DrawPatternEllipse(ArcRecord& ellipse, const LinetypePattern* pattern, double w, const TransformChain* chain);
// The ellipse from its start to its end parameter, counter-clockwise.
int DrawPatternEllipseArc(const ArcRecord& ellipse, const LinetypePattern* pattern, double w,
                          const TransformChain* chain);
