// How faithfully the CAD run recovers isolated strokes and rings rendered from exact geometry
// (fidelity_figures.h). A report is printed; JOV_FIDELITY_DETAIL set lists every figure that
// misses.
//
// A line's ends come from the ends of the thinned skeleton. On a stroke drawn with a round pen
// the skeleton runs into the round cap, up to half the width beyond the segment's end, and on a
// stroke two pixels thick it stops a pixel short of the black; so the line's ends are measured
// against the stroke's axis extended by half its width at both ends (where the pen's pixels
// reach), and the distance to the segment's own ends is printed beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/r2vtool/recognition_drivers.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_fidelity_report_test {

namespace {

using namespace fidelity;

bool Detail() { return std::getenv("JOV_FIDELITY_DETAIL") != nullptr; }

// The line records of the recognition itself, before any post-pass, in the renderer's
// coordinates, with the parameters the CAD run sets.
std::vector<std::vector<double>> RecognisedLines(TPicture* picture, double dpi) {
  std::vector<std::vector<double>> lines;
  vrRecogParam* param = vrCreateVrRecogParam(kRecogCad);
  if (param == nullptr) return lines;
  param->resolution = static_cast<std::int16_t>(dpi);
  param->noiseSpan = 4;
  param->maxLineWidth = 64;
  VrR2vResult* result = vrCadR2vTPicture(picture, param, nullptr);
  if (result != nullptr && result->main != nullptr) {
    vrStartRecordScan(result->main, 1u << kVrLine);
    while (VrRecord* r = vrNextRecord()) {
      lines.push_back({r->link.start_x + 0.5, r->link.start_y + 0.5, r->link.end_x + 0.5,
                       r->link.end_y + 0.5});
    }
    vrEndRecordScan();
  }
  vrFreeR2vResult(result);
  vrFreeVrRecogParam(param);
  return lines;
}

class FidelityReport : public Cr2vTest {};

// Straight strokes one inch long at 0 to 90 degrees in steps of 7.5, widths 1 to 10 pixels,
// at 200, 300 and 400 dpi.
TEST_F(FidelityReport, IsolatedStraightStrokes) {
  std::printf("\nstraight strokes through the CAD run (analytic renderer, pixel centres)\n");
  int strokes = 0, oneLine = 0, unchanged = 0, axisExact = 0, endExact = 0;
  double moved = 0;
  int beyond = 0, shortOf = 0;
  double worstAxis = 0, endSum = 0, axisSum = 0, widthSum = 0;
  std::vector<int> endExactByWidth(11), axisExactByWidth(11), byWidth(11);
  for (const double dpi : {200.0, 300.0, 400.0}) {
    int dpiStrokes = 0, dpiAxis = 0, dpiEnds = 0;
    for (int step = 0; step <= 12; ++step) {
      const double angle = step * 7.5 * std::numbers::pi / 180;
      for (int width = 1; width <= 10; ++width) {
        const double length = dpi;
        const Stroke s{30, 30 + length * std::sin(angle), 30 + length * std::cos(angle), 30,
                       double(width)};
        Figure figure;
        figure.strokes.push_back(s);
        TPicture* picture = MakePicture(Render(figure, int(s.x1) + 31, int(s.y0) + 31));
        rastSetImageDPI(picture, dpi, dpi);
        const std::vector<std::vector<double>> recognised = RecognisedLines(picture, dpi);
        const Conversion c = ConvertPicture(picture);
        FreeTPicture(picture);
        ++strokes, ++dpiStrokes, ++byWidth[width];
        if (c.answer != kR2vDone || c.entities.size() != 1 || c.entities[0].kind != 1) {
          if (Detail()) std::printf("    %3.0f dpi %4.1f deg width %2d: not one line\n", dpi,
                                    step * 7.5, width);
          continue;
        }
        ++oneLine;
        const std::vector<double>& v = c.entities[0].v;
        if (recognised.size() == 1) {
          // How far the post-passes moved the ends, either way round.
          const std::vector<double>& g = recognised[0];
          const double same = std::hypot(v[0] - g[0], v[1] - g[1]) + std::hypot(v[2] - g[2], v[3] - g[3]);
          const double crossed = std::hypot(v[0] - g[2], v[1] - g[3]) + std::hypot(v[2] - g[0], v[3] - g[1]);
          moved += std::min(same, crossed) / 2;
          unchanged += std::min(same, crossed) == 0;
        }
        // Ends paired with the segment's ends the nearer way round.
        const bool swapped = std::hypot(v[0] - s.x1, v[1] - s.y1) + std::hypot(v[2] - s.x0, v[3] - s.y0) <
                             std::hypot(v[0] - s.x0, v[1] - s.y0) + std::hypot(v[2] - s.x1, v[3] - s.y1);
        const double ux = (s.x1 - s.x0) / length, uy = (s.y1 - s.y0) / length, r = width / 2.0;
        double endError = 0, axisError = 0;
        for (int end = 0; end < 2; ++end) {
          const double x = v[2 * (end ^ int(swapped))], y = v[2 * (end ^ int(swapped)) + 1];
          const double tx = end ? s.x1 : s.x0, ty = end ? s.y1 : s.y0;
          endError = std::max(endError, std::hypot(x - tx, y - ty));
          axisError = std::max(axisError, DistanceToSegment(x, y, s.x0 - ux * r, s.y0 - uy * r,
                                                            s.x1 + ux * r, s.y1 + uy * r));
          const double along = ((x - s.x0) * ux + (y - s.y0) * uy) / length;
          if (std::hypot(x - tx, y - ty) > 1.5) {
            (along < 0 || along > 1) ? ++beyond : ++shortOf;
          }
        }
        endSum += endError, axisSum += axisError, widthSum += std::fabs(v[4] - width);
        worstAxis = std::max(worstAxis, axisError);
        if (endError <= 1.5) ++endExact, ++dpiEnds, ++endExactByWidth[width];
        if (axisError <= 1.5) {
          ++axisExact, ++dpiAxis, ++axisExactByWidth[width];
        } else if (Detail()) {
          std::printf("    %3.0f dpi %4.1f deg width %2d: ends %.2f px off the pen's axis\n", dpi,
                      step * 7.5, width, axisError);
        }
      }
    }
    std::printf("  %3.0f dpi: %d of %d strokes one LINE with ends within 1.5 px of the pen's "
                "axis; %d within 1.5 px of the segment's ends\n",
                dpi, dpiAxis, dpiStrokes, dpiEnds);
  }
  std::printf("  by width (pen's axis / segment's ends, of %d):", byWidth[1]);
  for (int w = 1; w <= 10; ++w) std::printf(" %d:%d/%d", w, axisExactByWidth[w], endExactByWidth[w]);
  std::printf("\n  %d of %d strokes give one LINE; %d hand out the recognised line's ends "
              "unchanged (the post-passes move an end by %.2f px on average)\n",
              oneLine, strokes, unchanged, moved / std::max(1, oneLine));
  std::printf("  ends within 1.5 px: of the pen's axis %.1f%% (worst %.2f px, mean %.2f px); of "
              "the segment's ends %.1f%% (mean %.2f px; of the ends further off %d lie in the "
              "round cap beyond the segment, %d short of its end)\n",
              100.0 * axisExact / strokes, worstAxis, axisSum / std::max(1, oneLine),
              100.0 * endExact / strokes, endSum / std::max(1, oneLine), beyond, shortOf);
  std::printf("  mean width error %.2f px\n", widthSum / std::max(1, oneLine));
  EXPECT_EQ(oneLine, strokes);
  EXPECT_GE(axisExact, 0.99 * strokes);
  EXPECT_LE(worstAxis, 2.5);
}

// Full rings of radius 10 to 500 pixels, widths 1, 3 and 5.
TEST_F(FidelityReport, IsolatedRings) {
  std::printf("\nrings through the CAD run\n");
  int rings = 0, found = 0, smallRings = 0, smallFound = 0, largest = 0, largestFound = 0;
  double centreError = 0, radiusError = 0;
  for (const double dpi : {200.0, 300.0, 400.0}) {
    for (const int radius : {10, 20, 50, 100, 200, 500}) {
      for (const int width : {1, 3, 5}) {
        const double c = radius + 20.5;
        const int side = 2 * radius + 42;
        Figure figure;
        figure.rings.push_back({c, c, double(radius), double(width)});
        const Conversion out = Convert(Render(figure, side, side), dpi);
        ++rings;
        smallRings += radius <= 200;
        largest += radius == 500;
        if (out.answer != kR2vDone || out.entities.size() != 1 || out.entities[0].kind != 3) {
          if (Detail()) {
            std::printf("    %3.0f dpi ring %3d width %d: answer %d, %d lines, %d arcs, %d "
                        "circles\n",
                        dpi, radius, width, out.answer, out.count(1), out.count(2), out.count(3));
          }
          continue;
        }
        const std::vector<double>& v = out.entities[0].v;
        const double ce = std::hypot(v[0] - c, v[1] - c), re = std::fabs(v[2] - radius);
        centreError += ce;
        radiusError += re;
        if (ce <= 1 && re <= 1) {
          ++found;
          smallFound += radius <= 200;
          largestFound += radius == 500;
        }
      }
    }
  }
  std::printf("  %d of %d rings give one CIRCLE with centre and radius within 1 px (mean centre "
              "error %.2f px, radius error %.2f px); radius 500: %d of %d\n",
              found, rings, centreError / std::max(1, found), radiusError / std::max(1, found),
              largestFound, largest);
  EXPECT_EQ(smallFound, smallRings) << "rings of radius 10 to 200";
}

}  // namespace

}  // namespace r2vtool_fidelity_report_test
