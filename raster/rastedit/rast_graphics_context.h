// The graphics context: the colour and line width the rast drawing and several selection calls
// take. The caller owns the record.
#pragma once

#include <cstdint>

struct GraphicsContext {
  std::uint32_t color;      // 0 white, 1 black
  std::uint32_t reserved;   // carried for callers; nothing in the raster core reads it
  std::uint32_t lineWidth;  // whole pixels
};

// Stores the width rounded to whole pixels (2.5 gives 3, 2.49 gives 2); 1, or 0 for a null
// context (error 5).
int rastSetGCLineWidth(GraphicsContext* context, double width);
// Stores colour 0 or 1; 0 for a null context (5) or any other colour (8), the context unchanged.
int rastSetGCColor(GraphicsContext* context, int color);
// The colour word; 0 for a null context (5).
int rastGetGCColor(const GraphicsContext* context);
