// Ragged black edges measured and smoothed: strokes whose edge pixels were flipped at random (a
// poor scan, a copy of a copy) fall apart into pieces and grow spurs, which the recognisers take
// for strokes of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/picture/tpicture.h"

// One pixel the smoothing changes.
struct EdgeChange {
  std::int32_t x, y;
  std::uint8_t colour;
};

// The smoothing of a picture's edges: a white pixel with at least three black pixels beside it
// (of four), or with black on both sides of it along a row or a column (a stroke cut by one
// pixel), is filled; then a black pixel with at most one black pixel beside it is cleared.
// ragged tells whether the edges plainly need it: clean edges have next to no such notches,
// while flipped edges have one for about every eight edge pixels.
struct EdgeSmoothing {
  bool ragged = false;
  std::vector<EdgeChange> changes;
};

// kKeepStrokes keeps a cleared pixel that joins black pixels around it which would otherwise fall
// apart (the slanted stretches of strokes one pixel wide), and fills cuts two pixels long along a
// row or a column too; kText clears such a pixel and leaves such cuts. kKeepStrokes also leaves
// open the white gap between two strokes running side by side a pixel or two apart (a piece of
// the fill larger than a cut), and does not count such gaps as notches: filled, the two strokes
// would be traced as one.
enum class EdgeRules { kText, kKeepStrokes };

// Measures the picture's edges and lists the smoothing's changes; the picture is only read.
EdgeSmoothing MeasureRaggedEdges(TPicture* picture, EdgeRules rules = EdgeRules::kText);

// Writes the changes into the picture: 1, or 0 when memory runs out (the picture may then be
// partly changed).
int ApplyEdgeChanges(TPicture* picture, const std::vector<EdgeChange>& changes);
