// Typed text at 300 dpi (a magazine's body type: letters 30 px tall with pens of 3 to 4 px,
// stems and bowls), converted as the conversion command converts a page and erased: no ink is
// erased farther than a pixel and a half beyond the pen of every entity, the reach an entity
// stands for.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_typed_text_erased_test {

namespace {

using namespace fidelity;
using TypedTextErasedTest = Cr2vTest;

// Rows of lower-case letters of stems, arches and bowls ("bdhnmuceopq" over and over), an
// x-height of 21 px, ascenders and descenders of 9 px more, a pen's width and a half apart; each
// row leans a little more than the one before, as a page scanned askew does.
BitPicture TypedRows(double pen, unsigned seed) {
  const double pi = std::numbers::pi, x = 21, r = x / 2 - pen / 2, rise = 9;
  Figure f;
  double y = 20 + rise;
  for (int row = 0; row < 4; ++row, y += x + 2 * rise + 12) {
    const double lean = 0.004 * row;
    double left = 12;
    for (const char letter : std::string("bdhnmuceopqbdhnmu")) {
      const double top = y + lean * left, base = top + x, mid = (top + base) / 2;
      const double l = left + pen / 2, cx = l + r;
      auto line = [&](double x0, double y0, double x1, double y1) {
        f.strokes.push_back({x0, y0, x1, y1, pen});
      };
      auto bowl = [&](double from, double to) { f.arcs.push_back({cx, mid, r, from, to, pen}); };
      double width = 2 * r + pen;
      switch (letter) {
        case 'b': line(l, top - rise, l, base), bowl(-pi / 2, pi / 2); break;
        case 'd': line(cx + r, top - rise, cx + r, base), bowl(pi / 2, 3 * pi / 2); break;
        case 'p': line(l, top, l, base + rise), bowl(-pi / 2, pi / 2); break;
        case 'q': line(cx + r, top, cx + r, base + rise), bowl(pi / 2, 3 * pi / 2); break;
        case 'h':
        case 'n':
          line(l, letter == 'h' ? top - rise : top, l, base), line(cx + r, mid, cx + r, base);
          bowl(0, pi);
          break;
        case 'm':
          line(l, top, l, base), line(cx + r, mid, cx + r, base), bowl(0, pi);
          line(cx + 3 * r, mid, cx + 3 * r, base);
          f.arcs.push_back({cx + 2 * r, mid, r, 0, pi, pen});
          width += 2 * r;
          break;
        case 'u': line(l, top, l, mid), line(cx + r, top, cx + r, base), bowl(pi, 2 * pi); break;
        case 'c': bowl(pi / 4, 7 * pi / 4); break;
        case 'e': bowl(0, 7 * pi / 4), line(l, mid, cx + r, mid); break;
        default: f.rings.push_back({cx, mid, r, pen}); break;
      }
      left += width + 1.5 * pen;
    }
  }
  return RaggedEdges(Render(f, int(18 * (x + 2.5 * 4)), int(y)), seed);
}

// A pixel a stroke's rays meet within its margin may have its centre farther off than the ray
// ran, and an arc is written with its ends on its ring, where the ends recognition gave may lie
// off it. Before such pixels were left to the entities' bodies, and arcs' ends read off their
// rings, 10 of these 12 pages lost 1 to 3 px each (the real magazine page of the shared samples,
// 121 of its 125 px).
TEST_F(TypedTextErasedTest, NoInkIsErasedBeyondTheReachOfEveryEntity) {
  for (const double pen : {3.0, 3.4, 4.0}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      const BitPicture page = TypedRows(pen, seed);
      const Erasure e = ConvertAndErase(page, 300, CommandSettings());
      const std::string what = "pen " + std::to_string(pen) + ", seed " + std::to_string(seed);
      EXPECT_EQ(e.conversion.answer, 0) << what;
      EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, 1.5, true), 0) << what;
    }
  }
}

}  // namespace

}  // namespace r2vtool_typed_text_erased_test
