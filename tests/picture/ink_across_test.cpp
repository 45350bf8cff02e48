// The one reader of the ink across a line: a table of generated profiles with their runs stated
// by hand (a stroke read whole, cut by the reach, at the picture's edge, a gap in a run, slanted
// directions, a pixel-thin run at 45 degrees), and every answer held against a plain reading of
// each look on random pictures, reaches and directions (the word of looks, the long loop, the
// remembered pixel and the walks outwards must all answer as the looks read one by one do).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "raster/picture/ink_across.h"
#include "tests/support/picture_model.h"

namespace picture_ink_across_test {

namespace {

using End = InkRunEnd;

struct Picture {
  TPicture* picture;
  explicit Picture(const BitPicture& model) : picture(MakePicture(model)) {}
  ~Picture() { FreeTPicture(picture); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
};

void FillBox(BitPicture& m, std::uint32_t x1, std::uint32_t y1, std::uint32_t x2,
             std::uint32_t y2) {
  for (std::uint32_t y = y1; y <= y2; ++y) {
    for (std::uint32_t x = x1; x <= x2; ++x) m.set(x, y, 1);
  }
}

std::vector<InkRun> ReadInkRuns(const TPicture* p, double x, double y, double ax, double ay,
                           double reach) {
  std::vector<InkRun> runs;
  InkAcrossRuns(p, x, y, ax, ay, reach, [&](const InkRun& r) { runs.push_back(r); });
  return runs;
}

std::string Describe(const std::vector<InkRun>& runs) {
  const auto end = [](End e) {
    return e == End::kWhite ? "white" : e == End::kReach ? "reach" : "edge";
  };
  std::string s;
  for (const InkRun& r : runs) {
    s += "[" + std::to_string(r.first) + " " + end(r.before) + ", " + std::to_string(r.last) +
         " " + end(r.after) + "] ";
  }
  return s;
}

// The looks read one by one, as the convention states them: look k at -reach + k / 2, black
// where the nearest pixel centre (halves away from zero) is black inside the picture.
struct PlainLooks {
  std::vector<double> offsets;
  std::vector<bool> black, inside;
};

PlainLooks ReadPlainly(const BitPicture& m, double x, double y, double ax, double ay,
                       double reach) {
  PlainLooks looks;
  if (reach < 0) return looks;
  const int count = int(std::floor(4 * reach)) + 1;
  for (int k = 0; k < count; ++k) {
    const double d = -reach + 0.5 * k, px = x + ax * d, py = y + ay * d;
    const bool in = px > -0.5 && py > -0.5 && px < m.columns - 0.5 && py < m.rows - 0.5;
    looks.offsets.push_back(d);
    looks.inside.push_back(in);
    looks.black.push_back(in && m.at(std::uint32_t(std::round(px)), std::uint32_t(std::round(py))));
  }
  return looks;
}

std::vector<InkRun> PlainRuns(const PlainLooks& l) {
  std::vector<InkRun> runs;
  const int count = int(l.black.size());
  const auto end = [&](int k, int way) {
    if (k + way < 0 || k + way >= count) return End::kReach;
    return l.inside[std::size_t(k + way)] ? End::kWhite : End::kPictureEdge;
  };
  for (int k = 0; k < count; ++k) {
    if (!l.black[std::size_t(k)]) continue;
    const int first = k;
    while (k + 1 < count && l.black[std::size_t(k + 1)]) ++k;
    runs.push_back({l.offsets[std::size_t(first)], l.offsets[std::size_t(k)], end(first, -1),
                    end(k, 1)});
  }
  return runs;
}

bool Same(const InkRun& a, const InkRun& b) {
  return a.first == b.first && a.last == b.last && a.before == b.before && a.after == b.after;
}

// The same but for the rounding of offsets written in decimals.
bool Near(const InkRun& a, const InkRun& b) {
  return std::fabs(a.first - b.first) < 1e-9 && std::fabs(a.last - b.last) < 1e-9 &&
         a.before == b.before && a.after == b.after;
}

}  // namespace

TEST(InkAcross, GeneratedProfilesReadAsStated) {
  // 96 x 80: a stroke five pixels wide (columns 10-14), one at the left edge (0-3), two strokes
  // with a one-pixel gap (40-42, 44-46), a pixel-thin line at 45 degrees (x = y, 50-79) and a
  // wide bar (columns 60-95, rows 0-9) for reaches beyond a word of looks.
  BitPicture m(80, 96);
  FillBox(m, 10, 0, 14, 79);
  FillBox(m, 0, 30, 3, 49);
  FillBox(m, 40, 0, 42, 29);
  FillBox(m, 44, 0, 46, 29);
  for (std::uint32_t i = 50; i < 80; ++i) m.set(i, i, 1);
  FillBox(m, 60, 0, 95, 9);
  const Picture p(m);
  const double s = std::sqrt(0.5);
  struct Case {
    const char* what;
    double x, y, ax, ay, reach;
    std::vector<InkRun> runs;
  };
  const Case cases[] = {
      // A look halfway between two pixels reads the one farther from zero: pixel 10 at -2.5.
      {"a stroke read whole", 12, 20, 1, 0, 5, {{-2.5, 2, End::kWhite, End::kWhite}}},
      {"the reach cuts it both ways", 12, 20, 1, 0, 1.5, {{-1.5, 1.5, End::kReach, End::kReach}}},
      {"the reach cuts one side", 11, 20, 1, 0, 3, {{-1.5, 3, End::kWhite, End::kReach}}},
      {"read against the direction", 12, 20, -1, 0, 5, {{-2, 2.5, End::kWhite, End::kWhite}}},
      // The look at -1.5 stands on the picture's edge, x = -0.5: outside.
      {"at the picture's edge", 1, 40, 1, 0, 4, {{-1, 2, End::kPictureEdge, End::kWhite}}},
      // The look halfway between pixels 42 and 43 reads 43: the gap takes it too.
      {"a gap in a run", 43, 10, 1, 0, 4,
       {{-3.5, -1, End::kWhite, End::kWhite}, {0.5, 3, End::kWhite, End::kWhite}}},
      // A reach of no whole steps: the looks start at -2.8 and never stand on the point.
      {"a reach of no whole steps", 12, 20, 1, 0, 2.8, {{-2.3, 2.2, End::kWhite, End::kWhite}}},
      // Across the thin line at 45 degrees: the looks at +-0.5 round onto its own pixel.
      {"a pixel-thin run across at 45 degrees", 60, 60, s, -s, 3,
       {{-0.5, 0.5, End::kWhite, End::kWhite}}},
      {"the thin run read level", 60, 60, 1, 0, 3, {{-0.5, 0, End::kWhite, End::kWhite}}},
      {"the stroke slanted across", 12, 40, 0.8, 0.6, 5, {{-3, 3, End::kWhite, End::kWhite}}},
      // 81 looks: beyond a word.
      {"a long reach", 78, 5, 1, 0, 20, {{-18.5, 17, End::kWhite, End::kPictureEdge}}},
      {"white all across", 30, 40, 1, 0, 4, {}},
      {"no reach", 12, 20, 1, 0, -1, {}},
  };
  for (const Case& c : cases) {
    const auto runs = ReadInkRuns(p.picture, c.x, c.y, c.ax, c.ay, c.reach);
    bool same = runs.size() == c.runs.size();
    for (std::size_t i = 0; same && i < runs.size(); ++i) same = Near(runs[i], c.runs[i]);
    EXPECT_TRUE(same) << c.what << ": read " << Describe(runs) << " for " << Describe(c.runs);
  }
  // The answers over the profile: the run through the point, the nearest run, the nearest look.
  const auto through = InkAcrossRunThrough(p.picture, 11, 20, 1, 0, 3);
  ASSERT_TRUE(through);
  EXPECT_TRUE(Same(*through, {-1.5, 3, End::kWhite, End::kReach}));
  EXPECT_TRUE(through->Cut());
  EXPECT_FALSE(InkAcrossRunThrough(p.picture, 43, 10, 1, 0, 4));
  const auto nearest =
      InkAcrossNearestRun(p.picture, 43, 10, 1, 0, 4, [](const InkRun&) { return true; });
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->first, 0.5);
  EXPECT_EQ(nearest->Off(), 0.5);
  const auto before =
      InkAcrossNearestRun(p.picture, 43, 10, 1, 0, 4, [](const InkRun& r) { return r.last < 0; });
  ASSERT_TRUE(before);
  EXPECT_EQ(before->Middle(), -2.25);
  EXPECT_EQ(InkAcrossNearestLook(p.picture, 43, 10, 1, 0, 4), 0.5);
  EXPECT_EQ(InkAcrossNearestLook(p.picture, 12, 20, 1, 0, 4), 0.0);
  EXPECT_EQ(InkAcrossNearestLook(p.picture, 30, 40, 1, 0, 4), std::nullopt);
  EXPECT_EQ(InkWholeSteps(2.3), 2.0);
  EXPECT_EQ(InkWholeSteps(2.5), 2.5);
}

TEST(InkAcross, AnswersAsTheLooksReadOneByOne) {
  // 70 columns and 66 rows: neither a whole number of tiles; random blocks white, black, sparse
  // and dense, so that neighbouring looks differ often and whole tiles are held as such.
  std::mt19937 random(7);
  const BitPicture m = RandomBlockPicture(66, 70, random);
  const Picture p(m);
  std::uniform_real_distribution<double> place(-3, 73), angle(0, 2 * 3.141592653589793);
  std::uniform_real_distribution<double> reach(-0.5, 24);
  int runsSeen = 0;
  for (int i = 0; i < 4000; ++i) {
    const double x = place(random), y = place(random), a = angle(random);
    // Level, plumb and 45-degree directions as often as any other.
    const double turn = i % 4 == 0 ? std::round(a / (3.141592653589793 / 4)) *
                                         (3.141592653589793 / 4)
                                   : a;
    const double ax = std::cos(turn), ay = std::sin(turn);
    const double r = i % 3 == 0 ? InkWholeSteps(reach(random)) : reach(random);
    const PlainLooks looks = ReadPlainly(m, x, y, ax, ay, r);
    const std::vector<InkRun> plain = PlainRuns(looks);
    const auto runs = ReadInkRuns(p.picture, x, y, ax, ay, r);
    const std::string where = "at " + std::to_string(x) + ", " + std::to_string(y) + " along " +
                              std::to_string(ax) + ", " + std::to_string(ay) + " reach " +
                              std::to_string(r);
    ASSERT_EQ(runs.size(), plain.size()) << where;
    for (std::size_t k = 0; k < runs.size(); ++k)
      ASSERT_TRUE(Same(runs[k], plain[k])) << where << ": " << Describe(runs) << Describe(plain);
    runsSeen += int(runs.size());
    // The run through the point holds the look on it or both looks beside it.
    std::optional<InkRun> through;
    for (const InkRun& run : plain) {
      if (run.first <= 0 && run.last >= 0) through = run;
    }
    const auto read = InkAcrossRunThrough(p.picture, x, y, ax, ay, r);
    ASSERT_EQ(read.has_value(), through.has_value()) << where;
    if (read) {
      ASSERT_TRUE(Same(*read, *through)) << where;
    }
    // The nearest look: least distance, the one against the direction on a tie.
    std::optional<double> nearest;
    for (std::size_t k = 0; k < looks.offsets.size(); ++k) {
      const double d = looks.offsets[k];
      if (looks.black[k] && (!nearest || std::fabs(d) < std::fabs(*nearest))) nearest = d;
    }
    ASSERT_EQ(InkAcrossNearestLook(p.picture, x, y, ax, ay, r), nearest) << where;
    ASSERT_EQ(InkAcrossAny(p.picture, x, y, ax, ay, r), !plain.empty()) << where;
  }
  EXPECT_GT(runsSeen, 4000);
}

}  // namespace picture_ink_across_test
