// The transparent raster snaps and the automatic snap on the snap sheet: the points typed into the
// command line against points computed here from the sheet's geometry, the searches the engine
// is asked for, the one repeat per command, and the filter and reactor held in the host.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "commands/raster_snaps.h"
#include "frame/prompt_tables.h"
#include "image/jactive_command.h"
#include "image/release_startup.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "tests/snaps/snap_fixture.h"
#include "tests/support/decimal_comma_locale.h"

namespace snaps_raster_snaps_test {

namespace {

using jovhost::ScopedAnswers;

// One search as the engine was asked for it. The filter pointer is only compared with known
// filters, so it may be null.
struct SnapCall {
  int mode;
  double aperture;
  const ZcEdInputPointFilter* filterDuringSearch;
};

// Kept at namespace scope because RecordingSnap is a free function without access to the fixture.
// SetUp empties it, and tests that count searches per case clear it again.
std::vector<SnapCall> calls;
// Set by SetUp and reset by TearDown; while it is null, searches are recorded with a null filter.
ZcEdInputPointManager* watchedManager = nullptr;

// Stands in as the engine's object snap. It records the request before passing it on unchanged to
// ScriptedRasterSnap, so a search that finds nothing is counted too.
int RecordingSnap(TPicture* picture, const geoPoint* centre, double aperture, int mode,
                  geoPoint* point, std::int32_t* kind) {
  calls.push_back({mode, aperture,
                   watchedManager != nullptr ? watchedManager->currentPointFilter() : nullptr});
  return ScriptedRasterSnap(picture, centre, aperture, mode, point, kind);
}

struct Drawn {
  double x, y;
};

// "x,y" with six decimals each and a decimal point.
::testing::AssertionResult TypedPoint(const std::string& text, Drawn expected) {
  // Requires a '.' and exactly six decimals in both numbers, so a decimal comma fails here, before
  // any value is parsed.
  static const std::regex kFormat(R"((-?\d+\.\d{6}),(-?\d+\.\d{6}))");
  std::smatch parts;
  if (!std::regex_match(text, parts, kFormat))
    return ::testing::AssertionFailure() << "typed \"" << text << "\"";
  // strtod follows the process locale, so this check must run with the "C" locale in force.
  const double x = std::strtod(parts[1].str().c_str(), nullptr);
  const double y = std::strtod(parts[2].str().c_str(), nullptr);
  // Six typed decimals can be off by 0.0000005 through rounding, which stays inside this
  // tolerance.
  if (std::fabs(x - expected.x) > 1e-6 || std::fabs(y - expected.y) > 1e-6)
    return ::testing::AssertionFailure() << "typed " << text << ", expected " << expected.x << ","
                                         << expected.y;
  return ::testing::AssertionSuccess();
}

// The assertion returns from this helper only: after a refused value the calling test carries on,
// with the failure recorded.
void SetVar(const wchar_t* name, const wchar_t* value) {
  std::string error;
  ASSERT_TRUE(jovhost::SetSysVarFromText(name, value, error)) << error;
}

// Plays the filter that was registered before the snap's own. It leaves the result untouched and
// counts the points that reach it.
class CountingFilter : public ZcEdInputPointFilter {
 public:
  Zcad::ErrorStatus processInputPoint(const ZcEdInputPoint&, ZcEdInputPointFilterResult&) override {
    ++seen;
    return Zcad::eOk;
  }
  int seen = 0;
};

class RasterSnaps : public RasterSnapTest {
 protected:
  void SetUp() override {
    RasterSnapTest::SetUp();
    // A skip or return inside the base SetUp does not end this one, so the skipped state is tested
    // before anything else is touched.
    if (IsSkipped()) return;
    calls.clear();
    ReditBackends().objectSnap = RecordingSnap;
    watchedManager = PointManager();
    // VIEWSIZE 10 with APERTURE 10 gives a search aperture of 10 pixels. With OSMODE 0 no running
    // object snap is set, and with the user origin at zero, typed and drawing coordinates agree.
    SetVar(L"VIEWSIZE", L"10");
    SetVar(L"APERTURE", L"10");
    SetVar(L"OSMODE", L"0");
    SetVar(L"UCSORG", L"0,0,0");
  }
  void TearDown() override {
    watchedManager = nullptr;
    RasterSnapTest::TearDown();
  }

  // The drawing point of a pixel corner of the sheet, and of a pixel's centre: where a snap to a
  // stroke's pixel lands.
  static Drawn Pixel(double c, double r) { return {c, kHeight - r}; }
  // Rows count downwards and y upwards, so the half pixel is added to x but taken from y: column
  // 100, row 40 gives (100.5, kHeight - 40.5).
  static Drawn Centre(double c, double r) { return {c + 0.5, kHeight - r - 0.5}; }

  // Runs one transparent snap with the answers and collects what it typed.
  std::vector<std::string> Snap(int mode, std::vector<std::wstring> answers,
                                std::size_t* left = nullptr) {
    // The answers must outlive the run, and the unused ones are counted before the typed points
    // are collected.
    ScopedAnswers given(std::move(answers));
    RunRasterSnap(mode);
    if (left != nullptr) *left = given.remaining();
    return TakeTyped();
  }
};

// Each case scripts a single answer, which the snap's own pick uses up. The point prompt that
// follows can therefore only be served by what the snap typed. Modes 1, 2 and 4 land on a pixel's
// centre, mode 8 on the boundary between pixels: x is 60, not 60.5.
TEST_F(RasterSnaps, SingleSearchesTypeTheFoundPointForTheWaitingPrompt) {
  struct Case {
    int mode;
    Drawn pick;
    Drawn found;
    int search;
  } cases[] = {
      {1, Pixel(99, 38), Centre(100, 40), 1},  // the end of the row-40 line
      {2, Pixel(60, 37), Centre(60, 40), 2},   // the T's junction
      {4, Pixel(63, 70), Centre(60, 70), 4},   // nearest on the column-60 line
      {8, Pixel(57, 80), Pixel(60, 80), 8},    // nearest edge: the boundary before the pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    calls.clear();
    // Written by to_wstring in the current locale, which is still "C" here.
    ScopedAnswers picks({std::to_wstring(c.pick.x) + L"," + std::to_wstring(c.pick.y)});
    RunRasterSnap(c.mode);
    zds_point received = {0, 0, 0};
    ASSERT_EQ(zcedGetPoint(nullptr, L"\nPoint: ", received), RTNORM);
    const std::vector<std::string> typed = Typed();
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_TRUE(TypedPoint(typed[0], c.found));
    EXPECT_NEAR(received[0], c.found.x, 1e-6);
    EXPECT_NEAR(received[1], c.found.y, 1e-6);
    // A hit at the first try means one search, with the snap's mode passed on as the search mode.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, c.search);
  }
}

TEST_F(RasterSnaps, TypedPointsAreInUserCoordinates) {
  // With the origin at (5, -2), the pick (99, kHeight - 38) is answered as (94, kHeight - 36). The
  // point found at (100.5, kHeight - 40.5) must be typed as (95.5, kHeight - 38.5).
  SetVar(L"UCSORG", L"5,-2,0");
  const Drawn pick = Pixel(99, 38);
  const std::vector<std::string> typed =
      Snap(1, {std::to_wstring(pick.x - 5) + L"," + std::to_wstring(pick.y + 2)});
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_TRUE(TypedPoint(typed[0], {100.5 - 5.0, kHeight - 40.5 + 2.0}));
}

TEST_F(RasterSnaps, DecimalPointUnderADecimalCommaLocale) {
  const std::wstring pick = At(99, 38);  // written before the locale changes
  setenv("LOCPATH", JOV_SNAP_LOCALES, 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << kNoDecimalCommaLocale;
  char probe[16];
  // Formatted while the new locale is active, to prove that it really writes a comma; otherwise
  // the test would pass without showing anything.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  const std::vector<std::string> typed = Snap(1, {pick});
  // Back to "C" before the remaining assertions: a failing ASSERT leaves the test, and TypedPoint
  // parses with strtod.
  std::setlocale(LC_ALL, "C");
  ASSERT_STREQ(probe, "1,5") << "the locale writes a decimal comma";
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_TRUE(TypedPoint(typed[0], Centre(100, 40)));
}

// The circle through three drawing points: centre and radius, solved here from the two
// perpendicular bisectors.
Drawn Circumcentre(Drawn a, Drawn b, Drawn c) {
  // Four times the signed area of the triangle, hence zero for collinear points; callers must pass
  // three points that are not on one line.
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  return {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
          (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
}

// The middle of the arc from a to c that passes through b.
Drawn ArcMiddle(Drawn a, Drawn b, Drawn c) {
  const Drawn o = Circumcentre(a, b, c);
  const double r = std::hypot(a.x - o.x, a.y - o.y);
  const double turn = 2 * std::numbers::pi;
  auto angle = [&](Drawn p) { return std::atan2(p.y - o.y, p.x - o.x); };
  // Counterclockwise angle from a to c. The difference of two atan2 results lies between -turn and
  // turn, so adding two turns keeps fmod's argument positive and the result in [0, turn).
  const double span = std::fmod(angle(c) - angle(a) + 2 * turn, turn);
  const double through = std::fmod(angle(b) - angle(a) + 2 * turn, turn);
  // If b comes before c counterclockwise, the arc runs that way from a. Otherwise it is the rest
  // of the circle, entered from c. For the dots below, a is at 157.4, b at 22.6 and c at -90
  // degrees: span is 112.6 and through 225.2, so the middle lies at -90 + 247.4 / 2 = 33.7
  // degrees.
  const double middle = through < span ? angle(a) + span / 2 : angle(c) + (turn - span) / 2;
  return {o.x + r * std::cos(middle), o.y + r * std::sin(middle)};
}

TEST_F(RasterSnaps, MidpointCentreAndArcMiddleOfFoundPoints) {
  // The midpoint of the first two is (150.5, kHeight - 20.5). The circle through all three has its
  // centre at (150.5, kHeight - 28.83) and a radius of 21.67.
  const Drawn left = Centre(130, 20), right = Centre(170, 20), low = Centre(150, 50);
  // Each pick lands a few pixels from its dot.
  std::vector<std::string> typed = Snap(16, {At(128, 22), At(173, 19)});
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_TRUE(TypedPoint(typed[0], {(left.x + right.x) / 2, (left.y + right.y) / 2}));
  // Mode 7 is 1, 2 and 4 together: the points of a midpoint may be found by any of these searches.
  // Only the last search is looked at.
  EXPECT_EQ(calls.back().mode, 7);

  typed = Snap(64, {At(131, 18), At(168, 21), At(151, 52)});
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_TRUE(TypedPoint(typed[0], Circumcentre(left, right, low)));
  // The centre snap asks for nearest points alone, unlike the midpoint and arc snaps.
  EXPECT_EQ(calls.back().mode, 4);

  // The arc from the left dot through the right one to the low one: the long way round.
  typed = Snap(512, {At(131, 18), At(168, 21), At(151, 52)});
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_TRUE(TypedPoint(typed[0], ArcMiddle(left, right, low)));
  EXPECT_EQ(calls.back().mode, 7);
}

// The count of answers left over shows where a command stopped. In the RMID row the first miss
// uses up the repeat, the second pick hits, and the miss on the second point ends the command,
// leaving (173, 19) unasked.
TEST_F(RasterSnaps, OneRepeatPerCommandNotPerPoint) {
  const std::string again = WideToUtf8(PromptText(812));
  const std::wstring nothing = At(100, 75);  // no black pixel within the aperture
  struct Case {
    const char* what;
    int mode;
    std::vector<std::wstring> answers;
    std::size_t left;  // answers not asked for
    bool typesPoint;
  } cases[] = {
      {"RNONE never finds: asked twice", 0, {At(99, 40), At(99, 40), At(99, 40)}, 1, false},
      {"RMID: a miss, a hit, a miss ends at once", 16, {nothing, At(128, 22), nothing, At(173, 19)}, 1, false},
      {"REND: a miss then a hit", 1, {nothing, At(99, 38)}, 0, true},
      {"REND: two misses", 1, {nothing, nothing, At(99, 38)}, 1, false},
      {"REND: cancelled", 1, {L"^C", At(99, 38)}, 1, false},
      {"REND: Enter", 1, {L"", At(99, 38)}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t left = 0;
    ScopedAnswers given(c.answers);
    RunRasterSnap(c.mode);
    left = given.remaining();
    const std::string text = transcript.take();
    ReadTyped(text.find("[typed:") != std::string::npos ? 1 : 0);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(text.find("[typed:") != std::string::npos, c.typesPoint) << text;
    const std::size_t first = text.find(again.substr(1));
    // Cancel and Enter are no misses, so those rows must not show the repeat message.
    const bool missed = c.mode == 0 || c.answers[0] == nothing;
    EXPECT_EQ(first != std::string::npos, missed) << text;
    if (first != std::string::npos) {
      // Searching on from just past the first hit proves that the message came once, also when the
      // repeat missed as well.
      EXPECT_EQ(text.find(again.substr(1), first + 1), std::string::npos);
    }
  }
}

TEST_F(RasterSnaps, CollinearPointsEndSilently) {
  for (int mode : {64, 512}) {
    SCOPED_TRACE(mode);
    // The picks themselves do not lie on one line; what matters is the points found near them,
    // which give no circle and so nothing to type.
    const std::vector<std::string> typed = Snap(mode, {At(19, 128), At(41, 131), At(62, 129)});
    EXPECT_TRUE(typed.empty());
    // The calls are not cleared between the two modes, so the total is tested for whole sets of
    // three.
    EXPECT_EQ(calls.size() % 3, 0u) << "all three points were found";
  }
}

TEST_F(RasterSnaps, UnfinishedModesOnlySaySoAndLeaveTheApertureBox) {
  // Starts at 0 so that a switch to 1 can be seen: the unfinished modes must leave it alone, the
  // real search at the end must set it.
  SetVar(L"APBOX", L"0");
  struct Case {
    int mode;
    const char* text;
  } cases[] = {{32, "Perpendicular Raster Snaps are not fully implemented."},
               {128, "Perpendicular Raster Snaps are not fully implemented."},
               {256, "Tangent Raster Snap not yet fully implemented,"}};
  for (const Case& c : cases) {
    std::size_t left = 0;
    Snap(c.mode, {At(99, 38)}, &left);
    EXPECT_EQ(left, 1u) << "no point asked";
  }
  // Run again outside Snap and without answers, so that the messages can be taken from the
  // transcript here.
  ScopedAnswers none({});
  RunRasterSnap(32);
  RunRasterSnap(256);
  const std::string text = transcript.take();
  EXPECT_NE(text.find(cases[0].text), std::string::npos);
  EXPECT_NE(text.find(cases[2].text), std::string::npos);
  EXPECT_EQ(jovhost::SysVarAsText(L"APBOX"), L"0");
  EXPECT_TRUE(calls.empty());
  // Any search shows the box, found or not.
  Snap(1, {At(100, 75), L"^C"});
  EXPECT_EQ(jovhost::SysVarAsText(L"APBOX"), L"1");
}

TEST_F(RasterSnaps, ApertureFollowsTheViewButNeverBelowTenPixels) {
  struct Case {
    const wchar_t* viewSize;
    const wchar_t* aperture;
    double pixels;
  } cases[] = {{L"10", L"10", 10}, {L"2048", L"10", 20}, {L"1024", L"30", 30}, {L"100", L"5", 10}};
  // The rows fit APERTURE * VIEWSIZE / 1024 with a floor of 10: 10 * 2048 / 1024 is 20 and 30 *
  // 1024 / 1024 is 30, while 5 * 100 / 1024 is below one pixel and becomes 10.
  for (const Case& c : cases) {
    SetVar(L"VIEWSIZE", c.viewSize);
    SetVar(L"APERTURE", c.aperture);
    calls.clear();
    Snap(1, {At(99, 38)});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_DOUBLE_EQ(calls[0].aperture, c.pixels) << "VIEWSIZE " << WideToUtf8(c.viewSize);
  }
}

// Any other answer is refused, said so, and fails the command.
TEST_F(RasterSnaps, JAutoSnapSwitchesOnlyOnZeroOrOne) {
  const std::string invalid = WideToUtf8(PromptText(44)) + ": 2";
  struct Case {
    const wchar_t* answer;
    int before;
    int after;
    const char* prompt;
  } cases[] = {
      {L"1", 0, 1, "Automatic raster snap: <0>,1 : "}, {L"2", 1, 1, "Automatic raster snap: 0,<1> : "},
      {L"", 1, 1, nullptr},                            {L"^C", 1, 1, nullptr},
      {L"0", 1, 0, nullptr},                           {L"2", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Each row sets its own starting state, so the rows do not depend on each other.
    AutoRasterSnap = c.before;
    ScopedAnswers given({c.answer});
    // Enter and cancel count as success and keep the switch as it was; only the answer 2 returns
    // 0.
    EXPECT_EQ(CmdJAUTOSNAP(), std::wstring(c.answer) == L"2" ? 0 : 1) << WideToUtf8(c.answer);
    EXPECT_EQ(IsAutoRasterSnapOn(), c.after) << WideToUtf8(c.answer);
    const std::string text = transcript.take();
    if (c.prompt != nullptr) {
      EXPECT_NE(text.find(c.prompt), std::string::npos) << text;
    }
    // Comparing the two conditions checks that the message appears for 2 and also that it is
    // absent for the other answers.
    EXPECT_EQ(text.find(invalid) != std::string::npos, std::wstring(c.answer) == L"2") << text;
  }
}

TEST_F(RasterSnaps, ReactorAttachedAtActivationAndDetachedByRelease) {
  // Counts the entries instead of stopping at the first, so a reactor registered twice would show
  // as 2.
  auto attached = [&] {
    int count = 0;
    for (ZcEdInputContextReactor* reactor : PointManager()->inputContextReactors())
      if (reactor == &RasterSnap.reactor) ++count;
    return count;
  };
  EXPECT_EQ(attached(), 1);
  EXPECT_EQ(RasterSnap.reactorAttached, 1);
  // Activating again keeps the one reactor and says nothing of a failure.
  ASSERT_EQ(CmdJACTIVE(), 1);
  EXPECT_EQ(attached(), 1);
  EXPECT_EQ(transcript.take().find(WideToUtf8(PromptText(1030))), std::string::npos);
  ReleaseAllImages();
  EXPECT_EQ(attached(), 0);
  EXPECT_EQ(RasterSnap.reactorAttached, 0);
  // Removing when nothing is attached succeeds, so a second release is harmless.
  EXPECT_EQ(RemoveRasterSnapReactor(), 1) << "nothing attached";
}

TEST_F(RasterSnaps, ReleaseFindsTheReactorsDocumentAmongTheOpenOnes) {
  // The new document becomes the current one, so the release runs while the reactor belongs to a
  // document that is not current.
  ZcApDocument* other = zcDocManagerPtr()->createDocument(L"Other.dwg", nullptr);
  ASSERT_EQ(zcDocManagerPtr()->curDocument(), other);
  ReleaseAllImages();
  for (ZcEdInputContextReactor* reactor : PointManager()->inputContextReactors())
    EXPECT_NE(reactor, &RasterSnap.reactor);
  EXPECT_EQ(RasterSnap.reactorAttached, 0);
  EXPECT_EQ(RasterSnap.pointManager, nullptr);
  zcDocManagerPtr()->destroyDocument(other);
}

TEST_F(RasterSnaps, AutomaticSnapTriesIntersectionFirstWithItsTooltip) {
  // A local object, so it has to be revoked before the test returns. It shows that the snap gives
  // the filter's place back after each prompt.
  CountingFilter previous;
  ASSERT_EQ(PointManager()->registerPointFilter(&previous), Zcad::eOk);
  AutoRasterSnapOn();
  const Drawn junction = Centre(150, 100), end = Centre(156, 104);
  struct Case {
    const wchar_t* osmode;
    Drawn near;
    int tooltip;
    int search;
  } cases[] = {{L"33", junction, 559, 2}, {L"1", end, 557, 1}, {L"512", Centre(153, 100), 558, 4}};
  // OSMODE 33 has the end bit (1) and the intersection bit (32) set, and the first search must be
  // for the intersection, mode 2. OSMODE 512 leads to the nearest search, mode 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.osmode));
    SetVar(L"OSMODE", c.osmode);
    calls.clear();
    // The pick lies nearer the line end than the junction; both are inside the aperture.
    ScopedAnswers picks({At(153, 103)});
    zds_point point = {0, 0, 0};
    ASSERT_EQ(zcedGetPoint(nullptr, L"\nPoint: ", point), RTNORM);
    EXPECT_LE(std::hypot(point[0] - c.near.x, point[1] - c.near.y), 1.5);
    EXPECT_NE(transcript.take().find("[snap: " + WideToUtf8(PromptText(c.tooltip)) + "]"),
              std::string::npos);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].mode, c.search);
    // The snap's filter is in force while the search runs; once the prompt has returned, the
    // earlier filter must be current again.
    EXPECT_EQ(calls[0].filterDuringSearch, &RasterSnap.filter);
    EXPECT_EQ(PointManager()->currentPointFilter(), &previous) << "registered again at the end";
  }
  // Off: the prompt keeps the previous filter and its point.
  AutoRasterSnapOff();
  calls.clear();
  ScopedAnswers pick({At(153, 103)});
  zds_point point = {0, 0, 0};
  ASSERT_EQ(zcedGetPoint(nullptr, L"\nPoint: ", point), RTNORM);
  EXPECT_EQ(point[0], 153);
  EXPECT_TRUE(calls.empty());
  // The single count comes from this last prompt: during the three snapped prompts the previous
  // filter saw no point.
  EXPECT_EQ(previous.seen, 1);
  EXPECT_EQ(PointManager()->revokePointFilter(&previous), Zcad::eOk);
}

TEST_F(RasterSnaps, AutomaticSnapRefusesPointsOutsideTheImage) {
  const double none[2] = {0, 0};
  // Drawing points just outside each side, and one exactly on the far side (tried).
  struct Case {
    double x, y;
    bool tried;
  } cases[] = {{-0.25, 75, false}, {100, kHeight + 0.25, false}, {kWidth + 0.25, 75, false},
               {100, -0.25, false}, {kWidth, 75, true}, {0, kHeight, true}};
  // Only whether a search was started matters here, not its result. Since y is kHeight minus the
  // row, y = kHeight + 0.25 lies above row 0 and is refused, while kWidth and kHeight themselves
  // are still accepted.
  for (const Case& c : cases) {
    calls.clear();
    double pixel[2] = {c.x, c.y};
    const double computed[2] = {c.x, c.y};
    double point[2] = {0, 0};
    TryAutoRasterSnap(8, computed, none, point);
    EXPECT_EQ(!calls.empty(), c.tried) << c.x << "," << c.y << " is pixel " << pixel[0];
  }
  const double computed[2] = {100, 75};
  double point[2];
  // This point is inside the image, so the 0 comes from the search finding no junction, not from
  // the bounds.
  EXPECT_EQ(TryAutoRasterSnap(2, computed, none, point), 0) << "nothing near";
  EXPECT_EQ(TryAutoRasterSnap(16, computed, none, point), 0) << "not a bit the snap follows";
}

TEST_F(RasterSnaps, TransparentSnapInsideAnAutomaticPromptIsNotSnappedAgain) {
  CountingFilter previous;
  ASSERT_EQ(PointManager()->registerPointFilter(&previous), Zcad::eOk);
  AutoRasterSnapOn();
  // The running snap uses search mode 4 and the transparent one mode 1, so a second snapping would
  // show up as an extra call with mode 4.
  SetVar(L"OSMODE", L"512");
  jovhost::RegisterHostCommand(L"SNAPEND", [] { return RunRasterSnap(1) == 1 ? RTNORM : RTERROR; }, true);
  // The first answer starts the command from within the open prompt, and the second serves the
  // command's own pick. The point it types then answers the outer prompt.
  ScopedAnswers answers({L"'SNAPEND", At(99, 38)});
  zds_point point = {0, 0, 0};
  ASSERT_EQ(zcedGetPoint(nullptr, L"\nPoint: ", point), RTNORM);
  // Only the end search ran: neither the transparent pick nor the typed point went to the
  // nearest-point snap.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, 1);
  EXPECT_NEAR(point[0], 100.5, 1e-6);
  EXPECT_NEAR(point[1], kHeight - 40.5, 1e-6);
  EXPECT_EQ(PointManager()->currentPointFilter(), &previous);
  // The nested pick must not leave the snap's filter marked as installed after the outer prompt
  // has ended.
  EXPECT_EQ(RasterSnap.filterInstalled, 0);
  EXPECT_EQ(PointManager()->revokePointFilter(&previous), Zcad::eOk);
}

}  // namespace

}  // namespace snaps_raster_snaps_test
