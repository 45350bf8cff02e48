// The vector clean-up commands on small drawings of lines, circles, arcs, polylines and solids:
// entities are read back from the drawing, the host commands typed from the host's journal.
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "commands/vector_cleanup.h"
#include "frame/database_utilities.h"
#include "frame/dcl_dialogs.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/host_command_journal.h"
#include "platform/host/editor/host_commands.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "tests/image/image_fixtures.h"

namespace commands_vector_cleanup_test {

namespace {

using jovhost::ScopedAnswers;

// Pairs the name used to read an entity back with the text that picks it in a command's answers.
// Only Made fills the handle; an Entity filled straight from zcdbEntLast or zcdbGetZdsName has an
// empty one and cannot serve as a pick.
struct Entity {
  zds_name name = {0, 0};
  std::wstring handle;
};

// Radians per degree: multiply to get radians, divide to get degrees.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

class VectorCleanupTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    // The journal and the queued answers are reached through free functions, not owned by the
    // fixture, so each test starts by emptying both; otherwise the exact counts below could
    // include another test's commands.
    jovhost::ClearHostCommandJournal();
    jovhost::ClearAnswers();
    // These two values are what the tests look for after a command, to see that it put back
    // whatever it changed while running.
    Set(L"OSMODE", L"4133");
    Set(L"FILLETRAD", L"0.5");
  }
  void TearDown() override {
    jovhost::ClearAnswers();
    ImageDrawingTest::TearDown();
  }

  // The assertion returns from Set alone, so a variable that cannot be set marks the test as
  // failed but SetUp still goes on.
  static void Set(const wchar_t* name, const wchar_t* value) {
    std::string error;
    ASSERT_TRUE(jovhost::SetSysVarFromText(name, value, error)) << error;
  }

  // Makes the entity and takes over the list: it is released here, so callers pass a fresh one and
  // never use it again. zcdbEntLast must follow at once, while the new entity is still the last
  // one. The first word of the name becomes the handle text in hexadecimal, so 26 gives #1A.
  static Entity Made(resbuf* list) {
    Entity made;
    EXPECT_EQ(zcdbEntMake(list), RTNORM);
    zcutRelRb(list);
    EXPECT_EQ(zcdbEntLast(made.name), RTNORM);
    wchar_t text[32];
    std::swprintf(text, 32, L"#%llX", static_cast<unsigned long long>(made.name[0]));
    made.handle = text;
    return made;
  }
  static Entity Line(double x1, double y1, double x2, double y2) {
    const double a[3] = {x1, y1, 0}, b[3] = {x2, y2, 0};
    // RTDXF0 marks the entity type because a plain 0 ends the argument list, as the last argument
    // does here.
    return Made(zcutBuildList(RTDXF0, L"LINE", 10, a, 11, b, 0));
  }
  static Entity Circle(double x, double y, double r) {
    const double c[3] = {x, y, 0};
    return Made(zcutBuildList(RTDXF0, L"CIRCLE", 10, c, 40, r, 0));
  }

  // A real group, or a point group's coordinate k, of the entity's list; NaN when missing.
  static double Group(const Entity& e, int code, int k = -1) {
    resbuf* list = zcdbEntGet(e.name);
    // NaN equals nothing, itself included, so a missing group fails an equality check instead of
    // passing as a plausible 0.
    double value = std::nan("");
    // The loop does not stop at the first match, so the last group with the code wins. For group
    // 10 of a lightweight polyline, that would be its last vertex.
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
      if (rb->restype == code) value = k < 0 ? rb->resval.rreal : rb->resval.rpoint[k];
    zcutRelRb(list);
    return value;
  }
  // Gives -1 when the group is missing, and the last one when it repeats.
  static int ShortGroup(const Entity& e, int code) {
    resbuf* list = zcdbEntGet(e.name);
    int value = -1;
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
      if (rb->restype == code) value = rb->resval.rint;
    zcutRelRb(list);
    return value;
  }
  // The text is copied into a wstring before the list that owns it is released; a missing group
  // gives an empty string.
  static std::wstring TextGroup(const Entity& e, int code) {
    resbuf* list = zcdbEntGet(e.name);
    std::wstring value;
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
      if (rb->restype == code && rb->resval.rstring != nullptr) value = rb->resval.rstring;
    zcutRelRb(list);
    return value;
  }
  // Relies on zcdbEntGet giving no list for an erased entity.
  static bool Erased(const Entity& e) {
    resbuf* list = zcdbEntGet(e.name);
    zcutRelRb(list);
    return list == nullptr;
  }
  // Start x, start y, end x, end y, with z left out. Direction counts: the same line drawn
  // backwards compares as different.
  static std::vector<double> Ends(const Entity& e) {
    return {Group(e, 10, 0), Group(e, 10, 1), Group(e, 11, 0), Group(e, 11, 1)};
  }
  // The live lines of the drawing with their ends.
  static std::vector<std::vector<double>> LiveLines() {
    std::vector<std::vector<double>> lines;
    for (const ZcDbObjectId& id : MainEntityIds(zcdbHostApplicationServices()->workingDatabase())) {
      Entity e;
      if (zcdbGetZdsName(e.name, id) == Zcad::eOk && TextGroup(e, RTDXF0) == L"LINE") lines.push_back(Ends(e));
    }
    return lines;
  }
  // Each match becomes one line, its arguments joined by single spaces. An empty argument, which
  // is an Enter, still adds its space: the arguments #1A, empty, 3,0, empty after _trim read
  // "_trim #1A  3,0 ". The name must match exactly, so _.erase and _erase are different commands
  // here.
  static std::vector<std::wstring> Typed(const std::wstring& name) {
    std::vector<std::wstring> found;
    for (const jovhost::TypedHostCommand& command : jovhost::HostCommandJournal()) {
      if (command.name != name) continue;
      std::wstring line = command.name;
      for (const std::wstring& argument : command.arguments) line += L" " + argument;
      found.push_back(line);
    }
    return found;
  }
  static std::size_t JournalSize() { return jovhost::HostCommandJournal().size(); }
  static Entity LineAtAngle(double degrees, double length, double y0);
};

// A line from (0, y0) at the angle, made so that the commands measure it as at most `degrees`.
Entity VectorCleanupTest::LineAtAngle(double degrees, double length, double y0) {
  // Rounding in the sine, cosine and degree conversion can make a line meant for 1 degree measure
  // slightly more, which would put it outside a tolerance of 1.
  double x = length * std::cos(degrees * kDegree), y = length * std::sin(degrees * kDegree);
  const zds_point from = {0, 0, 0};
  for (;;) {
    const zds_point to = {x, y, 0};
    if (zcutAngle(from, to) * 57.29577951308232 <= degrees) break;
    // Lowers y to the next smaller double, the finest step there is. With x positive, as for the
    // angles used here, this lowers the angle until it measures no more than asked.
    y = std::nextafter(y, -1e300);
  }
  return Line(0, y0, x, y0 + y);
}

TEST_F(VectorCleanupTest, SquaringTurnsLinesWithinTheToleranceOntoTheAxes) {
  struct Case {
    double degrees, expected;
    bool typed;
  };
  // The angle expected afterwards, and whether a _rotate is typed for the line. A turn by nothing
  // is still typed, so four of the five rows count.
  const std::vector<Case> cases = {
      {0.5, 0, true},     // within the tolerance
      {1.0, 0, true},     // at the tolerance
      {89.0, 89.0, true},  // the bound below 90 is strict: a turn by nothing
      {90.0, 90.0, false},  // already on the axis: no command
      {45.0, 45.0, true},  // far from any axis: a turn by nothing
  };
  std::vector<Entity> lines;
  std::vector<std::wstring> answers;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The upright line is drawn with both ends at the same x, since the cosine of a rounded 90
    // degrees is not exactly 0 and would leave it slightly off the axis. Lines stand 100 apart in
    // y.
    lines.push_back(cases[i].degrees == 90 ? Line(0, 100.0 * i, 0, 100.0 * i + 10)
                                           : LineAtAngle(cases[i].degrees, 10, 100.0 * i));
    answers.push_back(lines.back().handle);
  }
  // 0.5 and 12 are out of range and asked again; Enter keeps the value shown (12: again).
  for (const wchar_t* answer : {L"", L"0.5", L"12", L"", L"1"}) answers.push_back(answer);
  // The tolerance is a global that outlives a run, so it is set here to start from a known value.
  SkewTolerance = 1;
  ScopedAnswers given(answers);
  EXPECT_EQ(CmdJVSKEW(), 1);
  const std::string text = transcript.take();
  // A refused value becomes the default of the next prompt, which is why 0.5 and then 12 appear in
  // the angle brackets.
  EXPECT_NE(text.find("<0.5000>"), std::string::npos) << text;
  EXPECT_NE(text.find("<12.0000>"), std::string::npos) << text;
  EXPECT_EQ(SkewTolerance, 1);
  std::size_t typed = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].degrees);
    const std::vector<double> e = Ends(lines[i]);
    // Direction matters: a line squared the wrong way round would measure 180 rather than 0.
    const double angle = std::atan2(e[3] - e[1], e[2] - e[0]) / kDegree;
    EXPECT_NEAR(angle, cases[i].expected, 1e-9);
    typed += cases[i].typed;
  }
  EXPECT_EQ(Typed(L"_rotate").size(), typed);
  EXPECT_EQ(jovhost::SysVarAsText(L"CMDECHO"), L"1");
}

TEST_F(VectorCleanupTest, SquaringKeepsTheMidpointAndEndsOnCancel) {
  const Entity line = LineAtAngle(0.5, 10, 0);
  const std::vector<double> before = Ends(line);
  {
    // The inner block ends the life of the cancelled run's answers before the second run is given
    // its own.
    ScopedAnswers given({line.handle, L"", L"^C"});
    EXPECT_EQ(CmdJVSKEW(), 0);
  }
  // Compared exactly, not within a margin: cancelling at the tolerance prompt must leave the line
  // untouched. The later run does turn it, so its results allow for rounding.
  EXPECT_EQ(Ends(line), before);
  ScopedAnswers given({line.handle, L"", L"1"});
  EXPECT_EQ(CmdJVSKEW(), 1);
  const std::vector<double> after = Ends(line);
  EXPECT_NEAR((after[0] + after[2]) / 2, (before[0] + before[2]) / 2, 1e-9);
  EXPECT_NEAR((after[1] + after[3]) / 2, (before[1] + before[3]) / 2, 1e-9);
  EXPECT_NEAR(after[1], after[3], 1e-9);
}

TEST_F(VectorCleanupTest, LikeRadiusInDiameterModeKeepsCentresLayerAndColour) {
  ASSERT_EQ(MakeLayer(L"Circles", 7), 1);
  const double c[3] = {0, 0, 0};
  // The circle's own colour 3 differs from the layer's 7, so reading 3 back shows that the
  // entity's own setting survived.
  const Entity model = Made(zcutBuildList(RTDXF0, L"CIRCLE", 8, L"Circles", 62, 3, 10, c, 40, 2.0, 0));
  const Entity other = Circle(10, 0, 1);
  const double ac[3] = {20, 0, 0};
  const Entity arc = Made(zcutBuildList(RTDXF0, L"ARC", 10, ac, 40, 3.0, 50, 0.0, 51, 1.5, 0));
  CalikeDiameterMode = 0;
  // Three picks and an Enter select what to change, then the model circle gives the size. Its
  // radius 2 is offered as diameter 4 after the switch to Diameter, and the answer 5 makes every
  // radius 2.5.
  ScopedAnswers given({model.handle, other.handle, arc.handle, L"", model.handle, L"Diameter", L"5"});
  EXPECT_EQ(CmdJCALIKE(), 1);
  const std::string text = transcript.take();
  EXPECT_NE(text.find("<4.0000>"), std::string::npos) << "the diameter prompt shows 2r\n" << text;
  EXPECT_EQ(CalikeDiameterMode, 1) << "the mode stays for the next run";
  for (const Entity* e : {&model, &other, &arc}) {
    EXPECT_FALSE(Erased(*e));
    EXPECT_DOUBLE_EQ(Group(*e, 40), 2.5);
  }
  EXPECT_EQ(Group(other, 10, 0), 10);
  EXPECT_EQ(Group(arc, 10, 0), 20);
  EXPECT_EQ(TextGroup(model, 8), L"Circles");
  EXPECT_EQ(ShortGroup(model, 62), 3);
  EXPECT_EQ(JournalSize(), 0u) << "no erase and circle pair is typed";
  // The mode is global, so it goes back to radius for whichever test runs next.
  CalikeDiameterMode = 0;
}

TEST_F(VectorCleanupTest, ContourElevationsRiseByTheIntervalPastOtherPicks) {
  jovhost::AddSupportFolder(JOV_SUPPORT_DIR);
  // The build makes mova.dcl: without it the build is broken, which is a failure, not a skip.
  if (DclFileId < 0) {
    ASSERT_EQ(LoadDclFile(), 1) << "the dialog file mova.dcl is not on the support path";
  }
  auto polyline = [&](double y) {
    // The vertex vectors are temporaries that last until the end of this full expression, so they
    // still exist while the list is built from their data.
    return Made(zcutBuildList(RTDXF0, L"LWPOLYLINE", 90, 2, 10, std::vector<double>{0, y, 0}.data(), 10,
                              std::vector<double>{10, y, 0}.data(), 0));
  };
  const Entity first = polyline(0);
  const Entity line = Line(0, 5, 10, 5);
  const Entity second = polyline(10);
  const Entity third = polyline(20);
  jovhost::QueueAnswer("dialog", L"cinfo b_elev=100 c_int=5 ok");
  // The line among the picks gets no elevation and uses up no interval: the polylines get 100, 105
  // and 110. Leaving with eXit returns 1, where Escape returns 0.
  ScopedAnswers given({first.handle, line.handle, second.handle, third.handle, L"eXit"});
  EXPECT_EQ(CmdJCELEV(), 1);
  EXPECT_EQ(Group(first, 38), 100);
  EXPECT_EQ(Group(second, 38), 105);
  EXPECT_EQ(Group(third, 38), 110);
  EXPECT_EQ(Ends(line), (std::vector<double>{0, 5, 10, 5}));
  EXPECT_EQ(Typed(L"_.change").size(), 3u);
}

TEST_F(VectorCleanupTest, JoiningDrawsOneLineOverEveryPickedExtent) {
  struct Case {
    std::vector<std::vector<double>> lines;  // the first is picked at its start + 1
    std::vector<double> joined;
  };
  const std::vector<Case> cases = {
      {{{0, 0, 5, 0}, {6, 0, 10, 0}}, {0, 0, 10, 0}},
      // A middle line picked first keeps the far ones on both sides.
      {{{0, 0, 10, 0}, {10, 0, 20, 0}, {-10, 0, -5, 0}}, {-10, 0, 20, 0}},
  };
  for (const Case& c : cases) {
    // LiveLines reads the whole drawing, so each case needs an empty one. Only the base class is
    // restarted: OSMODE is not set again, and the check at the end of the loop expects the value
    // from SetUp.
    ImageDrawingTest::TearDown();
    ImageDrawingTest::SetUp();
    // An empty answer at the first point is asked again.
    std::vector<std::wstring> answers = {L"", std::to_wstring(c.lines[0][0] + 1) + L"," + std::to_wstring(c.lines[0][1])};
    // The first line is picked by a point 1 to the right of its start, which lies on no other line
    // of its case; the rest are picked by handle.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const Entity e = Line(c.lines[i][0], c.lines[i][1], c.lines[i][2], c.lines[i][3]);
      if (i > 0) answers.push_back(e.handle);
    }
    answers.push_back(L"");
    ScopedAnswers given(answers);
    EXPECT_EQ(CmdJJOIN(), 1);
    // One line in the whole drawing also shows that the picked ones are gone.
    EXPECT_EQ(LiveLines(), std::vector<std::vector<double>>{c.joined});
    EXPECT_EQ(jovhost::SysVarAsText(L"OSMODE"), L"4133");
  }
}

TEST_F(VectorCleanupTest, JoiningAsksForASecondLineAndChangesNothingOnEscape) {
  const Entity a = Line(0, 0, 5, 0);
  const Entity b = Line(6, 0, 10, 0);
  // The point picks the first line. Enter with nothing more picked, and then the same line again,
  // both leave the command short of a second line, so the message comes twice before Escape.
  ScopedAnswers given({L"2,0", L"", a.handle, L"^C"});
  EXPECT_EQ(CmdJJOIN(), 0);
  const std::string text = transcript.take();
  std::size_t asked = 0;
  for (std::size_t at = text.find("Pick at least one more line."); at != std::string::npos;
       at = text.find("Pick at least one more line.", at + 1))
    ++asked;
  EXPECT_EQ(asked, 2u) << text;
  EXPECT_FALSE(Erased(a));
  EXPECT_FALSE(Erased(b));
  EXPECT_EQ(JournalSize(), 0u);
  EXPECT_EQ(jovhost::SysVarAsText(L"OSMODE"), L"4133");
}

TEST_F(VectorCleanupTest, ArrowheadsAreTheThreeCorneredSolids) {
  // A fourthY of 2 repeats the third corner as the fourth, which makes the solid a triangle; any
  // other value gives four separate corners.
  auto solid = [&](double x, double fourthY) {
    const double p0[3] = {x, 0, 0}, p1[3] = {x + 2, 0, 0}, p2[3] = {x, 2, 0}, p3[3] = {x + 2, fourthY, 0};
    return Made(zcutBuildList(RTDXF0, L"SOLID", 10, p0, 11, p1, 12, p2, 13, fourthY == 2 ? p2 : p3, 0));
  };
  const Entity triangle = solid(0, 2);
  const Entity quad = solid(10, 3);
  const Entity line = Line(0, 10, 5, 10);
  // Everything in the drawing is offered, so the command itself has to pass over the quadrilateral
  // and the line.
  ScopedAnswers given({L"All"});
  EXPECT_EQ(CmdJRAHEAD(), 1);
  EXPECT_TRUE(Erased(triangle));
  EXPECT_FALSE(Erased(quad));
  EXPECT_FALSE(Erased(line));
  EXPECT_EQ(Typed(L"_.erase").size(), 1u);
}

TEST_F(VectorCleanupTest, RelimitCornersTrimsOrExtendsAndRestoresTheVariables) {
  struct Case {
    const char* what;
    std::vector<double> first, second;
    std::wstring p1, p2, command;
    std::vector<double> firstAfter;
  };
  // In the first row the lines meet at (12, 0), and the end at exactly 12 needs a sharp corner:
  // the radius of 0.5 set in SetUp would stop the line at 11.5. In the second, the pick at x 8 is
  // beyond the crossing at 6, so that side goes. In the third, the line ending at 4 grows to 6.
  const std::vector<Case> cases = {
      {"second line picked at its end: cornered", {0, 0, 10, 0}, {12, 2, 12, 8}, L"3,0", L"12,8", L"_fillet",
       {0, 0, 12, 0}},
      {"lines crossing: the picked side is trimmed", {0, 0, 10, 0}, {6, -5, 6, 5}, L"8,0", L"6,3", L"_trim",
       {0, 0, 6, 0}},
      {"lines apart: extended", {0, 0, 4, 0}, {6, -5, 6, 5}, L"3,0", L"6,3", L"_extend", {0, 0, 6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageDrawingTest::TearDown();
    ImageDrawingTest::SetUp();
    jovhost::ClearHostCommandJournal();
    const Entity first = Line(c.first[0], c.first[1], c.first[2], c.first[3]);
    const Entity second = Line(c.second[0], c.second[1], c.second[2], c.second[3]);
    // An empty answer for the second line asks again; Escape at the next first line ends.
    ScopedAnswers given({c.p1, L"", c.p2, L"^C"});
    // The result is 0 because Escape ends the loop of picks; the corner made before it stays.
    EXPECT_EQ(CmdJRELIMIT(), 0);
    EXPECT_EQ(Typed(c.command).size(), 1u);
    EXPECT_EQ(JournalSize(), 1u);
    EXPECT_EQ(Ends(first), c.firstAfter);
    EXPECT_EQ(jovhost::SysVarAsText(L"OSMODE"), L"4133");
    EXPECT_EQ(jovhost::SysVarAsText(L"FILLETRAD"), L"0.5");
  }
}

TEST_F(VectorCleanupTest, ConcentricTakesAPickedCentreOrAPointAskedUntilGiven) {
  const Entity a = Circle(0, 0, 1);
  const Entity b = Circle(10, 0, 2);
  const double c[3] = {20, 5, 0};
  const Entity arc = Made(zcutBuildList(RTDXF0, L"ARC", 10, c, 40, 3.0, 50, 0.0, 51, 1.5, 0));
  {
    // After Enter ends the selection, picking the arc supplies its centre (20, 5).
    ScopedAnswers given({a.handle, b.handle, L"", arc.handle});
    EXPECT_EQ(CmdJCONCEN(), 1);
  }
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  for (const Entity* e : {&a, &b}) EXPECT_EQ((std::vector<double>{Group(*e, 10, 0), Group(*e, 10, 1)}), (std::vector<double>{20, 5}));
  {
    // An empty answer at the centre point asks again.
    ScopedAnswers given({a.handle, arc.handle, L"", L"Measure", L"", L"7,8"});
    EXPECT_EQ(CmdJCONCEN(), 1);
  }
  for (const Entity* e : {&a, &arc}) EXPECT_EQ((std::vector<double>{Group(*e, 10, 0), Group(*e, 10, 1)}), (std::vector<double>{7, 8}));
  // This circle was not picked in the second run, so it keeps the centre from the first.
  EXPECT_EQ((std::vector<double>{Group(b, 10, 0), Group(b, 10, 1)}), (std::vector<double>{20, 5}));
  ScopedAnswers given({a.handle, L"", L"^C"});
  EXPECT_EQ(CmdJCONCEN(), 0);
}

TEST_F(VectorCleanupTest, RelimitToACircleExtendsWhenTheTrimChangesNothing) {
  // The line ends at 4 and the circle's nearest point is at x 8, so there is nothing to trim, and
  // the extend has to follow.
  const Entity line = Line(0, 0, 4, 0);
  const Entity circle = Circle(10, 0, 2);
  ScopedAnswers given({L"3,0", L"10,1", L"^C"});
  EXPECT_EQ(CmdJRELIMIT(), 0);
  EXPECT_EQ(Typed(L"_trim"), std::vector<std::wstring>{L"_trim " + circle.handle + L"  3,0 "});
  EXPECT_EQ(Typed(L"_extend"), std::vector<std::wstring>{L"_extend " + circle.handle + L"  3,0 "});
  EXPECT_EQ(Ends(line), (std::vector<double>{0, 0, 4, 0})) << "only lines bound lines in the host here";
  EXPECT_EQ(jovhost::SysVarAsText(L"OSMODE"), L"4133");
}

TEST_F(VectorCleanupTest, ContourElevationOfAnOldStylePolylineIsItsOwnPoint) {
  jovhost::AddSupportFolder(JOV_SUPPORT_DIR);
  // The build makes mova.dcl: without it the build is broken, which is a failure, not a skip.
  if (DclFileId < 0) {
    ASSERT_EQ(LoadDclFile(), 1) << "the dialog file mova.dcl is not on the support path";
  }
  const double origin[3] = {0, 0, 0}, v1[3] = {0, 0, 0}, v2[3] = {10, 0, 0};
  // An old-style polyline is made piece by piece in a fixed order: the header with flag 66
  // announcing vertices, the vertices, then SEQEND to close it. Made is not used, as it would look
  // up the last entity after every piece.
  for (resbuf* list : {zcutBuildList(RTDXF0, L"POLYLINE", 66, 1, 10, origin, 0), zcutBuildList(RTDXF0, L"VERTEX", 10, v1, 0),
                       zcutBuildList(RTDXF0, L"VERTEX", 10, v2, 0), zcutBuildList(RTDXF0, L"SEQEND", 0)}) {
    EXPECT_EQ(zcdbEntMake(list), RTNORM);
    zcutRelRb(list);
  }
  Entity polyline;
  ASSERT_EQ(zcdbEntLast(polyline.name), RTNORM);
  // Makes sure the last entity is the polyline itself and not one of its vertices or the closing
  // piece.
  ASSERT_EQ(TextGroup(polyline, RTDXF0), L"POLYLINE");
  jovhost::QueueAnswer("dialog", L"cinfo b_elev=7 c_int=0 ok");
  ScopedAnswers given({L"5,0", L"^C"});
  EXPECT_EQ(CmdJCELEV(), 0);
  // Here the elevation is the z of the header's group 10 point, while the lightweight polylines
  // above carry it in group 38. It is set without a typed command and stays although Escape ended
  // the run.
  EXPECT_EQ(Group(polyline, 10, 2), 7);
  EXPECT_EQ(JournalSize(), 0u);
  EXPECT_EQ(ContourElevationSettings.contourInterval, 5) << "an interval of 0 counts as 5";
}

TEST_F(VectorCleanupTest, TypedCircleIsDrawnAtItsCentre) {
  const double centre[3] = {4, 5, 0};
  // Checks the host's own _circle, with no clean-up command involved. The list remains the
  // caller's after zcedCommandS and is released here.
  resbuf* command = zcutBuildList(RTSTR, L"_circle", RTPOINT, centre, RTREAL, 1.5, 0);
  EXPECT_EQ(zcedCommandS(command), RTNORM);
  zcutRelRb(command);
  Entity circle;
  ASSERT_EQ(zcdbEntLast(circle.name), RTNORM);
  EXPECT_EQ(TextGroup(circle, RTDXF0), L"CIRCLE");
  EXPECT_EQ((std::vector<double>{Group(circle, 10, 0), Group(circle, 10, 1), Group(circle, 40)}),
            (std::vector<double>{4, 5, 1.5}));
  // The journal writes a point without its z when that is 0, and numbers without trailing zeros.
  EXPECT_EQ(Typed(L"_circle"), std::vector<std::wstring>{L"_circle 4,5 1.5"});
}

}  // namespace

}  // namespace commands_vector_cleanup_test
