// The dragged shapes by scripted drags: what each jig hands back, the preview the host shows at
// the end, which samples the samplers answer "no change" for (their memories last from one drag
// to the next), and the same shapes under a turned user coordinate system.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "frame/jigs.h"
#include "platform/host/database/database.h"
#include "platform/host/editor/jig.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_jig_test {

namespace {

constexpr int kNoChange = ZcEdJig::kNoChange;
constexpr int kNormal = ZcEdJig::kNormal;

class JigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    zcdbHostApplicationServices()->setWorkingDatabase(&db_);
  }
  void TearDown() override {
    jovhost::ClearAnswers();
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  static void Samples(std::initializer_list<const wchar_t*> samples) {
    for (const wchar_t* sample : samples) jovhost::QueueAnswer("drag", sample);
  }
  static std::vector<int> Answers() { return jovhost::LastDrag().samplerAnswers; }
  static std::string Preview() {
    const std::wstring& text = jovhost::LastDrag().preview;
    return std::string(text.begin(), text.end());
  }

  ZcDbDatabase db_{true};
  TranscriptCapture transcript_;
};

void ExpectCorner(const geoPoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST_F(JigTest, ArcThroughThreePointsAndItsSharedMemory) {
  const double first[2] = {1, 0}, second[2] = {0, 1};
  geoArc arc{};
  {
    Samples({L"0,-1", L"0,-1"});
    jovhost::ScopedAnswers pick({L"-1,0"});
    ASSERT_EQ(JigArc(first, second, L"End: ", arc), 1);
  }
  EXPECT_NEAR(arc.cx, 0, 1e-12);
  EXPECT_NEAR(arc.cy, 0, 1e-12);
  EXPECT_NEAR(arc.radius, 1, 1e-12);
  EXPECT_NEAR(arc.startAngle, 0, 1e-12);
  EXPECT_NEAR(arc.endAngle, std::numbers::pi, 1e-12);
  // The same cursor position twice: the second sample changes nothing.
  EXPECT_EQ(Answers(), (std::vector<int>{kNormal, kNoChange, kNormal}));
  EXPECT_EQ(jovhost::LastDrag().userInputControls, 224);
  EXPECT_EQ(Preview(), "ARC centre (0,0) radius 1 angles 0 3.14159 colour 256 ltscale 1");
  {
    // A point typed where the last drag ended answers no change, yet it is the point picked:
    // the arc is made from it.
    arc = geoArc{};
    jovhost::ScopedAnswers pick({L"-1,0"});
    ASSERT_EQ(JigArc(first, second, L"End: ", arc), 1);
    EXPECT_EQ(Answers(), (std::vector<int>{kNoChange}));
    EXPECT_NEAR(arc.radius, 1, 1e-12);
    EXPECT_NEAR(arc.endAngle, std::numbers::pi, 1e-12);
  }
  {
    // The next drag starts where the last one ended: no change. A cursor in line with the two
    // given points makes no arc, whatever the input said, and the preview keeps its arc.
    Samples({L"-1,0", L"2,-1", L"-0.6,0.8"});
    jovhost::ScopedAnswers pick({L"3,-2"});
    ASSERT_EQ(JigArc(first, second, L"End: ", arc), 1);
  }
  EXPECT_EQ(Answers(), (std::vector<int>{kNoChange, kNoChange, kNormal, kNoChange}));
  EXPECT_NEAR(arc.radius, 1, 1e-12);
  EXPECT_NEAR(arc.endAngle, std::atan2(0.8, -0.6), 1e-12);
  {
    // Picked where that drag ended, in line with the given points: no arc.
    jovhost::ScopedAnswers pick({L"3,-2"});
    EXPECT_EQ(JigArc(first, second, L"End: ", arc), 0);
  }
  // Enter ends the drag without an arc.
  jovhost::ScopedAnswers enter({L""});
  EXPECT_EQ(JigArc(first, second, L"End: ", arc), 0);
  EXPECT_EQ(jovhost::LastDrag().result, ZcEdJig::kNull);
}

TEST_F(JigTest, CircleOnADiameter) {
  const double point[2] = {0, 0};
  geoCircle circle{};
  {
    Samples({L"4,0"});
    jovhost::ScopedAnswers pick({L"10,0"});
    ASSERT_EQ(JigCircleAtCenter(L"Other end: ", point, circle), 1);
  }
  EXPECT_EQ(circle.cx, 5);
  EXPECT_EQ(circle.cy, 0);
  EXPECT_EQ(circle.radius, 5);
  EXPECT_EQ(Preview(), "CIRCLE centre (5,0) radius 5 colour 256 ltscale 1");
  {
    // The cursor on the given point: the centre is the point and the radius stays as built.
    const double other[2] = {3, 3};
    jovhost::ScopedAnswers pick({L"3,3"});
    ASSERT_EQ(JigCircleAtCenter(L"Other end: ", other, circle), 1);
    EXPECT_EQ(circle.cx, 3);
    EXPECT_EQ(circle.cy, 3);
    EXPECT_EQ(circle.radius, 0.025);
  }
  {
    // A first sample where the previous circle drag ended answers no change.
    Samples({L"3,3", L"3,5"});
    jovhost::ScopedAnswers cancel({L"^C"});
    EXPECT_EQ(JigCircleAtCenter(L"Other end: ", point, circle), 0);
    EXPECT_EQ(Answers(), (std::vector<int>{kNoChange, kNormal, ZcEdJig::kCancel}));
  }
  {
    // Picked where the cancelled drag's cursor was: no change answered, the circle still made.
    jovhost::ScopedAnswers pick({L"3,5"});
    ASSERT_EQ(JigCircleAtCenter(L"Other end: ", point, circle), 1);
    EXPECT_EQ(Answers(), (std::vector<int>{kNoChange}));
    EXPECT_EQ(circle.cx, 1.5);
    EXPECT_EQ(circle.cy, 2.5);
    EXPECT_NEAR(circle.radius, std::hypot(3, 5) / 2, 1e-12);
  }
}

TEST_F(JigTest, CircleByRadiusRemembersTheLastRadiusAcrossDrags) {
  geoCircle circle{};
  {
    // The remembered radius lives as long as the process: a first drag sets it to 1, whatever
    // drags ran before this test.
    Samples({L"1"});
    jovhost::ScopedAnswers answers({L"0,0", L"1"});
    ASSERT_EQ(JigCircleFromPoint(L"Centre: ", L"Radius: ", circle), 1);
  }
  {
    Samples({L"4", L"4"});
    jovhost::ScopedAnswers answers({L"2,3", L"6,3"});
    ASSERT_EQ(JigCircleFromPoint(L"Centre: ", L"Radius: ", circle), 1);
  }
  EXPECT_EQ(circle.cx, 2);
  EXPECT_EQ(circle.cy, 3);
  EXPECT_EQ(circle.radius, 4);
  // The first 4 differs from the remembered 1; the repeated 4 and the picked point at distance 4
  // change nothing.
  EXPECT_EQ(Answers(), (std::vector<int>{kNormal, kNoChange, kNoChange}));
  {
    Samples({L"4", L"2.5"});
    jovhost::ScopedAnswers answers({L"0,0", L"7"});
    ASSERT_EQ(JigCircleFromPoint(L"Centre: ", L"Radius: ", circle), 1);
  }
  EXPECT_EQ(Answers(), (std::vector<int>{kNoChange, kNormal, kNormal}));
  EXPECT_EQ(circle.radius, 7);
  geoCircle untouched{1, 2, 3};
  EXPECT_EQ(JigCircleFromPoint(nullptr, L"Radius: ", untouched), 0);
  EXPECT_EQ(untouched.radius, 3);
}

TEST_F(JigTest, RotatedRectangleKeepsItsSidePerpendicular) {
  ASSERT_EQ(db_.setCeltscale(2.5), Zcad::eOk);
  geoPoint corners[4] = {{0, 0}, {3, 4}, {}, {}};
  {
    Samples({L"7,7", L"7,7"});
    jovhost::ScopedAnswers pick({L"-1,10"});
    ASSERT_EQ(JigRotatedRectangle(corners, L"Width: "), 1);
  }
  ExpectCorner(corners[0], 0, 0);
  ExpectCorner(corners[1], 3, 4);
  ExpectCorner(corners[2], -2.44, 8.08);
  ExpectCorner(corners[3], -5.44, 4.08);
  EXPECT_EQ(Answers(), (std::vector<int>{kNormal, kNoChange, kNormal}));
  EXPECT_EQ(jovhost::LastDrag().userInputControls, 96);
  EXPECT_EQ(jovhost::LastDrag().cursor, ZcEdJig::kCrosshair);
  EXPECT_EQ(Preview(),
            "LWPOLYLINE closed (0,0) (3,4) (-2.44,8.08) (-5.44,4.08) normal (0,0,1) colour 256 "
            "ltscale 2.5");
}

TEST_F(JigTest, CentreRectangleIsSymmetricAboutItsLine) {
  geoPoint corners[4] = {{0, 0}, {10, 0}, {}, {}};
  {
    jovhost::ScopedAnswers pick({L"12,3"});
    ASSERT_EQ(JigCenterRectangle(corners, L"Half width: "), 1);
  }
  ExpectCorner(corners[0], 0, -3);
  ExpectCorner(corners[1], 10, -3);
  ExpectCorner(corners[2], 10, 3);
  ExpectCorner(corners[3], 0, 3);
}

TEST_F(JigTest, MovedRectangleFollowsTheCursorFromItsFirstSample) {
  geoPoint corners[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const double first[2] = {0, 0};
  double point[2] = {0, 0};
  {
    // The first sample is where the cursor is taken to start; the rectangle moves by what the
    // cursor moves after it.
    Samples({L"1,1", L"1,1"});
    jovhost::ScopedAnswers pick({L"5,4"});
    ASSERT_EQ(JigRectangle(corners, first, point, L"Place: "), 1);
  }
  EXPECT_EQ(Answers(), (std::vector<int>{kNormal, kNoChange, kNormal}));
  ExpectCorner(corners[0], 4, 3);
  ExpectCorner(corners[1], 6, 3);
  ExpectCorner(corners[2], 6, 5);
  ExpectCorner(corners[3], 4, 5);
  EXPECT_EQ(point[0], 5);
  EXPECT_EQ(point[1], 4);
  jovhost::ScopedAnswers cancel({L"^C"});
  EXPECT_EQ(JigRectangle(corners, first, point, L"Place: "), 0);
  ExpectCorner(corners[0], 4, 3);
}

// The user system turned a quarter turn: a point (X, Y) of the world is (Y, -X) in it.
TEST_F(JigTest, ShapesUnderATurnedUserSystemAreTheWorldShapesTurned) {
  ASSERT_EQ(db_.setUcsAxes(ZcGeVector3d(0, 1, 0), ZcGeVector3d(-1, 0, 0)), Zcad::eOk);
  geoPoint corners[4] = {{0, 0}, {4, -3}, {}, {}};
  {
    jovhost::ScopedAnswers pick({L"10,1"});
    ASSERT_EQ(JigRotatedRectangle(corners, L"Width: "), 1);
  }
  ExpectCorner(corners[2], 8.08, 2.44);
  ExpectCorner(corners[3], 4.08, 5.44);
  // The preview lies in the world.
  EXPECT_EQ(Preview(),
            "LWPOLYLINE closed (0,0) (3,4) (-2.44,8.08) (-5.44,4.08) normal (0,0,1) colour 256 "
            "ltscale 1");
  const double first[2] = {0, -1}, second[2] = {1, 0};  // world (1, 0) and (0, 1)
  geoArc arc{};
  {
    jovhost::ScopedAnswers pick({L"0,1"});  // world (-1, 0)
    ASSERT_EQ(JigArc(first, second, L"End: ", arc), 1);
  }
  EXPECT_NEAR(arc.cx, 0, 1e-12);
  EXPECT_NEAR(arc.cy, 0, 1e-12);
  // World angles 0 to pi are -pi/2 to pi/2 in the turned system.
  EXPECT_NEAR(arc.startAngle, 1.5 * std::numbers::pi, 1e-12);
  EXPECT_NEAR(arc.endAngle, 0.5 * std::numbers::pi, 1e-12);
  const double end[2] = {2, 0};  // world (0, 2)
  geoCircle circle{};
  {
    jovhost::ScopedAnswers pick({L"2,4"});  // world (-4, 2)
    ASSERT_EQ(JigCircleAtCenter(L"Other end: ", end, circle), 1);
  }
  EXPECT_NEAR(circle.cx, 2, 1e-12);
  EXPECT_NEAR(circle.cy, 2, 1e-12);
  EXPECT_NEAR(circle.radius, 2, 1e-12);
}

}  // namespace

}  // namespace frame_jig_test
