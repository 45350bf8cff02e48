// Strokes with scanned edges (edge pixels flipped, specks), each drawn alone and converted
// with the conversion command's settings: a stroke must come out as one line reaching both ends,
// not as a line with thin pieces, loops and cap fragments beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_ragged_strokes_test {

namespace {

using namespace fidelity;

struct Tally {
  int strokes = 0, whole = 0, entities = 0;
};

// One line along the stroke with both ends within 2 px and half the pen of the true ends.
bool FoundWhole(const Stroke& s, const std::vector<Entity>& entities) {
  const double tolerance = 2 + s.width / 2;
  for (const Entity& e : entities) {
    if (e.kind != 1) continue;
    const double forwards = std::max(std::hypot(e.v[0] - s.x0, e.v[1] - s.y0),
                                     std::hypot(e.v[2] - s.x1, e.v[3] - s.y1));
    const double backwards = std::max(std::hypot(e.v[2] - s.x0, e.v[3] - s.y0),
                                      std::hypot(e.v[0] - s.x1, e.v[1] - s.y1));
    if (std::min(forwards, backwards) <= tolerance) return true;
  }
  return false;
}

using RaggedStrokes = Cr2vTest;

TEST_F(RaggedStrokes, AThickRaggedStrokeComesOutAsOneLine) {
  Tally tally;
  for (const double width : {6.0, 8.0}) {
    for (int degrees = 3; degrees < 90; degrees += 20) {
      for (unsigned seed = 1; seed <= 2; ++seed) {
        const double angle = degrees * std::numbers::pi / 180;
        Figure f;
        const Stroke s{30, 190, 30 + 150 * std::cos(angle), 190 - 150 * std::sin(angle), width};
        f.strokes.push_back(s);
        const Conversion c =
            Convert(RaggedEdges(Render(f, 220, 220), seed * 100 + degrees), 300, CommandSettings());
        ASSERT_EQ(c.answer, 0);
        ++tally.strokes;
        tally.whole += FoundWhole(s, c.entities);
        tally.entities += int(c.entities.size());
      }
    }
  }
  // Before the pinholes in caps, the narrowed stretches and the cap fragments were taken into the
  // stroke's line: 12 of these 20 strokes whole, 2.6 entities a stroke; then 15 and 1.2; with
  // the edges smoothed before tracing, 20 and 1.05.
  EXPECT_GE(tally.whole, 19) << tally.strokes << " strokes";
  EXPECT_LE(tally.entities, tally.strokes * 11 / 10) << tally.strokes << " strokes";
}

// The edge pixels of a stroke one to three pixels wide are most of its pixels: flipped, they cut
// the stroke into short pieces and stray pixels. Before the edges were smoothed for tracing,
// 13 of these 36 lines came out whole and 2.2 entities a line.
TEST_F(RaggedStrokes, AThinRaggedLineComesOutAsOneLine) {
  Tally tally;
  for (const double width : {1.0, 2.0, 3.0}) {
    for (int degrees = 7; degrees < 180; degrees += 15) {
      const double angle = degrees * std::numbers::pi / 180;
      Figure f;
      const Stroke s{110 - 80 * std::cos(angle), 110 + 80 * std::sin(angle),
                     110 + 80 * std::cos(angle), 110 - 80 * std::sin(angle), width};
      f.strokes.push_back(s);
      const Conversion c =
          Convert(RaggedEdges(Render(f, 220, 220), unsigned(degrees) * 7 + unsigned(width)), 300,
                  CommandSettings());
      ASSERT_EQ(c.answer, 0);
      ++tally.strokes;
      tally.whole += FoundWhole(s, c.entities);
      tally.entities += int(c.entities.size());
    }
  }
  EXPECT_GE(tally.whole, 32) << tally.strokes << " lines";
  EXPECT_LE(tally.entities, tally.strokes * 11 / 10) << tally.strokes << " lines";
}


// A thin line whose end was cut off by a gap of two or three pixels: the end piece beyond is too
// small to be told from a speck and is never traced, so the line would stop short by the gap and
// the piece (4 to 6 px) unless its free end runs on over them.
BitPicture LineWithCutEnd(const Stroke& s, double gap, double piece, int size) {
  Figure f;
  f.strokes.push_back(s);
  BitPicture picture = Render(f, size, size);
  const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
  const double ux = (s.x1 - s.x0) / length, uy = (s.y1 - s.y0) / length;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double along = (x + 0.5 - s.x0) * ux + (y + 0.5 - s.y0) * uy;
      if (along > length - piece - gap && along <= length - piece) picture.set(x, y, 0);
    }
  }
  return picture;
}

TEST_F(RaggedStrokes, ALineReachesTheEndPieceBeyondACut) {
  for (const int degrees : {0, 20, 35, 60, 90, 125, 160, 200, 250, 300}) {
    for (const auto& [gap, piece] : {std::pair{2.0, 2.0}, {3.0, 2.0}, {2.0, 3.0}, {3.0, 1.0}}) {
      const double angle = degrees * std::numbers::pi / 180;
      const Stroke s{100 - 30 * std::cos(angle), 100 + 30 * std::sin(angle),
                     100 + 30 * std::cos(angle), 100 - 30 * std::sin(angle), 1};
      const Conversion c = Convert(LineWithCutEnd(s, gap, piece, 200), 300, CommandSettings());
      ASSERT_EQ(c.answer, 0);
      EXPECT_TRUE(FoundWhole(s, c.entities))
          << degrees << " degrees, cut " << gap << ", piece " << piece;
    }
  }
}

// A free end walked on over its own pixels ends by the far edge of the last pixel reached, not
// by whole steps along the way: on a slant the last pixel lies up to half a step beyond its step,
// and a one-pixel line whose end pixel was flipped away stood 2.5 px short of its true end.
TEST_F(RaggedStrokes, AThinLineEndsByItsLastPixelNotByWholeSteps) {
  int ends = 0, near = 0;
  double shortfall = 0;
  for (int degrees = 4; degrees < 360; degrees += 13) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const double angle = degrees * std::numbers::pi / 180;
      const Stroke s{110 - 70 * std::cos(angle), 110 + 70 * std::sin(angle),
                     110 + 70 * std::cos(angle), 110 - 70 * std::sin(angle), 1};
      Figure f;
      f.strokes.push_back(s);
      const Conversion c =
          Convert(RaggedEdges(Render(f, 220, 220), unsigned(degrees) * 5 + seed), 300,
                  CommandSettings());
      ASSERT_EQ(c.answer, 0);
      for (const Entity& e : c.entities) {
        if (e.kind != 1) continue;
        for (const auto& [x, y] : {std::pair{s.x0, s.y0}, {s.x1, s.y1}}) {
          const double d = std::min(std::hypot(e.v[0] - x, e.v[1] - y),
                                    std::hypot(e.v[2] - x, e.v[3] - y));
          if (d > 4) continue;
          ++ends;
          shortfall += d;
          near += d <= 1.5;
        }
      }
    }
  }
  // By whole steps: 161 of 168 ends within 1.5 px, 0.77 px off on average; by the last pixel 164
  // and 0.63 px.
  EXPECT_GE(near, 164) << ends << " ends";
  EXPECT_LE(shortfall / ends, 0.68) << ends << " ends";
}

// A speck of scanner noise a few pixels beyond the end of a line of two or three pixels, in line
// with it, is no end piece cut off that line: an end piece of such a pen is as wide as the pen.
// Taken for one, it ran the line 5 px past its end (a stem of a T on a ragged sheet lost).
TEST_F(RaggedStrokes, ALineEndDoesNotRunOnToASpeckBeyondIt) {
  for (const double width : {2.0, 3.0}) {
    for (const int degrees : {0, 17, 42, 90, 138}) {
      for (const double beyond : {3.0, 4.0, 5.0}) {
        const double angle = degrees * std::numbers::pi / 180;
        const double ux = std::cos(angle), uy = -std::sin(angle);
        const Stroke s{60, 140, 60 + 60 * ux, 140 + 60 * uy, width};
        Figure f;
        f.strokes.push_back(s);
        BitPicture picture = Render(f, 200, 200);
        const double reach = width / 2 + beyond;
        picture.set(unsigned(std::floor(s.x1 + reach * ux)), unsigned(std::floor(s.y1 + reach * uy)),
                    1);
        const Conversion c = Convert(picture, 300, CommandSettings());
        ASSERT_EQ(c.answer, 0);
        EXPECT_TRUE(FoundWhole(s, c.entities))
            << "pen " << width << ", " << degrees << " degrees, speck " << beyond << " px beyond";
      }
    }
  }
}

// The walk over a cut stops where the way beyond is not the end of one stroke: the next dash of
// a dashed line, the dash after the dot of a dash-dot line, another stroke across the way.
TEST_F(RaggedStrokes, ALineEndDoesNotRunOnIntoDashesDotsOrOtherStrokes) {
  for (const int degrees : {0, 30, 90, 135}) {
    const double angle = degrees * std::numbers::pi / 180;
    const double ux = std::cos(angle), uy = -std::sin(angle);
    auto along = [&](double from, double to, double width) {
      return Stroke{40 + ux * from, 150 + uy * from, 40 + ux * to, 150 + uy * to, width};
    };
    // Dashes of 12 px 3 px apart; dashes with a 1 px dot between them; thick dashes 3 px apart.
    const std::vector<std::vector<Stroke>> patterns = {
        {along(0, 12, 1), along(15, 27, 1), along(30, 42, 1)},
        {along(0, 20, 1), along(23.5, 24.5, 1), along(28, 48, 1)},
        {along(0, 10, 6), along(19, 29, 6), along(38, 48, 6)}};
    for (const auto& pattern : patterns) {
      Figure f;
      f.strokes = pattern;
      const Conversion c = Convert(Render(f, 200, 200), 300, RunOptions{});
      ASSERT_EQ(c.answer, 0);
      for (const Stroke& dash : pattern) {
        if (std::hypot(dash.x1 - dash.x0, dash.y1 - dash.y0) < 5) continue;
        EXPECT_TRUE(FoundWhole(dash, c.entities))
            << degrees << " degrees, dash from " << dash.x0 << " " << dash.y0;
      }
    }
    // A line ending 2 px before a stroke across its way ends where it ends.
    const Stroke line = along(0, 40, 1);
    const double cx = 40 + ux * 43, cy = 150 + uy * 43;
    Figure f;
    f.strokes = {line, {cx - uy * 25, cy + ux * 25, cx + uy * 25, cy - ux * 25, 1}};
    const Conversion c = Convert(Render(f, 200, 200), 300, CommandSettings());
    ASSERT_EQ(c.answer, 0);
    EXPECT_TRUE(FoundWhole(line, c.entities)) << degrees << " degrees, line before a stroke";
  }
}


// Beside a T or X at 20 to 25 degrees the strokes run merged for up to three pens; a piece of a
// line that starts inside the merged stretch is drawn towards the other stroke (its direction
// strays up to 8 degrees, so no collinear join takes it) while its far end still lies on the line:
// the piece before the junction takes it over.
TEST_F(RaggedStrokes, LinesThroughNarrowTAndXJunctionsTakeOverTheirPiecesBeyond) {
  int whole = 0, lines = 0;
  for (const double width : {4.0, 5.0, 6.0, 7.0}) {
    for (const double degrees : {18.0, 20.0, 22.0}) {
      for (unsigned seed = 1; seed <= 6; ++seed) {
        for (const bool crossing : {false, true}) {
          const double spin = 23.0 * seed + 7 * width, a = spin * std::numbers::pi / 180;
          const double b = (spin + degrees) * std::numbers::pi / 180;
          const Stroke bar{110 - 60 * std::cos(a), 110 + 60 * std::sin(a),
                           110 + 60 * std::cos(a), 110 - 60 * std::sin(a), width};
          const Stroke other{crossing ? 110 - 60 * std::cos(b) : 110,
                             crossing ? 110 + 60 * std::sin(b) : 110, 110 + 60 * std::cos(b),
                             110 - 60 * std::sin(b), width};
          Figure f;
          f.strokes = {bar, other};
          const Conversion c = Convert(
              RaggedEdges(Render(f, 220, 220), seed * 37 + unsigned(degrees + width)), 200,
              CommandSettings());
          ASSERT_EQ(c.answer, 0);
          lines += 1 + crossing;
          whole += FoundWhole(bar, c.entities);
          if (crossing) whole += FoundWhole(other, c.entities);
        }
      }
    }
  }
  // 191 of these 216 lines whole before, 212 after.
  EXPECT_GE(whole, 210) << lines << " lines";
}

// What the piece beyond a narrow junction is not: the arms of a narrow Y and the second leg of a
// line bent by a few degrees keep their own directions.
TEST_F(RaggedStrokes, NarrowYArmsAndBentLinesAreNotTakenOver) {
  int whole = 0, strokesDrawn = 0;
  for (const double width : {2.0, 6.0}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      const double spin = 41.0 * seed, a = spin * std::numbers::pi / 180;
      auto leg = [&](double degrees) {
        const double b = a + degrees * std::numbers::pi / 180;
        return Stroke{110, 110, 110 + 60 * std::cos(b), 110 - 60 * std::sin(b), width};
      };
      const Stroke stem{110 - 60 * std::cos(a), 110 + 60 * std::sin(a), 110, 110, width};
      const std::vector<std::vector<Stroke>> figures = {
          {stem, leg(12), leg(-12)}, {stem, leg(20), leg(-20)}, {stem, leg(6)}, {stem, leg(10)}};
      for (const auto& strokes : figures) {
        Figure f;
        f.strokes = strokes;
        const Conversion c =
            Convert(RaggedEdges(Render(f, 220, 220), seed * 13 + unsigned(width)), 200,
                    CommandSettings());
        ASSERT_EQ(c.answer, 0);
        for (const Stroke& s : strokes) {
          ++strokesDrawn;
          whole += FoundWhole(s, c.entities);
        }
      }
    }
  }
  // 52 of these 80 strokes whole with or without the takeover; before it, the two legs of some 6
  // and 10 degree bends become one wide arc and some narrow Y arms end a few pixels off the fork.
  EXPECT_GE(whole, 52) << strokesDrawn << " strokes";
}

// A stem meeting its bar at 20 or 30 degrees runs alongside it, merged with it, for 10 to 20 px;
// on a ragged copy the smoothing fills the narrow wedge between them further still, and the
// stem's centre-line stops 10 to 18 px short of the bar unless its end, whose way runs over black
// pixels into the bar, is taken on to the bar's centre-line.
TEST_F(RaggedStrokes, StemsOfNarrowTJunctionsReachTheBar) {
  int whole = 0, stems = 0;
  for (const double width : {1.0, 3.0, 6.0}) {
    for (const double degrees : {20.0, 25.0, 30.0}) {
      for (unsigned seed = 1; seed <= 6; ++seed) {
        const double spin = 17.0 * seed + 5 * width, a = spin * std::numbers::pi / 180;
        const double b = (spin + degrees) * std::numbers::pi / 180;
        Figure f;
        f.strokes.push_back({110 - 60 * std::cos(a), 110 + 60 * std::sin(a),
                             110 + 60 * std::cos(a), 110 - 60 * std::sin(a), width});
        const Stroke stem{110, 110, 110 + 60 * std::cos(b), 110 - 60 * std::sin(b), width};
        f.strokes.push_back(stem);
        const Conversion c =
            Convert(RaggedEdges(Render(f, 220, 220), seed * 31 + unsigned(degrees)), 300,
                    CommandSettings());
        ASSERT_EQ(c.answer, 0);
        ++stems;
        whole += FoundWhole(stem, c.entities);
      }
    }
  }
  // 47 of these 54 stems whole before, 51 after; the rest lose their end to a cut just before
  // the bar (the piece between is the bar's spur).
  EXPECT_GE(whole, 51) << stems << " stems";
}


// Clears the pixels of a stroke from `from` to `to` px along it from (cx, cy), outside the pen of
// `spared`: a cut across the stroke where it has left the other stroke.
void CutStroke(BitPicture& picture, double cx, double cy, double angle, double width, double from,
               double to, const Stroke& spared) {
  const double ux = std::cos(angle), uy = -std::sin(angle);
  for (int y = 0; y < int(picture.rows); ++y) {
    for (int x = 0; x < int(picture.columns); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double along = dx * ux + dy * uy, across = std::fabs(dx * uy - dy * ux);
      const double fromSpared =
          DistanceToSegment(x + 0.5, y + 0.5, spared.x0, spared.y0, spared.x1, spared.y1);
      if (along > from && along <= to && across <= width / 2 + 0.5 &&
          fromSpared > spared.width / 2 + 0.5)
        picture.set(x, y, 0);
    }
  }
}

// Two lines crossing at 20 to 30 degrees run merged for 10 to 20 px. A line cut by two pixels
// just past the crossing comes out as two pieces, one ending in the crossing and one at the cut;
// once the cut piece's end is taken over the cut and along the merged stretch to the other
// line's centre-line, the two pieces meet end to end in one direction and are one line.
TEST_F(RaggedStrokes, ALineCutBesideANarrowCrossingComesOutWhole) {
  int whole = 0, lines = 0;
  for (const double width : {1.0, 2.0, 3.0}) {
    for (const double degrees : {20.0, 25.0, 30.0}) {
      for (const double cutAt : {8.0, 11.0, 14.0}) {
        for (const int spin : {5, 40, 75, 110, 145}) {
          const double a = spin * std::numbers::pi / 180;
          const double b = (spin + degrees) * std::numbers::pi / 180;
          Figure f;
          for (const double angle : {a, b}) {
            f.strokes.push_back({110 - 60 * std::cos(angle), 110 + 60 * std::sin(angle),
                                 110 + 60 * std::cos(angle), 110 - 60 * std::sin(angle), width});
          }
          BitPicture picture = Render(f, 220, 220);
          CutStroke(picture, 110, 110, b, width, cutAt, cutAt + 2, f.strokes[0]);
          const Conversion c = Convert(picture, 300, CommandSettings());
          ASSERT_EQ(c.answer, 0);
          ++lines;
          whole += FoundWhole(f.strokes[1], c.entities);
        }
      }
    }
  }
  // 116 of these 135 lines whole before the pieces were joined, 130 after, 132 once a piece
  // beyond the merged stretch is taken over.
  EXPECT_GE(whole, 132) << lines << " lines";
}


// A bar turned by `spin` degrees and a stem from its middle `degrees` further round, cut twice
// by 2 px just clear of the bar, converted with the command's settings; the strokes into f.
Conversion ConvertTeeWithStemCutTwice(double width, double degrees, int spin, Figure& f) {
  const double a = spin * std::numbers::pi / 180;
  const double b = (spin + degrees) * std::numbers::pi / 180;
  f.strokes.push_back({110 - 60 * std::cos(a), 110 + 60 * std::sin(a), 110 + 60 * std::cos(a),
                       110 - 60 * std::sin(a), width});
  f.strokes.push_back({110, 110, 110 + 60 * std::cos(b), 110 - 60 * std::sin(b), width});
  BitPicture picture = Render(f, 220, 220);
  const double clear = (width + 1.5) / std::sin(degrees * std::numbers::pi / 180);
  CutStroke(picture, 110, 110, b, width, clear, clear + 2, f.strokes[0]);
  CutStroke(picture, 110, 110, b, width, clear + 4, clear + 6, f.strokes[0]);
  return Convert(picture, 300, CommandSettings());
}

// A stem meeting its bar at 20 degrees cut twice near the bar (a ragged copy does this): its end's
// way over both cuts and the stretch merged with the bar still runs into the bar.
TEST_F(RaggedStrokes, AStemCutTwiceBesideANarrowTReachesTheBar) {
  int whole = 0, stems = 0;
  for (const double width : {1.0, 2.0}) {
    for (const double degrees : {20.0, 25.0}) {
      for (const int spin : {5, 40, 75, 110, 145, 180}) {
        Figure f;
        const Conversion c = ConvertTeeWithStemCutTwice(width, degrees, spin, f);
        ASSERT_EQ(c.answer, 0);
        ++stems;
        whole += FoundWhole(f.strokes[1], c.entities);
      }
    }
  }
  // 4 of these 24 stems whole with one cut allowed on the way, 15 with two; in the rest the piece
  // between the cuts is traced as a line of its own or the two cuts together are too long.
  EXPECT_GE(whole, 15) << stems << " stems";
}

// The joining passes took the stub of stem left between the bar and the first cut, nearly in
// line with the bar at these angles, together with the half of the bar beyond it, while the whole
// bar was joined too: both came out, the bar and a second line over its half (in 7 of 144 T's).
TEST_F(RaggedStrokes, AStubOfACutStemDoesNotDoubleHalfTheBar) {
  int duplicates = 0, tees = 0;
  for (const double width : {1.0, 2.0, 3.0}) {
    for (const double degrees : {20.0, 25.0, 30.0, 40.0}) {
      for (int spin = 5; spin < 360; spin += 30) {
        Figure f;
        const Conversion c = ConvertTeeWithStemCutTwice(width, degrees, spin, f);
        ASSERT_EQ(c.answer, 0);
        ++tees;
        duplicates += DuplicateLines(c.entities);
      }
    }
  }
  EXPECT_EQ(duplicates, 0) << tees << " T's";
}


// Two ragged lines of 5 or 6 px crossing at 20 degrees: a line's two pieces end 2 px apart in
// the merged stretch, one of them a pixel off the joined line's centre-line, which is well
// inside the pen.
TEST_F(RaggedStrokes, ThickLinesThroughNarrowCrossingsComeOutWhole) {
  int whole = 0, lines = 0;
  for (const double width : {5.0, 6.0}) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
      const double spin = 31.0 * seed + 3 * width, a = spin * std::numbers::pi / 180;
      const double b = (spin + 20) * std::numbers::pi / 180;
      Figure f;
      for (const double angle : {a, b}) {
        f.strokes.push_back({110 - 60 * std::cos(angle), 110 + 60 * std::sin(angle),
                             110 + 60 * std::cos(angle), 110 - 60 * std::sin(angle), width});
      }
      const Conversion c =
          Convert(RaggedEdges(Render(f, 220, 220), seed * 13 + unsigned(width)), 300,
                  CommandSettings());
      ASSERT_EQ(c.answer, 0);
      for (const Stroke& s : f.strokes) {
        ++lines;
        whole += FoundWhole(s, c.entities);
      }
    }
  }
  // 35 of these 40 lines whole while the ends had to lie within 1 px of the joined line, 37 then,
  // all 40 once a piece beyond the merged stretch is taken over.
  EXPECT_GE(whole, 40) << lines << " lines";
}

}  // namespace

}  // namespace r2vtool_ragged_strokes_test
