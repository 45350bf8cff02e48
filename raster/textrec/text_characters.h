// The characters of a picture: every 8-connected component of black pixels, held as its
// horizontal runs.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// One horizontal run of black pixels: columns first to last of one row.
struct TextRun {
  std::int32_t row;
  std::int32_t first;
  std::int32_t last;
};

struct TextChar {
  TextChar* next;
  std::uint32_t centreX;  // set by the geometry step
  std::uint32_t centreY;
  std::uint32_t scale;  // carried into split pieces, never read
  std::uint32_t pixelCount;
  TextRun* runs;  // sorted by row, then by first column
  std::uint32_t runCount;
};

// The integer box of a character's pixels.
struct TextBox {
  std::int32_t xmin, xmax, ymin, ymax;
};

// Every black component of the picture as a character, in the order in which its first pixel is
// met (tile rows from the top, tile columns from the left, rows, pixels); the pixels are cleared.
// 1 with the list (null when there is no black pixel), 0 after reporting a failure.
int textFindCharacters(TPicture* picture, TextChar** list);

// A character of the given runs (copied); null after reporting when memory runs out.
TextChar* textMakeCharacter(const TextRun* runs, std::uint32_t runCount);
void textFreeCharacters(TextChar* list);
TextBox textCharacterBox(const TextChar& character);
