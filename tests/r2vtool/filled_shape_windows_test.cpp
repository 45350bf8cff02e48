// The erasing's filled-shapes step reads the page in windows of rows, but what it takes or leaves
// of a shape must not depend on where a window's edges fall. A sheet drawn in inches (a thick
// border round it, filled bars from a tenth of an inch to three and a half inches tall, beams
// with their stems and heads, tall clef-like blobs, thin lines running through them), with
// entities standing for its ink in every way a conversion writes them (whole, a thinner line
// along the middle, part of the length, solids over part of a shape, nothing), is judged at 150
// to 600 dpi, clean and ragged, in windows from a quarter of a million pixels to the whole page:
// the footprint and the large shapes left whole come out the same every time.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "raster/rastedit/filled_shapes_whole.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/large_shapes_figures.h"
#include "tests/support/picture_model.h"

namespace r2vtool_filled_shape_windows_test {

namespace {

using fidelity::Figure;
using fidelity::Polygon;
using fidelity::Stroke;

constexpr double kMillimetre = 1 / 25.4;
constexpr double kSheetWidth = 4.5, kSheetHeight = 6.5;
// The border's pen and its distance from the sheet's edge, inches.
constexpr double kBorderPen = 1.0 * kMillimetre, kBorderInset = 0.25;
// The thin pen of staff lines, stems and the lines running through the shapes.
constexpr double kThinPen = 0.25 * kMillimetre;
// A beam's thickness and how far its stems hang below it, inches.
constexpr double kBeamThickness = 0.03, kStemLength = 0.3;
// How a shape's entities stand for it.
enum class Written { kWhole, kThinnerAlongItsMiddle, kPartOfItsLength, kSolidOverPart, kNothing };
constexpr int kWays = 5;

// The sheet in inches: its ink, and the entities a conversion wrote for it (strokes with their
// pens, solids as polygons).
struct Sheet {
  Figure ink;
  std::vector<Stroke> entities;
  std::vector<Polygon> solids;
};

// A bar (or a band) from (x0, y0) to (x1, y1) of pen `pen`, written the `way`th way.
void Bar(Sheet& s, double x0, double y0, double x1, double y1, double pen, int way) {
  s.ink.strokes.push_back({x0, y0, x1, y1, pen});
  switch (Written(way % kWays)) {
    case Written::kWhole:
      s.entities.push_back({x0, y0, x1, y1, pen});
      break;
    case Written::kThinnerAlongItsMiddle:
      s.entities.push_back({x0, y0, x1, y1, pen / 2});
      break;
    case Written::kPartOfItsLength:
      s.entities.push_back({x0, y0, x0 + 0.6 * (x1 - x0), y0 + 0.6 * (y1 - y0), pen});
      break;
    case Written::kSolidOverPart: {
      const double mx = x0 + 0.7 * (x1 - x0), my = y0 + 0.7 * (y1 - y0);
      s.solids.push_back({{x0 - pen / 2, y0 - pen / 2}, {mx + pen / 2, my - pen / 2},
                          {mx + pen / 2, my + pen / 2}, {x0 - pen / 2, y0 + pen / 2}});
      break;
    }
    case Written::kNothing:
      break;
  }
}

Sheet DrawnSheet() {
  Sheet s;
  // The border, each side written its own way.
  const double l = kBorderInset, t = kBorderInset, r = kSheetWidth - kBorderInset,
               b = kSheetHeight - kBorderInset;
  Bar(s, l, t, r, t, kBorderPen, 0);
  Bar(s, r, t, r, b, kBorderPen, 1);
  Bar(s, r, b, l, b, kBorderPen, 0);
  Bar(s, l, b, l, t, kBorderPen, 4);
  // Filled bars from a tenth of an inch to three and a half inches tall, 0.7 to 2 mm wide, their
  // tops at many heights, a thin line running across each.
  const double heights[] = {0.1, 0.22, 0.45, 0.7, 0.85, 0.95, 1.05, 1.3, 1.9, 3.5};
  const double pens[] = {0.7 * kMillimetre, 1.0 * kMillimetre, 1.4 * kMillimetre, 2.0 * kMillimetre};
  int way = 0;
  for (int i = 0; i < 10; ++i) {
    const double x = 0.55 + 0.37 * i, top = 0.45 + 0.23 * i;
    const double pen = pens[i % 4], height = heights[i];
    Bar(s, x, top, x, top + height, pen, way++);
    const double across = top + 0.4 * height;
    s.ink.strokes.push_back({x - 0.15, across, x + 0.15, across, kThinPen});
    s.entities.push_back({x - 0.15, across, x + 0.15, across, kThinPen});
  }
  // Rows of beamed notes lower down: a staff of thin lines, beams slanted across its upper lines,
  // stems down to heads on the lines; a tall blob the lines run through at each staff's start.
  for (int staff = 0; staff < 3; ++staff) {
    const double top = 3.7 + 0.8 * staff, space = 0.08;
    for (int line = 0; line < 5; ++line) {
      const double y = top + line * space;
      s.ink.strokes.push_back({0.45, y, kSheetWidth - 0.45, y, kThinPen});
      s.entities.push_back({0.45, y, kSheetWidth - 0.45, y, kThinPen});
    }
    s.ink.polygons.push_back(large_shapes_figures::Ellipse(0.7, top + 2 * space, 0.07, 0.2, -15));
    for (int group = 0; group < 4; ++group) {
      const double x0 = 1.0 + 0.85 * group, x1 = x0 + 0.5 + 0.1 * (group % 2);
      const double y0 = top - 0.1 + 0.02 * staff, rise = group % 2 == 0 ? -0.05 : 0.06;
      Bar(s, x0, y0, x1, y0 + rise, kBeamThickness, way++);
      for (const double f : {0.0, 0.5, 1.0}) {
        const double sx = x0 + f * (x1 - x0), sy = y0 + f * rise;
        s.ink.strokes.push_back({sx, sy, sx, sy + kStemLength, kThinPen});
        s.entities.push_back({sx, sy, sx, sy + kStemLength, kThinPen});
        s.ink.polygons.push_back(
            large_shapes_figures::Ellipse(sx - 0.03, sy + kStemLength, 0.04, 0.028, 20));
      }
    }
  }
  return s;
}

BitPicture Rendered(const Figure& inches, int columns, int rows, double dpi) {
  return fidelity::Render(fidelity::ScaledFigure(inches, dpi), columns, rows);
}

// The entities' strokes at the resolution, each pen widened by `pad` pixels.
Figure EntityStrokes(const Sheet& s, double dpi, double pad) {
  Figure f;
  for (const Stroke& e : s.entities)
    f.strokes.push_back({e.x0 * dpi, e.y0 * dpi, e.x1 * dpi, e.y1 * dpi, e.width * dpi + pad});
  return f;
}

TPicture* AtResolution(const BitPicture& model, double dpi) {
  TPicture* p = MakePicture(model);
  if (p != nullptr) p->rowDpi = p->columnDpi = float(dpi);
  return p;
}

// What the step leaves of the footprint, and the large shapes it marks left whole.
struct Judged {
  BitPicture footprint, largeLeftWhole;
  bool done = false;
};

Judged Judge(const BitPicture& ink, const BitPicture& entities, const BitPicture& bodies,
             const BitPicture& solids, double dpi, std::size_t windowPixels) {
  Judged j;
  TPicture* selection = AtResolution(ink, dpi);
  TPicture* footprint = AtResolution(entities, dpi);
  TPicture* bodyPicture = AtResolution(bodies, dpi);
  TPicture* solidPicture = AtResolution(solids, dpi);
  TPicture* leftWhole = AtResolution(BitPicture(ink.rows, ink.columns), dpi);
  if (selection != nullptr && footprint != nullptr && bodyPicture != nullptr &&
      solidPicture != nullptr && leftWhole != nullptr) {
    const DrawingMeasures measures = DrawingMeasuresOf(selection);
    j.done = TakeOrLeaveFilledShapesWhole(selection, footprint, solidPicture, bodyPicture, measures,
                                          windowPixels) == 1 &&
             MarkLargeShapesLeftWhole(selection, solidPicture, bodyPicture, leftWhole, measures,
                                      windowPixels) == 1;
    j.footprint = ReadPixels(footprint);
    j.largeLeftWhole = ReadPixels(leftWhole);
  }
  for (TPicture* p : {selection, footprint, bodyPicture, solidPicture, leftWhole}) {
    if (p != nullptr) FreeTPicture(p);
  }
  return j;
}

std::size_t Differing(const BitPicture& a, const BitPicture& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

}  // namespace

TEST(FilledShapeWindows, TheSameSheetIsJudgedAlikeWhateverTheWindow) {
  const Sheet sheet = DrawnSheet();
  constexpr std::size_t kWholePage = std::numeric_limits<std::size_t>::max();
  const std::size_t windows[] = {std::size_t(1) << 18, std::size_t(1) << 20, std::size_t(1) << 21,
                                 std::size_t(1) << 22, std::size_t(1) << 23, kWholePage};
  for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
    const int columns = int(kSheetWidth * dpi), rows = int(kSheetHeight * dpi);
    const BitPicture clean = Rendered(sheet.ink, columns, rows, dpi);
    Figure solidFigure;
    solidFigure.polygons = sheet.solids;
    const BitPicture solids = Rendered(solidFigure, columns, rows, dpi);
    // The entities take their pens' pixels and the solids'; their bodies are a pixel wider each
    // side.
    const auto drawn = [&](double pad) {
      return Or(fidelity::Render(EntityStrokes(sheet, dpi, pad), columns, rows), solids);
    };
    const BitPicture entities = drawn(0), bodies = drawn(2);
    for (const unsigned seed : {0u, 7u}) {
      const BitPicture ink = seed == 0 ? clean : fidelity::RaggedEdges(clean, seed);
      const std::string where =
          std::to_string(int(dpi)) + " dpi" + (seed == 0 ? " clean" : " ragged");
      const Judged whole = Judge(ink, entities, bodies, solids, dpi, kWholePage);
      ASSERT_TRUE(whole.done) << where;
      // The step has shapes to take and to leave on this sheet.
      EXPECT_GT(Differing(whole.footprint, entities), 0u) << where;
      EXPECT_GT(whole.largeLeftWhole.blackCount(), 0u) << where;
      for (const std::size_t window : windows) {
        if (window == kWholePage) continue;
        const Judged judged = Judge(ink, entities, bodies, solids, dpi, window);
        ASSERT_TRUE(judged.done) << where;
        EXPECT_EQ(Differing(judged.footprint, whole.footprint), 0u)
            << where << ", footprint in windows of " << window << " px against the whole page";
        EXPECT_EQ(Differing(judged.largeLeftWhole, whole.largeLeftWhole), 0u)
            << where << ", large shapes left whole in windows of " << window << " px";
      }
    }
  }
}

}  // namespace r2vtool_filled_shape_windows_test
