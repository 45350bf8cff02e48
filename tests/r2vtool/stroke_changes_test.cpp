// A straight line chained across a bridge from one stroke onto a close neighbour is split so that
// each stroke gets its own line; lines that only pass a neighbour, follow a jog of their own stroke
// or are wider than the thin strokes under them stay whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/stroke_changes.h"
#include "tests/support/picture_model.h"

namespace r2vtool_stroke_changes_test {

namespace {

constexpr double kUnit = 1024;

struct Band {
  int left, right, top, bottom;  // inclusive pixel bounds
};

R2vPrimitive Line(double x0, double y0, double x1, double y1, double pen) {
  R2vPrimitive p{1, {}};
  const double words[5] = {x0, y0, x1, y1, pen};
  for (int i = 0; i < 5; ++i) p.data[i] = std::int32_t(std::lround(words[i] * kUnit));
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

double Word(const R2vPrimitive& p, int i) { return p.data[i] / kUnit; }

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

}  // namespace

}  // namespace r2vtool_stroke_changes_test
