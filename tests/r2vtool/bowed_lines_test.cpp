// Long lines whose stroke bows a few pixels off the straight (a scan's bowed staff or grid line),
// converted by the CAD run with the settings the conversion command passes for everything. One
// straight line fitted over the whole stroke stood up to two thirds of the bow off the ink at its
// ends, and erasing left a sliver of the stroke beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_bowed_lines_test {

namespace {

using namespace fidelity;
using BowedLinesTest = Cr2vTest;

// The largest distance of the written lines (chords of the bow from split to split stand up to a
// pixel off it, and ragged edges move the ink's centre a little) from the stroke's centre-line,
// sampled along each, given the distance of a point from that centre-line.
template <typename Off>
double WorstOff(const Conversion& c, Off off) {
  double worst = 0;
  for (const Entity& e : c.entities) {
    // Ragged edges leave specks that come out as lines a few pixels long across the stroke.
    if (e.kind != 1 || std::hypot(e.v[2] - e.v[0], e.v[3] - e.v[1]) < 50) continue;
    for (int i = 0; i <= 20; ++i) {
      const double k = i / 20.0;
      worst = std::max(worst, off(e.v[0] + (e.v[2] - e.v[0]) * k, e.v[1] + (e.v[3] - e.v[1]) * k));
    }
  }
  return worst;
}

int Lines(const Conversion& c) {
  int n = 0;
  for (const Entity& e : c.entities) n += e.kind == 1;
  return n;
}

TEST_F(BowedLinesTest, BowedStrokeIsWrittenAlongItsInk) {
  for (const double sagitta : {2.0, 3.0}) {
    for (const double pen : {2.0, 3.0}) {
      for (const bool ragged : {false, true}) {
        // A vertical stroke of 1,400 px bowing right, its circle's centre far to the left.
        const double half = 700, r = (half * half + sagitta * sagitta) / (2 * sagitta);
        const double a = std::asin(half / r), cx = 200 - r + sagitta, cy = 800;
        Figure f;
        f.arcs.push_back({cx, cy, r, -a, a, pen});
        const BitPicture clean = Render(f, 400, 1600);
        const Conversion c =
            Convert(ragged ? RaggedEdges(clean, 7) : clean, 300, CommandSettings());
        const std::string what = "sagitta " + std::to_string(sagitta) + " pen " +
                                 std::to_string(pen) + (ragged ? " ragged" : " clean");
        ASSERT_GE(Lines(c), 1) << what;
        EXPECT_LE(WorstOff(c, [&](double x,
                                  double y) { return std::fabs(std::hypot(x - cx, y - cy) - r); }),
                  1.25)
            << what;
      }
    }
  }
}

// A straight stroke stays one line however long, thin or thick, level or slanting.
TEST_F(BowedLinesTest, StraightStrokeStaysOneLine) {
  for (const double pen : {1.0, 3.0, 6.0}) {
    for (const double rise : {0.0, 3.0, 40.0}) {
      for (const bool ragged : {false, true}) {
        Figure f;
        f.strokes.push_back({100, 200, 1500, 200 + rise, pen});
        const BitPicture clean = Render(f, 1600, 400);
        const Conversion c =
            Convert(ragged ? RaggedEdges(clean, 11) : clean, 300, CommandSettings());
        EXPECT_EQ(Lines(c), 1) << "pen " << pen << " rise " << rise << (ragged ? " ragged" : "");
      }
    }
  }
}

// A straight thin line a little off the level or the upright is drawn as a pixel staircase, a step
// of a pixel every 1/tan(angle) px along it; the steps are the line's own, never a bow or a step
// of its stroke. Lines of 4 inches at angles from 0.1 to 2 degrees off each axis, pens of 1 to 3
// px, at 200 to 600 dpi clean and at 600 dpi ragged (pens of 2 and 3 px: a ragged edge breaks a
// pen of one): each comes out as one line from end to end.
TEST_F(BowedLinesTest, StaircaseOfAStraightThinLineKeepsItWhole) {
  constexpr double kInches = 4, kApart = 0.2, kMargin = 0.3;
  const double offAxis[] = {0.1, 0.25, 0.4, 0.7, 1.0, 1.5, 2.0};
  struct Sheet {
    double dpi;
    bool ragged;
  };
  for (const Sheet sheet : {Sheet{200, false}, Sheet{300, false}, Sheet{400, false},
                            Sheet{600, false}, Sheet{600, true}}) {
    const double dpi = sheet.dpi;
    for (const bool upright : {false, true}) {
      Figure f;
      const double length = kInches * dpi, margin = kMargin * dpi;
      int n = 0;
      for (const double pen : {1.0, 2.0, 3.0}) {
        if (sheet.ragged && pen == 1) continue;
        for (const double off : offAxis) {
          for (const double sign : {1.0, -1.0}) {
            const double rise = sign * length * std::tan(off * std::numbers::pi / 180);
            // Each line keeps to its own band, rising or falling across it.
            const double across = margin + n++ * kApart * dpi + std::max(-rise, 0.0);
            if (upright) {
              f.strokes.push_back({across, margin, across + rise, margin + length, pen});
            } else {
              f.strokes.push_back({margin, across, margin + length, across + rise, pen});
            }
          }
        }
      }
      const int along = int(length + 2 * margin), side = int(2 * margin + n * kApart * dpi);
      const BitPicture clean = upright ? Render(f, side, along) : Render(f, along, side);
      const Conversion c =
          Convert(sheet.ragged ? RaggedEdges(clean, 5) : clean, dpi, CommandSettings());
      ASSERT_EQ(c.answer, 0);
      std::string split;
      for (const Stroke& s : f.strokes) {
        const bool whole = std::any_of(c.entities.begin(), c.entities.end(), [&](const Entity& e) {
          const auto near = [&](int end, double x, double y) {
            return std::hypot(e.v[2 * end] - x, e.v[2 * end + 1] - y) <= 2 + s.width;
          };
          return e.kind == 1 && ((near(0, s.x0, s.y0) && near(1, s.x1, s.y1)) ||
                                 (near(0, s.x1, s.y1) && near(1, s.x0, s.y0)));
        });
        if (!whole)
          split += " pen " + std::to_string(int(s.width)) + " at " +
                   std::to_string(std::atan2(s.y1 - s.y0, s.x1 - s.x0) * 180 / std::numbers::pi) +
                   " degrees;";
      }
      EXPECT_EQ(split, "") << dpi << " dpi" << (upright ? ", upright" : ", level")
                           << (sheet.ragged ? ", ragged" : "");
    }
  }
}

}  // namespace

}  // namespace r2vtool_bowed_lines_test
