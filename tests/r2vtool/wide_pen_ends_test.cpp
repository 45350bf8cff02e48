// Line ends of wide pens converted by the CAD run with the settings the conversion command passes
// for everything. A line end walks on over a cut in its stroke into the stroke it runs into; the
// longest cut it crossed was 4 px whatever the pen, so a stem of 10 or 12 px cut by a scanner's
// dropout of half its pen beside the bar it meets stopped a pen and more short of it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_wide_pen_ends_test {

namespace {

using namespace fidelity;
using WidePenEndsTest = Cr2vTest;

// Clears the pixels of a band across the stroke from (x0, y0) along u, from `from` to `to` along
// it and within `half` across it.
void CutAcross(BitPicture& page, double x0, double y0, double ux, double uy, double from,
               double to, double half) {
  for (int y = 0; y < int(page.rows); ++y) {
    for (int x = 0; x < int(page.columns); ++x) {
      const double dx = x + 0.5 - x0, dy = y + 0.5 - y0;
      const double along = dx * ux + dy * uy, across = dy * ux - dx * uy;
      if (along >= from && along <= to && std::fabs(across) <= half) page.set(x, y, 0);
    }
  }
}

TEST_F(WidePenEndsTest, WideStemCutBesideTheBarStillMeetsIt) {
  for (const double dpi : {300.0, 600.0}) {
    for (const double pen : {10.0, 12.0}) {
      for (const double gap : {pen / 2 - 1, pen / 2}) {
        for (const double angle : {90.0, 60.0, 35.0}) {
          const double a = angle * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
          Figure f;
          f.strokes.push_back({30, 150, 270, 150, pen});
          f.strokes.push_back({150, 150, 150 + 110 * ux, 150 + 110 * uy, pen});
          BitPicture page = Render(f, 300, 300);
          // The dropout begins 3 px beyond where the stem leaves the bar's edge.
          const double leave = pen / 2 / std::sin(a) + pen / 2 / std::tan(a) + 3;
          CutAcross(page, 150, 150, ux, uy, leave, leave + gap, pen);
          const Conversion c = Convert(page, dpi, CommandSettings());
          const std::string what = "dpi " + std::to_string(int(dpi)) + " pen " +
                                   std::to_string(int(pen)) + " gap " + std::to_string(int(gap)) +
                                   " angle " + std::to_string(int(angle));
          int stems = 0;
          for (const Entity& e : c.entities) {
            if (e.kind != 1 || std::fabs(e.v[1] - e.v[3]) < 10) continue;  // the bar
            ++stems;
            // The stem's end nearer the bar lies on the bar's centre-line at the junction.
            const bool startNear = e.v[1] > e.v[3];
            const double x = startNear ? e.v[0] : e.v[2], y = startNear ? e.v[1] : e.v[3];
            EXPECT_LE(std::hypot(x - 150, y - 150), 2) << what;
          }
          EXPECT_EQ(stems, 1) << what;
        }
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_wide_pen_ends_test
