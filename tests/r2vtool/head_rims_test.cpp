// Note heads on and between ledger lines, with stems and pin-holes, and the blocky heads of a score
// printed at half the scan's resolution, converted as the conversion command converts a page and
// erased: where filled triangles, a small circle or a short wide stroke stand for part of a head,
// its ink is all taken with entities standing for it (none of it erased farther than 2.5 px from
// every entity, 1.5 px for the printed score) or stays, and no head is cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/half_printed_score.h"
#include "tests/r2vtool/large_shapes_figures.h"

namespace r2vtool_head_rims_test {

namespace {

using namespace fidelity;
using HeadRimsTest = Cr2vTest;

// Heads whose filled cores (ink 4 px or more from white paper) erasing took only in part.
int HeadsCut(const BitPicture& page, const BitPicture& erased) {
  const int w = int(page.columns), h = int(page.rows);
  auto core = [&](int x, int y) {
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !page.at(nx, ny)) return false;
      }
    }
    return true;
  };
  std::vector<char> seen(std::size_t(w) * h, 0);
  int cut = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (seen[std::size_t(y) * w + x] || !core(x, y)) continue;
      int pixels = 0, taken = 0;
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[std::size_t(y) * w + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++pixels;
        taken += erased.at(px, py);
        for (int ny = py - 1; ny <= py + 1; ++ny) {
          for (int nx = px - 1; nx <= px + 1; ++nx) {
            if (seen[std::size_t(ny) * w + nx] || !core(nx, ny)) continue;
            seen[std::size_t(ny) * w + nx] = 1;
            stack.emplace_back(nx, ny);
          }
        }
      }
      cut += 10 * taken >= pixels && 10 * taken <= 9 * pixels;
    }
  }
  return cut;
}

// A staff of five lines 24 px apart at 300 dpi, heads 16 px high from two ledger lines above it
// to its top line, a half space apart (ledger lines a head and a half wide), every other head with
// a pin-hole, the first with a stem 3 px wide ending in it.
struct Staff {
  Figure figure;
  std::vector<Disc> holes;
};

Staff HeadsAboveAStaff(double pen) {
  Staff s;
  const double top = 90, space = 24, a = 10.5, b = 8;
  for (int line = 0; line < 5; ++line) s.figure.strokes.push_back({40, top + line * space, 300, top + line * space, pen});
  for (int step = 0; step < 5; ++step) {
    const double x = 80 + 42 * step, cy = top + space * (step - 4) / 2;
    for (int ledger = -1; ledger * 2 >= step - 4; --ledger)
      s.figure.strokes.push_back({x - 1.6 * a, top + ledger * space, x + 1.6 * a, top + ledger * space, pen});
    s.figure.polygons.push_back(large_shapes_figures::Ellipse(x, cy, a, b, 20));
    if (step % 2 == 1) s.holes.push_back({x, cy, 0.6 + 0.2 * (step % 4)});
    if (step % 3 == 0) s.figure.strokes.push_back({x - a + 1.5, cy + 2, x - a + 1.5, cy + 3.5 * space, 3});
  }
  return s;
}

TEST_F(HeadRimsTest, HeadsOnLedgerLinesAreErasedOnlyWhereEntitiesStandForThem) {
  for (const double pen : {3.0, 4.0}) {
    const Staff s = HeadsAboveAStaff(pen);
    for (unsigned seed = 1; seed <= 16; ++seed) {
      BitPicture page = RaggedEdges(Render(s.figure, 340, 220), seed);
      for (const Disc& h : s.holes) {
        for (int y = int(h.cy - h.radius); y <= int(h.cy + h.radius); ++y) {
          for (int x = int(h.cx - h.radius); x <= int(h.cx + h.radius); ++x) {
            if (std::hypot(x + 0.5 - h.cx, y + 0.5 - h.cy) <= h.radius) page.set(x, y, 0);
          }
        }
      }
      const Erasure e = ConvertAndErase(page, 300, CommandSettings());
      const std::string what = "pen " + std::to_string(pen) + ", seed " + std::to_string(seed);
      EXPECT_EQ(e.conversion.answer, 0) << what;
      // Beyond the pixel about each entity and the half pixel by which erasing rounds its ends.
      EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, 2.5, true), 0) << what;
      EXPECT_EQ(HeadsCut(page, e.erased), 0) << what;
    }
  }
}

// Where the entities written for a head fall short of part of its core, the head stays whole: no
// ink is erased that no entity stands for, and no head is cut.
TEST_F(HeadRimsTest, HeadsOfAScoreAreErasedWithTheirEntitiesOrStayWhole) {
  using half_printed_score::Head;
  for (const Head h : {Head{4.75, 3, 10}, Head{4.5, 3.25, 20}, Head{5, 3, 25}, Head{4.25, 3, 15}}) {
    for (const double shift : {0.0, 0.25, 0.5, 0.75}) {
      Figure print;
      half_printed_score::AddStaff(print, 20, 190, h, shift);
      const BitPicture page = half_printed_score::Scanned(Render(print, 200, 130));
      const Erasure e = ConvertAndErase(page, 300, CommandSettings());
      const std::string what = "head " + std::to_string(h.a) + " by " + std::to_string(h.b) +
                               " at " + std::to_string(h.degrees) + " degrees, shift " +
                               std::to_string(shift);
      EXPECT_EQ(e.conversion.answer, 0) << what;
      // Beyond the pixel and a half about each entity that the conversion faults count as near.
      EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, 1.5, true), 0) << what;
      EXPECT_EQ(HeadsCut(page, e.erased), 0) << what;
    }
  }
}

}  // namespace

}  // namespace r2vtool_head_rims_test
