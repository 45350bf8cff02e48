/*
 * Runs the raster editing commands with scripted prompt answers and compares the engine's working
 * picture, pixel by pixel, with a bit picture the test computes on its own. The fixture makes a
 * fresh image active. A test then queues a window selection and the command's parameters, calls
 * the handler and reads the engine back. A successful edit changes the working picture, so tests
 * that loop over cases call Reactivate between runs. The remembered edit values, the host version
 * and the current image record are globals shared with the commands. LineBandPolygon is tested
 * separately as plain geometry, without an image.
 */
#include <cmath>
#include <set>
#include <utility>

#include "commands/edit_commands.h"
#include "commands/line_band.h"
#include "commands/rub_slice_commands.h"
#include "frame/life_cycle.h"
#include "platform/heap/win32_heap.h"
#include "platform/host/editor/script_answers.h"
#include "tests/commands/edit_fixture.h"
#include "tests/support/failing_answers.h"

namespace commands_edit_commands_test {

namespace {

using jovhost::ScopedAnswers;

class EditCommandsTest : public EditCommandTest {
 protected:
  // The remembered values and the host version are globals that outlive a test, so both are reset
  // here. Without that, a default such as mirror angle 0 would depend on which test ran before.
  void SetUp() override {
    EditCommandTest::SetUp();
    RememberedEdits = RememberedEditValues{};
    HostVersion = 0;  // parameters on the command line
  }
  // The picture with the block taken away.
  BitPicture WithoutBlock() const { return AndNot(original, Block()); }
};

// The pixel at the block's centre. The engine turns and mirrors about the pixel whose top-left
// corner the given point is: that pixel stays where it is. A quarter turn counter-clockwise, as
// the drawing shows it (y upwards), takes the pixel (dx, dy) columns and rows away from it to
// (dy, -dx).
constexpr int kCentreX = 52;
// The block is 24 pixels wide and high, so it has no middle pixel; the pivot is 40 + 12 and 30 +
// 12. A half turn therefore sends columns 40..63 to 64..41, one column off the old place, which
// exposes a pivot that is wrong by one.
constexpr int kCentreY = 42;

TEST_F(EditCommandsTest, EraseCopyAndMoveByWholePixels) {
  {
    ScopedAnswers answers(SelectBlock());
    EXPECT_EQ(CmdJERASE(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), WithoutBlock()));
  EXPECT_TRUE(SelectionEmpty());
}

TEST_F(EditCommandsTest, CopyAddsTheBlockAtTheDisplacement) {
  // Drawing y points up and rows grow downwards, so the displacement (80, -20) adds 20 to the row:
  // the copy covers columns 120..143, rows 50..73. The source stays, so the expected picture
  // starts from the original.
  ScopedAnswers answers(Join(SelectBlock(), {L"0,0", L"80,-20"}));
  EXPECT_EQ(CmdJCOPY(), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), Placed(original, Block(), [](int c, int r) { return std::pair(c + 80, r + 20); })));
}

TEST_F(EditCommandsTest, CopyWithEnterTakesTheBasePointAsDisplacement) {
  // With an empty second answer the point 70,10 is itself the displacement, so the copy lands 70
  // columns right and 10 rows up, at columns 110..133, rows 20..43.
  ScopedAnswers answers(Join(SelectBlock(), {L"70,10", L""}));
  EXPECT_EQ(CmdJCOPY(), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), Placed(original, Block(), [](int c, int r) { return std::pair(c + 70, r - 10); })));
}

TEST_F(EditCommandsTest, MoveTakesTheBlockAway) {
  // Only the difference of the two points counts: from (10, 10) to (40, -10) is 30 to the right
  // and 20 down.
  ScopedAnswers answers(Join(SelectBlock(), {L"10,10", L"40,-10"}));
  EXPECT_EQ(CmdJMOVE(), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), Placed(WithoutBlock(), Block(), [](int c, int r) { return std::pair(c + 30, r + 20); })));
}

TEST_F(EditCommandsTest, QuarterTurnsAndAxisMirrorsAreExact) {
  struct Case {
    const wchar_t* command;
    const wchar_t* angle;
    int (*handler)();
    std::pair<int, int> (*map)(int, int);
  };
  // The pixel (62, 42), ten columns right of the centre, goes to (52, 32) at 90 degrees, (42, 42)
  // at 180 and (52, 52) at 270. The mirror angle is that of the axis: 90 swaps left and right, 0
  // swaps top and bottom.
  const Case cases[] = {
      {L"rotate 90", L"90", CmdJROTATE,
       [](int c, int r) { return std::pair(kCentreX + (r - kCentreY), kCentreY - (c - kCentreX)); }},
      {L"rotate 180", L"180", CmdJROTATE,
       [](int c, int r) { return std::pair(2 * kCentreX - c, 2 * kCentreY - r); }},
      {L"rotate 270", L"270", CmdJROTATE,
       [](int c, int r) { return std::pair(kCentreX - (r - kCentreY), kCentreY + (c - kCentreX)); }},
      {L"mirror about the vertical", L"90", CmdJMIRROR,
       [](int c, int r) { return std::pair(2 * kCentreX - c, r); }},
      {L"mirror about the horizontal", L"0", CmdJMIRROR,
       [](int c, int r) { return std::pair(c, 2 * kCentreY - r); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.command);
    // Yes: the source pixels go.
    ScopedAnswers answers(Join(SelectBlock(), {At(kCentreX, kCentreY), test.angle, L"Y"}));
    ASSERT_EQ(test.handler(), 1) << transcript.take();
    EXPECT_TRUE(SamePixels(EnginePixels(), Placed(WithoutBlock(), Block(), test.map)));
    // The handler has changed the working picture; the next case must select the untouched block
    // again.
    Reactivate();
  }
}

// Every black pixel of one picture lies within one pixel (either way, diagonals included) of a
// black pixel of the other; answers the pixels that do not.
int PixelsFartherThanOne(const BitPicture& a, const BitPicture& b) {
  int far = 0;
  for (std::uint32_t r = 0; r < a.rows; ++r)
    for (std::uint32_t c = 0; c < a.columns; ++c) {
      if (!a.at(c, r)) continue;
      bool near = false;
      for (int dr = -1; dr <= 1 && !near; ++dr)
        for (int dc = -1; dc <= 1 && !near; ++dc) {
          // Signed arithmetic keeps a neighbour of row or column 0 at -1, where the range test
          // rejects it before b.at is reached; unsigned values would wrap round.
          const int x = int(c) + dc, y = int(r) + dr;
          near = x >= 0 && y >= 0 && x < int(b.columns) && y < int(b.rows) && b.at(x, y);
        }
      far += !near;
    }
  return far;
}

TEST_F(EditCommandsTest, ThirtyDegreesLandWithinOnePixel) {
  ScopedAnswers answers(Join(SelectBlock(), {At(kCentreX, kCentreY), L"30", L"Y"}));
  ASSERT_EQ(CmdJROTATE(), 1) << transcript.take();
  // Each pixel turned counter-clockwise as the drawing shows it (rows grow downwards) about the
  // centre pixel, rounded to the nearest pixel.
  const double a = std::acos(-1.0) / 6;
  const BitPicture expected = Placed(WithoutBlock(), Block(), [a](int c, int r) {
    const double dx = c - kCentreX, dy = r - kCentreY;
    // For a pixel ten columns right of the centre, dx = 10 and dy = 0 give 52 + 8.66 and 42 - 5,
    // which round to (61, 37).
    return std::pair(int(std::lround(kCentreX + dx * std::cos(a) + dy * std::sin(a))),
                     int(std::lround(kCentreY - dx * std::sin(a) + dy * std::cos(a))));
  });
  const BitPicture result = EnginePixels();
  // The measure works in one direction only, so it is taken both ways: first for stray pixels in
  // the result, then for expected pixels that have no counterpart.
  EXPECT_EQ(PixelsFartherThanOne(result, expected), 0);
  EXPECT_EQ(PixelsFartherThanOne(expected, result), 0);
  // Nearness alone would also accept a thickened block, so the number of black pixels must agree
  // too, within a tenth of the block's own.
  EXPECT_NEAR(double(result.blackCount()), double(expected.blackCount()), 0.1 * Block().blackCount());
  // The angle is typed in degrees but remembered in radians.
  EXPECT_DOUBLE_EQ(RememberedEdits.rotation, a);
}

TEST_F(EditCommandsTest, ScaleByTwoDoublesEveryPixelFromTheBasePoint) {
  ScopedAnswers answers(Join(SelectBlock(), {At(kBlockLeft, kBlockTop), L"2,2"}));
  ASSERT_EQ(CmdJSCALE(), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), WithScaledBlock(WithoutBlock(), kBlockLeft, kBlockTop, 2, 2)));
  EXPECT_EQ(RememberedEdits.scaleX, 2);
  EXPECT_EQ(RememberedEdits.scaleY, 2);
}

TEST_F(EditCommandsTest, KeepSourceFromTheCommandLineAndFromTheDialog) {
  const auto turned = [](int c, int r) { return std::pair(2 * kCentreX - c, 2 * kCentreY - r); };
  struct Case {
    const char* route;
    int hostVersion;
    const wchar_t* typed;        // at the command-line question, or null
    const wchar_t* button;       // of the dialog box, or null
    bool sourceStays;
  };
  const Case cases[] = {
      {"Enter on the command line", 0, L"", nullptr, true},
      {"No on the command line", 0, L"N", nullptr, true},
      {"Yes on the command line", 0, L"YES", nullptr, false},
      {"No in the dialog", 25, nullptr, L"no", true},
      {"Yes in the dialog", 25, nullptr, L"yes", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.route);
    Reactivate();
    HostVersion = test.hostVersion;
    std::vector<std::wstring> typed = Join(SelectBlock(), {At(kCentreX, kCentreY), L"180"});
    // The question about the source gets a typed answer only in the command-line cases; in the
    // dialog cases the queued button answers it.
    if (test.typed != nullptr) typed.push_back(test.typed);
    if (test.button != nullptr) jovhost::QueueAnswer("msgbox", test.button);
    ScopedAnswers answers(typed);
    ASSERT_EQ(CmdJROTATE(), 1) << transcript.take();
    // The turned block, columns 41..64 and rows 31..54, overlaps the source, so a source that
    // stays shows as the OR of both.
    EXPECT_TRUE(SamePixels(EnginePixels(), Placed(test.sourceStays ? original : WithoutBlock(), Block(), turned)));
  }
  // Cancel in the dialog: nothing turned, the selection dropped.
  Reactivate();
  // HostVersion is still 25 from the last case, so this run asks through the dialog as well.
  jovhost::QueueAnswer("msgbox", L"cancel");
  ScopedAnswers answers(Join(SelectBlock(), {At(kCentreX, kCentreY), L"90"}));
  EXPECT_EQ(CmdJROTATE(), 0);
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_TRUE(SelectionEmpty());
  // The half turns above left pi here; the cancelled 90 must not replace it.
  EXPECT_EQ(RememberedEdits.rotation, std::acos(-1.0));
}

TEST_F(EditCommandsTest, MirrorCancelledAtItsAngleKeepsTheImage) {
  ScopedAnswers answers(Join(SelectBlock(), {At(kCentreX, kCentreY), L"^C"}));
  EXPECT_EQ(CmdJMIRROR(), 0);
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_TRUE(SelectionEmpty());
  EXPECT_EQ(RememberedEdits.mirrorAngle, 0);
}

TEST_F(EditCommandsTest, RememberedFactorsAreOfferedAndChangeOnlyAfterSuccess) {
  RememberedEdits.scaleX = 2;
  RememberedEdits.scaleY = 3;
  {
    // The engine fails: nothing changes, the selection is dropped.
    FailingAfterAnswers answers(Join(SelectBlock(), {At(kBlockLeft, kBlockTop), L"5,5"}), 1);
    EXPECT_EQ(CmdJSCALE(), 0);
    // Confirms that the injected failure was reached, so the answer 0 cannot come from some other
    // cause.
    EXPECT_TRUE(answers.injected());
  }
  CurrentImageRecord->errorLock = 0;
  // The prompt must show the factors set at the start of the test, not built-in ones.
  EXPECT_NE(transcript.take().find("<2,3>"), std::string::npos);
  EXPECT_EQ(RememberedEdits.scaleX, 2);
  EXPECT_EQ(RememberedEdits.scaleY, 3);
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_TRUE(SelectionEmpty());
  {
    // Enter keeps the offered factors.
    ScopedAnswers answers(Join(SelectBlock(), {At(kBlockLeft, kBlockTop), L""}));
    EXPECT_EQ(CmdJSCALE(), 1) << transcript.take();
  }
  // The second run uses the same image without reactivation, so it also shows that the image is
  // still editable after the failure. Factors 2 and 3 make the block 48 by 72 pixels, rows
  // 30..101, clear of the bar at row 120.
  EXPECT_TRUE(SamePixels(EnginePixels(), WithScaledBlock(WithoutBlock(), kBlockLeft, kBlockTop, 2, 3)));
  EXPECT_EQ(RememberedEdits.scaleX, 2);
  EXPECT_EQ(RememberedEdits.scaleY, 3);
}

TEST_F(EditCommandsTest, AnEngineFailureMidCommandKeepsTheImageAndDropsTheSelection) {
  struct Case {
    const char* command;
    int (*handler)();
    std::vector<std::wstring> parameters;
  };
  const Case cases[] = {
      {"move", CmdJMOVE, {L"0,0", L"30,-20"}},
      {"rotate", CmdJROTATE, {At(kCentreX, kCentreY), L"90", L"Y"}},
      {"scale", CmdJSCALE, {At(kBlockLeft, kBlockTop), L"2,2"}},
      {"mirror", CmdJMIRROR, {At(kCentreX, kCentreY), L"90", L"Y"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.command);
    int failures = 0;
    // Each round fails a later allocation, and the loop ends with the first run that finishes
    // before reaching the chosen one.
    for (std::uint64_t n = 1;; ++n) {
      Reactivate();
      // Taken anew each round, because a run that succeeds despite the failed allocation may
      // update the remembered values.
      const RememberedEditValues remembered = RememberedEdits;
      FailingAfterAnswers answers(Join(SelectBlock(), test.parameters), n);
      const int answer = test.handler();
      const bool injected = answers.injected();
      // The injection is switched off before the checks, since reading the pixels back allocates
      // memory too.
      heapfault::FailNthAllocation(0);
      CurrentImageRecord->errorLock = 0;
      if (!injected) break;
      // A command may cope with a failed allocation and still succeed; only runs that answer 0
      // must leave everything as it was.
      if (answer == 0) {
        ++failures;
        SCOPED_TRACE(n);
        EXPECT_TRUE(SamePixels(EnginePixels(), original));
        EXPECT_TRUE(SelectionEmpty());
        EXPECT_EQ(RememberedEdits.rotation, remembered.rotation);
        EXPECT_EQ(RememberedEdits.scaleX, remembered.scaleX);
        EXPECT_EQ(RememberedEdits.mirrorAngle, remembered.mirrorAngle);
      }
    }
    // Guards against a loop that passes without having checked a single failed edit.
    EXPECT_GT(failures, 0) << "some allocation of the edit failed it";
    transcript.take();
  }
}

TEST(LineBandTest, CornersOfTheBandAroundALine) {
  geoPoint corners[4];
  LineBandPolygon(geoLine{0, 0, 10, 0}, corners, 1.05);
  // The order is start left, start right, end right, end left, seen along the line. Half the
  // width, 0.525, goes to either side, and the ends are not extended.
  const geoPoint expected[4] = {{0, 0.525}, {0, -0.525}, {10, -0.525}, {10, 0.525}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i].x, 1e-12) << i;
    EXPECT_NEAR(corners[i].y, expected[i].y, 1e-12) << i;
  }
  // A vertical line upwards: the normal points to negative x; a null line takes the x direction.
  LineBandPolygon(geoLine{3, 1, 3, 5}, corners, 2);
  EXPECT_NEAR(corners[0].x, 2, 1e-12);
  EXPECT_NEAR(corners[3].y, 5, 1e-12);
  // A line of no length has no direction of its own; taking x puts the corners one unit above and
  // below the point, at y 2 and 0.
  LineBandPolygon(geoLine{3, 1, 3, 1}, corners, 2);
  EXPECT_NEAR(corners[0].y, 2, 1e-12);
  EXPECT_NEAR(corners[1].y, 0, 1e-12);
}

TEST_F(EditCommandsTest, SlicesEraseThePixelsTheirBandsTouchUntilEnter) {
  // Along the bar from column 20 to 100 at y 121, then down through the bar at x 150.
  ScopedAnswers answers({At(20, kBarTop + 1), At(100, kBarTop + 1), At(150, kBarTop - 2),
                         At(150, kBarTop + kBarRows + 2), L""});
  EXPECT_EQ(CmdJSLICE(), 1) << transcript.take();
  // The bands are 1.05 pixels wide around the lines; the engine takes every pixel whose square
  // [c, c + 1) x [r, r + 1) meets a band.
  const auto touches = [](int c, int r, double x0, double y0, double x1, double y1) {
    // The first band spans y 120.475..121.525 and so takes rows 120 and 121 over columns 20..100,
    // leaving row 122 of the bar. The second spans x 149.475..150.525 and takes columns 149 and
    // 150 through all three bar rows.
    return c + 1 > x0 && c <= x1 && r + 1 > y0 && r <= y1;
  };
  BitPicture expected = original;
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c)
      if (touches(c, r, 20, 121 - 0.525, 100, 121 + 0.525) ||
          touches(c, r, 150 - 0.525, kBarTop - 2, 150 + 0.525, kBarTop + kBarRows + 2))
        expected.set(c, r, 0);
  EXPECT_TRUE(SamePixels(EnginePixels(), expected));
  EXPECT_TRUE(SelectionEmpty());
}

TEST_F(EditCommandsTest, RubWithoutEntitiesKeepsTheImage) {
  // No answers are queued and the test draws nothing to rub with; the command must answer 0 and
  // leave no selection behind.
  EXPECT_EQ(CmdJRUB(), 0);
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_TRUE(SelectionEmpty());
}

}  // namespace

}  // namespace commands_edit_commands_test
