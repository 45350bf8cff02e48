// A straight line chained across a bridge from one stroke onto a close neighbour is split so that
// each stroke gets its own line; lines that only pass a neighbour, follow a jog of their own stroke
// or are wider than the thin strokes under them stay whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/r2vtool/stroke_changes.h"
#include "raster/rastedit/conversion_footprint.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/picture_model.h"

namespace r2vtool_stroke_changes_test {

namespace {


struct Band {
  int left, right, top, bottom;  // inclusive pixel bounds
};

R2vPrimitive Line(double x0, double y0, double x1, double y1, double pen) {
  R2vPrimitive p{1, {}};
  const double words[5] = {x0, y0, x1, y1, pen};
  for (int i = 0; i < 5; ++i) p.data[i] = std::int32_t(std::lround(words[i] * kR2vUnit));
  return p;
}

std::vector<R2vPrimitive> SplitOver(const std::vector<Band>& ink, const R2vPrimitive& line) {
  BitPicture model{60, 160};
  for (const Band& b : ink) {
    for (int y = b.top; y <= b.bottom; ++y) {
      for (int x = b.left; x <= b.right; ++x) model.set(x, y, 1);
    }
  }
  TPicture* picture = MakePicture(model);
  std::vector<R2vPrimitive> primitives{line};
  r2vSplitLinesAtStrokeChanges(primitives, picture);
  FreeTPicture(picture);
  return primitives;
}

double Word(const R2vPrimitive& p, int i) { return p.data[i] / kR2vUnit; }

// Two strokes of pen 3 with 3 px of white between them, bridged at columns 78 to 80 (as a scan's
// ragged edges bridge them), and a line recognition chained from the upper stroke across the
// bridge onto the lower one. Erasing takes neither stroke for such a line; its halves, each on its
// own stroke, take both.
TEST(StrokeChanges, ALineChainedAcrossABridgeGetsALinePerStroke) {
  const std::vector<R2vPrimitive> lines =
      SplitOver({{5, 155, 20, 22}, {5, 155, 26, 28}, {78, 80, 23, 25}}, Line(10, 21, 150, 27, 3));
  ASSERT_EQ(lines.size(), 2u);
  // The outer ends stay where they were, joints and all.
  EXPECT_NEAR(Word(lines[0], 0), 10, 0.01);
  EXPECT_NEAR(Word(lines[0], 1), 21, 0.01);
  EXPECT_NEAR(Word(lines[1], 2), 150, 0.01);
  EXPECT_NEAR(Word(lines[1], 3), 27, 0.01);
  // The inner ends lie on their own stroke's centre, either side of the bridge.
  EXPECT_NEAR(Word(lines[0], 3), 21, 0.6);
  EXPECT_LT(Word(lines[0], 2), 80);
  EXPECT_NEAR(Word(lines[1], 1), 27, 0.6);
  EXPECT_GT(Word(lines[1], 0), 78);
  for (const R2vPrimitive& p : lines) EXPECT_EQ(p.data[4], Line(0, 0, 0, 0, 3).data[4]);
}

struct Whole {
  const char* what;
  std::vector<Band> ink;
  R2vPrimitive line;
};

TEST(StrokeChanges, LinesOnOneStrokeStayWhole) {
  const std::vector<Whole> cases = {
      {"a line along one stroke with a bridged neighbour beside it",
       {{5, 155, 20, 22}, {5, 155, 26, 28}, {78, 80, 23, 25}},
       Line(10, 21, 150, 21, 3)},
      // The readings step where the stroke jogs, but no second stroke runs beside it there.
      {"a line over a stroke that jogs by its pen and the gap",
       {{5, 80, 20, 22}, {78, 155, 26, 28}, {78, 80, 20, 28}},
       Line(10, 21, 150, 27, 3)},
      // A pen as wide as both strokes and the white between them reads no one stroke.
      {"a line wider than the thin strokes it crosses",
       {{5, 155, 20, 20}, {5, 155, 23, 23}, {78, 80, 21, 22}},
       Line(10, 20, 150, 23, 3)},
  };
  for (const Whole& c : cases) {
    const std::vector<R2vPrimitive> lines = SplitOver(c.ink, c.line);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[0].data[i], c.line.data[i]) << c.what;
  }
}

// Two concentric arcs of pen 2.5, 3.5 px apart, and a chord recognition put along the inner
// one whose end runs over onto the outer one (too short a stretch for a line of its own). Erasing
// takes nothing for such a line, so its stroke stayed in the image under it; cut back to where it
// leaves the inner arc it takes that arc's ink. Both ends are tried.
TEST(StrokeChanges, AChordCrossingOntoANeighbourAtItsEndIsCutBackToItsStroke) {
  constexpr double kCx = 300, kCy = 360, kInner = 334, kPen = 2.5;
  fidelity::Figure figure;
  const double deg = std::numbers::pi / 180;
  figure.arcs.push_back({kCx, kCy, kInner + 6, 40 * deg, 140 * deg, kPen});
  figure.arcs.push_back({kCx, kCy, kInner, 40 * deg, 140 * deg, kPen});
  TPicture* picture = MakePicture(fidelity::Render(figure, 600, 160));
  // The chord's end on the outer arc, its other end and its body on the inner one.
  const double outerX = 339.8, outerY = 22.5, innerX = 232.6, innerY = 30.6;
  auto radius = [&](double x, double y) { return std::hypot(x + 0.5 - kCx, y + 0.5 - kCy); };
  for (const bool outerFirst : {true, false}) {
    const R2vPrimitive chord = outerFirst ? Line(outerX, outerY, innerX, innerY, kPen)
                                          : Line(innerX, innerY, outerX, outerY, kPen);
    ASSERT_TRUE(LineTakesNoStroke(picture, chord.data));
    std::vector<R2vPrimitive> lines{chord};
    r2vSplitLinesAtStrokeChanges(lines, picture);
    ASSERT_EQ(lines.size(), 1u) << "outer end first " << outerFirst;
    const int moved = outerFirst ? 0 : 2, kept = outerFirst ? 2 : 0;
    EXPECT_EQ(lines[0].data[kept], chord.data[kept]);
    EXPECT_EQ(lines[0].data[kept + 1], chord.data[kept + 1]);
    // The cut end lies on the inner arc's ink, the line along its ink, and erasing takes it.
    EXPECT_NEAR(radius(Word(lines[0], moved), Word(lines[0], moved + 1)), kInner, kPen / 2)
        << "outer end first " << outerFirst;
    EXPECT_GT(std::hypot(Word(lines[0], 2) - Word(lines[0], 0), Word(lines[0], 3) - Word(lines[0], 1)), 60);
    EXPECT_FALSE(LineTakesNoStroke(picture, lines[0].data)) << "outer end first " << outerFirst;
  }
  FreeTPicture(picture);
}

// A line recognition put at a slant across a ragged pair of pen 2 strokes 2 px apart (17
// degrees, the line 9): its end runs over onto the other stroke as a chord's does, but the ink
// under the rest drifts across it by more than its pen, so it runs along no stroke and is left as
// it was (cut back, it took ink of a stroke no line of its own runs along).
TEST(StrokeChanges, ALineAtASlantAcrossAPairIsNotCutBack) {
  const fidelity::Figure pair = fidelity::ParallelPair(2, 2, 17, 90.25, 90.25, 140);
  fidelity::Figure figure;
  figure.strokes = {pair.strokes[1], pair.strokes[0]};
  TPicture* picture = MakePicture(fidelity::RaggedEdges(fidelity::Render(figure, 180, 180), 337));
  const R2vPrimitive line = Line(26.9, 106.5, 69.7, 99.7, 2);
  ASSERT_TRUE(LineTakesNoStroke(picture, line.data));
  std::vector<R2vPrimitive> lines{line};
  r2vSplitLinesAtStrokeChanges(lines, picture);
  ASSERT_EQ(lines.size(), 1u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[0].data[i], line.data[i]);
  FreeTPicture(picture);
}

// A sheet's border: a frame of 0.34 mm, 0.17 mm of white, a thin line of 0.17 mm inside it, and
// strokes of 0.17 mm running up across the thin line onto the frame every 0.5 in (drawn in
// inches at `dpi`); and the line recognition chains along them at a slant, as a least-squares fit
// through both strokes' ink overshoots: from a pixel beyond the thin line's middle to a pixel
// beyond the frame's 1.8 in on, of the thin line's pen (2 px at least, the thinnest recognition
// writes). At 150 dpi the white is a pixel, the thin line a pixel, the frame two; the pen is then
// wider than the thin line's ink, and both of the line's ends lie off its strokes' middles by half
// the pen. Clean, each stroke gets a line of its own along its own ink, which erasing takes, at
// 150 to 300 dpi. At 600 dpi the frame is twice the line's pen and no stroke of its; ragged, the
// white between is bridged in places: there, and wherever the line is split, every piece lies on
// one stroke's ink.
TEST(StrokeChanges, ALineDriftingFromAThinLineOntoTheFrameBesideItGetsALinePerStroke) {
  constexpr double kMillimetre = 1 / 25.4;  // inches
  for (const double dpi : {150.0, 200.0, 300.0, 600.0}) {
    for (const bool ragged : {false, true}) {
      const double mm = kMillimetre * dpi, framePen = 0.34 * mm, thinPen = 0.17 * mm;
      const double frameY = 0.1 * dpi, thinY = frameY + framePen / 2 + 0.17 * mm + thinPen / 2;
      fidelity::Figure figure;
      figure.strokes = {{0.05 * dpi, frameY, 2.15 * dpi, frameY, framePen},
                        {0.05 * dpi, thinY, 2.15 * dpi, thinY, thinPen}};
      for (double x = 0.3 * dpi; x < 2.1 * dpi; x += 0.5 * dpi)
        figure.strokes.push_back({x, frameY, x, 0.28 * dpi, thinPen});
      const BitPicture clean = fidelity::Render(figure, int(2.2 * dpi), int(0.3 * dpi));
      TPicture* picture = MakePicture(ragged ? fidelity::RaggedEdges(clean, 11) : clean);
      const double pen = std::max(std::round(thinPen), 2.0);
      const R2vPrimitive line = Line(0.2 * dpi, thinY + 1, 2.0 * dpi, frameY - 1, pen);
      std::vector<R2vPrimitive> lines{line};
      r2vSplitLinesAtStrokeChanges(lines, picture);
      const std::string scan = std::to_string(int(dpi)) + (ragged ? " dpi, ragged" : " dpi, clean");
      if (!ragged && dpi <= 300) {
        EXPECT_GE(lines.size(), 2u) << scan;
      }
      if (lines.size() == 1) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[0].data[i], line.data[i]) << scan;
      } else {
        for (const R2vPrimitive& piece : lines) {
          // Both ends within the half pen and a pixel of one stroke's middle, the same stroke.
          const double y0 = Word(piece, 1), y1 = Word(piece, 3);
          const bool onFrame = std::fabs(y0 - frameY) <= framePen / 2 + 1 &&
                               std::fabs(y1 - frameY) <= framePen / 2 + 1;
          const bool onThin = std::fabs(y0 - thinY) <= thinPen / 2 + 1 &&
                              std::fabs(y1 - thinY) <= thinPen / 2 + 1;
          EXPECT_TRUE(onFrame || onThin) << scan << ": a piece from y " << y0 << " to " << y1
                                         << ", frame at " << frameY << ", thin line at " << thinY;
          EXPECT_FALSE(LineTakesNoStroke(picture, piece.data)) << scan;
        }
      }
      FreeTPicture(picture);
    }
  }
}

}  // namespace

}  // namespace r2vtool_stroke_changes_test
