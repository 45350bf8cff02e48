// Long straight lines of a ruled grid, a little off the vertical as a scan leaves them, ending on
// the top and bottom rules and crossed by others on the way. The line was fitted through the
// stroke's skeleton, whose pixels stand half a pixel to one side of an even pen's centre, and its
// ends were taken where it met the rules: an end stood up to a pixel off the stroke's centre and
// erasing left a sliver of the stroke beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raster/r2vtool/bowed_lines.h"
#include "raster/r2vtool/r2v_unit.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/picture_model.h"

namespace r2vtool_long_line_ends_test {

namespace {

using namespace fidelity;
using LongLineEndsTest = Cr2vTest;

// How far a nearly vertical line stands from its stroke's centre at one end: the mean, over the
// 60 rows nearest that end, of the line's x less the middle of the black run it crosses, leaving
// out rows where the run is wider than a stroke (a rule crossing it).
double EndOffset(const BitPicture& page, const Entity& e, bool top) {
  const double x0 = e.v[0], y0 = e.v[1], x1 = e.v[2], y1 = e.v[3];
  const int from = int(std::floor(top ? std::min(y0, y1) : std::max(y0, y1)));
  double sum = 0;
  int rows = 0;
  for (int k = 0; k < 60; ++k) {
    const int y = top ? from + k : from - k;
    const double x = x0 + (x1 - x0) * (y + 0.5 - y0) / (y1 - y0);
    int l = int(std::floor(x)), r = l;
    if (!page.at(std::uint32_t(l), std::uint32_t(y))) continue;
    while (l > 0 && page.at(std::uint32_t(l - 1), std::uint32_t(y))) --l;
    while (r + 1 < int(page.columns) && page.at(std::uint32_t(r + 1), std::uint32_t(y))) ++r;
    if (r - l + 1 > e.v[4] + 2) continue;
    sum += x - (l + r + 1) / 2.0;
    ++rows;
  }
  return rows > 0 ? sum / rows : 0;
}

TEST_F(LongLineEndsTest, GridLineEndsLieOnItsStrokesCentre) {
  struct Case {
    double x, lean, pen;
  };
  const Case cases[] = {{150, 0.6, 2}, {150.5, 1.2, 2}, {150, 1.8, 3}, {150, 0.6, 4}, {150.3, 1.8, 4}};
  const double top = 40, bottom = top + 1000;
  for (const Case& k : cases) {
    for (const bool ragged : {false, true}) {
      Figure f;
      for (double y = top; y <= bottom + 1; y += 100)
        f.strokes.push_back({20, y, 280, y, y == top || y > bottom - 1 ? 4.0 : 2.0});
      f.strokes.push_back({k.x, top, k.x + k.lean, bottom, k.pen});
      const BitPicture clean = Render(f, 300, 1080);
      const BitPicture page = ragged ? RaggedEdges(clean, 3) : clean;
      const Conversion c = Convert(page, 300, CommandSettings());
      const std::string what = "x " + std::to_string(k.x) + " lean " + std::to_string(k.lean) +
                               " pen " + std::to_string(k.pen) + (ragged ? " ragged" : " clean");
      int found = 0;
      for (const Entity& e : c.entities) {
        if (e.kind != 1 || std::fabs(e.v[3] - e.v[1]) < 300) continue;
        ++found;
        EXPECT_LE(std::fabs(EndOffset(page, e, true)), 0.5) << what << " top";
        EXPECT_LE(std::fabs(EndOffset(page, e, false)), 0.5) << what << " bottom";
      }
      EXPECT_GE(found, 1) << what;
    }
  }
}

// Two long strokes meeting end to end at a slight angle (a staff line running on past a joint of
// the scan): each end at the joint was held where recognition put it, for moving one alone would
// open the joint, and stood off the ink's centre. The joint moves onto the centre for both.
TEST_F(LongLineEndsTest, LinesMeetingEndToEndShareAJointOnTheirStrokesCentre) {
  struct Case {
    double x, lean1, lean2, pen;
  };
  const Case cases[] = {{150, 9, -9, 4}, {150.5, -14, 6, 4}, {150, 12, -6, 5}, {150.3, 16, -10, 6}};
  const double top = 40, joint = 660, bottom = 1280;
  for (const Case& k : cases) {
    for (const bool ragged : {false, true}) {
      Figure f;
      f.strokes.push_back({k.x, top, k.x + k.lean1, joint, k.pen});
      f.strokes.push_back({k.x + k.lean1, joint, k.x + k.lean1 + k.lean2, bottom, k.pen});
      const BitPicture clean = Render(f, 300, 1320);
      const BitPicture page = ragged ? RaggedEdges(clean, 5) : clean;
      const Conversion c = Convert(page, 300, CommandSettings());
      const std::string what = "lean " + std::to_string(k.lean1) + " " + std::to_string(k.lean2) +
                               " pen " + std::to_string(k.pen) + (ragged ? " ragged" : " clean");
      std::vector<const Entity*> lines;
      for (const Entity& e : c.entities) {
        if (e.kind == 1 && std::fabs(e.v[3] - e.v[1]) >= 300) lines.push_back(&e);
      }
      ASSERT_EQ(lines.size(), 2u) << what;
      // The joint: the two ends nearest each other.
      double gap = 1e300;
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j)
          gap = std::min(gap, std::hypot(lines[0]->v[2 * i] - lines[1]->v[2 * j],
                                         lines[0]->v[2 * i + 1] - lines[1]->v[2 * j + 1]));
      }
      EXPECT_LT(gap, 0.01) << what;
      for (const Entity* e : lines) {
        EXPECT_LE(std::fabs(EndOffset(page, *e, true)), 0.5) << what << " top";
        EXPECT_LE(std::fabs(EndOffset(page, *e, false)), 0.5) << what << " bottom";
      }
    }
  }
}

// A staff line stepping two pixels sideways under a head near its end, as a scan leaves it: the
// line was split two stretches before its end and its last piece ran slanting through both
// levels, a pixel off the stroke on either side of the head.
TEST_F(LongLineEndsTest, StrokeSteppingUnderAHeadNearItsEndIsFollowedOnBothSides) {
  struct Case {
    double step, pen, beyond;
  };
  const Case cases[] = {{-2, 4, 20}, {2.5, 5, 40}, {-2, 5, 25}};
  const double top = 40, head = 1000, radius = 8;
  for (const Case& k : cases) {
    for (const bool ragged : {false, true}) {
      Figure f;
      f.strokes.push_back({150, top, 150, head, k.pen});
      f.strokes.push_back({150 + k.step, head, 150 + k.step, head + k.beyond, k.pen});
      f.discs.push_back({150 + k.step / 2, head, radius});
      const BitPicture clean = Render(f, 300, 1100);
      const Conversion c = Convert(ragged ? RaggedEdges(clean, 5) : clean, 300, CommandSettings());
      const std::string what = "step " + std::to_string(k.step) + " pen " +
                               std::to_string(k.pen) + (ragged ? " ragged" : " clean");
      double worst = 0, longest = 0;
      for (const Entity& e : c.entities) {
        if (e.kind != 1) continue;
        longest = std::max(longest, std::fabs(e.v[3] - e.v[1]));
        // Each row the line crosses clear of the head, against the stroke's centre there.
        const double from = std::min(e.v[1], e.v[3]), to = std::max(e.v[1], e.v[3]);
        for (double y = std::ceil(from); y <= to; ++y) {
          if (std::fabs(y - head) <= radius + 1 || e.v[3] == e.v[1]) continue;
          const double x = e.v[0] + (e.v[2] - e.v[0]) * (y - e.v[1]) / (e.v[3] - e.v[1]);
          worst = std::max(worst, std::fabs(x - (y < head ? 150 : 150 + k.step)));
        }
      }
      EXPECT_GE(longest, 900) << what;
      EXPECT_LE(worst, 0.75) << what;
    }
  }
}

// A staff line 1,200 px long stepping sideways under a head in its middle, as a scan leaves it:
// the bows were judged over the whole line, which put split points beside the head, and the piece
// between them ran slanting through both levels, 1.4 to 2.8 px off the stroke. Each side of the
// step is followed on its own.
TEST_F(LongLineEndsTest, StrokeSteppingUnderAHeadInItsMiddleIsFollowedOnBothSides) {
  struct Case {
    double step, pen, head;
    bool ragged;
  };
  const Case cases[] = {{-2, 4, 400, false}, {2, 4, 900, false}, {2.5, 4, 400, false},
                        {3, 5, 640, false},  {3, 4, 640, true},  {2, 5, 640, true}};
  const double top = 40, bottom = 1240, radius = 8;
  for (const Case& k : cases) {
    Figure f;
    f.strokes.push_back({150, top, 150, k.head, k.pen});
    f.strokes.push_back({150 + k.step, k.head, 150 + k.step, bottom, k.pen});
    f.discs.push_back({150 + k.step / 2, k.head, radius});
    const BitPicture clean = Render(f, 300, 1300);
    const Conversion c = Convert(k.ragged ? RaggedEdges(clean, 5) : clean, 300, CommandSettings());
    const std::string what = "step " + std::to_string(k.step) + " pen " + std::to_string(k.pen) +
                             " head at " + std::to_string(k.head) + (k.ragged ? " ragged" : "");
    double worst = 0, along = 0;
    for (const Entity& e : c.entities) {
      if (e.kind != 1 || e.v[3] == e.v[1]) continue;
      along += std::fabs(e.v[3] - e.v[1]);
      // Each row the line crosses clear of the head, against the stroke's centre there.
      const double from = std::min(e.v[1], e.v[3]), to = std::max(e.v[1], e.v[3]);
      for (double y = std::ceil(from); y <= to; ++y) {
        if (std::fabs(y - k.head) <= radius + 1) continue;
        const double x = e.v[0] + (e.v[2] - e.v[0]) * (y - e.v[1]) / (e.v[3] - e.v[1]);
        worst = std::max(worst, std::fabs(x - (y < k.head ? 150 : 150 + k.step)));
      }
    }
    EXPECT_GE(along, 1100) << what;
    EXPECT_LE(worst, 0.75) << what;
  }
}

// A staff line ending on a barline whose top recognition rounded into the staff line above with an
// arc: the line's end, the arc's and the barline's met at one point two pixels off the line's
// stroke, and the line's end was held there since moving it would part it from the arc, as if the
// arc were a bend of the line. An arc leaving across the line is no part of its stroke: the line's
// end moves onto its centre (still on the barline) and the arc keeps the barline's end; an arc
// running on along the line still holds it.
TEST(LongLineEndsArcs, AnEndMovesOffAnArcLeavingAcrossTheLine) {
  const auto words = [&](std::initializer_list<double> values, int kind) {
    R2vPrimitive p{kind, {}};
    int i = 0;
    for (const double v : values) p.data[i++] = std::int32_t(std::lround(v * kR2vUnit));
    return p;
  };
  BitPicture model{200, 480};
  const auto fill = [&](int left, int right, int top, int bottom) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) model.set(std::uint32_t(x), std::uint32_t(y), 1);
    }
  };
  fill(20, 429, 100, 104);  // the staff line, its centre on row 102
  fill(20, 429, 86, 89);    // the staff line above
  fill(423, 429, 86, 190);  // the barline
  TPicture* picture = MakePicture(model);
  struct Case {
    const char* what;
    double cx, cy, radius, toX, toY;
    bool moves;
  };
  const Case cases[] = {{"an arc leaving across the line", 418, 98, std::sqrt(68.0), 418,
                         98 - std::sqrt(68.0), true},
                        {"an arc running on along the line", 426, 70, 30, 396, 70, false}};
  for (const Case& k : cases) {
    std::vector<R2vPrimitive> primitives{
        words({20, 100, 426, 100, 5}, 1),
        words({k.cx, k.cy, k.radius, 426, 100, k.toX, k.toY, 5}, 2),
        words({426, 100, 426, 190, 7}, 1)};
    r2vFollowBowedLines(primitives, picture);
    ASSERT_EQ(primitives.size(), 3u) << k.what;
    const R2vPrimitive& line = primitives[0];
    EXPECT_NEAR(line.data[2] / kR2vUnit, 426, 0.01) << k.what;
    EXPECT_NEAR(line.data[3] / kR2vUnit, k.moves ? 102 : 100, 0.5) << k.what;
    // The arc and the barline stay joined where they were.
    EXPECT_EQ(primitives[1].data[3], primitives[2].data[0]) << k.what;
    EXPECT_EQ(primitives[1].data[4], primitives[2].data[1]) << k.what;
    EXPECT_NEAR(primitives[2].data[1] / kR2vUnit, 100, 0.01) << k.what;
  }
  FreeTPicture(picture);
}

// A scanned staff line three rows thick, its pen read as five, with a two-row fringe along one side
// near an end: the end was read off the three-row core alone
// and stood a pixel off the middle of the ink along most of its last stretch, whose fringe then
// stayed as a sliver beside the line. The end stands on the middle of the ink the pen covers where
// the fringe runs along most of the end's stretch, and on the core where it runs along little of
// it.
TEST(LongLineEndsFringes, AnEndStandsOnTheInkAlongMostOfItsLastStretch) {
  struct Case {
    const char* what;
    int fringeTop, fringeRows, fringeFrom, fringeTo;
    double endY;  // where the line's right end belongs
  };
  // The core lies on rows 100-102 from x 20 to 1000.
  const Case cases[] = {{"a fringe above along the last 44 px", 98, 2, 956, 1000, 100},
                        {"a fringe below along the last 44 px", 103, 2, 956, 1000, 102},
                        {"a fringe above along 12 px at the end", 98, 2, 988, 1000, 101},
                        {"a fringe above 40 px before the end", 98, 2, 900, 940, 101}};
  for (const Case& k : cases) {
    BitPicture model{200, 1100};
    const auto fill = [&](int left, int right, int top, int bottom) {
      for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) model.set(std::uint32_t(x), std::uint32_t(y), 1);
      }
    };
    fill(20, 1000, 100, 102);
    fill(k.fringeFrom, k.fringeTo, k.fringeTop, k.fringeTop + k.fringeRows - 1);
    TPicture* picture = MakePicture(model);
    const auto at = [&](double v) { return std::int32_t(std::lround(v * kR2vUnit)); };
    std::vector<R2vPrimitive> primitives{{1, {at(20), at(101), at(1000), at(101), at(5)}}};
    r2vFollowBowedLines(primitives, picture);
    FreeTPicture(picture);
    ASSERT_FALSE(primitives.empty()) << k.what;
    const R2vPrimitive& first = primitives.front();
    const R2vPrimitive& last = primitives.back();
    EXPECT_NEAR(first.data[1] / kR2vUnit, 101, 0.5) << k.what << ": the left end";
    EXPECT_NEAR(last.data[2] / kR2vUnit, 1000, 0.01) << k.what;
    EXPECT_NEAR(last.data[3] / kR2vUnit, k.endY, 0.5) << k.what << ": the right end";
  }
}

}  // namespace

}  // namespace r2vtool_long_line_ends_test
