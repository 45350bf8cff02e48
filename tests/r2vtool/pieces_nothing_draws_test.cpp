// Letters converted with the settings the conversion command passes for everything, then erased:
// ink that no entity stands for stays in the image. A heavy letter counts as one filled shape
// that the entities draw when their bodies cover most of it, and such a shape is taken whole;
// a part of it lying beyond every body (a stem's foot below where its line stops at the bowl, a
// serif past a stem's end) would then be lost from the user's drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/ink_stays.h"

namespace r2vtool_pieces_nothing_draws_test {

namespace {

using namespace fidelity;
using PiecesNothingDrawsTest = Cr2vTest;
using ink_stays::OverInkThatStays;

// The erased ink farther than half the pen and `margin` from every line, arc and circle written
// and farther than `margin` from every SOLID's triangle.
int ErasedFarFromEveryEntity(const BitPicture& page, const Erasure& e, double margin = 1.5) {
  Figure reach = FigureOf(e.conversion.entities);
  for (Stroke& s : reach.strokes) s.width += 2 * margin;
  for (ArcStroke& a : reach.arcs) a.width += 2 * margin;
  for (Ring& r : reach.rings) r.width += 2 * margin;
  for (const Polygon& p : reach.polygons) {
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
      reach.strokes.push_back({p[j].first, p[j].second, p[i].first, p[i].second, 2 * margin});
  }
  const BitPicture near = Render(reach, int(page.columns), int(page.rows));
  int far = 0;
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x)
      far += page.at(x, y) && e.erased.at(x, y) && !near.at(x, y);
  }
  return far;
}

struct Letter {
  std::string name;
  double dpi;
  Figure figure;
  int columns, rows;
  // How far past every entity's pen erased ink may lie, pixels.
  double reach = 1.5;
};

// A "b" at 400 dpi whose stem runs down beside its bowl to the bowl's foot (recognition stops
// the stem's line where the bowl's circle meets it), and a headline stem at 300 dpi whose serif
// slab is wider than its pen.
std::vector<Letter> Letters() {
  std::vector<Letter> letters;
  Figure b;
  b.strokes.push_back({37.5, 14, 37.5, 83, 8});
  b.rings.push_back({57.5, 63.5, 20, 8});
  letters.push_back({"b at 400 dpi", 400, b, 100, 100});
  Figure serif;
  serif.strokes.push_back({50, 30, 50, 130, 18});
  serif.polygons.push_back({{35, 18}, {65, 18}, {65, 30}, {35, 30}});
  letters.push_back({"serifed stem at 300 dpi", 300, serif, 100, 150});
  // Bold small letters (n, h, u, m) whose arches and bowls recognition may fit with arcs whose
  // ring misses the stems' middles: the stems' rims past those arcs' bodies are no entity's. The
  // bodies reach a pixel past the pens, drawn at whole pixels: erasing may take the rim pixel
  // beside them, within a pixel more of the pen, but no piece of rim reaching farther.
  const double pi = std::numbers::pi;
  for (const double dpi : {200.0, 300.0}) {
    const double k = dpi / 200;
    for (const double pen : {4.0, 5.0, 6.0}) {
      const double p = pen * k, h = 2.6 * p + 6 * k, w = 0.8 * h;
      Figure f;
      double x = 10 * k;
      const double t = 10 * k + h / 2 + p / 2, b = t + h - p;
      for (const char letter : std::string("nhum")) {
        const double l = x + p / 2, right = x + w - p / 2, r = (right - l) / 2;
        const auto stem = [&](double sx, double top, double bottom) {
          f.strokes.push_back({sx, top, sx, bottom, p});
        };
        if (letter == 'u') {
          stem(l, t, b - r), stem(right, t, b);
          f.arcs.push_back({l + r, b - r, r, pi, 2 * pi, p});
        } else if (letter == 'm') {
          const double half = r;
          stem(l, t, b), stem(l + half, t + half / 2, b), stem(right, t + half / 2, b);
          f.arcs.push_back({l + half / 2, t + half / 2, half / 2, 0, pi, p});
          f.arcs.push_back({l + 1.5 * half, t + half / 2, half / 2, 0, pi, p});
        } else {
          stem(l, letter == 'h' ? t - h / 2 : t, b), stem(right, t + r, b);
          f.arcs.push_back({l + r, t + r, r, 0, pi, p});
        }
        x += w + p;
      }
      letters.push_back({"bold small letters, pen " + std::to_string(int(pen)) + " at " +
                             std::to_string(int(dpi)) + " dpi",
                         dpi, f, int(x + 10 * k), int(b + p + 10 * k), 2.5});
    }
  }
  return letters;
}

TEST_F(PiecesNothingDrawsTest, InkOfALetterThatNoEntityStandsForStays) {
  for (const Letter& l : Letters()) {
    for (const unsigned seed : {0u, 3u, 7u}) {
      const BitPicture clean = Render(l.figure, l.columns, l.rows);
      const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
      const Erasure e = ConvertAndErase(page, l.dpi, CommandSettings());
      const std::string what = l.name + ", seed " + std::to_string(seed);
      EXPECT_EQ(e.conversion.answer, 0) << what;
      EXPECT_EQ(ErasedFarFromEveryEntity(page, e, l.reach), 0) << what;
      EXPECT_EQ(OverInkThatStays(page, e), "") << what;
    }
  }
}

}  // namespace

}  // namespace r2vtool_pieces_nothing_draws_test
