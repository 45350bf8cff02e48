// Editing commands that run out of memory at every allocation in turn: the picture never loses a
// pixel, the answer says what happened, and nothing leaks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/heap/win32_heap.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_memory_scenario_test {

namespace {

using namespace scenario;

// Two boxes that stand apart. The window used for selecting covers the left one alone, so the
// right one shows whether an edit touches pixels outside the selection.
BitPicture Boxes() {
  BitPicture picture(70, 100);
  FillBox(picture, 10, 10, 40, 30);
  FillBox(picture, 60, 40, 90, 60);
  return picture;
}

// Moves the black pixels by the offset and drops those that leave the page. The sums are done in
// long because a negative offset would wrap round in unsigned arithmetic.
BitPicture Shifted(const BitPicture& picture, int dx, int dy) {
  BitPicture moved(picture.rows, picture.columns);
  for (std::uint32_t y = 0; y < picture.rows; ++y)
    for (std::uint32_t x = 0; x < picture.columns; ++x)
      if (picture.at(x, y) && long(x) + dx >= 0 && long(y) + dy >= 0 &&
          long(x) + dx < long(picture.columns) && long(y) + dy < long(picture.rows))
        moved.set(std::uint32_t(long(x) + dx), std::uint32_t(long(y) + dy), 1);
  return moved;
}

// One command under test. The expected picture must be what the command makes of Boxes() after the
// preparation has run.
struct Case {
  std::string name;
  std::function<void()> prepare;  // runs without failures
  std::function<int()> command;   // runs with the n-th allocation failing
  BitPicture done;                // the picture after success
};

// Runs the command with the n-th allocation failing for every n until it passes untouched.
void FailEveryAllocation(const Case& c) {
  for (std::uint64_t n = 1; n < 400; ++n) {
    // The engine is rebuilt for each n, because the run before may have edited the picture or shut
    // the engine down.
    ResetEngine();
    OpenLayer(0, Boxes());
    c.prepare();
    // Armed after the preparation, so n counts the allocations of the command alone.
    heapfault::FailNthAllocation(n);
    const int answer = c.command();
    // Fewer attempts than n mean that the failure was never reached: a command with 12 allocations
    // runs untouched at n = 13. The count is taken and the injection switched off before the
    // checks, which allocate too.
    const bool injected = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    if (answer == 1 || answer == 21) continue;  // shut down: only the frame's own promises hold
    ASSERT_TRUE(answer == 0 || answer == 27 || answer == 24 || answer == 9)
        << c.name << " failing allocation " << n << " answered " << answer;
    if (answer == 0 && Engine().selectImage != nullptr) {
      // The picture may be the finished edit or the old one, but nothing in between.
      EXPECT_TRUE(Same(EnginePicture(), c.done) || Same(EnginePicture(), Boxes()))
          << c.name << " failing allocation " << n;
    } else if (answer != 0) {
      EXPECT_TRUE(Same(EnginePicture(), Boxes()) || Same(EnginePicture(), c.done))
          << c.name << " failing allocation " << n << " lost pixels";
    }
    // Comes after the checks, so the run without a failure is checked as well.
    if (!injected) return;
  }
}

void SelectLeftBox() { ASSERT_EQ(SelectWindow(0, 0, 50, 35), 0); }

TEST(MemoryScenario, EditsThatRunOutOfMemoryLoseNoPixel) {
  BitPicture leftBox(70, 100);
  FillBox(leftBox, 10, 10, 40, 30);
  const BitPicture right = AndNot(Boxes(), leftBox);
  // The left box spans 10 to 40 by 10 to 30. Shifted by 5 and 30 it lands on 15 to 45 by 40 to 60,
  // clear of the right box, which starts at 60.
  const Case cases[] = {
      {"move", SelectLeftBox,
       [] {
         reditMove move{{0, 0}, {5, 30}, 0};
         return RasterEdit(REDIT_MOVE, &move);
       },
       Or(right, Shifted(leftBox, 5, 30))},
      {"copy", SelectLeftBox,
       [] {
         reditCopy copy{{0, 0}, {5, 30}};
         return RasterEdit(REDIT_COPY, &copy);
       },
       Or(Boxes(), Shifted(leftBox, 5, 30))},
      {"erase", SelectLeftBox, [] { return RasterEdit(REDIT_ERASE, nullptr); }, right},
      {"paste",
       [] {
         SelectLeftBox();
         reditCut cut{};
         std::snprintf(cut.FN, sizeof cut.FN, "%s", kReditPasteBufferName);
         cut.WINDOW = {10, 10, 40, 30};
         ASSERT_EQ(RasterEdit(REDIT_CUT, &cut), 0);
         // Takes the cut back, so the paste starts from the full picture while the buffer still
         // holds the piece.
         RasterEdit(REDIT_UNDO, nullptr);
       },
       [] {
         reditPaste paste{};
         std::snprintf(paste.FN, sizeof paste.FN, "%s", kReditPasteBufferName);
         // The expected result is Boxes() itself: the piece must land on pixels that are already
         // black.
         paste.INSERT = {10, 31};
         return RasterEdit(REDIT_PASTE, &paste);
       },
       Boxes()},
  };
  for (const Case& c : cases) FailEveryAllocation(c);
  ResetEngine();
}

TEST(MemoryScenario, ResizeAndTurnKeepTheWorkingPictureWhenTheyFail) {
  for (std::uint64_t n = 1; n < 200; ++n) {
    ResetEngine();
    OpenLayer(0, Boxes());
    heapfault::FailNthAllocation(n);
    reditResize resize{150, 90, {7, 3}};
    const int answer = RasterEdit(REDIT_RESIZE, &resize);
    const bool injected = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    if (answer == 1) continue;
    ASSERT_TRUE(answer == 0 || answer == 27 || answer == 24) << n << " answered " << answer;
    // Only the failures are examined here. The old picture must be whole and the selection image
    // in place, so that editing can go on.
    if (answer != 0) {
      EXPECT_TRUE(Same(EnginePicture(), Boxes())) << "failing allocation " << n;
      EXPECT_NE(Engine().selectImage, nullptr);
    }
    if (!injected) break;
  }
  // The turn has a loop of its own because it makes its own number of allocations and must run
  // until one pass meets no failure.
  for (std::uint64_t n = 1; n < 200; ++n) {
    ResetEngine();
    OpenLayer(0, Boxes());
    heapfault::FailNthAllocation(n);
    reditTurn turn{M_PI / 2};
    const int answer = RasterEdit(REDIT_TURN, &turn);
    const bool injected = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    if (answer == 1) continue;
    ASSERT_TRUE(answer == 0 || answer == 27) << n << " answered " << answer;
    if (answer == 27) {
      EXPECT_TRUE(Same(EnginePicture(), Boxes())) << "failing allocation " << n;
    }
    if (!injected) break;
  }
  // These tests have no fixture here to clean up after them, so they leave an empty engine
  // themselves.
  ResetEngine();
}

}  // namespace

}  // namespace rastedit_redit_memory_scenario_test
