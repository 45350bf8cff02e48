// JOFFSET: the copy of a line worked out on its own for lines near an axis and at an angle, by a
// distance and through a point; and the command on the figure sheet: the distance prompt, lines
// copied, arcs and circles drawn anew, offsets that would collapse a figure asked again.
#include <cmath>
#include <numbers>

#include "commands/offset_command.h"
#include "frame/life_cycle.h"
#include "platform/host/editor/script_session.h"
#include "rasterize/raster_selection.h"
#include "tests/change_commands/figure_fixture.h"

namespace change_commands_offset_command_test {

namespace {

using jovhost::ScopedAnswers;

TEST(LineOffsetTest, ByDistanceTowardsTheSide) {
  const double dp = 7;
  const double k = dp / std::numbers::sqrt2;
  const struct {
    const char* name;
    geoLine line;
    geoPoint side;
    double dx, dy;
  } cases[] = {
      {"near horizontal, side below", {0, 50, 100, 52}, {50, 80}, 0, dp},
      {"near horizontal, side above", {0, 50, 100, 52}, {50, 10}, 0, -dp},
      {"near vertical, side right", {50, 0, 52, 100}, {80, 50}, dp, 0},
      {"near vertical, side left", {50, 0, 52, 100}, {10, 50}, -dp, 0},
      {"rising on the grid, side up right", {0, 0, 100, 100}, {100, 0}, k, -k},
      {"rising on the grid, side down left", {0, 0, 100, 100}, {0, 100}, -k, k},
      {"falling on the grid, side down right", {0, 100, 100, 0}, {100, 100}, k, k},
      {"falling, drawn the other way", {100, 0, 0, 100}, {0, 0}, -k, -k},
      {"side point on the line", {0, 0, 100, 100}, {50, 50}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LineOffset copy = LineOffsetByDistance(c.line, c.side, dp);
    EXPECT_EQ(copy.from.x, c.line.x1);
    EXPECT_EQ(copy.from.y, c.line.y1);
    EXPECT_NEAR(copy.to.x - copy.from.x, c.dx, 1e-9);
    EXPECT_NEAR(copy.to.y - copy.from.y, c.dy, 1e-9);
  }
}

TEST(LineOffsetTest, ThroughAPointTheCopyReachesThePoint) {
  const struct {
    const char* name;
    geoLine line;
    geoPoint through;
    geoPoint foot;
  } cases[] = {
      {"vertical", {50, 0, 50, 100}, {80, 40}, {50, 40}},
      {"vertical, point left", {50, 0, 50, 100}, {20, 40}, {50, 40}},
      {"horizontal, point above", {0, 50, 100, 50}, {30, 20}, {30, 50}},
      {"horizontal, point below", {0, 50, 100, 50}, {30, 90}, {30, 50}},
      {"at an angle", {0, 0, 100, 100}, {100, 0}, {50, 50}},
      {"at an angle, other side", {0, 100, 100, 0}, {100, 100}, {50, 50}},
      // The foot falls on the line's second point: the direction still comes from the line.
      {"foot on the second point", {0, 0, 100, 100}, {200, 0}, {100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LineOffset copy = LineOffsetThroughPoint(c.line, c.through);
    EXPECT_NEAR(copy.from.x, c.foot.x, 1e-9);
    EXPECT_NEAR(copy.from.y, c.foot.y, 1e-9);
    EXPECT_NEAR(copy.to.x, c.through.x, 1e-9);
    EXPECT_NEAR(copy.to.y, c.through.y, 1e-9);
  }
}

class OffsetCommandTest : public FigureSheetTest {
 protected:
  void SetUp() override {
    FigureSheetTest::SetUp();
    if (IsSkipped()) return;
    LastOffsetDistance = -1;
    LastOffsetMode = kSelectLine;
  }

  // The sheet with the horizontal line's pixels between the picked columns 40 and 160 (the
  // part the engine finds) ORed in again, moved by (dx, dy).
  static void AddLineMoved(BitPicture& picture, int dx, int dy) {
    for (int r = 59; r <= 61; ++r)
      for (int c = 40; c <= 160; ++c) picture.set(c + dx, r + dy, 1);
  }
  BitPicture WithLineMoved(int dx, int dy) const {
    BitPicture result = sheet;
    AddLineMoved(result, dx, dy);
    return result;
  }
};

TEST_F(OffsetCommandTest, FirstRunEnterChoosesThroughAndTheLineIsCopiedThroughThePoint) {
  {
    ScopedAnswers answers({L"", At({40, 60.5}), At({160, 60.5}), At({100, 100.5}), L""});
    EXPECT_EQ(CmdJOFFSET(), 1);
  }
  const std::string text = transcript.take();
  EXPECT_NE(text.find("Offset distance or [Through] <Through>: "), std::string::npos) << text;
  EXPECT_NE(text.find("Through point: "), std::string::npos);
  EXPECT_TRUE(SamePixels(EnginePixels(), WithLineMoved(0, 40)));
  EXPECT_EQ(LastOffsetDistance, -1);
}

TEST_F(OffsetCommandTest, StoredDistanceIsOfferedAndEnterKeepsIt) {
  LastOffsetDistance = 12;
  {
    // Two copies: below the line, then above it.
    ScopedAnswers answers({L"", At({40, 60.5}), At({160, 60.5}), At({100, 100}), At({40, 60.5}), At({160, 60.5}),
                           At({100, 20}), L""});
    EXPECT_EQ(CmdJOFFSET(), 1);
  }
  const std::string text = transcript.take();
  EXPECT_NE(text.find("Offset distance or [Through] <12.0000>: "), std::string::npos) << text;
  EXPECT_NE(text.find("Side to offset to: "), std::string::npos);
  BitPicture expected = WithLineMoved(0, 12);
  AddLineMoved(expected, 0, -12);
  EXPECT_TRUE(SamePixels(EnginePixels(), expected));
  EXPECT_EQ(LastOffsetDistance, 12);
}

TEST_F(OffsetCommandTest, CircleInnerOffsetNotSmallerThanTheRadiusIsAskedAgain) {
  {
    ScopedAnswers answers({L"25", L"C", At({210, 140}), At({190, 120}), At({170, 140}), At({190, 140}),
                           At({250, 140}), L""});
    EXPECT_EQ(CmdJOFFSET(), 1);
  }
  const std::string text = transcript.take();
  EXPECT_NE(text.find("The offset would leave no circle: give another point."), std::string::npos) << text;
  // Outside: 25 further out, drawn with the stroke width found.
  EXPECT_TRUE(Covers(CircleFigure(kCircleCentre, kCircleRadius + 25)));
  EXPECT_EQ(LastOffsetMode, kSelectCircle);
}

TEST_F(OffsetCommandTest, ArcThroughAPointTooNearItsCentreIsAskedAgain) {
  {
    ScopedAnswers answers({L"T", L"A", At({105, 150}), At({80, 125}), At({55, 150}), At({83, 154}),
                           At({80, 110}), L"^C"});
    EXPECT_EQ(CmdJOFFSET(), 0);
  }
  const std::string text = transcript.take();
  EXPECT_NE(text.find("The offset would leave no circle: give another point."), std::string::npos) << text;
  // The arc keeps its centre and span with the radius through the point.
  EXPECT_TRUE(Covers(ArcFigure(kArcCentre, 40, 0, std::numbers::pi)));
}

TEST_F(OffsetCommandTest, CircleThroughAPointTakesTheCentreFoundOnTheRaster) {
  // The three points describe a circle 2 pixels right of the raster circle; the through point is
  // 50 from the described centre.
  {
    ScopedAnswers answers({L"T", L"C", At({212, 140}), At({192, 120}), At({172, 140}), At({192, 190}), L""});
    EXPECT_EQ(CmdJOFFSET(), 1);
  }
  transcript.take();
  EXPECT_TRUE(Covers(CircleFigure(kCircleCentre, 50)));
  // The new circle's leftmost and rightmost pixels lie evenly about the raster circle's centre.
  const BitPicture now = EnginePixels();
  int left = kWidth, right = -1;
  for (int r = 130; r < 150; ++r)
    for (int c = 0; c < kWidth; ++c)
      if (now.at(c, r) && !sheet.at(c, r) && (c < 160 || c > 220)) left = std::min(left, c), right = std::max(right, c);
  EXPECT_NEAR((left + right + 1) / 2.0, kCircleCentre.x, 1.0);
}

TEST_F(OffsetCommandTest, EscapeAtTheSidePointDropsThePick) {
  {
    ScopedAnswers answers({L"8", At({40, 60.5}), At({160, 60.5}), L"^C"});
    EXPECT_EQ(CmdJOFFSET(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), sheet));
  // Escape at the distance ends the command before any shape.
  ScopedAnswers answers({L"^C"});
  EXPECT_EQ(CmdJOFFSET(), 0);
  EXPECT_EQ(LastOffsetDistance, 8);
}

TEST_F(OffsetCommandTest, APickThatFindsNothingEndsTheCommand) {
  {
    ScopedAnswers answers({L"8", At({40, 30.5}), At({160, 30.5})});
    EXPECT_EQ(CmdJOFFSET(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), sheet));
}

}  // namespace

}  // namespace change_commands_offset_command_test
