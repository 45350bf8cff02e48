// A generated drawing sheet lettered in a TrueType font, at any resolution: a border, a title
// block, straight lines, a circle, an arc, a hatched rectangle, a ruled table with labels in its
// cells, labels beside the drawing, and specks. Every size is in inches, so the sheet is the same
// at every resolution; the layout (where each part stands, the font, the letter height, the
// hatching's spacing) comes from a seed. Turn it with drawing_sheet::Turn.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/cleantool/drawing_sheet.h"
#include "tests/textrec/glyph_raster.h"

namespace font_drawing_sheet {

// The faces a sheet is lettered in; those missing on the machine are left out.
inline std::vector<std::string> InstalledFonts() {
  std::vector<std::string> fonts;
  for (const char* family : {"DejaVu Sans", "Liberation Sans", "DejaVu Serif", "Liberation Serif",
                             "DejaVu Sans Mono", "Liberation Mono"}) {
    const std::string path = FontPath(family);
    if (!path.empty()) fonts.push_back(path);
  }
  return fonts;
}

// A capital's height over the em the font is set in, near enough for the faces above.
constexpr double kCapitalsPerEm = 0.72;

struct Lettering {
  std::string font;
  double capitalInches;
};

// The text drawn with its top left at (x, top); answers its width in pixels.
inline int Letter(drawing_sheet::Sheet& s, const Lettering& lettering, int x, int top,
                  const std::string& text, double scale = 1.0) {
  const int pixelSize = std::max(int(std::lround(lettering.capitalInches * scale * s.dpi / kCapitalsPerEm)), 6);
  const Drawing d = RenderText(lettering.font, pixelSize, text, 0, 0);
  for (int y = 0; y < d.height; ++y)
    for (int dx = 0; dx < d.width; ++dx)
      if (d.cells[std::size_t(y) * std::size_t(d.width) + std::size_t(dx)] != 0) s.Fill(x + dx, top + y, x + dx, top + y);
  return d.boxes.empty() ? 0 : d.boxes.back().xmax;
}

// A straight line of the pen from (x0, y0) to (x1, y1).
inline void Line(drawing_sheet::Sheet& s, double x0, double y0, double x1, double y1, int pen) {
  const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const int x = int(x0 + (x1 - x0) * i / steps), y = int(y0 + (y1 - y0) * i / steps);
    s.Fill(x - pen / 2, y - pen / 2, x - pen / 2 + pen - 1, y - pen / 2 + pen - 1);
  }
}

// The upper half of a circle's outline.
inline void Arc(drawing_sheet::Sheet& s, double cx, double cy, double r, int pen) {
  const int steps = int(4 * r) + 8;
  for (int i = 0; i <= steps; ++i) {
    const double t = 3.14159265358979323846 * i / steps;
    const int x = int(cx + r * std::cos(t)), y = int(cy - r * std::sin(t));
    s.Fill(x - pen / 2, y - pen / 2, x - pen / 2 + pen - 1, y - pen / 2 + pen - 1);
  }
}

// Lines at 45 degrees, rising to the right or falling, spacing apart, clipped to the box.
inline void Hatch(drawing_sheet::Sheet& s, int x0, int y0, int x1, int y1, int spacing, int pen, bool rising) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if ((rising ? x + y : x - y + 4 * spacing * (y1 + 1)) % spacing < pen) s.Fill(x, y, x, y);
}

inline std::string Word(std::mt19937& random) {
  static const char* const kWords[] = {
      "PLAN", "ROOM", "SCALE", "DWG", "SECTION", "DETAIL", "Bolt", "Plate", "steel", "Flange",
      "NO", "QTY", "Item", "Part", "Rev", "DATE", "Drawn", "Checked", "SHEET", "Weld",
      "typ.", "holes", "M12", "4711", "A-A", "1:50", "R25", "0.5", "Title", "Material"};
  return kWords[random() % (sizeof kWords / sizeof kWords[0])];
}

inline std::string Phrase(std::mt19937& random, int words) {
  std::string text = Word(random);
  for (int i = 1; i < words; ++i) text += " " + Word(random);
  return text;
}

// The sheet of the layout numbered seed at dpi, drawn straight.
inline drawing_sheet::Sheet Draw(int dpi, unsigned seed) {
  std::mt19937 random(seed);
  const std::vector<std::string> fonts = InstalledFonts();
  const double widthInches = seed % 2 == 0 ? 8.5 : 11.0, heightInches = seed % 2 == 0 ? 7.0 : 8.5;
  drawing_sheet::Sheet s(dpi, widthInches, heightInches);
  // One layout in three is lettered sparsely: a heading, a note and the heads of a table.
  const bool sparse = seed % 3 == 2;
  const Lettering lettering{fonts.empty() ? std::string() : fonts[seed % fonts.size()],
                            0.08 + 0.02 * double(random() % 6)};
  const int W = int(s.pixels.columns), H = int(s.pixels.rows);
  // Pens from 0.012 to 0.03 inch; the hairline of the hatching and the table's inner rules 0.005.
  const int pen = std::max(s.At(0.012 + 0.006 * double(seed % 4)), 1), thin = std::max(s.At(0.005), 1);
  const int m = s.At(0.25);
  s.Frame(m, m, W - m, H - m, pen);
  // The title block at the lower right: three ruled rows of labels.
  const int tx0 = W - m - s.At(3.2), ty0 = H - m - s.At(0.9);
  s.Frame(tx0, ty0, W - m, H - m, pen);
  for (int i = 1; i < 3; ++i) s.Fill(tx0, ty0 + i * s.At(0.3), W - m, ty0 + i * s.At(0.3) + thin - 1);
  for (int i = 0; i < (sparse ? 1 : 3); ++i) Letter(s, lettering, tx0 + s.At(0.1), ty0 + i * s.At(0.3) + s.At(0.05), Phrase(random, 3), 0.8);
  // Six places on a grid of 3 x 2, dealt out to the parts of the drawing.
  const double cellWidth = (widthInches - 1.0) / 3, cellHeight = (heightInches - 2.0) / 2;
  std::array<int, 6> places{0, 1, 2, 3, 4, 5};
  std::shuffle(places.begin(), places.end(), random);
  for (int part = 0; part < 6; ++part) {
    const int x0 = s.At(0.5 + cellWidth * (places[std::size_t(part)] % 3)) + s.At(0.2);
    const int y0 = s.At(0.5 + cellHeight * (places[std::size_t(part)] / 3)) + s.At(0.3);
    const int x1 = x0 + s.At(cellWidth - 0.5), y1 = y0 + s.At(cellHeight - 0.6);
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, r = std::min(x1 - x0, y1 - y0) / 2;
    switch (part) {
      case 0:  // a heading and lines of notes
        Letter(s, lettering, x0, y0, Phrase(random, 3), 1.3);
        for (int i = 1; i < (sparse ? 1 : 4); ++i) Letter(s, lettering, x0, y0 + s.At(0.35 * i + 0.1), Phrase(random, 2 + int(random() % 3)));
        break;
      case 1:  // straight lines: level, upright and slanting
        Line(s, x0, y0, x1, y0, pen);
        Line(s, x0, y0 + s.At(0.2), x0, y1, pen);
        Line(s, x0 + s.At(0.3), y0 + s.At(0.3), x1, y1, pen);
        break;
      case 2:  // a circle with its label
        s.Ring(cx, cy, r, pen);
        Letter(s, lettering, cx - r, y1 + s.At(0.05), "R" + std::to_string(10 + random() % 90));
        break;
      case 3:  // an arc
        Arc(s, cx, y1, r, pen);
        break;
      case 4: {  // a hatched rectangle
        const int spacing = s.At(0.06 + 0.02 * double(random() % 4));
        s.Frame(x0, y0, x1, y1, pen);
        Hatch(s, x0 + pen, y0 + pen, x1 - pen, y1 - pen, std::max(spacing, 3), thin, random() % 2 == 0);
        break;
      }
      default: {  // a ruled table, labels in its cells
        const int rows = 4, rowHeight = (y1 - y0) / rows, split = x0 + (x1 - x0) / 3;
        s.Frame(x0, y0, x1, y0 + rows * rowHeight, pen);
        for (int i = 1; i < rows; ++i) s.Fill(x0, y0 + i * rowHeight, x1, y0 + i * rowHeight + thin - 1);
        s.Fill(split, y0, split + thin - 1, y0 + rows * rowHeight);
        for (int i = 0; i < rows; ++i) {
          if (random() % 3 == 0 || (sparse && i > 0)) continue;
          const int top = y0 + i * rowHeight + s.At(0.04);
          Letter(s, lettering, x0 + s.At(0.05), top, Word(random));
          Letter(s, lettering, split + s.At(0.05), top, Phrase(random, 2));
        }
        break;
      }
    }
  }
  // A line of text under the drawing, at the lower left.
  Letter(s, lettering, s.At(0.6), ty0 + s.At(0.3), Phrase(random, 4));
  // Specks of one or two pixels.
  for (int i = 0; i < 200; ++i) {
    const int x = int(random() % unsigned(W - 2)), y = int(random() % unsigned(H - 2)), size = 1 + int(random() % 2);
    s.Fill(x, y, x + size - 1, y + size - 1);
  }
  return s;
}

}  // namespace font_drawing_sheet
