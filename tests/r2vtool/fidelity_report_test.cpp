// How faithfully the CAD run recovers known drawings: strokes and rings rendered from exact
// geometry by an analytic renderer (a pixel is black when its centre lies within half the width of
// the figure), converted, and compared with the truth. A report is printed (JOV_FIDELITY_DETAIL
// set lists every figure that misses). Asserted: every isolated stroke gives exactly one LINE, and
// every ring up to radius 200 exactly one CIRCLE with centre and radius within a pixel. Ends
// within 1.5 pixels and the largest rings as one circle are reported only: they wait for the
// de-segmentation passes, identities in this build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "raster/draw/rectangle_fill.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/rast_images.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"

namespace {

struct Handout {
  int kind;
  std::vector<double> values;  // pixels
};
std::vector<Handout>& Handed() {
  static std::vector<Handout> handed;
  return handed;
}
int Collect(int kind, void* data) {
  static constexpr int kWords[] = {0, 5, 8, 4, 6};
  if ((kind & 15) == 0 || (kind & 15) > 4) return 1;
  const auto* w = static_cast<const std::int32_t*>(data);
  Handout h{kind & 15, {}};
  // Recognised coordinates count whole pixels from the first pixel; a pixel's centre lies half a
  // pixel further in the renderer's continuous coordinates. Radii and widths are lengths.
  const int lengths = (kind & 15) == 1 ? 4 : (kind & 15) == 2 ? 2 : (kind & 15) == 3 ? 2 : -1;
  for (int i = 0; i < kWords[kind & 15]; ++i) {
    const bool length = i >= lengths && lengths >= 0 && !((kind & 15) == 2 && i > 2 && i < 7);
    h.values.push_back(w[i] / 1024.0 + (length ? 0.0 : 0.5));
  }
  Handed().push_back(h);
  return 1;
}

// Renders the pixels whose centres pass the test into a new picture.
template <typename Inside>
TPicture* Render(int columns, int rows, double dpi, Inside inside) {
  TPicture* picture = AllocTPicture(rows, columns);
  rastSetImageDPI(picture, dpi, dpi);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns;) {
      if (!inside(x + 0.5, y + 0.5)) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < columns && inside(x + 0.5, y + 0.5)) ++x;
      FillRectangleTPicture(picture, first, y, x - 1, y, 1);
    }
  }
  return picture;
}

int Convert(TPicture* picture) {
  Handed().clear();
  geoPolyline none{};
  const int answer = rastCadR2v(picture, 10.0, 0, 10.0, 0, 1, 0, Collect, &none, 0, 0, 0, 0);
  FreeTPicture(picture);
  return answer;
}

class FidelityReport : public Cr2vTest {};

TEST_F(FidelityReport, IsolatedStrokesAndRings) {
  std::printf("\nfidelity of the CAD run (analytic renderer, pixel centres)\n");
  // Straight strokes one inch long at 0 to 90 degrees in steps of 7.5, widths 1 to 10 pixels.
  int strokes = 0, exact = 0, detected = 0;
  double endError = 0, widthError = 0, entities = 0;
  for (const double dpi : {200.0, 300.0, 400.0}) {
    int dpiStrokes = 0, dpiExact = 0;
    for (int step = 0; step <= 12; ++step) {
      const double angle = step * 7.5 * std::numbers::pi / 180;
      for (int width = 1; width <= 10; ++width) {
        const double length = dpi;
        const double x0 = 30, y0 = 30 + length * std::sin(angle);
        const double x1 = x0 + length * std::cos(angle), y1 = y0 - length * std::sin(angle);
        const int columns = int(x1) + 31, rows = int(y0) + 31;
        const double r = width / 2.0;
        const double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
        auto inside = [&](double x, double y) {
          double t = ((x - x0) * dx + (y - y0) * dy) / l2;
          t = std::clamp(t, 0.0, 1.0);
          const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
          return ex * ex + ey * ey <= r * r;
        };
        const int answer = Convert(Render(columns, rows, dpi, inside));
        ++strokes;
        ++dpiStrokes;
        entities += Handed().size();
        if (answer != kR2vDone || Handed().size() != 1 || Handed()[0].kind != 1) continue;
        ++detected;
        const std::vector<double>& v = Handed()[0].values;
        const double forward = std::max(std::hypot(v[0] - x0, v[1] - y0), std::hypot(v[2] - x1, v[3] - y1));
        const double backward = std::max(std::hypot(v[0] - x1, v[1] - y1), std::hypot(v[2] - x0, v[3] - y0));
        const double error = std::min(forward, backward);
        endError += error;
        widthError += std::fabs(v[4] - width);
        if (error <= 1.5) {
          ++exact;
          ++dpiExact;
        } else if (std::getenv("JOV_FIDELITY_DETAIL") != nullptr) {
          std::printf("    %3.0f dpi %4.1f deg width %2d: end error %.2f px\n", dpi, step * 7.5,
                      width, error);
        }
      }
    }
    std::printf("  strokes at %3.0f dpi: %d of %d give one LINE with ends within 1.5 px\n", dpi,
                dpiExact, dpiStrokes);
  }
  std::printf("  strokes: %d of %d give one LINE\n", detected, strokes);
  std::printf("  strokes: %.1f%% exact, mean end error %.2f px, mean width error %.2f px, %.2f "
              "entities per stroke\n",
              100.0 * exact / strokes, endError / std::max(1, detected),
              widthError / std::max(1, detected),
              entities / strokes);

  // Full rings of radius 10 to 500 pixels, widths 1, 3 and 5.
  int rings = 0, found = 0, smallRings = 0, smallFound = 0;
  double centreError = 0, radiusError = 0;
  for (const double dpi : {200.0, 300.0, 400.0}) {
    for (const int radius : {10, 20, 50, 100, 200, 500}) {
      for (const int width : {1, 3, 5}) {
        const double c = radius + 20.5;
        const int side = 2 * radius + 42;
        auto inside = [&](double x, double y) {
          return std::fabs(std::hypot(x - c, y - c) - radius) <= width / 2.0;
        };
        const int answer = Convert(Render(side, side, dpi, inside));
        ++rings;
        smallRings += radius <= 200;
        if (answer != kR2vDone || Handed().size() != 1 || Handed()[0].kind != 3) {
          if (std::getenv("JOV_FIDELITY_DETAIL") != nullptr) {
            std::printf("    %3.0f dpi ring %3d width %d: answer %d, %zu entities, first kind %d\n",
                        dpi, radius, width, answer, Handed().size(),
                        Handed().empty() ? 0 : Handed()[0].kind);
          }
          continue;
        }
        const std::vector<double>& v = Handed()[0].values;
        const double ce = std::hypot(v[0] - c, v[1] - c), re = std::fabs(v[2] - radius);
        centreError += ce;
        radiusError += re;
        if (ce <= 1 && re <= 1) {
          ++found;
          smallFound += radius <= 200;
        }
      }
    }
  }
  std::printf("  rings: %d of %d give one CIRCLE with centre and radius within 1 px (mean centre "
              "error %.2f px, radius error %.2f px)\n",
              found, rings, centreError / std::max(1, found), radiusError / std::max(1, found));
  EXPECT_EQ(detected, strokes) << "straight strokes";
  EXPECT_EQ(smallFound, smallRings) << "rings of radius 10 to 200";
}

}  // namespace
