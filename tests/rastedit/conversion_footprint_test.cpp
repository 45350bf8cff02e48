// What the footprint of a conversion's entities takes when the converted raster is erased: a line
// running along a stroke takes that stroke, and a line recognition joined across two close
// parallel strokes, a small arc turning from one into the other across the white gap, or a short
// rung over specks bridging the gap, takes neither; a line beside a close stroke takes none of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/rast_images.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/rastedit/footprint_erasing.h"
#include "tests/support/picture_model.h"

namespace rastedit_conversion_footprint_test {

namespace {

class ConversionFootprintTest : public HeapCheckedTest {};

constexpr int kRows = 100, kColumns = 200;
constexpr int kUpper = 50, kLower = 53;  // two strokes 1 px wide, 2 px of white between

// Two horizontal strokes from column 10 to 190; `ragged` takes a pixel out of the upper one every
// 7 columns and puts a speck 2 px below every second hole, as a scan leaves a thin stroke.
BitPicture TwoStrokes(bool ragged) {
  BitPicture page(kRows, kColumns);
  for (int x = 10; x <= 190; ++x) {
    page.set(x, kUpper, !(ragged && x % 7 == 0));
    page.set(x, kLower, 1);
    if (ragged && x % 14 == 0) page.set(x, kUpper + 2, 1);
  }
  return page;
}

// The pixels erasing takes for one entity of the runs' kinds (1 a line, 2 an arc), its numbers
// in pixels.
template <std::size_t N>
BitPicture TakenBy(const BitPicture& page, int kind, const double (&numbers)[N]) {
  return footprint_erasing::Taken(page, {{kind, std::vector<double>(numbers, numbers + N)}});
}

// The pixels erasing takes for one line entity from (x0, y0) to (x1, y1), `width` pixels wide.
BitPicture Taken(const BitPicture& page, double x0, double y0, double x1, double y1,
                 double width) {
  return TakenBy(page, 1, {x0, y0, x1, y1, width});
}

int TakenInRow(const BitPicture& taken, int row) {
  int count = 0;
  for (int x = 0; x < kColumns; ++x) count += taken.at(x, row);
  return count;
}

// The pixels erasing takes for the lines given as {x0, y0, x1, y1, pen}.
BitPicture TakenByLines(const BitPicture& page, const std::vector<std::array<double, 5>>& lines) {
  std::vector<footprint_erasing::Drawn> drawn;
  for (const auto& line : lines) drawn.push_back({1, std::vector<double>(line.begin(), line.end())});
  return footprint_erasing::Taken(page, drawn);
}

// Ink on every pixel whose centre lies within `pen` / 2 of the segment.
void Ink(BitPicture& page, double x0, double y0, double x1, double y1, double pen) {
  for (int y = int(std::min(y0, y1) - pen); y <= int(std::max(y0, y1) + pen); ++y) {
    for (int x = int(std::min(x0, x1) - pen); x <= int(std::max(x0, x1) + pen); ++x) {
      const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
      const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
      if (std::hypot(x - x0 - t * dx, y - y0 - t * dy) <= pen / 2) page.set(x, y, 1);
    }
  }
}

// Ink on every pixel whose centre lies within `pen` / 2 of the curve at(t), t from 0 to `end`.
template <typename At>
void InkCurve(BitPicture& page, At at, double end, double pen) {
  for (double t = 0; t <= end; t += 0.01) {
    const auto [cx, cy] = at(t);
    for (int y = int(cy) - 2; y <= int(cy) + 2; ++y) {
      for (int x = int(cx) - 2; x <= int(cx) + 2; ++x) {
        if (std::hypot(x - cx, y - cy) <= pen / 2) page.set(x, y, 1);
      }
    }
  }
}


// An upright wave from column 20, `amplitude` px either side of row 50: its centre-line at(t)
// t px along, and side k from the tip at t = k * period / 2 to the next tip.
struct UprightWave {
  double period, amplitude;
  std::pair<double, double> at(double t) const {
    return {20 + t, 50 - amplitude * std::cos(2 * std::numbers::pi * t / period)};
  }
  std::array<double, 4> Side(int k) const {
    const auto [x0, y0] = at(k * period / 2);
    const auto [x1, y1] = at((k + 1) * period / 2);
    return {x0, y0, x1, y1};
  }
  // The lines make(k, side k) {x0, y0, x1, y1, pen} for the first `halfWaves` sides.
  template <typename Make>
  std::vector<std::array<double, 5>> Lines(int halfWaves, Make make) const {
    std::vector<std::array<double, 5>> lines;
    for (int k = 0; k < halfWaves; ++k) lines.push_back(make(k, Side(k)));
    return lines;
  }
  // The wave's first `halfWaves` sides inked with a `pen` px pen.
  BitPicture Inked(int halfWaves, double pen) const {
    BitPicture page(kRows, kColumns);
    InkCurve(page, [this](double t) { return at(t); }, halfWaves * period / 2, pen);
    return page;
  }
};

}  // namespace

// Before, a line crossing from one stroke to the other over its length took the pixels of both
// strokes within its pen and a pixel of its centre-line: 240 of their 362 pixels, though no
// entity runs along either stroke.
TEST_F(ConversionFootprintTest, LineAcrossTwoCloseStrokesTakesNeither) {
  for (const bool ragged : {false, true}) {
    const BitPicture page = TwoStrokes(ragged);
    const BitPicture crossing = Taken(page, 10, kUpper, 190, kLower, 2);
    EXPECT_EQ(crossing.blackCount(), 0u) << (ragged ? "ragged" : "clean");
    const BitPicture back = Taken(page, 10, kLower, 190, kUpper, 2);
    EXPECT_EQ(back.blackCount(), 0u) << (ragged ? "ragged" : "clean");
  }
}

// A line along either stroke takes that stroke whole, holes and the speck beside them
// notwithstanding, and nothing of the stroke beside it.
TEST_F(ConversionFootprintTest, LineAlongAStrokeTakesItAndNotTheOneBeside) {
  for (const bool ragged : {false, true}) {
    const BitPicture page = TwoStrokes(ragged);
    const BitPicture upper = Taken(page, 10, kUpper, 190, kUpper, 2);
    EXPECT_EQ(TakenInRow(upper, kUpper), TakenInRow(page, kUpper)) << ragged;
    EXPECT_EQ(TakenInRow(upper, kLower), 0) << ragged;
    const BitPicture lower = Taken(page, 10, kLower, 190, kLower, 1);
    EXPECT_EQ(TakenInRow(lower, kLower), TakenInRow(page, kLower)) << ragged;
    EXPECT_EQ(TakenInRow(lower, kUpper), 0) << ragged;
  }
}

// The strokes' right ends joined by an arc of radius 1.5 from the lower stroke round through
// column 191 into the upper one: on a page where the two strokes end apart, recognition's
// U-turn across the white gap, which before took 4 pixels of their ends; on a page where ink
// runs round the turn (a slot's end), the arc takes that ink.
TEST_F(ConversionFootprintTest, SmallArcTurningAcrossTheGapTakesNeitherStroke) {
  constexpr double kTurn[] = {190, 51.5, 1.5, 190, kLower, 190, kUpper, 1};
  BitPicture page = TwoStrokes(false);
  EXPECT_EQ(TakenBy(page, 2, kTurn).blackCount(), 0u);
  for (int y = kUpper; y <= kLower; ++y) page.set(191, y, 1);
  const BitPicture slot = TakenBy(page, 2, kTurn);
  for (int y = kUpper; y <= kLower; ++y) EXPECT_TRUE(slot.at(191, y)) << y;
}

// Two specks bridging the gap at column 100 that recognition made a short rung of: before, the
// rung took 10 pixels of the two strokes about it. A short line ending on a stroke (a stub) still
// takes its ink.
TEST_F(ConversionFootprintTest, ShortRungAcrossTheGapTakesNeitherStroke) {
  BitPicture page = TwoStrokes(false);
  page.set(100, kUpper + 1, 1);
  page.set(100, kUpper + 2, 1);
  const BitPicture rung = Taken(page, 100, kUpper, 100, kLower, 2);
  EXPECT_EQ(TakenInRow(rung, kUpper) + TakenInRow(rung, kLower), 0);
  for (int y = kLower + 1; y <= kLower + 4; ++y) page.set(60, y, 1);
  const BitPicture stub = Taken(page, 60, kLower, 60, kLower + 4, 1);
  for (int y = kLower + 1; y <= kLower + 4; ++y) EXPECT_TRUE(stub.at(60, y)) << y;
}

// A line along the upper of two strokes 1 or 2 px apart, written off towards the lower one or
// with a pen wider than its stroke, as recognition writes them on ragged scans. Before, the
// pixel the footprint added beyond the pen, or the band followed over the white gap, took the
// lower stroke's pixels, which no entity runs along.
TEST_F(ConversionFootprintTest, LineBesideACloseStrokeTakesNoneOfIt) {
  struct Case {
    int gap;
    double offset, width;
  };
  for (const Case c : {Case{1, 0.4, 2}, Case{1, 0, 3}, Case{2, 0.4, 3}, Case{2, 0, 4}}) {
    BitPicture page(kRows, kColumns);
    const int lower = kUpper + c.gap + 1;
    for (int x = 10; x <= 190; ++x) {
      page.set(x, kUpper, 1);
      page.set(x, lower, 1);
    }
    const double y = kUpper + c.offset;
    const BitPicture taken = Taken(page, 10, y, 190, y, c.width);
    EXPECT_EQ(TakenInRow(taken, kUpper), 181) << c.gap << " " << c.offset << " " << c.width;
    EXPECT_EQ(TakenInRow(taken, lower), 0) << c.gap << " " << c.offset << " " << c.width;
  }
}

// One stroke with a hole or the hollow of a ring on it: the centre-line there runs over white
// paper with ink either side, as it does between two close strokes. Before, that one short
// stretch made the whole line (or arc) take nothing, and its ink stayed in the picture under the
// entity written for it: 454 to 890 pixels a stroke here. Now the stroke goes whole, the ink about
// the hole with it.
TEST_F(ConversionFootprintTest, AHoleInAStrokeDoesNotKeepTheWholeStroke) {
  struct Case {
    const char* what;
    int width;              // the stroke's rows kUpper - width / 2 ..
    int holeFrom, holeTo;   // columns
    int holeTop, holeRows;  // from the stroke's top row
  };
  const Case cases[] = {
      {"a pinhole stretch in a 3 px stroke", 3, 100, 103, 1, 1},
      {"a 3 x 5 hole in a 5 px stroke", 5, 100, 104, 1, 3},
      {"the hollow of a ring, 9 px long, on a 5 px stroke", 5, 60, 68, 1, 3},
  };
  for (const Case& c : cases) {
    BitPicture page(kRows, kColumns);
    const int top = kUpper - c.width / 2;
    for (int x = 10; x <= 190; ++x)
      for (int y = top; y < top + c.width; ++y) page.set(x, y, 1);
    for (int x = c.holeFrom; x <= c.holeTo; ++x)
      for (int y = top + c.holeTop; y < top + c.holeTop + c.holeRows; ++y) page.set(x, y, 0);
    const BitPicture line = Taken(page, 10, kUpper, 190, kUpper, c.width);
    EXPECT_EQ(line.blackCount(), page.blackCount()) << c.what;
  }
  // Recognition ends a line where its stroke breaks at a hole, so that the hole lies at the
  // line's end. Before, a stretch there made the whole line take nothing, as a line running off
  // its stroke between two strokes does.
  {
    BitPicture page(kRows, kColumns);
    for (int x = 10; x <= 190; ++x)
      for (int y = kUpper - 1; y <= kUpper + 1; ++y)
        page.set(x, y, !(y == kUpper && x >= 100 && x <= 104));
    for (const auto& [from, to] : {std::pair{10.0, 102.0}, std::pair{102.0, 190.0}}) {
      const BitPicture line = Taken(page, from, kUpper, to, kUpper, 3);
      int left = 0;  // the stroke's pixels along the line that it does not take
      for (int x = int(from); x <= int(to); ++x)
        for (int y = kUpper - 1; y <= kUpper + 1; ++y) left += line.at(x, y) == 0 && page.at(x, y);
      EXPECT_EQ(left, 0) << "a line from " << from << " to " << to << " ending in a hole";
    }
  }
  // An arc of radius 60 and pen 5 over 90 degrees with a 3 x 5 hole halfway along.
  constexpr double kCx = 100, kCy = 90, kRadius = 60;
  BitPicture page(kRows + 60, kColumns);
  for (int y = 0; y < int(page.rows); ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const double dx = x - kCx, dy = kCy - y, r = std::hypot(dx, dy);
      const double a = std::atan2(dy, dx);
      if (std::fabs(r - kRadius) <= 2.5 && a >= 0.79 && a <= 2.36) page.set(x, y, 1);
      if (std::fabs(r - kRadius) <= 1.2 && std::fabs(dx) <= 2.5 && dy > 0) page.set(x, y, 0);
    }
  }
  const double s = kRadius * std::sqrt(0.5);
  const double arc[] = {kCx, kCy, kRadius, kCx + s, kCy - s, kCx - s, kCy - s, 5};
  EXPECT_EQ(TakenBy(page, 2, arc).blackCount(), page.blackCount());
}

// A wave of a 1.5 px pen, period 6 px and amplitude 20 px, and the lines recognition writes for
// it: one from each crest to the next trough, half a pixel left of the stroke's ends. The
// S-shaped stroke strays off its line into the white between the half-waves, and at each crest
// the line runs through the wedge where two half-waves meet. Before, every line took nothing
// there, as a line crossing between two close strokes does, and the whole wave stayed in the
// image under its lines. A line with no other arm written at its turn still takes nothing.
TEST_F(ConversionFootprintTest, LinesOfADenseWaveTakeItsInk) {
  constexpr double kLeft = 20, kMiddle = 50, kPeriod = 6, kAmplitude = 20, kPen = 1.5;
  constexpr int kHalfWaves = 12;
  BitPicture page(kRows, kColumns);
  for (double t = 0; t <= kHalfWaves * kPeriod / 2; t += 0.01) {
    const double wx = kLeft + t;
    const double wy = kMiddle - kAmplitude * std::cos(2 * std::numbers::pi * t / kPeriod);
    for (int y = int(wy) - 1; y <= int(wy) + 2; ++y) {
      for (int x = int(wx) - 1; x <= int(wx) + 2; ++x) {
        if (std::hypot(x - wx, y - wy) <= kPen / 2) page.set(x, y, 1);
      }
    }
  }
  std::vector<std::array<double, 5>> lines;
  for (int k = 0; k < kHalfWaves; ++k) {
    const double from = kMiddle + (k % 2 ? 1 : -1) * kAmplitude;
    lines.push_back({kLeft + k * kPeriod / 2 - 0.5, from, kLeft + (k + 1) * kPeriod / 2 - 0.5,
                     2 * kMiddle - from, 2.2});
  }
  // The pixels taken for lines [from, to).
  const auto taken = [&](std::size_t from, std::size_t to) {
    TPicture* selection = MakePicture(page);
    TPicture* work = rastAllocRegisterImage(selection);
    std::size_t takenCount = 0;
    {
      ConversionFootprint footprint(selection);
      for (std::size_t i = from; i < to; ++i) {
        std::int32_t words[5];
        for (int j = 0; j < 5; ++j) words[j] = std::int32_t(lines[i][std::size_t(j)] * 1024);
        footprint.Draw(1, words);
      }
      EXPECT_EQ(footprint.ReturnUnaccounted(selection, work), 1);
      takenCount = ReadPixels(selection).blackCount();
    }
    rastFreeImage(work);
    rastFreeImage(selection);
    return takenCount;
  };
  EXPECT_GT(page.blackCount(), 400u);
  EXPECT_EQ(taken(0, lines.size()), page.blackCount());
  EXPECT_EQ(taken(kHalfWaves / 2, kHalfWaves / 2 + 1), 0u);
}

// Waves of a 1.5 to 2 px pen, periods 8 to 12 px and a height of 48 px, with the lines
// recognition writes for them: one from each crest tip to the next trough tip. Near a tip the
// stroke leaves the line, turning flat into the crest; and a scan takes pixels out of so thin a
// stroke (here a row out of each side's middle). Before, a line whose stroke broke took nothing,
// as a line crossing the gap between two strokes does, and the wave stayed in the image under
// its lines; the lines take all the wave but the odd pixel at a tip, broken or whole.
TEST_F(ConversionFootprintTest, LinesOfAWaveTakeItsInkPastBendsAndBreaks) {
  constexpr double kLeft = 20, kMiddle = 50, kAmplitude = 24;
  constexpr int kHalfWaves = 10;
  struct Case {
    double pen, period;
    bool breaks;
  };
  for (const Case c : {Case{1.5, 8, false}, Case{2, 10, false}, Case{1.5, 12, false},
                       Case{1.5, 8, true}, Case{2, 10, true}, Case{1.5, 12, true}}) {
    SCOPED_TRACE(testing::Message() << "pen " << c.pen << ", period " << c.period
                                    << (c.breaks ? ", broken" : ""));
    const auto wave = [&](double t) {
      return std::pair{kLeft + t,
                       kMiddle - kAmplitude * std::cos(2 * std::numbers::pi * t / c.period)};
    };
    BitPicture page(kRows, kColumns);
    InkCurve(page, wave, kHalfWaves * c.period / 2, c.pen);
    for (int k = 0; c.breaks && k < kHalfWaves; ++k) {
      const auto [bx, by] = wave((k + 0.5) * c.period / 2);
      for (int y = int(by) - 2; y <= int(by) + 2; ++y) {
        for (int x = int(bx) - 2; x <= int(bx) + 2; ++x) {
          if (std::fabs(y - by) <= 0.75) page.set(x, y, 0);
        }
      }
    }
    TPicture* selection = MakePicture(page);
    TPicture* work = rastAllocRegisterImage(selection);
    {
      ConversionFootprint footprint(selection);
      for (int k = 0; k < kHalfWaves; ++k) {
        const auto [x0, y0] = wave(k * c.period / 2);
        const auto [x1, y1] = wave((k + 1) * c.period / 2);
        const std::int32_t words[] = {std::int32_t(x0 * 1024), std::int32_t(y0 * 1024),
                                      std::int32_t(x1 * 1024), std::int32_t(y1 * 1024),
                                      std::int32_t(c.pen * 1024)};
        footprint.Draw(1, words);
      }
      EXPECT_EQ(footprint.ReturnUnaccounted(selection, work), 1);
    }
    const std::size_t taken = ReadPixels(selection).blackCount();
    EXPECT_GE(double(taken), 0.97 * double(page.blackCount()))
        << taken << " of " << page.blackCount();
    rastFreeImage(work);
    rastFreeImage(selection);
  }
}

// Such waves of a 1.5 px pen running at a slant across the page (their sides some 45 degrees off
// the rows), a scan taking two pixels out of each side's middle: the pixels either side of each
// break are three steps apart along the stroke's diagonal, nearly three pixels along the line.
// Before, breaks were measured along the line and bridged up to two pixels, so a break of two
// pixels bridged on a level or plumb stroke ended the stroke on a slanting one, and the lines
// took little or nothing (0 to 284 of 538 to 555 px); they take all the wave.
TEST_F(ConversionFootprintTest, LinesOfASlantingWaveTakeItsInkPastTwoPixelBreaks) {
  constexpr double kAmplitude = 24, kTurn = std::numbers::pi / 4;
  constexpr int kHalfWaves = 8;
  struct Case {
    double pen, period;
  };
  for (const Case c : {Case{1.5, 12}, Case{1.5, 14}, Case{1.5, 16}}) {
    SCOPED_TRACE(testing::Message() << "pen " << c.pen << ", period " << c.period);
    const auto wave = [&](double t) {
      const double along = t - kHalfWaves * c.period / 4;
      const double across = -kAmplitude * std::cos(2 * std::numbers::pi * t / c.period);
      return std::pair{100 + along * std::cos(kTurn) - across * std::sin(kTurn),
                       50 + along * std::sin(kTurn) + across * std::cos(kTurn)};
    };
    BitPicture page(kRows, kColumns);
    InkCurve(page, wave, kHalfWaves * c.period / 2, c.pen);
    std::vector<std::array<double, 5>> lines;
    for (int k = 0; k < kHalfWaves; ++k) {
      const auto [x0, y0] = wave(k * c.period / 2);
      const auto [x1, y1] = wave((k + 1) * c.period / 2);
      lines.push_back({x0, y0, x1, y1, c.pen});
      // The break: every pixel of the side within a pixel and a half along it of its middle.
      const double length = std::hypot(x1 - x0, y1 - y0);
      const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
      const auto [bx, by] = wave((k + 0.5) * c.period / 2);
      for (int y = int(by) - 3; y <= int(by) + 3; ++y) {
        for (int x = int(bx) - 3; x <= int(bx) + 3; ++x) {
          if (std::fabs((x - bx) * ux + (y - by) * uy) <= 1.5) page.set(x, y, 0);
        }
      }
    }
    const BitPicture taken = TakenByLines(page, lines);
    EXPECT_GE(double(taken.blackCount()), 0.97 * double(page.blackCount()))
        << taken.blackCount() << " of " << page.blackCount();
  }
}

// Waves of a 1.5 and a 2 px pen whose sides are straight and bent by turns (a bent side runs flat
// into its crests), and the lines recognition writes for them, crest to crest, a bent side's
// half a pixel left of its stroke's ends. Each straight side's line lies on its stroke and takes
// it as any line does; each bent side's line runs off its S-shaped stroke into the white between
// the sides and waits for the other side of its crest. Before, only another line waiting so
// counted as that other side, and the bent sides stayed in the image under their lines.
TEST_F(ConversionFootprintTest, ABentSideOfAWaveTakesItsInkBesideAStraightOne) {
  constexpr double kLeft = 20, kMiddle = 50, kAmplitude = 20;
  constexpr int kHalfWaves = 12;
  struct Case {
    double pen, halfPeriod;
  };
  for (const Case c : {Case{1.5, 3}, Case{2, 5}}) {
    SCOPED_TRACE(testing::Message() << "pen " << c.pen << ", half period " << c.halfPeriod);
    BitPicture page(kRows, kColumns);
    std::vector<std::array<double, 5>> lines;
    for (int k = 0; k < kHalfWaves; ++k) {
      const double from = kMiddle + (k % 2 ? -1 : 1) * kAmplitude, to = 2 * kMiddle - from;
      const double x0 = kLeft + k * c.halfPeriod;
      if (k % 2 == 0) {
        Ink(page, x0, from, x0 + c.halfPeriod, to, c.pen);
        lines.push_back({x0, from, x0 + c.halfPeriod, to, c.pen});
        continue;
      }
      const auto bent = [&](double u) {
        return std::pair{x0 + u, kMiddle - kAmplitude * std::cos(std::numbers::pi * u / c.halfPeriod)};
      };
      for (double u = 0; u < c.halfPeriod; u += 0.01) {
        const auto [ax, ay] = bent(u);
        const auto [bx, by] = bent(u + 0.01);
        Ink(page, ax, ay, bx, by, c.pen);
      }
      lines.push_back({x0 - 0.5, from, x0 + c.halfPeriod - 0.5, to, c.pen});
    }
    const BitPicture taken = TakenByLines(page, lines);
    EXPECT_GE(double(taken.blackCount()), 0.97 * double(page.blackCount()))
        << taken.blackCount() << " of " << page.blackCount();
  }
}

// Bold type on a 200 dpi fax (a 6 px pen, letters touching), and the arc recognition wrote over
// the top of a bowl: its centre-line runs along the counter's white, 2 to 7 px across, with ink
// either side, as between two close strokes. Before, the arc took nothing and its ink stayed in
// the image under it. The bend's own ink closes round white narrower than its pen: the arc takes
// its bowl.
TEST_F(ConversionFootprintTest, ABoldBowlTakesItsInkAboutItsNarrowCounter) {
  static constexpr const char* kType[] = {
      "..............................", "....................##........",
      "..................#####.......", "...................####.......",
      "..................#####.......", "...................####.......",
      "####......#####...#####...#...", "#####....########..####..####.",
      "######..#########.###########.", "######..#####################.",
      "######.#####.###############..", "############..####.########...",
      "############.......#######....", "############.......########...",
      "############..####.########...", "#.##########..####.#########..",
      "#######.##########.##########.", "#######.##########.####.#####.",
      "#######..########..####..####.", "###.##....######....##.....#..",
      "..............................",
  };
  constexpr int kAt = 20;
  BitPicture page(70, 70);
  for (int row = 0; row < 21; ++row) {
    for (int column = 0; column < 30; ++column)
      page.set(kAt + column, kAt + row, kType[row][column] == '#');
  }
  constexpr double kCx = kAt + 14.770, kCy = kAt + 14.458, kRadius = 8.301, kPen = 6.399;
  constexpr double kBowl[] = {kCx, kCy, kRadius, kAt + 22.990, kAt + 15.607,
                              kAt + 6.991, kAt + 13.370, kPen};
  const BitPicture taken = TakenBy(page, 2, kBowl);
  // The ink under the arc's pen, over the top half of its circle, right of the letter's stem:
  // the stem is a filled block no entity here draws, so erasing rightly leaves it whole.
  constexpr int kStemEnd = kAt + 7;
  std::size_t under = 0, takenUnder = 0;
  for (int y = 0; y < 70; ++y) {
    for (int x = kStemEnd; x < 70; ++x) {
      if (!page.at(x, y) || y > kCy - 1) continue;
      if (std::fabs(std::hypot(x - kCx, y - kCy) - kRadius) > kPen / 2) continue;
      ++under;
      takenUnder += taken.at(x, y);
    }
  }
  EXPECT_GT(under, 60u);
  EXPECT_EQ(takenUnder, under);
}

// A 3 px stroke with a 1 px stroke close beside it, 1 px of white between, and a dent out of the
// stroke's edge towards the neighbour reaching past the line's centre: there the centre-line runs
// over white with ink on both sides, as between two strokes, the stroke's own ink nearer all
// along. Before, the line along the stroke took nothing and its ink stayed under the entity
// written for it. The neighbour's ink lies beyond the line's pen: the line takes none of it.
TEST_F(ConversionFootprintTest, ADentInAStrokeBesideAnotherKeepsItsLineTakingTheStroke) {
  for (const int dent : {4, 8, 14}) {
    BitPicture page(kRows, kColumns);
    for (int x = 10; x <= 190; ++x) {
      for (int y = kUpper - 1; y <= kUpper + 1; ++y)
        page.set(x, y, !(y >= kUpper && x >= 100 && x < 100 + dent));
      page.set(x, kUpper + 3, 1);
    }
    const BitPicture taken = Taken(page, 10, kUpper, 190, kUpper, 3);
    int stroke = 0;
    for (int y = kUpper - 1; y <= kUpper + 1; ++y) stroke += TakenInRow(page, y);
    EXPECT_EQ(TakenInRow(taken, kUpper - 1) + TakenInRow(taken, kUpper) +
                  TakenInRow(taken, kUpper + 1),
              stroke)
        << "a dent " << dent << " px long";
    EXPECT_EQ(TakenInRow(taken, kUpper + 3), 0) << "a dent " << dent << " px long";
  }
}

// A line along the upper of two 1 px strokes with 2 px of white between, clean or ragged,
// drifting a pixel into the gap by its far end, as recognition writes one line of a close pair.
// Its own stroke's ink lies nearer the centre-line on one side all along the gap, as beside a
// dent in its own stroke, but the lower stroke's lies within its pen: the line takes none of the
// lower stroke (taking it would erase a stroke whose line may not be written).
TEST_F(ConversionFootprintTest, ALineDriftingIntoTheGapTakesNoneOfTheStrokeBeside) {
  for (const bool ragged : {false, true}) {
    for (const double pen : {3.0, 4.0}) {
      const BitPicture taken = Taken(TwoStrokes(ragged), 10, kUpper, 190, kUpper + 1, pen);
      EXPECT_EQ(TakenInRow(taken, kLower), 0) << (ragged ? "ragged" : "clean") << " pen " << pen;
    }
  }
}

// Waves of a 1.5 px pen, periods 6 to 8 px, 40 px high, and the lines recognition writes for
// their sides ending 4 px short of each crest's tip (the tip's blob is no side's), each half a
// pixel left of its stroke: the lines wait for the other side of their crest and take the stroke
// they follow, bending into the crest. Before, they took the crest's ink as far as it ran on,
// pixels farther from every line than its pen and the band of ragged edge pixels, which erasing
// lost with no entity written near them (5 to 11 a page); they take none so far.
TEST_F(ConversionFootprintTest, AWavesLinesStoppingShortOfItsCrestsTakeNoInkBeyondTheirBand) {
  constexpr double kAmplitude = 20, kPen = 1.5, kLinePen = 2.2, kShort = 4, kBand = 2;
  constexpr int kHalfWaves = 12;
  for (const double period : {6.0, 7.0, 8.0}) {
    SCOPED_TRACE(testing::Message() << "period " << period);
    const UprightWave wave{period, kAmplitude};
    const BitPicture page = wave.Inked(kHalfWaves, kPen);
    const auto lines = wave.Lines(kHalfWaves, [&](int, std::array<double, 4> side) {
      const auto [x0, y0, x1, y1] = side;
      const double length = std::hypot(x1 - x0, y1 - y0);
      const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
      return std::array{x0 + kShort * ux - 0.5, y0 + kShort * uy, x1 - kShort * ux - 0.5,
                        y1 - kShort * uy, kLinePen};
    });
    const BitPicture taken = TakenByLines(page, lines);
    int far = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        if (!taken.at(x, y)) continue;
        double nearest = kColumns;
        for (const auto& l : lines) {
          const double dx = l[2] - l[0], dy = l[3] - l[1];
          const double t = std::clamp(((x - l[0]) * dx + (y - l[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
          nearest = std::min(nearest, std::hypot(x - l[0] - t * dx, y - l[1] - t * dy));
        }
        far += nearest > kLinePen / 2 + kBand;
      }
    }
    EXPECT_EQ(far, 0);
    EXPECT_GE(double(taken.blackCount()), 0.9 * double(page.blackCount()))
        << taken.blackCount() << " of " << page.blackCount();
  }
}

// Waves of a 1.5 px pen, periods 6 to 10 px, 48 px high, and the lines recognition writes for
// their sides, crest tip to crest tip, half a pixel left of the S-shaped stroke; every other line
// starts 2 px off its crest's tip, on the stroke of the crest's other side, and runs across the
// wedge's white to its next tip, following no one stroke. That line takes nothing, as a line
// crossing between two close strokes; the line on the crest's other side waits for the other
// side of its wedge, and the line across it is that side. Before, only a line following its
// stroke counted as the other side, and the whole wave stayed in the image (74 to 81 px taken
// of 811 to 845); the lines following their strokes take them (over half the wave).
TEST_F(ConversionFootprintTest, ALineAcrossACrestsWedgeIsTheOtherSideForTheLineBesideIt) {
  constexpr double kAmplitude = 24, kPen = 1.5, kOff = 2;
  constexpr int kHalfWaves = 12;
  for (const double period : {6.0, 8.0, 10.0}) {
    SCOPED_TRACE(testing::Message() << "period " << period);
    const UprightWave wave{period, kAmplitude};
    const BitPicture page = wave.Inked(kHalfWaves, kPen);
    const auto lines = wave.Lines(kHalfWaves, [&](int k, std::array<double, 4> side) {
      const auto [x0, y0, x1, y1] = side;
      return std::array{x0 - (k % 2 ? kOff : 0.5), y0, x1 - 0.5, y1, 2.2};
    });
    const BitPicture taken = TakenByLines(page, lines);
    EXPECT_GE(double(taken.blackCount()), 0.55 * double(page.blackCount()))
        << taken.blackCount() << " of " << page.blackCount();
  }
}

}  // namespace rastedit_conversion_footprint_test

namespace rastedit_conversion_footprint_test {

namespace {

double ToSegment(int x, int y, const std::array<double, 5>& l) {
  const double dx = l[2] - l[0], dy = l[3] - l[1], length2 = dx * dx + dy * dy;
  const double t = std::clamp(((x - l[0]) * dx + (y - l[1]) * dy) / length2, 0.0, 1.0);
  return std::hypot(x - l[0] - t * dx, y - l[1] - t * dy);
}

}  // namespace

// Before, a line whose pen is narrower than its stroke (a figure's stem, recognition following
// only its middle) took the stroke's ink running on past its pen's margin up to the paper:
// slivers farther than half its pen and 1.5 px from it, which no entity replaced (at 80 degrees
// here). Now such ink is taken only where an entity's body lies over it, and all the stroke
// within the pen and its margin still goes.
TEST_F(ConversionFootprintTest, ALineOnAStrokeWiderThanItsPenTakesNoInkNoEntityStandsOver) {
  constexpr double kPen = 2, kStroke = 4.5;
  for (const double degrees : {0.0, 17.0, 30.0, 45.0, 80.0}) {
    const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = std::sin(a);
    const double cx = 100.3, cy = 50.2, half = 30;
    const std::array<double, 5> line{cx - ux * half, cy - uy * half, cx + ux * half,
                                     cy + uy * half, kPen};
    BitPicture page(kRows, kColumns);
    Ink(page, line[0] - ux * 2, line[1] - uy * 2, line[2] + ux * 2, line[3] + uy * 2, kStroke);
    const BitPicture taken = TakenByLines(page, {line});
    int far = 0, kept = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const double d = ToSegment(x, y, line);
        far += taken.at(x, y) && d > kPen / 2 + 1.5;
        kept += page.at(x, y) && !taken.at(x, y) && d <= kPen / 2 + 1;
      }
    }
    EXPECT_EQ(far, 0) << degrees << " degrees";
    EXPECT_EQ(kept, 0) << degrees << " degrees";
  }
}

}  // namespace rastedit_conversion_footprint_test

namespace rastedit_conversion_footprint_test {

namespace {

using Solid = std::array<double, 6>;

// A solid as the entity callbacks get it.
std::array<std::int32_t, 6> Words(const Solid& s) {
  std::array<std::int32_t, 6> words;
  for (std::size_t i = 0; i < 6; ++i) words[i] = std::int32_t(s[i] * 1024);
  return words;
}

// How far the centre of pixel (x, y) lies outside the solids (0 inside them); -1 within a
// millionth of a pixel of an edge or of the reach past it, where either answer is right.
double OutsideSolids(int x, int y, const std::vector<Solid>& solids, double reach) {
  double nearest = 1e9;
  for (const Solid& s : solids) {
    double edge = 1e9;
    int sides = 0;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      edge = std::min(edge, ToSegment(x, y, {s[2 * i], s[2 * i + 1], s[2 * j], s[2 * j + 1], 0}));
      const double cross = (s[2 * j] - s[2 * i]) * (y - s[2 * i + 1]) -
                           (s[2 * j + 1] - s[2 * i + 1]) * (x - s[2 * i]);
      sides += cross > 0 ? 1 : -1;
    }
    nearest = std::min(nearest, std::abs(sides) == 3 ? 0.0 : edge);
    if (edge < 1e-6 || std::abs(edge - reach) < 1e-6) return -1;
  }
  return nearest;
}

}  // namespace

// Recognition puts a solid's corners on the ink's edges, half-way between pixel centres. Before,
// rounding those halves the one way shifted everything drawn for a solid half a pixel right and
// down: its inside held a column past its right edge, and its body (the footprint, and where
// entities lie for keeping filled shapes whole) reached two pixels past the right and bottom
// edges but one past the left and top, up to 2.75 px past a slanting edge. Now each holds the
// pixels whose centres lie within the same reach of the triangle on every side, so the square
// below loses its ragged rim alike on all four sides.
TEST_F(ConversionFootprintTest, ASolidReachesAlikePastEveryEdge) {
  constexpr double kReach = 1.5;
  const std::vector<std::vector<Solid>> cases = {
      {{9.5, 9.5, 29.5, 9.5, 9.5, 29.5}, {29.5, 9.5, 29.5, 29.5, 9.5, 29.5}},
      {{40.5, 12.5, 71.25, 20.5, 47.5, 38.75}},
      {{120.5, 60.5, 100.5, 80.5, 150.25, 90.5}}};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const BitPicture empty(kRows, kColumns);
    TPicture* bodies = MakePicture(empty);
    TPicture* solids = MakePicture(empty);
    for (const Solid& s : cases[c])
      EXPECT_EQ(DrawEntityBody(bodies, solids, 4, Words(s).data()), 1);
    const BitPicture body = ReadPixels(bodies), inside = ReadPixels(solids);
    int wrong = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const double out = OutsideSolids(x, y, cases[c], kReach);
        if (out < 0) continue;
        wrong += body.at(x, y) != (out <= kReach) || inside.at(x, y) != (out == 0);
      }
    }
    EXPECT_EQ(wrong, 0) << "case " << c;
    rastFreeImage(solids);
    rastFreeImage(bodies);
  }

  // The square's ink with a ragged rim two pixels deep on each side: all of it goes.
  BitPicture page(kRows, kColumns);
  for (int y = 8; y <= 31; ++y) {
    for (int x = 8; x <= 31; ++x) {
      const bool rim = x < 10 || x > 29 || y < 10 || y > 29;
      page.set(x, y, !rim || (x >= 18 && x <= 21) || (y >= 18 && y <= 21));
    }
  }
  TPicture* selection = MakePicture(page);
  TPicture* work = rastAllocRegisterImage(selection);
  {
    ConversionFootprint footprint(selection);
    for (const Solid& s : cases[0]) footprint.Draw(4, Words(s).data());
    EXPECT_EQ(footprint.ReturnUnaccounted(selection, work), 1);
  }
  EXPECT_EQ(ReadPixels(work).blackCount(), 0u) << "pixels left of the square and its rim";
  rastFreeImage(work);
  rastFreeImage(selection);
}

}  // namespace rastedit_conversion_footprint_test

namespace rastedit_conversion_footprint_test {

namespace {

// A stroke entity as {kind, its numbers in pixels}: a line {x0, y0, x1, y1, pen}, an arc
// {cx, cy, r, sx, sy, ex, ey, pen} (counter-clockwise from the start with y up; the drawing
// writes its ends on its ring, at the angles of the ends given) or a circle {cx, cy, r, pen}.
struct StrokeEntity {
  int kind;
  std::vector<double> v;
};

// How far the centre of pixel (x, y) lies from the stroke's centre-line.
double FromCentreLine(int x, int y, const StrokeEntity& e) {
  const std::vector<double>& v = e.v;
  if (e.kind == 1 && v[0] == v[2] && v[1] == v[3]) return std::hypot(x - v[0], y - v[1]);
  if (e.kind == 1) return ToSegment(x, y, {v[0], v[1], v[2], v[3], 0});
  const double ring = std::fabs(std::hypot(x - v[0], y - v[1]) - v[2]);
  if (e.kind == 3) return ring;
  const auto up = [&](double px, double py) { return std::atan2(v[1] - py, px - v[0]); };
  const double turn = 2 * std::numbers::pi;
  const double sweep = std::fmod(up(v[5], v[6]) - up(v[3], v[4]) + 2 * turn, turn);
  const double at = std::fmod(up(x, y) - up(v[3], v[4]) + 2 * turn, turn);
  const auto end = [&](double px, double py) {
    const double a = up(px, py);
    return std::hypot(x - v[0] - v[2] * std::cos(a), y - v[1] + v[2] * std::sin(a));
  };
  return std::min({at <= sweep ? ring : 1e9, end(v[3], v[4]), end(v[5], v[6])});
}

}  // namespace

// A stroke's body (where the erasing takes a stroke's ragged rim, and where entities lie for
// keeping filled shapes whole) holds the pixels whose centres lie within half its pen and 1.25 px
// of its centre-line, on both sides alike. Before, lines, arcs and circles were drawn from rounded
// ends and centres at whole-pixel widths: an even width lay a pixel more on one side than the
// other, and a centre-line off the pixel grid shifted the body up to half a pixel, so that it took
// rim pixels 1.5 px and more past the pen, which no entity stands for. An arc's round ends lay
// about the ends recognition gave, up to a pixel off its ring (the second arc here), not where the
// drawing writes them.
TEST_F(ConversionFootprintTest, AStrokesBodyReachesAlikeOnBothSides) {
  constexpr double kReach = 1.25;
  const std::vector<StrokeEntity> cases = {
      {1, {20, 20, 180, 20, 2}},
      {1, {20.5, 30.5, 180.5, 30.5, 3}},
      {1, {30.4, 10.3, 60.6, 80.7, 4}},
      {1, {100.5, 40.5, 100.5, 40.5, 2}},
      {2, {100.5, 50.5, 30, 130.5, 50.5, 100.5, 20.5, 2}},
      {2, {60.3, 55.7, 12.4, 48.7, 55.7, 60.3, 68.1, 3.5}},
      {2, {150.5, 60, 20.25, 160.625, 77.537, 160.625, 42.463, 2}},
      {2, {100.5, 50.5, 30, 70.5, 50.5, 130.5, 50.5, 2}},
      {2, {40.5, 50.5, 20, 40.5, 30.5, 60.5, 50.5, 3}},
      {2, {100, 1000, 960, 80, 40.2083, 120, 40.2083, 2.5}},
      {2, {100.5, 50, 20, 120.5, 50, 120.5, 50, 2}},
      {3, {150.5, 60, 20.25, 2}},
      {3, {40.2, 70.6, 4.5, 5}}};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const BitPicture empty(kRows, kColumns);
    TPicture* bodies = MakePicture(empty);
    TPicture* solids = MakePicture(empty);
    std::vector<std::int32_t> words;
    for (const double n : cases[c].v) words.push_back(std::int32_t(std::lround(n * 1024)));
    EXPECT_EQ(DrawEntityBody(bodies, solids, cases[c].kind, words.data()), 1);
    const BitPicture body = ReadPixels(bodies);
    const double half = cases[c].v.back() / 2 + kReach;
    int wrong = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const double d = FromCentreLine(x, y, cases[c]);
        if (std::fabs(d - half) < 1e-6) continue;
        wrong += body.at(x, y) != (d < half);
      }
    }
    EXPECT_EQ(wrong, 0) << "case " << c;
    EXPECT_EQ(ReadPixels(solids).blackCount(), 0u) << "case " << c;
    rastFreeImage(solids);
    rastFreeImage(bodies);
  }
}

// An arc hardly wider in radius than its pen (a comma's tip, a tight turn of a small letter) takes
// its pen's whole round: its body. Before, the round was drawn from its rounded centre at the pen
// and two pixels rounded to a whole width, and three of these arcs took 1 to 3 ragged edge pixels
// more than a pixel and a half past the pen, which no entity stands for (the arcs are those of
// the real pages of the shared samples that lost ink so).
TEST_F(ConversionFootprintTest, ABlobArcTakesNoInkBeyondItsBody) {
  constexpr double kStandsFor = 1.5;
  const std::vector<StrokeEntity> cases = {
      {2, {100.5, 50.5, 4, 104.5, 50.5, 98.5, 46.5, 6.6}},
      {2, {60.27, 40.73, 2.35, 58.03, 39.99, 62.29, 41.39, 4}},
      {2, {140.28, 60.58, 1.85, 141.76, 61.7, 141.12, 58.92, 2}},
      {2, {30.4, 60.03, 2.7, 30.51, 62.73, 30.4, 57.33, 5}}};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const std::vector<double>& v = cases[c].v;
    BitPicture page(kRows, kColumns);
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const double d = FromCentreLine(x, y, cases[c]) - v[7] / 2;
        page.set(x, y, d <= 0.5 || (d <= 2.7 && (x + 2 * y) % 3 == 0));
      }
    }
    const BitPicture taken = footprint_erasing::Taken(page, {{2, v}});
    int far = 0, any = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        any += taken.at(x, y);
        far += taken.at(x, y) && FromCentreLine(x, y, cases[c]) > v[7] / 2 + kStandsFor;
      }
    }
    EXPECT_GT(any, 0) << "case " << c;
    EXPECT_EQ(far, 0) << "case " << c;
  }
}

}  // namespace rastedit_conversion_footprint_test

namespace rastedit_conversion_footprint_test {

namespace {

// How far from the nearest of the lines the centre of pixel (x, y) lies.
double ToNearest(int x, int y, const std::vector<std::array<double, 5>>& lines) {
  double nearest = kColumns;
  for (const auto& l : lines) nearest = std::min(nearest, ToSegment(x, y, l));
  return nearest;
}

}  // namespace

// Every path by which a line takes its stroke's ink takes a pixel only where its centre lies
// within the line's pen and 1.5 px, what the line stands for. The rays across a line and round
// its ends meet a pixel up to half a diagonal before its centre; before, a ragged rim pixel met
// within the pen's margin was taken wherever its centre lay, up to 1.7 px past the pen (most of
// what erasing lost on tables of figures). A wave's lines stopping short of its crests take the
// stroke they follow on past their ends, and took it up to 2 px past the pen (on pages of dense
// waves, nearly all the ink erased with no entity near). The stroke within the pen and its
// margin still goes whole, at every slant and wherever the centre-line lies on the grid, and
// the wave nearly whole.
TEST_F(ConversionFootprintTest, ALineTakesNoPixelBeyondWhatItStandsFor) {
  constexpr double kRim = 1.75;  // how far a stroke's ragged rim runs past the pen
  constexpr double kPosition = 0.01;  // the run hands positions out in 1/1024 px
  struct Case {
    std::string name;
    BitPicture page;
    std::vector<std::array<double, 5>> lines;
    double pen;
    bool whole;  // the stroke within the pen and a pixel all taken; else 90 % of the page
  };
  std::vector<Case> cases;
  for (const double pen : {2.5, 4.0, 6.0}) {
    for (const double degrees : {0.0, 17.0, 30.0, 45.0, 62.0, 80.0, 121.0}) {
      for (const double shift : {0.0, 0.3, 0.5}) {
        const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = std::sin(a);
        const double cx = 100 + shift, cy = 50 + shift / 2, half = 12;
        const std::array<double, 5> line{cx - ux * half, cy - uy * half, cx + ux * half,
                                         cy + uy * half, pen};
        BitPicture page(kRows, kColumns);
        Ink(page, line[0], line[1], line[2], line[3], pen + 2 * kRim);
        // The rim past the margin every other pixel, as a scan leaves it ragged.
        for (int y = 0; y < kRows; ++y) {
          for (int x = 0; x < kColumns; ++x) {
            if ((x + y) % 2 == 0 && ToSegment(x, y, line) > pen / 2 + 1) page.set(x, y, 0);
          }
        }
        cases.push_back({"pen " + std::to_string(pen) + " at " + std::to_string(degrees) +
                             " degrees, shifted " + std::to_string(shift),
                         page, {line}, pen, true});
      }
    }
  }
  // A wave of a 1.5 px pen whose lines (pen 2.2) end 4 px short of each crest's tip, half a
  // pixel left of the stroke.
  for (const double period : {6.0, 7.0, 8.0}) {
    const UprightWave wave{period, 20};
    cases.push_back({"wave of period " + std::to_string(period), wave.Inked(12, 1.5),
                     wave.Lines(12,
                                [&](int, std::array<double, 4> side) {
                                  const auto [x0, y0, x1, y1] = side;
                                  const double length = std::hypot(x1 - x0, y1 - y0);
                                  const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
                                  return std::array{x0 + 4 * ux - 0.5, y0 + 4 * uy,
                                                    x1 - 4 * ux - 0.5, y1 - 4 * uy, 2.2};
                                }),
                     2.2, false});
  }
  for (const Case& c : cases) {
    const BitPicture taken = TakenByLines(c.page, c.lines);
    int far = 0, kept = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const double d = ToNearest(x, y, c.lines);
        far += taken.at(x, y) && d > c.pen / 2 + 1.5 + kPosition;
        kept += c.page.at(x, y) && !taken.at(x, y) && d <= c.pen / 2 + 1;
      }
    }
    EXPECT_EQ(far, 0) << c.name;
    if (c.whole) {
      EXPECT_EQ(kept, 0) << c.name;
    } else {
      EXPECT_GE(double(taken.blackCount()), 0.9 * double(c.page.blackCount())) << c.name;
    }
  }
}

}  // namespace rastedit_conversion_footprint_test
