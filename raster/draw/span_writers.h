// The two ways the drawing primitives write a row span: straight into the tile words when the
// span is known to lie inside the picture, or clipped to the picture through the row writer.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// Colour 1 sets pixels, any other value clears them, as the row writer does.
struct TilePainter {
  TPicture* picture;
  bool black;
  // The marker that already has the colour (nothing to do there), the marker that must be
  // materialised, and the word a materialised tile starts with.
  TileSlot doneMarker;
  TileSlot otherMarker;
  std::int32_t newTileWord;
};

TilePainter MakeTilePainter(TPicture* picture, std::int32_t colour);

// Columns first .. last of the row, all inside the picture and first <= last. Answers 1, or 0
// when a tile cannot be had (reported by AllocTPictureTile); spans written before stay.
int PaintSpan(const TilePainter& painter, std::uint32_t row, std::uint32_t first,
              std::uint32_t last);

// Columns first .. last of the row, cut to the picture; a span that is empty, reversed or lies
// wholly outside writes nothing and answers 1. Answers 0 when PutSliceTPicture fails.
int PutClippedSpan(TPicture* picture, std::int64_t row, std::int64_t first, std::int64_t last,
                   std::int32_t colour);
