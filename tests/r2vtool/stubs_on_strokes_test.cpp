// Where strokes meet, recognition leaves short thick pieces: a bar line crossing a staff line, a
// staff line stepping a pixel row where a scan bows it, a stem's foot on a line. Written as lines
// of their own over the strokes that run through them, they put those strokes in the drawing
// twice. The staves here are drawn in inches with a score's pens (lines 0.016 in, tilted and
// bowed a little as a scanner leaves them, bar lines 0.02 in, heads, stems and 0.021 in beams) at
// 150 to 600 dpi, clean and ragged, and printed at half the resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/half_printed_score.h"
#include "tests/r2vtool/large_shapes_figures.h"
#include "tests/r2vtool/written_twice.h"

namespace r2vtool_stubs_on_strokes_test {

namespace {

using namespace fidelity;
using StubsOnStrokes = Cr2vTest;

constexpr double kStaffPen = 0.016, kStaffSpace = 0.067, kBarPen = 0.02, kStemPen = 0.01,
                 kStemLength = 0.25, kBeamThickness = 0.021, kHeadWidth = 0.07,
                 kHeadHeight = 0.056, kHeadTilt = 20;
constexpr double kLeft = 0.1, kTop = 0.45, kStaffLength = 2.4, kBarPitch = 0.6, kNotePitch = 0.15;
// How far the middle of a staff line sags below the straight line between its ends, and the
// pieces the bowed line is drawn in.
constexpr double kSag = 0.006;
constexpr int kBowPieces = 48;
// The slope a page fed a little askew gives every line.
constexpr double kTilt = 0.008;
constexpr double kResolutions[] = {150, 200, 300, 400, 450, 600};

struct Staff {
  Figure figure;
  double width = 0, height = 0;
};

// The sag of the staff at x (inches): a parabola through both ends.
double SagAt(double x) {
  const double t = (x - kLeft) / kStaffLength;
  return 4 * kSag * t * (1 - t) + kTilt * (x - kLeft);
}

// A staff of bowed lines crossed by bar lines, two beamed notes to a bar, heads on lines and in
// spaces with stems up from their right.
Staff BarredStaff() {
  Staff s;
  const double right = kLeft + kStaffLength;
  for (int line = 0; line < 5; ++line) {
    const double y = kTop + line * kStaffSpace;
    for (int k = 0; k < kBowPieces; ++k) {
      const double x0 = kLeft + kStaffLength * k / kBowPieces;
      const double x1 = kLeft + kStaffLength * (k + 1) / kBowPieces;
      s.figure.strokes.push_back({x0, y + SagAt(x0), x1, y + SagAt(x1), kStaffPen});
    }
  }
  for (double x = kLeft + kBarPitch; x < right + kBarPitch / 2; x += kBarPitch) {
    const double bar = std::min(x, right - kBarPen / 2);
    s.figure.strokes.push_back(
        {bar, kTop + SagAt(bar), bar, kTop + 4 * kStaffSpace + SagAt(bar), kBarPen});
  }
  int note = 0;
  for (double bar = kLeft; bar + kBarPitch <= right + 1e-9; bar += kBarPitch) {
    double stemTop = 0;
    for (int k = 0; k < 2; ++k, ++note) {
      const double x = bar + kBarPitch / 3 + k * kNotePitch;
      const double cy = kTop + 4 * kStaffSpace - (note % 7) * kStaffSpace / 2 + SagAt(x);
      if (k == 0) stemTop = std::min(cy, kTop + 2 * kStaffSpace) - kStemLength;
      const large_shapes_figures::Note n{kHeadWidth, kHeadHeight, kHeadTilt, kStemPen};
      const double stemX = large_shapes_figures::AddNote(s.figure, n, x, cy, stemTop);
      if (k == 1)
        large_shapes_figures::AddBeam(s.figure, n, stemX - kNotePitch, stemX, stemTop,
                                      kBeamThickness);
    }
  }
  s.width = right + kLeft;
  s.height = kTop + 4 * kStaffSpace + 0.3;
  return s;
}

// The staff at `dpi`, ragged for a seed other than 0; printed at half the resolution (each
// pixel of the print four of the page's) as a scan resampled to twice its resolution shows it.
BitPicture StaffAt(const Staff& s, double dpi, unsigned seed, bool halfPrinted) {
  const double at = halfPrinted ? dpi / 2 : dpi;
  const BitPicture clean =
      Render(ScaledFigure(s.figure, at), int(s.width * at), int(s.height * at));
  const BitPicture print = seed == 0 ? clean : RaggedEdges(clean, seed);
  return halfPrinted ? half_printed_score::Scanned(print) : print;
}

// A piece where strokes meet runs no more than kPiecePens of its own pens; an entity's erase
// reaches the ink within its half pen and kNearReach pixels.
constexpr double kPiecePens = 4, kNearReach = 1.5;

// The page's black pixels within the entity's erase reach.
BitPicture ReachOf(const std::vector<Entity>& entities, int columns, int rows) {
  Figure reach = FigureOf(entities);
  for (Stroke& s : reach.strokes) s.width += 2 * kNearReach;
  for (ArcStroke& a : reach.arcs) a.width += 2 * kNearReach;
  for (Ring& r : reach.rings) r.width += 2 * kNearReach;
  return Render(reach, columns, rows);
}

// The pieces where strokes meet written twice over a stroke (as the benches count it) that hold
// no ink of their own: their erase reaches no more than a ragged row of pixels along them that
// the other entities' erases leave.
std::vector<std::string> PiecesOverStrokes(const std::vector<Entity>& entities,
                                           const BitPicture& page) {
  std::vector<std::string> found;
  const int columns = int(page.columns), rows = int(page.rows);
  for (const written_twice::TwicePair& p : written_twice::WrittenTwice(entities)) {
    for (const std::size_t piece : {p.a, p.b}) {
      const Entity& e = entities[piece];
      const double length = std::hypot(e.v[2] - e.v[0], e.v[3] - e.v[1]);
      if (e.kind != 1 || length > kPiecePens * e.v[4]) continue;
      std::vector<Entity> others = entities;
      others.erase(others.begin() + std::ptrdiff_t(piece));
      const BitPicture own = ReachOf({e}, columns, rows), taken = ReachOf(others, columns, rows);
      int left = 0;
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) left += page.at(x, y) && own.at(x, y) && !taken.at(x, y);
      }
      if (left <= length) found.push_back(written_twice::Describe(entities, p));
    }
  }
  return found;
}

// No piece where the staff's strokes meet is written over the strokes written through it when
// their erase takes its ink already.
TEST_F(StubsOnStrokes, PiecesWhereStaffLinesAndBarsMeetAreNotWrittenTwice) {
  const Staff staff = BarredStaff();
  for (const double dpi : kResolutions) {
    for (const unsigned seed : {0u, 1u, 2u}) {
      for (const bool halfPrinted : {false, true}) {
        const BitPicture page = StaffAt(staff, dpi, seed, halfPrinted);
        const Erasure e = ConvertAndErase(page, dpi);
        const std::string where = std::to_string(int(dpi)) + " dpi, seed " +
                                  std::to_string(seed) + (halfPrinted ? ", printed at half" : "");
        ASSERT_EQ(e.conversion.answer, 0) << where;
        for (const std::string& twice : PiecesOverStrokes(e.conversion.entities, page))
          ADD_FAILURE() << where << ": " << twice;
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_stubs_on_strokes_test
