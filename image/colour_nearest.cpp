/*
 * A linear scan that keeps the best squared distance so far, stopping early at an exact match.
 */
#include "image/colour_nearest.h"

int NearestPaletteColor(Ztil::RgbColor& colour, const QuantizerColor* palette, int n) {
  if (n <= 0) return 0;
  int best = 0;
  // Above the largest distance of byte channels, 3 * 255 * 255 = 195075.
  int bestDistance = 200000;
  for (int i = 0; i < n; ++i) {
    const int dr = palette[i].red - colour.red;
    const int dg = palette[i].green - colour.green;
    const int db = palette[i].blue - colour.blue;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  colour.red = palette[best].red;
  colour.green = palette[best].green;
  colour.blue = palette[best].blue;
  return best;
}
