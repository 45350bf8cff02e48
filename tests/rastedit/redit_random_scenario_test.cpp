// Random sessions of selecting, unpicking, moving, copying, erasing and undoing, checked after
// every command against a plain model of the picture and of the selected pixels.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_random_scenario_test {

namespace {

using namespace scenario;

// The model's own shift, independent of the engine: pixels that would leave the page are lost, as
// a move over the edge must lose them.
BitPicture Shift(const BitPicture& picture, int dx, int dy) {
  BitPicture moved(picture.rows, picture.columns);
  for (std::uint32_t y = 0; y < picture.rows; ++y)
    for (std::uint32_t x = 0; x < picture.columns; ++x) {
      const long nx = long(x) + dx, ny = long(y) + dy;
      if (picture.at(x, y) && nx >= 0 && ny >= 0 && nx < long(picture.columns) &&
          ny < long(picture.rows))
        moved.set(std::uint32_t(nx), std::uint32_t(ny), 1);
    }
  return moved;
}

// A black box with inclusive corners, used as a mask for what a window command may reach.
BitPicture Window(std::uint32_t rows, std::uint32_t columns, int x0, int y0, int x1, int y1) {
  BitPicture window(rows, columns);
  FillBox(window, std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1), std::uint32_t(y1));
  return window;
}

// What the engine should hold.
struct Model {
  BitPicture picture;
  BitPicture selected;
  BitPicture beforeLastPick;  // the selection before the last window command
  BitPicture afterLastPick;
  BitPicture beforeEdit;  // the picture before and after the last edit, for undo
  BitPicture afterEdit;
  bool selecting = false;
  bool adding = true;
  // At zero there is nothing picked, and the session then sends neither a mode change nor an edit.
  int picks = 0;  // window commands since the pick code
  bool canUnpick = false;
  // A second unpick brings the pick back, so this flag flips with each one and tells which of the
  // two stored selections applies.
  bool unpicked = false;
  bool canUndo = false;
  // Flips in the same way: undoing twice restores the edit.
  bool undone = false;
  bool lazyAll = false;       // a select-all not yet carried out: the selection image lags behind
  bool previousKept = false;  // the last edit left its pixels selected for a previous-selection
  // The pixels of the last move or copy at the place where they landed, not where they came from.
  BitPicture editedSelection;
  BitPicture landedOnBlack;  // pixels of the edited selection that covered black pixels
};

// Plays 60 steps on the engine and the model side by side. The picture, the commands and their
// values all come from the one seeded generator, so the seed in a failure message is enough to
// replay the session.
void RunSession(unsigned seed) {
  std::mt19937 random(seed);
  const std::uint32_t rows = 96, columns = 128;
  ResetEngine();
  Model m;
  m.picture = RandomBlockPicture(rows, columns, random);
  OpenLayer(0, m.picture);
  // Gives a number from 0 to n - 1.
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  for (int step = 0; step < 60; ++step) {
    std::string what;
    const int choice = pick(12);
    if (!m.selecting && m.previousKept && pick(2) == 0) {
      // The last edit's pixels selected again and moved on: what they covered shows again.
      const int dx = pick(41) - 20, dy = pick(41) - 20;
      what = "previous and move " + std::to_string(dx) + "," + std::to_string(dy);
      ASSERT_EQ(RasterEdit(REDIT_PICK_SELECT, nullptr), 0);
      ASSERT_EQ(RasterEdit(REDIT_ADD, nullptr), 0);
      ASSERT_EQ(RasterEdit(REDIT_PREVIOUS, nullptr), 0);
      ASSERT_TRUE(Same(Selected(), m.editedSelection)) << "seed " << seed << " step " << step;
      reditMove move{{0, 0}, {double(dx), double(dy)}, 0};
      ASSERT_EQ(RasterEdit(REDIT_MOVE, &move), 0) << what;
      const BitPicture moved = Shift(m.editedSelection, dx, dy);
      // Taking the moved pixels away would leave white holes where they had covered black ones, so
      // those are put back. A black pixel that a copy landed on is still black after the copy
      // moves on.
      const BitPicture base = Or(AndNot(m.picture, m.editedSelection), m.landedOnBlack);
      // Measured against the picture without the moved pixels, ready for another previous
      // selection in a later step. It has to be worked out before the picture takes them in again.
      m.landedOnBlack = And(moved, base);
      m.picture = Or(base, moved);
      m.editedSelection = moved;
      m.previousKept = moved.blackCount() > 0;
      m.selecting = false;
      // The model stores no before and after pictures for this move, so it does not go on to an
      // undo.
      m.canUndo = false;
    } else if (!m.selecting || choice == 0) {
      what = "new selection";
      m.previousKept = false;
      ASSERT_EQ(RasterEdit(REDIT_PICK_SELECT, nullptr), 0);
      ASSERT_EQ(RasterEdit(REDIT_ADD, nullptr), 0);
      m.selected = BitPicture(rows, columns);
      m.selecting = true;
      m.adding = true;
      m.picks = 0;
      m.canUnpick = false;
      m.canUndo = false;
    } else if (choice <= 3) {
      const int x0 = pick(int(columns)), y0 = pick(int(rows));
      // Keeps the corner on the page: starting at 100 and adding 59 gives 127, the last column.
      const int x1 = std::min(int(columns) - 1, x0 + pick(60));
      const int y1 = std::min(int(rows) - 1, y0 + pick(50));
      what = "window " + std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x1) +
             "," + std::to_string(y1) + (m.adding ? " adding" : " removing");
      reditWindow window{{double(x0), double(y0), double(x1), double(y1)}};
      ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0) << what;
      const BitPicture box = Window(rows, columns, x0, y0, x1, y1);
      m.beforeLastPick = m.selected;
      // Adding takes just the black pixels inside the box; removing takes the box out of the
      // selection whatever lies there.
      m.selected = m.adding ? Or(m.selected, And(m.picture, box)) : AndNot(m.selected, box);
      m.afterLastPick = m.selected;
      m.picks += 1;
      m.canUnpick = true;
      m.unpicked = false;
    } else if (choice == 4 && m.picks > 0) {
      what = m.adding ? "remove mode" : "add mode";
      ASSERT_EQ(RasterEdit(m.adding ? REDIT_REMOVE : REDIT_ADD, nullptr), 0);
      m.adding = !m.adding;
    } else if (choice == 5 && m.canUnpick) {
      what = "unpick";
      ASSERT_EQ(RasterEdit(REDIT_UNPICK, nullptr), 0);
      m.unpicked = !m.unpicked;
      m.selected = m.unpicked ? m.beforeLastPick : m.afterLastPick;
    } else if (choice >= 6 && choice <= 8 && m.picks > 0) {
      const int dx = pick(41) - 20, dy = pick(41) - 20;
      m.beforeEdit = m.picture;
      if (choice == 6) {
        what = "move " + std::to_string(dx) + "," + std::to_string(dy);
        reditMove move{{0, 0}, {double(dx), double(dy)}, 0};
        ASSERT_EQ(RasterEdit(REDIT_MOVE, &move), 0) << what;
        m.picture = Or(AndNot(m.picture, m.selected), Shift(m.selected, dx, dy));
        m.editedSelection = Shift(m.selected, dx, dy);
        // The selection has left its old place, so it is taken out of the picture before looking
        // for covered pixels. A pixel that lands where another selected one stood has covered
        // nothing.
        m.landedOnBlack = And(m.editedSelection, AndNot(m.beforeEdit, m.selected));
      } else if (choice == 7) {
        what = "copy " + std::to_string(dx) + "," + std::to_string(dy);
        reditCopy copy{{0, 0}, {double(dx), double(dy)}};
        ASSERT_EQ(RasterEdit(REDIT_COPY, &copy), 0) << what;
        m.picture = Or(m.picture, Shift(m.selected, dx, dy));
        m.editedSelection = Shift(m.selected, dx, dy);
        // A copy leaves its source in place, so here the whole earlier picture counts, selected
        // pixels included.
        m.landedOnBlack = And(m.editedSelection, m.beforeEdit);
      } else {
        what = "erase";
        ASSERT_EQ(RasterEdit(REDIT_ERASE, nullptr), 0);
        m.picture = AndNot(m.picture, m.selected);
      }
      m.afterEdit = m.picture;
      // An erase leaves nothing to select again, and neither does a move or copy that went wholly
      // off the page.
      m.previousKept = choice != 8 && m.editedSelection.blackCount() > 0;
      m.selecting = false;
      m.canUndo = true;
      m.undone = false;
    } else if (choice == 9 && m.canUndo) {
      what = "undo";
      m.previousKept = false;
      ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
      m.undone = !m.undone;
      m.picture = m.undone ? m.beforeEdit : m.afterEdit;
    } else if (choice == 10 && m.selecting) {
      what = "all";
      ASSERT_EQ(RasterEdit(REDIT_ALL, nullptr), 0);
      m.beforeLastPick = m.selected;
      // In remove mode, taking everything away leaves an empty selection.
      m.selected = m.adding ? m.picture : BitPicture(rows, columns);
      m.afterLastPick = m.selected;
      m.picks += 1;
      m.canUnpick = true;
      m.unpicked = false;
      m.lazyAll = true;
    } else if (choice == 11 && m.selecting) {
      what = "cancel";
      ASSERT_EQ(RasterEdit(REDIT_CANCEL, nullptr), 0);
      m.selecting = false;
    } else {
      // The drawn command does not fit the present state, such as an undo with nothing to undo.
      // The step is used up without sending one.
      continue;
    }
    // A window or an edit makes the engine carry out a waiting select-all, so its selection image
    // can be trusted for comparison again. A mode change or an unpick does not clear the flag.
    if (choice <= 3 || (choice >= 6 && choice <= 8)) m.lazyAll = false;
    ASSERT_TRUE(Same(EnginePicture(), m.picture))
        << "seed " << seed << " step " << step << ": " << what;
    // While a select-all waits, the selection image is not expected to match. Once it is unpicked,
    // the earlier selection must show, so the comparison is made then.
    if (m.selecting && m.picks > 0 && !(m.lazyAll && !m.unpicked)) {
      ASSERT_TRUE(Same(Selected(), m.selected))
          << "seed " << seed << " step " << step << ": " << what;
    }
  }
}

TEST(RandomScenario, SessionsKeepThePictureAndTheSelectionTheModelExpects) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    RunSession(seed);
    // A failed ASSERT returns from RunSession alone, so the loop has to ask for it here or it
    // would run on through the other seeds.
    if (HasFatalFailure()) return;
  }
  ResetEngine();
}

}  // namespace

}  // namespace rastedit_redit_random_scenario_test
