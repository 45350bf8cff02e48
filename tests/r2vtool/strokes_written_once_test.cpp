#include "raster/r2vtool/strokes_written_once.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/picture_model.h"

namespace r2vtool_strokes_written_once_test {

namespace {

std::int32_t Units(double v) { return std::int32_t(std::lround(v * 1024)); }

R2vPrimitive Line(double x0, double y0, double x1, double y1, double pen) {
  return {1, {Units(x0), Units(y0), Units(x1), Units(y1), Units(pen), 0, 0, 0}};
}

// An arc about (cx, cy) from `from` to `to` degrees, anticlockwise as displayed (y down).
R2vPrimitive Arc(double cx, double cy, double radius, double from, double to, double pen) {
  const double a = from * std::numbers::pi / 180, b = to * std::numbers::pi / 180;
  return {2,
          {Units(cx), Units(cy), Units(radius), Units(cx + radius * std::cos(a)),
           Units(cy - radius * std::sin(a)), Units(cx + radius * std::cos(b)),
           Units(cy - radius * std::sin(b)), Units(pen)}};
}

// Which of the two stays: "both", "first" or "second".
std::string Kept(R2vPrimitive first, R2vPrimitive second) {
  std::vector<R2vPrimitive> primitives{first, second};
  r2vWriteStrokesOnce(primitives);
  if (primitives[0].kind != 0 && primitives[1].kind != 0) return "both";
  if (primitives[0].kind != 0) return "first";
  return primitives[1].kind != 0 ? "second" : "neither";
}

TEST(StrokesWrittenOnce, OnlyALineOrArcWhollyInsideAnothersBodyIsDropped) {
  struct Case {
    const char* what;
    R2vPrimitive first, second;
    const char* kept;
  };
  const Case cases[] = {
      {"a stem's part down one side of a thick stem", Line(100, 100, 100, 200, 8),
       Line(102, 120, 102, 180, 3), "first"},
      {"the same part written first", Line(102, 120, 102, 180, 3), Line(100, 100, 100, 200, 8),
       "second"},
      {"one stem twice, the shorter inside", Line(13.4, 2.5, 12.9, 34.6, 5.2),
       Line(13.4, 2.5, 13.1, 20.7, 5.2), "first"},
      {"one stroke twice, equal", Line(10, 10, 90, 10, 4), Line(90, 10, 10, 10, 4), "first"},
      {"a pixel off a line of its own pen, on its ink", Line(10, 10, 90, 10, 4),
       Line(20, 11, 80, 11, 4), "first"},
      {"beside a line of its own pen, off its ink", Line(10, 10, 90, 10, 4),
       Line(20, 13, 80, 13, 4), "both"},
      {"running on within the other's round end", Line(10, 10, 90, 10, 4),
       Line(20, 10, 92, 10, 4), "first"},
      {"running two pens past the other's round end (cut back)", Line(10, 10, 90, 10, 4),
       Line(20, 10, 100, 10, 4), "both"},
      {"a dot no longer than its pen", Line(10, 10, 90, 10, 6), Line(40, 10, 44, 10, 4), "both"},
      {"a crossing line", Line(10, 10, 90, 10, 8), Line(50, 5, 50, 15, 2), "both"},
      {"a chord inside an arc's body", Arc(100, 100, 200, 80, 100, 10),
       Line(90, -99.5, 110, -99.5, 2), "first"},
      {"a shorter arc on the same circle", Arc(100, 100, 50, 10, 120, 4),
       Arc(100, 100, 50, 30, 90, 4), "first"},
      {"an arc on a circle beside it", Arc(100, 100, 50, 10, 120, 4), Arc(100, 100, 47, 30, 90, 4),
       "both"},
      {"a stub running a pixel past a thick line's end", Line(10, 10, 90, 10, 6),
       Line(90, 10, 93, 10, 2.2), "first"},
      {"a stub across a thick line, a pixel out of its body", Line(10, 10, 90, 10, 6),
       Line(50, 8, 50, 13.1, 2), "first"},
      {"a stub running two pixels past", Line(10, 10, 90, 10, 6), Line(91.5, 10, 94.5, 10, 2.2),
       "both"},
      {"a thicker stub whose last pixel's ink lies beyond the erase", Line(10, 10, 90, 10, 2),
       Line(88, 10, 91.8, 10, 3), "both"},
  };
  for (const Case& c : cases) EXPECT_EQ(Kept(c.first, c.second), c.kept) << c.what;
}

// Of two lines overlapping end on, the shorter's centre-line on the other's ink over more than
// four of its pens and half the shorter one (lines joined across a table's rows over the same
// stems), the shorter is cut back to where it leaves the longer's ink (its round end half a pen
// past its end); a short overlap or a line beside the other, off its ink, leaves both as they are.
TEST(StrokesWrittenOnce, TheShorterOfTwoLinesOverlappingEndOnIsCutBackToTheOthersEnd) {
  struct Case {
    const char* what;
    R2vPrimitive shorter;
    double left;  // where the shorter one begins afterwards (its right end stays)
  };
  const Case cases[] = {
      {"overlapping over 80 of 110 px", Line(120, 10, 230, 10, 4), 202},
      {"the same drawn the other way", Line(230, 10, 120, 10, 4), 202},
      {"a pixel beside, on the other's ink", Line(120, 11, 230, 11, 4), 202},
      {"overlapping over 15 px", Line(185, 10, 230, 10, 4), 185},
      {"3 px beside, off the other's ink", Line(120, 13, 230, 13, 4), 120},
  };
  for (const Case& c : cases) {
    std::vector<R2vPrimitive> primitives{Line(10, 10, 200, 10, 4), c.shorter};
    r2vWriteStrokesOnce(primitives);
    ASSERT_EQ(primitives[1].kind, 1) << c.what;
    const std::int32_t* d = primitives[1].data;
    EXPECT_NEAR(std::min(d[0], d[2]) / 1024.0, c.left, 1.5) << c.what;
    EXPECT_EQ(std::max(d[0], d[2]), std::max(c.shorter.data[0], c.shorter.data[2])) << c.what;
  }
}

// A line on another's ink but for no more than its pen is dropped, not cut to a stub; an arc
// holds a line running along it from an end as a line does (a wave's flank written as a line and
// again as the arc over the crest); a line crossing the arc, and a stem ending in a beam of over
// twice its pen, are left as they are, but a thin line inside a thick one for over one and a half
// of its widths is cut back to where it leaves it.
TEST(StrokesWrittenOnce, ALineOnAnotherLinesOrArcsInkButForItsPenIsDropped) {
  struct Case {
    const char* what;
    R2vPrimitive longer, shorter;
    const char* after;  // "dropped", "cut" or "unchanged"
  };
  const Case cases[] = {
      {"3 px left over a pen of 4", Line(10, 10, 200, 10, 4), Line(100, 10, 205, 10, 4),
       "dropped"},
      {"6 px left over a pen of 4", Line(10, 10, 200, 10, 4), Line(100, 10, 208, 10, 4), "cut"},
      {"a 40 px chord at an arc's end, a pixel off it at most", Arc(300, 300, 200, 90, 170, 3),
       Line(300, 100, 260, 104.04, 3), "dropped"},
      {"a line running on from the arc's end", Arc(300, 300, 200, 90, 170, 3),
       Line(300, 100, 340, 100, 3), "unchanged"},
      {"a line across the arc", Arc(300, 300, 200, 60, 120, 3), Line(300, 90, 300, 110, 3),
       "unchanged"},
      {"a stem ending in a beam of over twice its pen", Line(10, 10, 200, 10, 20),
       Line(100, 5, 100, 25, 3), "unchanged"},
      {"a thin line inside a thick one for over 1.5 of its widths, on beyond its end",
       Line(10, 10, 200, 10, 13), Line(160, 12, 240, 12, 5), "cut"},
  };
  for (const Case& c : cases) {
    std::vector<R2vPrimitive> primitives{c.longer, c.shorter};
    r2vWriteStrokesOnce(primitives);
    const bool same = std::equal(std::begin(c.shorter.data), std::end(c.shorter.data),
                                 std::begin(primitives[1].data));
    const std::string after =
        primitives[1].kind == 0 ? "dropped" : same ? "unchanged" : "cut";
    EXPECT_EQ(after, c.after) << c.what;
  }
}

// Two lines from one end, `apart` degrees between them, `first` and `second` pens long, turned
// `turn` degrees on the page; `pen` pixels wide, the second `thicker` times that.
std::vector<R2vPrimitive> Fork(double pen, double first, double second, double apart, double turn,
                               double thicker) {
  const double x = 500, y = 500;
  std::vector<R2vPrimitive> lines;
  for (const auto& [length, degrees, width] :
       {std::tuple{first, turn, pen}, std::tuple{second, turn + apart, thicker * pen}}) {
    const double a = degrees * std::numbers::pi / 180;
    lines.push_back(
        Line(x, y, x + length * pen * std::cos(a), y - length * pen * std::sin(a), width));
  }
  return lines;
}

// A heavy wire's bend a pen or two past a junction spreads its ink into a ragged corner, and
// recognition traces it as two lines from the junction a few degrees apart, each about two pens
// long: one stroke, written once (the longer line stays). Two wires forking at 10 to 30 degrees
// run on as strokes of their own once their pens part, a piece leaving a corner at 60 degrees
// parts within a pen, and a prong leaving the other's pen by over its half pen is a stroke too,
// as is one half as thick again as the line (its ink reaches beyond that line's erase), and the
// bend of a fine pen (0.25 mm at 200 dpi and over; at 150 its prong, under 3 px long, lies inside
// the other's body and goes as such), whose prongs lie a ragged pixel apart: all stay. Heavy pens of
// 0.9 to 1.4 mm at 150 to 400 dpi, the fork turned every way.
TEST(StrokesWrittenOnce, AHeavyStrokesBendTracedAsAForkIsWrittenOnce) {
  struct Case {
    const char* what;
    double longer, shorter, apart;  // pens, pens, degrees
    bool oneStroke;
    double thicker = 1;  // the shorter one's pen against the longer one's
    bool fine = false;   // drawn with a fine pen
  };
  const Case cases[] = {
      {"a bend traced 16 degrees apart", 2.3, 1.9, 16, true},
      {"a bend traced 10 degrees apart", 2.6, 2.2, 10, true},
      {"a bend traced 20 degrees apart", 2.0, 1.8, 20, true},
      {"two wires forking at 10 degrees", 8, 8, 10, false},
      {"two wires forking at 20 degrees", 8, 6, 20, false},
      {"two wires forking at 30 degrees", 8, 3, 30, false},
      {"a corner's piece at 60 degrees", 3, 1.2, 60, false},
      {"a prong leaving the other's pen by a pen", 4, 3, 16, false},
      {"a bend's prong half as thick again", 2.3, 1.9, 16, false, 1.5},
      {"a fine pen's bend traced 16 degrees apart", 2.3, 1.9, 16, false, 1, true},
  };
  constexpr double kMillimetresPerInch = 25.4, kFineLeastDpi = 200;
  const std::vector<double> heavyPens{0.9, 1.1, 1.4}, finePen{0.25};
  for (const Case& c : cases) {
    for (const double millimetres : c.fine ? finePen : heavyPens) {
      for (const double dpi : {150.0, 200.0, 300.0, 400.0}) {
        for (const double turn : {0.0, 37.0, 90.0, 200.0}) {
          if (c.fine && dpi < kFineLeastDpi) continue;
          const double pen = millimetres / kMillimetresPerInch * dpi;
          const std::vector<R2vPrimitive> fork =
              Fork(pen, c.longer, c.shorter, c.apart, turn, c.thicker);
          const std::string at = std::string(c.what) + ", " + std::to_string(millimetres) +
                                 " mm at " + std::to_string(int(dpi)) + " dpi, turned " +
                                 std::to_string(int(turn));
          EXPECT_EQ(Kept(fork[0], fork[1]), c.oneStroke ? "first" : "both") << at;
          EXPECT_EQ(Kept(fork[1], fork[0]), c.oneStroke ? "second" : "both") << at;
        }
      }
    }
  }
}

// A stub where strokes meet (a line no longer than four of its pens) on a stroke written through
// it goes where the strokes about it take all its ink: at a bar line crossing a staff line, and on
// a staff line where it steps a row. A joint between two pieces of a staff line meeting end to
// end stays (no stroke runs through it), and so does a dot on a staff line, whose ink reaches
// beyond the line's. Staff lines 0.016 in, bars 0.02 in, dots 0.04 in across, 150 to 600 dpi.
TEST(StrokesWrittenOnce, AStubOnStrokesThatHoldItsInkIsDropped) {
  enum class Shape { kCrossing, kStep, kJoint, kDot };
  struct Case {
    const char* what;
    Shape shape;
    bool dropped;
  };
  const Case cases[] = {{"a stub where a bar crosses a staff line", Shape::kCrossing, true},
                        {"a stub where a staff line steps a row", Shape::kStep, true},
                        {"a joint of two pieces of a staff line", Shape::kJoint, false},
                        {"a dot on a staff line", Shape::kDot, false}};
  constexpr double kStaffPen = 0.016, kBarPen = 0.02, kDot = 0.04, kWidth = 1, kHeight = 0.4;
  for (const Case& c : cases) {
    for (const double dpi : {150.0, 300.0, 450.0, 600.0}) {
      const double staff = kStaffPen * dpi, bar = kBarPen * dpi, x = kWidth * dpi / 2,
                   y = kHeight * dpi / 2, row = 1;
      fidelity::Figure drawn;
      std::vector<R2vPrimitive> primitives;
      if (c.shape == Shape::kJoint) {
        primitives = {Line(staff, y, x - staff, y, staff),
                      Line(x + staff, y, 2 * x - staff, y, staff),
                      Line(x - staff, y, x + staff, y, staff)};
      } else if (c.shape == Shape::kStep) {
        // The staff line a row lower right of x; recognition's line runs between both levels.
        drawn.strokes.push_back({staff, y, x, y, staff});
        drawn.strokes.push_back({x, y + row, 2 * x - staff, y + row, staff});
        primitives = {Line(staff, y + row / 2, 2 * x - staff, y + row / 2, staff),
                      Line(x - staff / 2, y + row / 2, x + staff / 2, y + row / 2, staff + row)};
      } else {
        primitives = {Line(staff, y, 2 * x - staff, y, staff)};
        if (c.shape == Shape::kCrossing) {
          drawn.strokes.push_back({x, y - 4 * staff, x, y + 4 * staff, bar});
          primitives.push_back(Line(x, y - 4 * staff, x, y + 4 * staff, bar));
          primitives.push_back(Line(x - bar / 2, y, x + bar / 2, y, std::max(bar, staff) + 1));
        } else {
          drawn.rings.push_back({x, y, kDot * dpi / 4, kDot * dpi / 2});
          primitives.push_back(Line(x - kDot * dpi / 4, y, x + kDot * dpi / 4, y, kDot * dpi));
        }
      }
      if (c.shape != Shape::kStep) drawn.strokes.push_back({staff, y, 2 * x - staff, y, staff});
      TPicture* picture =
          MakePicture(fidelity::Render(drawn, int(kWidth * dpi), int(kHeight * dpi)));
      r2vWriteStrokesOnce(primitives, picture);
      FreeTPicture(picture);
      const std::string at = std::string(c.what) + " at " + std::to_string(int(dpi)) + " dpi";
      EXPECT_EQ(primitives.back().kind == 0, c.dropped) << at;
      for (std::size_t i = 0; i + 1 < primitives.size(); ++i)
        EXPECT_NE(primitives[i].kind, 0) << at << ", stroke " << i;
    }
  }
}

}  // namespace

}  // namespace r2vtool_strokes_written_once_test
