// The bowl of a "b", "d", "p" or "q" closes on its stem, so the stem's ink is the bowl's side. A
// line of type in a serif face (a 10 pt book face: stems 1/60 in, bowls 0.06 in across with
// their sides thicker than top and bottom) is drawn in inches and converted at 150 to 600 dpi,
// clean, ragged and printed at half the resolution it is scanned at (each pixel of the print four
// of the page's, as a page resampled to twice its resolution shows). Recognition traced the bowl
// as a whole circle and the stem as a line through its side at the finer resolutions (every
// letter at 600 dpi), putting the side in the drawing twice; the bowl is the arc off the stem.
#include "raster/r2vtool/rings_along_stems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/half_printed_score.h"
#include "tests/r2vtool/written_twice.h"

namespace r2vtool_rings_along_stems_test {

namespace {

using namespace fidelity;
using RingsAlongStems = Cr2vTest;
constexpr double kPi = std::numbers::pi;

// A "d" of the face, in 1/300 in from the top left of its box (34 high, 28 wide): the stem with
// its serif, the bowl with its thick sides and thin top and bottom, the spur at the stem's foot,
// and the bowl's counter (white), whose right side is the stem's left edge, the stem a little
// thinner beside the counter's middle. "b", "p" and "q" are it mirrored.
constexpr double kLetterUnit = 1.0 / 300, kLetterWidth = 28, kLetterHeight = 34;
const Polygon kStem{{18, 1}, {23, 1}, {23, 33}, {18, 33}};
const Polygon kSerif{{16.5, 2.5}, {18.5, 2.5}, {18.5, 4.5}, {16.5, 4.5}};
const Polygon kBowl{{9, 14}, {19, 14}, {19, 33}, {12, 33}, {9, 32}, {6, 30},
                    {5, 28}, {4, 26}, {4, 21}, {5, 19}, {6, 16}};
const Polygon kSpur{{23, 29}, {25, 30}, {25, 31.5}, {23, 32.5}};
const Polygon kCounter{{11, 17}, {18, 17}, {18, 22}, {19, 22}, {19, 27}, {18, 27},
                       {18, 29}, {12, 29}, {10, 27}, {9, 25}, {9, 21}, {10, 18}};
constexpr int kLetters = 16;
constexpr double kLetterPitch = 0.13, kMargin = 0.1, kLineWidth = 2.3, kLineHeight = 0.35;
constexpr double kResolutions[] = {150, 200, 300, 400, 450, 600};

// The letter's polygon placed at (left, top), inches times `dpi`; mirrored left to right ("b",
// "p") and top to bottom ("p", "q").
Polygon Placed(const Polygon& p, double left, double top, bool mirrorX, bool mirrorY, double dpi) {
  Polygon q;
  for (auto [x, y] : p) {
    if (mirrorX) x = kLetterWidth - x;
    if (mirrorY) y = kLetterHeight - y;
    q.push_back({(left + x * kLetterUnit) * dpi, (top + y * kLetterUnit) * dpi});
  }
  return q;
}

// The line "dbpq" four times over at `dpi`.
BitPicture Lettering(double dpi) {
  Figure f;
  std::vector<Polygon> counters;
  for (int i = 0; i < kLetters; ++i) {
    const double left = kMargin + i * kLetterPitch;
    const bool mirrorX = i % 4 == 1 || i % 4 == 2, mirrorY = i % 4 >= 2;
    for (const Polygon* p : {&kStem, &kSerif, &kBowl, &kSpur})
      f.polygons.push_back(Placed(*p, left, kMargin, mirrorX, mirrorY, dpi));
    counters.push_back(Placed(kCounter, left, kMargin, mirrorX, mirrorY, dpi));
  }
  BitPicture page = Render(f, int(kLineWidth * dpi), int(kLineHeight * dpi));
  for (const Polygon& c : counters) {
    double left = c[0].first, top = c[0].second, right = left, bottom = top;
    for (const auto& [x, y] : c) {
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    for (int y = int(top); y <= int(bottom); ++y) {
      for (int x = int(left); x <= int(right); ++x) {
        if (InsidePolygon(c, x + 0.5, y + 0.5)) page.set(std::uint32_t(x), std::uint32_t(y), 0);
      }
    }
  }
  return page;
}

// Pairs written twice over one stroke of which one is a circle, each described.
std::vector<std::string> CirclesWrittenTwice(const std::vector<Entity>& entities) {
  std::vector<std::string> found;
  for (const written_twice::TwicePair& p : written_twice::WrittenTwice(entities)) {
    if (entities[p.a].kind == 3 || entities[p.b].kind == 3)
      found.push_back(written_twice::Describe(entities, p));
  }
  return found;
}

TEST_F(RingsAlongStems, SerifBowlsAreWrittenOffTheirStems) {
  for (const double dpi : kResolutions) {
    for (const bool halfPrinted : {false, true}) {
      for (const unsigned seed : {0u, 1u, 2u}) {
        const BitPicture print = Lettering(halfPrinted ? dpi / 2 : dpi);
        BitPicture page = seed == 0 ? print : RaggedEdges(print, seed);
        if (halfPrinted) page = half_printed_score::Scanned(page);
        const Erasure e = ConvertAndErase(page, dpi);
        ASSERT_EQ(e.conversion.answer, 0) << dpi << " dpi";
        for (const std::string& pair : CirclesWrittenTwice(e.conversion.entities)) {
          ADD_FAILURE() << dpi << " dpi" << (halfPrinted ? ", printed at half" : "") << ", seed "
                        << seed << ": " << pair;
        }
      }
    }
  }
}

std::int32_t Units(double v) { return std::int32_t(std::lround(v * 1024)); }

R2vPrimitive Line(double x0, double y0, double x1, double y1, double pen) {
  return {1, {Units(x0), Units(y0), Units(x1), Units(y1), Units(pen), 0, 0, 0}};
}

R2vPrimitive Circle(double cx, double cy, double radius, double pen) {
  return {3, {Units(cx), Units(cy), Units(radius), Units(pen), 0, 0, 0, 0}};
}

// A bowl's circle through its stem, measured as the page's bowls at 600 dpi (radius 16 px, pen
// 7.6, the stem's axis 14 px from the centre, its pen 8.8), at each size: the circle becomes the
// arc round the far side, its ends on the stem's axis where the ring crosses it; the stem stays.
TEST(RingsAlongStemsPass, ABowlsCircleThroughItsStemBecomesTheArcOffIt) {
  for (const double scale : {0.25, 0.5, 1.0, 1.5}) {
    for (const double side : {-1.0, 1.0}) {
      const double cx = 200, cy = 300, radius = 16 * scale, axis = cx + side * 14 * scale;
      std::vector<R2vPrimitive> primitives{
          Line(axis, cy - 40 * scale, axis, cy + 8 * scale, 8.8 * scale),
          Circle(cx, cy, radius, 7.6 * scale)};
      const R2vPrimitive stem = primitives[0];
      r2vOpenRingsAlongStems(primitives);
      const std::string at = "scale " + std::to_string(scale) + ", side " + std::to_string(side);
      EXPECT_EQ(primitives[0].data[0], stem.data[0]) << at;
      ASSERT_EQ(primitives[1].kind, 2) << at;
      const std::int32_t* d = primitives[1].data;
      const double sx = d[3] / 1024.0, sy = d[4] / 1024.0, ex = d[5] / 1024.0, ey = d[6] / 1024.0;
      const double cross = std::sqrt(radius * radius - 14 * scale * 14 * scale);
      for (const auto& [x, y] : {std::pair{sx, sy}, std::pair{ex, ey}}) {
        EXPECT_NEAR(x, axis, 0.01) << at;
        EXPECT_NEAR(std::fabs(y - cy), cross, 0.01) << at;
      }
      // The arc runs anticlockwise as displayed from its start: its middle is the far side.
      const double a0 = std::atan2(cy - sy, sx - cx), a1 = std::atan2(cy - ey, ex - cx);
      const double sweep = std::fmod(a1 - a0 + 4 * kPi, 2 * kPi), middle = a0 + sweep / 2;
      EXPECT_NEAR(cx + radius * std::cos(middle), cx - side * radius, 0.01) << at;
      EXPECT_EQ(d[7], Units(7.6 * scale)) << at;
    }
  }
}

// Circles a line only meets stay whole: a pulley's rim the belt leaves along its tangent, a hole
// its centre lines cross, a ring a line cuts across as a chord, a ring a thick line touches
// (radius three of the line's pens), a ring whose side a short line shares over less than a
// fifth of it, and a small loop of bold lettering whose bottom lies along a line beginning under
// it without reaching its axis.
TEST(RingsAlongStemsPass, CirclesALineOnlyTouchesOrCrossesStayWhole) {
  struct Case {
    const char* what;
    R2vPrimitive line, circle;
  };
  const Case cases[] = {
      {"a pulley and its belt", Line(100, 200, 600, 200, 4), Circle(300, 275, 75, 4)},
      {"a hole and its horizontal centre line", Line(100, 300, 500, 300, 2),
       Circle(300, 300, 40, 4)},
      {"a hole and its vertical centre line", Line(300, 200, 300, 400, 2),
       Circle(300, 300, 40, 4)},
      {"a chord across a ring", Line(250, 280, 350, 280, 3), Circle(300, 300, 30, 3)},
      {"a ring touching a thick line", Line(100, 200, 400, 200, 8), Circle(250, 224, 24, 6)},
      {"a ring sharing a short stretch of its side", Line(300, 290, 300, 310, 6),
       Circle(270, 300, 30, 6)},
      {"a small loop standing on a thick line's end", Line(38.5, 37.8, 133.5, 37.2, 3.6),
       Circle(38.5, 34.5, 3, 2.6)},
  };
  for (const Case& c : cases) {
    std::vector<R2vPrimitive> primitives{c.line, c.circle};
    r2vOpenRingsAlongStems(primitives);
    EXPECT_EQ(primitives[1].kind, 3) << c.what;
  }
}

}  // namespace

}  // namespace r2vtool_rings_along_stems_test
