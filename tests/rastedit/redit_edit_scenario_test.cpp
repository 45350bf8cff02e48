// Selection and editing scenarios driven through RasterEdit, with the display recorded on a
// canvas the way the application paints it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_edit_scenario_test {

namespace {

using namespace scenario;

// Rows come first in the constructor, so this is 96 columns wide and 64 high. FillBox takes x0,
// y0, x1, y1 with both ends included: each box is 10 x 10, or 100 black pixels. The gap between
// the boxes lets a test's window take one box without touching the other.
BitPicture TwoBoxes() {
  BitPicture picture(64, 96);
  FillBox(picture, 10, 10, 19, 19);
  FillBox(picture, 50, 30, 59, 39);
  return picture;
}

// Builds the expected result of a move. Pixels pushed over an edge are dropped, not wrapped round,
// and the picture keeps its size.
BitPicture Shifted(const BitPicture& picture, int dx, int dy) {
  BitPicture moved(picture.rows, picture.columns);
  for (std::uint32_t y = 0; y < picture.rows; ++y)
    for (std::uint32_t x = 0; x < picture.columns; ++x) {
      // The sums are signed so that a step past the left or top edge shows as a negative number: x
      // 2 with dx -5 gives -3, which the test below rejects.
      const long nx = long(x) + dx;
      const long ny = long(y) + dy;
      if (picture.at(x, y) && nx >= 0 && ny >= 0 && nx < long(picture.columns) &&
          ny < long(picture.rows))
        moved.set(std::uint32_t(nx), std::uint32_t(ny), 1);
    }
  return moved;
}

using SelectionScenario = EngineScenario;

// Follows one selection through the engine's pixels and the recorded canvas together, so a move
// that is right in memory but painted wrongly fails as well.
TEST_F(SelectionScenario, WindowSelectionIsShownHighlightedAndMovedUndoneAndRedone) {
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);
  ShowOnCanvas(original.rows, original.columns);
  ASSERT_EQ(RasterEdit(REDIT_REDRAW, nullptr), 0);
  EXPECT_TRUE(Same(canvas.inColour(kForeground), original));

  // The window encloses the first box with a margin. Its pixels leave workImage for the selection,
  // so EnginePicture is the check that the two together still make up the whole picture.
  ASSERT_EQ(SelectWindow(5, 5, 25, 25), 0);
  BitPicture box(64, 96);
  FillBox(box, 10, 10, 19, 19);
  EXPECT_TRUE(Same(Selected(), box));
  EXPECT_TRUE(Same(canvas.inColour(kHighlight), box)) << "a new selection shows highlighted";
  EXPECT_TRUE(Same(EnginePicture(), original)) << "selecting moves pixels, it loses none";

  // Each coordinate is truncated before the difference: (10.9, 5.2) to (20.1, 5.9) is (10, 0).
  reditMove move{{10.9, 5.2}, {20.1, 5.9}, 0};
  // Rounding the plain difference of 9.2 by 0.7 would give (9, 1) instead, so these coordinates
  // tell the two rules apart.
  ASSERT_EQ(RasterEdit(REDIT_MOVE, &move), 0);
  // The box is taken out at its old place before the shifted copy is added, giving columns 20 to
  // 29 on rows 10 to 19, with the second box untouched.
  const BitPicture moved = Or(Shifted(box, 10, 0), AndNot(original, box));
  EXPECT_TRUE(Same(EnginePicture(), moved));
  EXPECT_TRUE(Same(Selected(), Shifted(box, 10, 0))) << "the moved pixels stay selected";
  EXPECT_TRUE(Same(canvas.inColour(kForeground), moved)) << "old place erased, new place drawn";
  EXPECT_EQ(Engine().selecting, 0);

  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));
  // Undo works as a toggle: a second call undoes the first undo, so it brings the moved picture
  // back and does not step further into the past.
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), moved));
}

TEST_F(SelectionScenario, MoveWithPreserveCopiesAndMoveOfEverythingReplacesThePicture) {
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(5, 5, 25, 25), 0);
  BitPicture box(64, 96);
  FillBox(box, 10, 10, 19, 19);
  // The last field asks for the source to be preserved. The shift comes from the difference of the
  // two points, (0, 30), so the copy lands on rows 40 to 49 while the original stays on rows 10 to
  // 19.
  reditMove copy{{0, 0}, {0, 30}, 1};
  ASSERT_EQ(RasterEdit(REDIT_MOVE, &copy), 0);
  EXPECT_TRUE(Same(EnginePicture(), Or(original, Shifted(box, 0, 30))));

  ResetEngine();
  OpenLayer(0, original);
  // A selecting command needs a pick mode and then add or remove mode set before it, hence this
  // order ahead of REDIT_ALL.
  RasterEdit(REDIT_PICK_SELECT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  ASSERT_EQ(RasterEdit(REDIT_ALL, nullptr), 0);
  // With (-5, 3) the boxes start at (5, 13) and (45, 33). Neither reaches an edge, so no pixel is
  // lost and undo can be compared with the full original.
  reditMove all{{0, 0}, {-5, 3}, 0};
  ASSERT_EQ(RasterEdit(REDIT_MOVE, &all), 0);
  EXPECT_TRUE(Same(EnginePicture(), Shifted(original, -5, 3)));
  EXPECT_EQ(Engine().imagesExchanged, 1);
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));
}

// Unpick toggles as undo does. The second call selects the last window again; it does not go on to
// release the first one.
TEST_F(SelectionScenario, UnpickAndUnpickAgainRestoreTheSelectionExactly) {
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);
  ShowOnCanvas(original.rows, original.columns);
  ASSERT_EQ(SelectWindow(5, 5, 25, 25), 0);
  // Add mode is still on, so this window joins the second box to the selection already made
  // instead of replacing it.
  reditWindow second{{45, 25, 70, 45}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &second), 0);
  // Both halves are recorded, the selected pixels and those left in workImage, because their union
  // would look right even if pixels ended up in the wrong half.
  const BitPicture selected = Selected();
  const BitPicture unselected = ReadPixels(Engine().workImage);

  ASSERT_EQ(RasterEdit(REDIT_UNPICK, nullptr), 0);
  BitPicture first(64, 96);
  FillBox(first, 10, 10, 19, 19);
  EXPECT_TRUE(Same(Selected(), first)) << "only the last window is unpicked";
  EXPECT_TRUE(Same(EnginePicture(), original));
  EXPECT_TRUE(Same(canvas.inColour(kHighlight), first));

  ASSERT_EQ(RasterEdit(REDIT_UNPICK, nullptr), 0);
  EXPECT_TRUE(Same(Selected(), selected));
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), unselected));
  EXPECT_TRUE(Same(canvas.inColour(kHighlight), selected));
}

// The order of the calls matters: answers 18 and 14 need an engine without a selection, and 15
// needs one that has it.
TEST_F(SelectionScenario, ModeAndPreviousErrors) {
  OpenLayer(0, TwoBoxes());
  RasterEdit(REDIT_PICK_SELECT, nullptr);
  EXPECT_EQ(RasterEdit(REDIT_REMOVE, nullptr), 18) << "remove before any selection";
  EXPECT_EQ(RasterEdit(REDIT_PREVIOUS, nullptr), 14) << "no earlier selection";
  RasterEdit(REDIT_ADD, nullptr);
  // Columns 30 to 40 and rows 40 to 50 touch neither box. The window still counts as a selection
  // although it holds no pixels, which is why REDIT_PREVIOUS then answers 15 and not 14.
  reditWindow empty{{30, 40, 40, 50}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &empty), 0) << "an empty window selects nothing";
  EXPECT_EQ(Selected().blackCount(), 0u);
  EXPECT_EQ(RasterEdit(REDIT_PREVIOUS, nullptr), 15) << "previous while a selection exists";
}

TEST_F(SelectionScenario, RemoveModeTakesPixelsOutOfTheSelection) {
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);
  // The window runs to the last column, 95, and the last row, 63, so both boxes are selected
  // before one is taken out again.
  ASSERT_EQ(SelectWindow(0, 0, 95, 63), 0);
  ASSERT_EQ(RasterEdit(REDIT_REMOVE, nullptr), 0);
  reditWindow window{{45, 25, 70, 45}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  BitPicture first(64, 96);
  FillBox(first, 10, 10, 19, 19);
  EXPECT_TRUE(Same(Selected(), first));
  EXPECT_TRUE(Same(EnginePicture(), original));
  // The check after this reads workImage alone. EnginePicture also counts selected pixels, so it
  // would match the original even if cancel had done nothing.
  ASSERT_EQ(RasterEdit(REDIT_CANCEL, nullptr), 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), original)) << "cancel puts the selection back";
}

TEST_F(SelectionScenario, AllThenBoundsReportsTheWholePictureAsSelected) {
  OpenLayer(0, TwoBoxes());
  RasterEdit(REDIT_PICK_SELECT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  ASSERT_EQ(RasterEdit(REDIT_ALL, nullptr), 0);
  // The black pixels span columns 10 to 59 and rows 10 to 39, but SECOND is widened to tile edges
  // and reports 0 to 63 both ways. It stops short of the picture's last column, 95.
  reditBounds bounds{};
  ASSERT_EQ(RasterEdit(REDIT_BOUNDS, &bounds), 0);
  EXPECT_EQ(bounds.FIRST.xmax, 0.0);
  EXPECT_EQ(bounds.SECOND.xmin, 0.0);
  EXPECT_EQ(bounds.SECOND.ymin, 0.0);
  EXPECT_EQ(bounds.SECOND.xmax, 63.0) << "whole tiles";
  EXPECT_EQ(bounds.SECOND.ymax, 63.0);
}

TEST_F(SelectionScenario, EraseOfEverythingAndUndo) {
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);
  ShowOnCanvas(original.rows, original.columns);
  // The picture has to be painted first; otherwise the foreground would be empty anyway and the
  // check after the erase would prove nothing.
  RasterEdit(REDIT_REDRAW, nullptr);
  RasterEdit(REDIT_PICK_SELECT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  ASSERT_EQ(RasterEdit(REDIT_ALL, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_ERASE, nullptr), 0);
  EXPECT_EQ(EnginePicture().blackCount(), 0u);
  EXPECT_EQ(canvas.inColour(kForeground).blackCount(), 0u) << "the erased pixels left the display";
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));
}

// Unlike the erase of everything, this one must leave the unselected second box in place, so 100
// of the 200 black pixels remain until the undo.
TEST_F(SelectionScenario, EraseOfAWindowAndUndo) {
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(5, 5, 25, 25), 0);
  ASSERT_EQ(RasterEdit(REDIT_ERASE, nullptr), 0);
  BitPicture box(64, 96);
  FillBox(box, 10, 10, 19, 19);
  EXPECT_TRUE(Same(EnginePicture(), AndNot(original, box)));
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));
}

TEST_F(SelectionScenario, CutOfAWindowToThePasteBufferAndItsPaste) {
  BitPicture original(64, 96);
  FillBox(original, 0, 0, 10, 10);
  FillBox(original, 12, 0, 14, 3);
  OpenLayer(0, original);
  ShowOnCanvas(original.rows, original.columns);
  // Cut mode, in place of the select mode used elsewhere, is what makes REDIT_CUT remove the
  // selected pixels as well as copy them.
  RasterEdit(REDIT_PICK_CUT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  reditWindow window{{0, 0, 20, 20}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);

  // The window's corners are rounded: (0.4, 0.4)-(9.6, 9.6) takes 11 x 11 pixels.
  reditCut cut{};
  std::snprintf(cut.FN, sizeof cut.FN, "%s", kReditPasteBufferName);
  // Rounding gives columns and rows 0 to 10. The small box at columns 12 to 14 is selected but
  // lies outside this window, so it is missing from the buffer and yet erased with the rest of the
  // selection.
  cut.WINDOW = {0.4, 0.4, 9.6, 9.6};
  ASSERT_EQ(RasterEdit(REDIT_CUT, &cut), 0);
  ASSERT_NE(Engine().pasteImage, nullptr);
  EXPECT_EQ(Engine().pasteImage->rows, 11u);
  EXPECT_EQ(Engine().pasteImage->columns, 11u);
  EXPECT_EQ(EnginePicture().blackCount(), 0u) << "a cut in cut mode erases the selection";

  reditPaste paste{};
  std::snprintf(paste.FN, sizeof paste.FN, "%s", kReditPasteBufferName);
  // The insertion row itself is not covered: 11 rows ending above row 60 are rows 49 to 59, and 11
  // columns from 40 are columns 40 to 50.
  paste.INSERT = {40, 60};
  ASSERT_EQ(RasterEdit(REDIT_PASTE, &paste), 0);
  BitPicture pasted(64, 96);
  FillBox(pasted, 40, 49, 50, 59);
  EXPECT_TRUE(Same(EnginePicture(), pasted))
      << "lower left corner at column 40, on the row above 60";
  EXPECT_TRUE(Same(Selected(), pasted));
  EXPECT_TRUE(Same(canvas.inColour(kForeground), pasted));

  // A picture taller than the insertion row loses its top.
  paste.INSERT = {0, 5};
  // The buffer survives the first paste and can be used again. Rows 5 - 11 = -6 to 4 are asked
  // for, so the six above the picture are dropped. The new paste also replaces the earlier one as
  // the selection.
  ASSERT_EQ(RasterEdit(REDIT_PASTE, &paste), 0);
  BitPicture top(64, 96);
  FillBox(top, 0, 0, 10, 4);
  EXPECT_TRUE(Same(Selected(), top));

  reditPaste missing{};
  std::snprintf(missing.FN, sizeof missing.FN, "%s", "/nonexistent/file.tif");
  EXPECT_EQ(RasterEdit(REDIT_PASTE, &missing), 19);
}

TEST_F(SelectionScenario, CutToAFileAndPasteFromIt) {
  // This has to be a writable array, because mkdtemp puts the folder's real name over the X
  // characters in place.
  char folder[] = "/tmp/redit_cut_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string name = std::string(folder) + "/cut.tif";
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(5, 5, 25, 25), 0);
  reditCut cut{};
  std::snprintf(cut.FN, sizeof cut.FN, "%s", name.c_str());
  // Both ends count, so 5 to 24 is 20 pixels each way and the box at 10 sits 5 pixels in from the
  // window's left and top.
  cut.WINDOW = {5, 5, 24, 24};
  cut.FMT = 10;
  ASSERT_EQ(RasterEdit(REDIT_CUT, &cut), 0);
  EXPECT_TRUE(Same(EnginePicture(), original)) << "a cut in select mode keeps the pixels";

  reditPaste paste{};
  std::snprintf(paste.FN, sizeof paste.FN, "%s", name.c_str());
  // The 20 rows above row 60 are rows 40 to 59, starting at column 60. Adding the margin of 5 puts
  // the box at columns 65 to 74 and rows 45 to 54.
  paste.INSERT = {60, 60};
  ASSERT_EQ(RasterEdit(REDIT_PASTE, &paste), 0);
  BitPicture box(64, 96);
  FillBox(box, 65, 45, 74, 54);
  EXPECT_TRUE(Same(Selected(), box)) << "the 20 x 20 window with the box 5 pixels in";
  EXPECT_TRUE(Same(EnginePicture(), Or(original, box)));

  std::snprintf(cut.FN, sizeof cut.FN, "%s/no/such/folder.tif", folder);
  // The paste left its own pixels selected, so the first box is selected afresh before the cut to
  // a folder that does not exist.
  ASSERT_EQ(SelectWindow(5, 5, 25, 25), 0);
  EXPECT_EQ(RasterEdit(REDIT_CUT, &cut), 19);
  std::filesystem::remove_all(folder);
}

// The paste buffer's name with nothing cut before answers 7, which differs from the 19 given for a
// file that cannot be opened.
TEST_F(SelectionScenario, PasteWithoutABufferAnswersNothingToWorkOn) {
  OpenLayer(0, TwoBoxes());
  reditPaste paste{};
  std::snprintf(paste.FN, sizeof paste.FN, "%s", kReditPasteBufferName);
  EXPECT_EQ(RasterEdit(REDIT_PASTE, &paste), 7);
}

TEST_F(SelectionScenario, PolarArrayOfFourItems) {
  BitPicture original(96, 96);
  FillBox(original, 40, 10, 43, 13);
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(30, 0, 60, 20), 0);
  // Four items a quarter turn apart about (48, 48) go once round. The source box lies about 36
  // pixels above that centre, so the copies lie about as far to its left, below it and to its
  // right.
  reditPolarArray array{4, {48, 48}, {41, 11}, M_PI / 2, 1};
  ASSERT_EQ(RasterEdit(REDIT_POLAR_ARRAY, &array), 0);
  const BitPicture result = EnginePicture();
  EXPECT_EQ(result.blackCount(), 4u * 16u) << "four copies of the 4 x 4 box";
  // Counts black pixels in a generous region with both ends included, so the test fixes which side
  // a copy lies on and its 16 pixels, but not its exact position.
  auto blackIn = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    std::size_t n = 0;
    for (std::uint32_t y = y0; y <= y1; ++y)
      for (std::uint32_t x = x0; x <= x1; ++x) n += std::size_t(result.at(x, y));
    return n;
  };
  EXPECT_EQ(blackIn(30, 0, 60, 20), 16u) << "top";
  EXPECT_EQ(blackIn(0, 30, 20, 60), 16u) << "left";
  EXPECT_EQ(blackIn(30, 75, 60, 95), 16u) << "bottom";
  EXPECT_EQ(blackIn(75, 30, 95, 60), 16u) << "right";
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));

  ResetEngine();
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(30, 0, 60, 20), 0);
  // The item count includes the source, so a count of 1 adds no copies and must still succeed.
  reditPolarArray single{1, {48, 48}, {41, 11}, M_PI / 2, 1};
  ASSERT_EQ(RasterEdit(REDIT_POLAR_ARRAY, &single), 0);
  EXPECT_TRUE(Same(EnginePicture(), original)) << "one item is the source alone";
}

TEST_F(SelectionScenario, RectangularArray) {
  BitPicture original(64, 64);
  FillBox(original, 2, 2, 5, 5);
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(0, 0, 10, 10), 0);
  // Three columns 10 apart and two rows 20 apart, source included, give boxes starting at columns
  // 2, 12 and 22 on rows 2 and 22.
  reditRectArray array{3, 2, 10, 20};
  ASSERT_EQ(RasterEdit(REDIT_RECT_ARRAY, &array), 0);
  BitPicture expected(64, 64);
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 2; ++row)
      FillBox(expected, 2 + 10 * column, 2 + 20 * row, 5 + 10 * column, 5 + 20 * row);
  EXPECT_TRUE(Same(EnginePicture(), expected));
}

struct ImageSize {
  double rows;
  double columns;
};

// Asks for the size through the status command, as a caller would, so the whole-image tests check
// what the engine reports and not only the pixels it holds.
ImageSize StatusSize() {
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  return {status.HEIGHT, status.WIDTH};
}

using WholeImageScenario = EngineScenario;

// The steps form one chain, each working on the picture the last one left. A step added or moved
// here changes what the later expectations must be.
TEST_F(WholeImageScenario, CropFlipTurnResizeAndCentreSizes) {
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);

  // A value of 1 mirrors top to bottom: row y goes to row 63 - y and columns stay, so the first
  // box moves from rows 10 to 19 to rows 44 to 53.
  reditFlip flip{1};
  ASSERT_EQ(RasterEdit(REDIT_FLIP, &flip), 0);
  BitPicture flipped(64, 96);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 96; ++x) flipped.set(x, 63 - y, original.at(x, y));
  EXPECT_TRUE(Same(EnginePicture(), flipped));
  // Flipping twice restores the original, which the crop window below relies on to find the second
  // box at rows 30 to 39.
  ASSERT_EQ(RasterEdit(REDIT_FLIP, &flip), 0);

  reditCrop crop{{45, 25, 70, 45}};
  ASSERT_EQ(RasterEdit(REDIT_CROP, &crop), 0);
  BitPicture cropped(64, 96);
  FillBox(cropped, 50, 30, 59, 39);
  EXPECT_TRUE(Same(EnginePicture(), cropped));
  EXPECT_EQ(StatusSize().rows, 64.0) << "crop keeps the size";
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));

  // A quarter turn swaps the sides, 64 x 96 becoming 96 x 64. The turn back must give the original
  // exactly, so no pixel may be lost on the way.
  reditTurn turn{M_PI / 2};
  ASSERT_EQ(RasterEdit(REDIT_TURN, &turn), 0);
  EXPECT_EQ(StatusSize().rows, 96.0);
  EXPECT_EQ(StatusSize().columns, 64.0);
  EXPECT_EQ(EnginePicture().blackCount(), original.blackCount());
  reditTurn back{-M_PI / 2};
  ASSERT_EQ(RasterEdit(REDIT_TURN, &back), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));

  // Width comes before height here, the reverse of BitPicture. Columns 0 to 49 and rows 0 to 29
  // remain, so the second box, starting at (50, 30), falls just outside.
  reditResize smaller{50, 30, {0, 0}};
  ASSERT_EQ(RasterEdit(REDIT_RESIZE, &smaller), 0);
  EXPECT_EQ(StatusSize().rows, 30.0);
  EXPECT_EQ(StatusSize().columns, 50.0);
  BitPicture kept(30, 50);
  FillBox(kept, 10, 10, 19, 19);
  EXPECT_TRUE(Same(EnginePicture(), kept)) << "the top left part stays";
  // The origin moves the box from (10, 10) to (13, 14). The box cut off by the smaller size does
  // not return.
  reditResize larger{120, 70, {3, 4}};
  ASSERT_EQ(RasterEdit(REDIT_RESIZE, &larger), 0);
  BitPicture padded(70, 120);
  FillBox(padded, 13, 14, 22, 23);
  EXPECT_TRUE(Same(EnginePicture(), padded)) << "padded with white, contents shifted by the origin";
  // A width of zero is refused, and the picture stays 120 x 70, as the centring steps after it
  // require.
  reditResize invalid{0, 10, {0, 0}};
  EXPECT_EQ(RasterEdit(REDIT_RESIZE, &invalid), 23);

  // (60, 35) is already the middle of a 120 x 70 picture, so centring on it needs no growth.
  reditPoint middle{{60, 35}, 0};
  ASSERT_EQ(RasterEdit(REDIT_CENTER, &middle), 0);
  EXPECT_EQ(StatusSize().rows, 70.0) << "the centre leaves the size";
  EXPECT_EQ(StatusSize().columns, 120.0);
  // The picture grows to twice the longer distance from the point to an edge: 120 - 13 = 107
  // columns gives 214, and 70 - 14 = 56 rows gives 112. Nothing has to be cut off that way.
  reditPoint corner{{13, 14}, 0};
  ASSERT_EQ(RasterEdit(REDIT_CENTER, &corner), 0);
  EXPECT_EQ(StatusSize().rows, 2.0 * (70 - 14));
  EXPECT_EQ(StatusSize().columns, 2.0 * (120 - 13));
  const BitPicture centred = EnginePicture();
  // (13, 14) was the box's top left black pixel, so finding black at the new middle, (107, 56),
  // shows that the contents moved along with the size.
  EXPECT_EQ(centred.at(120 - 13, 70 - 14), 1) << "the point moved to the centre";
  EXPECT_EQ(centred.blackCount(), padded.blackCount());
}

// White turns black over the whole picture, not just around the boxes: of 64 x 96 = 6144 pixels,
// 200 were black before and 5944 are after.
TEST_F(WholeImageScenario, InvertAndUndo) {
  const BitPicture original = TwoBoxes();
  OpenLayer(0, original);
  ASSERT_EQ(RasterEdit(REDIT_INVERT, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), Not(original)));
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));
}

}  // namespace

}  // namespace rastedit_redit_edit_scenario_test
