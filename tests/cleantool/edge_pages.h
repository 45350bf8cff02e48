// A letter page at any resolution whose content reaches the border band, for the page cleaning:
// a circuit whose input wire starts a 25th of an inch from the left edge, lettering in a real font
// in four orientations in the margins, body text with dotted i's, dashed and dash-dot lines, a
// full-width rule under the header touching both image edges; and the scanner's dark bands along
// the top and the right edge. Every size is stated in inches and drawn through the resolution;
// each kind of content keeps its own truth layer.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cleantool/photo_pages.h"
#include "tests/support/picture_model.h"
#include "tests/textrec/glyph_raster.h"

namespace edge_pages {

struct Layer {
  const char* kind;
  BitPicture pixels;
};

struct EdgePage {
  int dpi = 0;
  BitPicture page;
  std::vector<Layer> content;  // what must stay, by kind
  BitPicture border;           // the scanner's bands: what must go
};

class Painter {
 public:
  Painter(EdgePage& p, std::size_t layer) : page_(p), layer_(layer) {}
  int In(double inches) const { return int(std::lround(inches * page_.dpi)); }
  void Set(int x, int y) {
    if (x < 0 || y < 0 || x >= int(page_.page.columns) || y >= int(page_.page.rows)) return;
    page_.content[layer_].pixels.set(std::uint32_t(x), std::uint32_t(y), 1);
  }
  // A box in inches, corners inclusive of the pen.
  void Box(double x0, double y0, double x1, double y1) {
    for (int y = In(y0); y <= In(y1); ++y)
      for (int x = In(x0); x <= In(x1); ++x) Set(x, y);
  }
  // A straight stroke between two points in inches; a hand-drawn one swells and thins by a
  // third of the pen width every tenth of an inch, as a felt pen does.
  void Stroke(double x0, double y0, double x1, double y1, double pen, bool hand = false) {
    const double length = std::hypot(x1 - x0, y1 - y0) * page_.dpi;
    const int steps = std::max(1, int(length * 2));
    for (int k = 0; k <= steps; ++k) {
      const double swell = hand ? 1.0 + (int(k / (0.2 * page_.dpi)) % 2 ? 0.33 : -0.33) : 1.0;
      const int r = std::max(1, In(pen * swell) / 2);
      const int cx = In(x0 + (x1 - x0) * k / steps), cy = In(y0 + (y1 - y0) * k / steps);
      for (int dy = -r; dy < r; ++dy)
        for (int dx = -r; dx < r; ++dx) Set(cx + dx, cy + dy);
    }
  }
  void Disc(double cx, double cy, double radius) {
    const int r = std::max(1, In(radius));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= r * r) Set(In(cx) + dx, In(cy) + dy);
  }
  void Ring(double cx, double cy, double radius, double pen) {
    const int r = In(radius), w = std::max(1, In(pen));
    for (int dy = -r - w; dy <= r + w; ++dy)
      for (int dx = -r - w; dx <= r + w; ++dx) {
        const double d = std::hypot(dx, dy);
        if (d >= r - w / 2.0 && d <= r + w / 2.0) Set(In(cx) + dx, In(cy) + dy);
      }
  }
  // Text of the given cap height in inches, turned clockwise by quarter turns, its top left
  // corner at (x, y) inches; false when the font is missing.
  bool Text(const std::string& font, double height, const std::string& text, int turns, double x, double y) {
    const Drawing d = TurnClockwise(RenderText(font, std::max(6, In(height * 1.4)), text, 0, 0), turns);
    if (d.width == 0) return false;
    for (int yy = 0; yy < d.height; ++yy)
      for (int xx = 0; xx < d.width; ++xx)
        if (d.cells[std::size_t(yy) * std::size_t(d.width) + std::size_t(xx)]) Set(In(x) + xx, In(y) + yy);
    return true;
  }

 private:
  EdgePage& page_;
  std::size_t layer_;
};

// A blank letter page at the resolution with an empty layer for each kind.
inline EdgePage BlankLetterPage(int dpi, const char* const* kinds, std::size_t count) {
  EdgePage p;
  p.dpi = dpi;
  p.page = BitPicture(std::uint32_t(11 * dpi), std::uint32_t(8.5 * dpi));
  p.border = BitPicture(p.page.rows, p.page.columns);
  for (std::size_t k = 0; k < count; ++k) p.content.push_back(Layer{kinds[k], BitPicture(p.page.rows, p.page.columns)});
  return p;
}

// The scan: the dirt and every layer; each layer keeps only what the dirt does not cover.
inline void Compose(EdgePage& p) {
  p.page = p.border;
  for (Layer& l : p.content) {
    p.page = Or(p.page, l.pixels);
    l.pixels = AndNot(l.pixels, p.border);
  }
}

enum Kind : std::size_t { kDrawing, kText, kTurnedText, kDashes, kDashDots, kHeaderRule, kKinds };

inline const char* const kKindNames[kKinds] = {"circuit at the edge", "body text, i's",
                                               "text on its side", "dashed line",
                                               "dash-dot line", "header rule"};

constexpr double kPen = 0.05;           // a felt pen, inches, as hand-drawn circuits are
constexpr double kWireY = 5.5, kRailY = 7.0;  // the circuit's input wire and its lower rail
constexpr double kEdgeGap = 0.04;       // where the wire starts from the left edge

// The page at the resolution; empty (0 rows) when no font could be used.
inline EdgePage MakeEdgePage(int dpi, const std::string& font) {
  EdgePage p = BlankLetterPage(dpi, kKindNames, kKinds);
  const int columns = int(p.page.columns), rows = int(p.page.rows);

  Painter circuit(p, kDrawing);
  // The input wire from the left edge to a transistor, a resistor zigzag in it, two junctions
  // with wires down to a rail that also starts at the edge.
  circuit.Stroke(kEdgeGap, kWireY, 3.6, kWireY, kPen, true);
  for (double x : {0.8, 2.5}) {
    circuit.Disc(x, kWireY, 0.04);
    // Down to the rail through a resistor's zigzag.
    circuit.Stroke(x, kWireY, x, kWireY + 0.5, kPen);
    for (int k = 0; k < 6; ++k)
      circuit.Stroke(x + (k % 2 ? 0.08 : -0.08), kWireY + 0.5 + 0.1 * k, x + (k % 2 ? -0.08 : 0.08),
                     kWireY + 0.6 + 0.1 * k, kPen);
    circuit.Stroke(x, kWireY + 1.1, x, kRailY, kPen);
  }
  circuit.Stroke(kEdgeGap, kRailY, 4.5, kRailY, kPen);
  circuit.Ring(4.0, kWireY, 0.4, kPen);
  circuit.Stroke(3.6, kWireY - 0.25, 3.6, kWireY + 0.25, 2 * kPen);
  circuit.Stroke(3.6, kWireY - 0.1, 4.2, kWireY - 0.35, kPen);
  circuit.Stroke(3.6, kWireY + 0.1, 4.2, kWireY + 0.35, kPen);
  circuit.Stroke(4.2, kWireY + 0.35, 4.5, kRailY, kPen);

  Painter text(p, kText);
  bool ok = text.Text(font, 0.16, "Minimal circuit with its limiting inputs", 0, 1.0, 0.45);
  const char* const body[] = {"This is the initial filing, written in plain print with visible dots.",
                              "Its limits lie within the margin; it is still legible in print.",
                              "Fix it, finish it, indicate it: i, j, i, in italics it is wiring."};
  for (int k = 0; k < 3; ++k) ok = ok && text.Text(font, 0.1, body[k], 0, 1.0, 1.3 + 0.25 * k);

  Painter turned(p, kTurnedText);
  ok = ok && turned.Text(font, 0.08, "PHOTO CREDIT: ILLUSTRATION BY THE AUTHOR", 3, 0.12, 2.0);
  ok = ok && turned.Text(font, 0.08, "printed in the margin, turned", 1, 7.9, 2.5);
  ok = ok && turned.Text(font, 0.08, "upside down at the foot of the page", 2, 4.5, 10.6);
  ok = ok && turned.Text(font, 0.08, "Figure 1. The circuit at the edge", 0, 4.6, 7.3);

  Painter dashes(p, kDashes);
  for (double x = 1.0; x + 0.12 < 7.0; x += 0.2) dashes.Box(x, 8.2, x + 0.12, 8.2 + 0.01);
  Painter dashDots(p, kDashDots);
  for (double x = 1.0; x + 0.3 < 7.0; x += 0.4) {
    dashDots.Box(x, 8.8, x + 0.2, 8.8 + 0.01);
    dashDots.Box(x + 0.28, 8.8, x + 0.29, 8.8 + 0.01);
  }
  // A vertical centre line of dashes and dots beside the circuit.
  for (double y = 2.5; y + 0.3 < 6.0; y += 0.4) {
    dashDots.Box(5.5, y, 5.51, y + 0.2);
    dashDots.Box(5.5, y + 0.28, 5.51, y + 0.29);
  }

  Painter rule(p, kHeaderRule);
  // A heavy rule, a 16th of an inch, as magazines set under their running heads.
  rule.Box(0, 0.75, 8.5 - 0.15, 0.75 + 1.0 / 16);

  if (!ok) return EdgePage{};
  // The scanner's bands: a lid band along the top, a dark edge down the right.
  photo_pages::Fill(p.border, photo_pages::Box{0, 0, std::uint32_t(columns - 1), std::uint32_t(0.2 * dpi)});
  photo_pages::Fill(p.border, photo_pages::Box{std::uint32_t(columns - 0.15 * dpi), 0, std::uint32_t(columns - 1),
                                               std::uint32_t(rows - 1)});
  Compose(p);
  return p;
}

enum ArticleKind : std::size_t { kColumns, kPhoto, kCredit, kArticleKinds };

inline const char* const kArticleKindNames[kArticleKinds] = {"columns of text", "photograph",
                                                             "credit on its side"};

// An article page: two columns of text, a photograph at the top of the right column with its
// credit printed turned a quarter turn in the margin beside it, and a scan line down the margin
// further out (dirt). Empty when the font cannot be used.
inline EdgePage MakeArticlePage(int dpi, const std::string& font) {
  EdgePage p = BlankLetterPage(dpi, kArticleKindNames, kArticleKinds);
  const int rows = int(p.page.rows);
  constexpr double kTop = 1.0, kBottom = 10.0, kPitch = 0.2, kPhotoBottom = 4.5;
  constexpr double kLeft = 1.0, kRight = 7.3, kSecond = 4.3;
  Painter text(p, kColumns);
  const char* const words = "the page holds its columns of print and a picture with the credit of its maker ";
  bool ok = true;
  for (double y = kTop; y < kBottom && ok; y += kPitch) {
    for (double x : {kLeft, kSecond}) {
      if (x == kSecond && y < kPhotoBottom + 0.1) continue;
      ok = text.Text(font, 0.09, std::string(words).substr(0, 40), 0, x, y);
    }
  }
  Painter photo(p, kPhoto);
  const int x0 = photo.In(kSecond), x1 = photo.In(kRight), y0 = photo.In(kTop), y1 = photo.In(kPhotoBottom);
  // A dark halftone: small white holes at a 75-line screen.
  const int screen = std::max(3, dpi / 75);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!(x % screen == 0 && y % screen == 0)) photo.Set(x, y);
  Painter credit(p, kCredit);
  ok = ok && credit.Text(font, 0.06, "PHOTOGRAPH BY A. PHOTOGRAPHER, PICTURE AGENCY", 1, kRight + 0.08, kTop);
  if (!ok) return EdgePage{};
  // The scan line: a hair's width down the margin, a quarter inch from the edge.
  photo_pages::Fill(p.border, photo_pages::Box{std::uint32_t(8.25 * dpi), 0, std::uint32_t(8.25 * dpi + dpi / 100),
                                               std::uint32_t(rows - 1)});
  Compose(p);
  return p;
}

// Pixels of the layer the cleaning erased: black in the layer and in the erased picture.
inline std::size_t ErasedOf(const BitPicture& layer, const BitPicture& erased) {
  return And(layer, erased).blackCount();
}

}  // namespace edge_pages
