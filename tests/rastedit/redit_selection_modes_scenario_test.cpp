// The selection commands beside the window: objects, polygons, crossing and inside shapes, lines,
// speckles, previous and apply; then the transforms of a selection and deskew's rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/rastedit/redit_selection.h"
#include "raster/rastedit/redit_transforms.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_selection_modes_scenario_test {

namespace {

using namespace scenario;

// Three separate objects: a box, a bar and a small square.
BitPicture ThreeObjects() {
  BitPicture picture(64, 96);
  FillBox(picture, 5, 5, 14, 14);
  FillBox(picture, 30, 30, 70, 33);
  FillBox(picture, 80, 50, 82, 52);
  return picture;
}

BitPicture Only(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  BitPicture picture(64, 96);
  FillBox(picture, x0, y0, x1, y1);
  return picture;
}

void StartAdding() {
  RasterEdit(REDIT_PICK_SELECT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
}

using SelectionModes = EngineScenario;

TEST_F(SelectionModes, ObjectAtASeedPoint) {
  OpenLayer(0, ThreeObjects());
  ShowOnCanvas(64, 96);
  StartAdding();
  reditPoint seed{{40, 31}, 0};
  ASSERT_EQ(RasterEdit(REDIT_OBJECT, &seed), 0);
  EXPECT_TRUE(Same(Selected(), Only(30, 30, 70, 33)));
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));
  reditPoint nothing{{50, 10}, 0};
  EXPECT_EQ(RasterEdit(REDIT_OBJECT, &nothing), 7) << "no object at the seed";
  EXPECT_EQ(Engine().selectCount, 1) << "a failed command leaves the counters";
}

TEST_F(SelectionModes, PolygonSelectsInsideAndOutsideWindowTheRest) {
  OpenLayer(0, ThreeObjects());
  StartAdding();
  std::vector<geoPoint> points = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
  reditPolygon polygon{};
  polygon.POLY.count = std::int32_t(points.size());
  polygon.POLY.flags = 1;
  polygon.POLY.vertices = points.data();
  ASSERT_EQ(RasterEdit(REDIT_POLYGON, &polygon), 0);
  EXPECT_TRUE(Same(Selected(), Only(5, 5, 14, 14)));
  EXPECT_EQ(points[1].x, 20.0) << "the caller's points stay as they were";

  ResetEngine();
  OpenLayer(0, ThreeObjects());
  StartAdding();
  reditWindow window{{0, 0, 20, 20}};
  ASSERT_EQ(RasterEdit(REDIT_OUTSIDE_WINDOW, &window), 0);
  EXPECT_TRUE(Same(Selected(), AndNot(ThreeObjects(), Only(5, 5, 14, 14))));
}

TEST_F(SelectionModes, CrossingTakesWholeObjectsAndInsideOnlyThoseWhollyInside) {
  OpenLayer(0, ThreeObjects());
  ShowOnCanvas(64, 96);
  StartAdding();
  reditCrossing crossing{{0, 0, 40, 40}};
  ASSERT_EQ(RasterEdit(REDIT_CROSSING, &crossing), 0);
  EXPECT_TRUE(Same(Selected(), Or(Only(5, 5, 14, 14), Only(30, 30, 70, 33))))
      << "the bar crosses the border and comes whole";
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));

  ResetEngine();
  OpenLayer(0, ThreeObjects());
  ShowOnCanvas(64, 96);
  StartAdding();
  reditInside inside{{0, 0, 40, 40}};
  ASSERT_EQ(RasterEdit(REDIT_INSIDE, &inside), 0);
  EXPECT_TRUE(Same(Selected(), Only(5, 5, 14, 14)));
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));
}

TEST_F(SelectionModes, LineSelectionFollowsTheDrawnLine) {
  OpenLayer(0, ThreeObjects());
  ShowOnCanvas(64, 96);
  StartAdding();
  reditLine line{{32, 31.5, 68, 31.5}, {}, 0};
  ASSERT_EQ(RasterEdit(REDIT_LINE, &line), 0);
  EXPECT_NEAR(line.WIDTH, 4, 1) << "about the bar's width, as the line follower measures it";
  EXPECT_GT(Selected().blackCount(), 100u);
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));
}

// The three objects with two lone pixels; the speckles of size 3 among them.
BitPicture WithSpeckles() {
  BitPicture picture = ThreeObjects();
  picture.set(50, 10, 1);
  picture.set(60, 55, 1);
  return picture;
}

BitPicture TheSpeckles() {
  BitPicture dots(64, 96);
  dots.set(50, 10, 1);
  dots.set(60, 55, 1);
  FillBox(dots, 80, 50, 82, 52);
  return dots;
}

void StartRemovingSpeckles(const BitPicture& picture) {
  OpenLayer(0, picture);
  ShowOnCanvas(64, 96);
  reditSpeckle speckle{3, 3, 1};
  ASSERT_EQ(RasterEdit(REDIT_SPECKLE, &speckle), 0);
}

TEST_F(SelectionModes, SpecklesAreTakenOutAndTheirRemovalIsUndone) {
  const BitPicture picture = WithSpeckles(), dots = TheSpeckles();
  StartRemovingSpeckles(picture);
  reditWindow window{{0, 0, 95, 63}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  EXPECT_TRUE(Same(Selected(), dots));
  ASSERT_EQ(RasterEdit(REDIT_SPECK_END, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), AndNot(picture, dots)));
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), picture)) << "undo brings the speckles back";
}

// ALL while removing speckles takes the speckles of the whole picture, as a window over it does,
// never the whole picture (which a speckle removal would leave as it was).
TEST_F(SelectionModes, AllTakesEverySpeckleOfThePicture) {
  const BitPicture picture = WithSpeckles(), dots = TheSpeckles();
  StartRemovingSpeckles(picture);
  ASSERT_EQ(RasterEdit(REDIT_ALL, nullptr), 0);
  EXPECT_TRUE(Same(Selected(), dots));
  ASSERT_EQ(RasterEdit(REDIT_SPECK_END, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), AndNot(picture, dots)));
}

TEST_F(SelectionModes, PreviousSelectsTheEditedPixelsAgain) {
  OpenLayer(0, ThreeObjects());
  StartAdding();
  reditWindow window{{0, 0, 20, 20}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  reditMove move{{0, 0}, {0, 30}, 0};
  ASSERT_EQ(RasterEdit(REDIT_MOVE, &move), 0);
  const BitPicture moved = EnginePicture();
  StartAdding();
  ASSERT_EQ(RasterEdit(REDIT_PREVIOUS, nullptr), 0);
  EXPECT_TRUE(Same(Selected(), Only(5, 35, 14, 44)));
  EXPECT_TRUE(Same(EnginePicture(), moved));
  reditMove back{{0, 30}, {0, 0}, 0};
  ASSERT_EQ(RasterEdit(REDIT_MOVE, &back), 0);
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));
}

TEST_F(SelectionModes, ApplyKeepsTheSelectionInThePicture) {
  OpenLayer(0, ThreeObjects());
  StartAdding();
  reditWindow window{{0, 0, 20, 20}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  ASSERT_EQ(RasterEdit(REDIT_APPLY, nullptr), 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), ThreeObjects()));
  EXPECT_TRUE(Same(ReadPixels(Engine().selectImage), Only(5, 5, 14, 14)));
}

TEST_F(SelectionModes, RotateScaleMirrorAndCopyOfASelection) {
  OpenLayer(0, ThreeObjects());
  StartAdding();
  reditWindow window{{0, 0, 20, 20}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  reditCopy copy{{0, 0}, {40, 0}};
  ASSERT_EQ(RasterEdit(REDIT_COPY, &copy), 0);
  EXPECT_TRUE(Same(EnginePicture(), Or(ThreeObjects(), Only(45, 5, 54, 14))));
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));

  StartAdding();
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  reditScale scale{2, 2, {5, 5}, 0};
  ASSERT_EQ(RasterEdit(REDIT_SCALE, &scale), 0);
  EXPECT_TRUE(Same(Selected(), Only(5, 5, 24, 24)));

  StartAdding();
  reditWindow scaled{{0, 0, 26, 26}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &scaled), 0);
  reditMirror mirror{0, {0, 30}, 0};
  ASSERT_EQ(RasterEdit(REDIT_MIRROR, &mirror), 0);
  EXPECT_TRUE(Same(Selected(), Only(5, 36, 24, 55))) << "mirrored about row 30";

  StartAdding();
  reditWindow lower{{0, 34, 26, 60}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &lower), 0);
  reditRotate rotate{0, {10, 40}, 0};
  ASSERT_EQ(RasterEdit(REDIT_ROTATE, &rotate), 0);
  EXPECT_TRUE(Same(Selected(), Only(5, 36, 24, 55))) << "a rotation by 0 changes nothing";
}

TEST_F(SelectionModes, AnEntityPickedAlongALineIsErasedAndUndoneAsOne) {
  OpenLayer(0, ThreeObjects());
  RasterEdit(REDIT_PICK_ENT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  reditLine line{{32, 31.5, 68, 31.5}, {}, 0};
  ASSERT_EQ(RasterEdit(REDIT_LINE, &line), 0);
  const BitPicture entity = ReadPixels(Engine().scratchImageA);
  ASSERT_GT(entity.blackCount(), 100u);
  EXPECT_EQ(Selected().blackCount(), 0u) << "an entity pick goes to A, not to the selection";
  ASSERT_EQ(RasterEdit(REDIT_ERASE, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), AndNot(ThreeObjects(), entity)));
  EXPECT_EQ(Engine().entityPick, 0);
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));

  // The tracing commands cancel instead: the entity goes back into the picture.
  RasterEdit(REDIT_PICK_ENT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  ASSERT_EQ(RasterEdit(REDIT_LINE, &line), 0);
  ASSERT_EQ(RasterEdit(REDIT_CANCEL, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));
}

TEST_F(SelectionModes, UnpickAfterTheModeChangedPutsThePixelsBack) {
  OpenLayer(0, ThreeObjects());
  StartAdding();
  reditWindow all{{0, 0, 95, 63}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &all), 0);
  ASSERT_EQ(RasterEdit(REDIT_REMOVE, nullptr), 0);
  reditWindow box{{0, 0, 20, 20}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &box), 0);
  const BitPicture afterRemove = Selected();
  ASSERT_EQ(RasterEdit(REDIT_ADD, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_UNPICK, nullptr), 0);
  EXPECT_TRUE(Same(Selected(), ThreeObjects())) << "the removed box is selected again";
  ASSERT_EQ(RasterEdit(REDIT_UNPICK, nullptr), 0);
  EXPECT_TRUE(Same(Selected(), afterRemove));
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));
}

TEST_F(SelectionModes, StateSetWithoutACommand) {
  OpenLayer(0, ThreeObjects());
  StartAdding();
  EXPECT_EQ(NoSelectionCommandGiven(), 1);
  reditWindow box{{0, 0, 20, 20}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &box), 0);
  EXPECT_EQ(NoSelectionCommandGiven(), 0);
  ASSERT_EQ(RasterEdit(REDIT_REMOVE, nullptr), 0);
  ASSERT_EQ(Engine().selectMode, kSelectRemove);

  // Ending quietly in remove mode gives the images back their roles: the selection stays selected.
  Engine().entityPick = 1;
  EndSelectionQuietly();
  EXPECT_EQ(Engine().currentLayer->image, Engine().workImage) << "the layer follows the picture";
  const RasterEditState& e = Engine();
  EXPECT_EQ(e.selecting, 0);
  EXPECT_EQ(e.selectMode, kSelectNone);
  EXPECT_EQ(e.entityPick, 0);
  EXPECT_EQ(e.colorPair[0], e.fgColor);
  EXPECT_EQ(e.colorPair[1], e.fgColor);
  EXPECT_TRUE(Same(ReadPixels(e.selectImage), Only(5, 5, 14, 14)));
  EXPECT_TRUE(Same(EnginePicture(), ThreeObjects()));

  Engine().speckleMode = 1;
  Engine().cutMode = 1;
  ClearSpeckleAndCutModes();
  EXPECT_EQ(e.speckleMode, 0);
  EXPECT_EQ(e.cutMode, 0);
}

TEST_F(SelectionModes, WhiteSpecklesAreFilledAtTheEnd) {
  BitPicture picture(64, 96);
  FillBox(picture, 10, 10, 50, 40);
  picture.set(20, 20, 0);
  picture.set(30, 25, 0);
  picture.set(31, 25, 0);
  OpenLayer(0, picture);
  ShowOnCanvas(64, 96);
  reditSpeckle speckle{3, 3, 0};
  ASSERT_EQ(RasterEdit(REDIT_SPECKLE, &speckle), 0);
  reditWindow window{{0, 0, 95, 63}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  EXPECT_EQ(Selected().blackCount(), 3u) << "the holes, as black pixels";
  EXPECT_EQ(canvas.inColour(kHighlight).blackCount(), 3u);
  ASSERT_EQ(RasterEdit(REDIT_SPECK_END, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), Only(10, 10, 50, 40)));
}

TEST_F(SelectionModes, DeskewTurnsTheSelectionLevel) {
  BitPicture picture(96, 128);
  for (std::uint32_t x = 10; x < 110; ++x) FillBox(picture, x, 60 - x / 10, x, 61 - x / 10);
  FillBox(picture, 5, 85, 15, 90);
  OpenLayer(0, picture);
  StartAdding();
  reditWindow window{{0, 40, 127, 70}};
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  const double skew = std::atan2(10.0, 100.0);  // the line rises 10 rows over 100 columns
  reditDeskew deskew{skew, {60, 55}};
  ASSERT_EQ(RasterEdit(REDIT_DESKEW, &deskew), 0);
  StartAdding();
  ASSERT_EQ(RasterEdit(REDIT_PREVIOUS, nullptr), 0);
  const BitPicture level = Selected();
  std::uint32_t top = level.rows, bottom = 0;
  for (std::uint32_t y = 0; y < level.rows; ++y)
    for (std::uint32_t x = 0; x < level.columns; ++x)
      if (level.at(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_LE(bottom - top, 4u) << "the line lies level after the turn";
  EXPECT_EQ(ReadPixels(Engine().workImage).at(10, 87), 1) << "the rest stays where it was";
}

TEST(DeskewRotation, TheSmallestTurnToHorizontalOrVertical) {
  EXPECT_DOUBLE_EQ(DeskewRotation(0.1), -0.1);
  EXPECT_DOUBLE_EQ(DeskewRotation(1.6), M_PI / 2 - 1.6);
  EXPECT_DOUBLE_EQ(DeskewRotation(3.1), M_PI - 3.1);
}

}  // namespace

}  // namespace rastedit_redit_selection_modes_scenario_test
