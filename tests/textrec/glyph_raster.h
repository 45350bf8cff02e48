// Text rendered with FreeType into bilevel pictures, with the box of every character drawn.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "raster/picture/tpicture.h"

struct GlyphBox {
  char ch;
  int xmin, xmax, ymin, ymax;
};

// A bilevel drawing: rows of 0/1 cells.
struct Drawing {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> cells;
  std::vector<GlyphBox> boxes;
  unsigned char& at(int x, int y) {
    return cells[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

// The path of a font file installed on this machine, or empty.
std::string FontPath(const char* family);

// The text in the font at the pixel size, each glyph advanced by its advance plus tracking pixels,
// inside a margin. Empty drawing when the font cannot be used.
Drawing RenderText(const std::string& fontPath, int pixelSize, const std::string& text,
                   int tracking = 0, int margin = 12);

// The drawing turned clockwise by a quarter turn `turns` times (boxes turned with it).
Drawing TurnClockwise(const Drawing& d, int turns);

// Edges made ragged as a poor copy makes them: every pixel on a black/white edge flipped with a
// chance of one in five, and specks of one or two pixels scattered over the drawing.
Drawing RaggedEdges(const Drawing& d, std::mt19937& random);

// Strokes broken as a worn typewriter ribbon leaves them: each glyph cut once or twice by a white
// band of 1-3 px, a band of rows (breaking the upright strokes) or of columns (the level ones);
// only strokes that cross the band are cut, one lying along it is kept.
Drawing BrokenStrokes(const Drawing& d, std::mt19937& random);

// The drawing as a picture (the caller frees it).
TPicture* ToPicture(const Drawing& d);

// The drawing as a binary portable bitmap (1 black); false when it cannot be written.
bool WritePbm(const Drawing& d, const std::string& path);
// A binary portable bitmap as a drawing without boxes; an empty drawing when it cannot be read.
Drawing ReadPbm(const std::string& path);
