// Taking the bodies of dropped short strokes out of the bodies of a drawing, mended only in a box
// about each dropped stroke, gives what drawing the bodies of the strokes left afresh gives: on
// random sheets of real pens (letter-sized lines, arcs and circles, long lines and solid
// triangles, some running off the sheet) at 150 to 600 dpi.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "raster/picture/pixel_access.h"
#include "raster/r2vtool/letter_strokes.h"
#include "raster/r2vtool/shape_strokes.h"
#include "tests/r2vtool/pen_strokes_sheet.h"

namespace r2vtool_shape_strokes_test {

namespace {

using pen_strokes_sheet::InUnits;
using pen_strokes_sheet::kMillimetre;

// Strokes over a square sheet `side` pixels across at dpi: letter-sized lines, arcs and circles,
// long lines, and solid triangles, of pens from a hairline to twice the thick pen.
std::vector<R2vPrimitive> RandomStrokes(std::mt19937& random, double dpi, double side) {
  std::uniform_real_distribution<double> at(-0.05 * side, 1.05 * side), turn(0, 2 * std::numbers::pi);
  std::uniform_real_distribution<double> pen(0.1 * kMillimetre * dpi, 1.2 * kMillimetre * dpi);
  std::uniform_real_distribution<double> letter(0.02 * dpi, 0.12 * dpi), corner(-0.05 * dpi, 0.05 * dpi);
  std::vector<R2vPrimitive> strokes;
  for (int i = 0; i < 80; ++i) {
    const double cx = at(random), cy = at(random), a = turn(random), size = i % 10 == 0 ? 0.6 * side : letter(random);
    R2vPrimitive p{i % 4 + 1, {InUnits(cx), InUnits(cy)}};
    if (p.kind == 1) {
      p.data[2] = InUnits(cx + size * std::cos(a)), p.data[3] = InUnits(cy + size * std::sin(a));
      p.data[4] = InUnits(pen(random));
    } else if (p.kind == 2) {
      const double sweep = turn(random);
      p.data[2] = InUnits(size);
      p.data[3] = InUnits(cx + size * std::cos(a)), p.data[4] = InUnits(cy - size * std::sin(a));
      p.data[5] = InUnits(cx + size * std::cos(a + sweep)), p.data[6] = InUnits(cy - size * std::sin(a + sweep));
      p.data[7] = InUnits(pen(random));
    } else if (p.kind == 3) {
      p.data[2] = InUnits(size / 2), p.data[3] = InUnits(pen(random));
    } else {
      for (int k = 1; k < 3; ++k) p.data[2 * k] = InUnits(cx + corner(random)), p.data[2 * k + 1] = InUnits(cy + corner(random));
    }
    strokes.push_back(p);
  }
  return strokes;
}

// The bodies of the primitives `chosen` holds for, drawn afresh on white pictures of the sheet's size.
template <typename Chosen>
void DrawBodies(const std::vector<R2vPrimitive>& primitives, TPicture* bodies, TPicture* solids, Chosen chosen) {
  for (const R2vPrimitive& p : primitives) {
    if (p.kind != 0 && chosen(p)) {
      ASSERT_NE(DrawEntityBody(bodies, solids, p.kind, p.data), 0);
    }
  }
}

int PixelsApart(const TPicture* a, const TPicture* b) {
  int apart = 0;
  for (std::uint32_t y = 0; y < a->rows; ++y) {
    for (std::uint32_t x = 0; x < a->columns; ++x)
      apart += PixelIsBlackTPicture(a, x, y) != PixelIsBlackTPicture(b, x, y);
  }
  return apart;
}

}  // namespace

TEST(ShortStrokeBodies, TakingDroppedStrokesOutGivesTheBodiesDrawnAfresh) {
  int takenOut = 0;
  pen_strokes_sheet::ForEachSheet(6151, [&](std::mt19937& random, double dpi, bool ragged) {
    if (ragged) return;  // the bodies are drawn from the strokes alone, not read from ink
    TPicture* sheet = pen_strokes_sheet::BlankSheet(dpi, 1.0);
    ASSERT_NE(sheet, nullptr);
    std::vector<R2vPrimitive> strokes = RandomStrokes(random, dpi, double(sheet->columns));
    const DrawingMeasures measures = DrawingMeasuresOf(sheet);
    const auto isShort = [&](const R2vPrimitive& p) {
      return letter_strokes::PenOf(p) > 0 && letter_strokes::Short(p, measures);
    };
    const auto blank = [&] { return AllocTPicture(sheet->rows, sheet->columns); };
    TPicture *others = blank(), *otherSolids = blank(), *bodies = blank(), *solids = blank();
    TPicture *fresh = blank(), *freshSolids = blank();
    ASSERT_TRUE(others && otherSolids && bodies && solids && fresh && freshSolids);
    DrawBodies(strokes, others, otherSolids, [&](const R2vPrimitive& p) { return !isShort(p); });
    DrawBodies(strokes, bodies, solids, [](const R2vPrimitive&) { return true; });
    // A third of the short strokes dropped.
    std::vector<R2vPrimitive> dropped;
    for (R2vPrimitive& p : strokes) {
      if (!isShort(p) || random() % 3 != 0) continue;
      dropped.push_back(p);
      p.kind = 0;
    }
    ASSERT_FALSE(dropped.empty());
    DrawBodies(strokes, fresh, freshSolids, [](const R2vPrimitive&) { return true; });
    takenOut += PixelsApart(bodies, fresh);
    r2vTakeOutShortStrokeBodies(bodies, solids, others, strokes, dropped, sheet);
    EXPECT_EQ(PixelsApart(bodies, fresh), 0);
    EXPECT_EQ(PixelsApart(solids, freshSolids), 0);
    for (TPicture* p : {sheet, others, otherSolids, bodies, solids, fresh, freshSolids}) FreeTPicture(p);
  });
  // The dropped strokes' bodies held pixels no other body did.
  EXPECT_GT(takenOut, 1000);
}

}  // namespace r2vtool_shape_strokes_test
