// Drawing into the working picture, rows as packed words, measuring and snapping, and the engine
// side of the commands whose work other parts of the core do.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "raster/picture/row_access.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_queries.h"
#include "raster/rastedit/redit_backends.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_drawing_scenario_test {

namespace {

using namespace scenario;

using DrawingScenario = EngineScenario;

TEST_F(DrawingScenario, RowsWrittenAsWordsReadBackIdentically) {
  BitPicture empty(40, 100);
  OpenLayer(0, empty);
  std::mt19937 random(21);
  std::vector<std::uint32_t> words(4);
  for (auto& word : words) word = random();
  words[3] &= 0x000000f0u;  // the first byte's high bits: columns 96 to 99, the last pixels
  reditRowWords write{17, words.data()};
  ASSERT_EQ(RasterEdit(102, &write), 0);
  std::vector<std::uint32_t> read(4, 0xdeadbeefu);
  reditRowWords back{17, read.data()};
  ASSERT_EQ(RasterEdit(101, &back), 0);
  EXPECT_EQ(read, words);
  reditRowWords other{16, read.data()};
  ASSERT_EQ(RasterEdit(101, &other), 0);
  EXPECT_EQ(read, std::vector<std::uint32_t>(4, 0u)) << "the neighbouring row stays white";

  reditRowWords outside{40, words.data()};
  EXPECT_EQ(RasterEdit(102, &outside), 24);
  reditRowWords negative{-1, words.data()};
  EXPECT_EQ(RasterEdit(101, &negative), 24);
  ResetEngine();
  EXPECT_EQ(RasterEdit(101, &back), 20) << "no working image";
}

TEST_F(DrawingScenario, AnIdentityWarpWithAPendingSelectionChangesNoPixel) {
  BitPicture picture(64, 64);
  FillBox(picture, 10, 10, 20, 20);
  FillBox(picture, 40, 40, 50, 50);
  OpenLayer(0, picture);
  ASSERT_EQ(SelectWindow(0, 0, 30, 30), 0);
  ASSERT_EQ(RasterEdit(REDIT_REMOVE, nullptr), 0);
  std::vector<geoPoint> from = {{32, 32}};
  std::vector<geoPoint> to = {{32, 32}};
  reditWarp warp{1, 1, from.data(), to.data()};
  ASSERT_EQ(RasterEdit(REDIT_WARP, &warp), 0);
  EXPECT_TRUE(Same(EnginePicture(), picture)) << "the selected pixels joined the picture first";
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), picture));
}

TEST_F(DrawingScenario, FiguresBurntInAPassAreMergedAndUndoneTogether) {
  BitPicture empty(64, 64);
  OpenLayer(0, empty);
  reditRasterizeColor black{1};
  ASSERT_EQ(RasterEdit(REDIT_BEGIN_RASTERIZE, &black), 0);
  reditLine line{{5, 10, 50, 10}, {}, 0};
  ASSERT_EQ(RasterEdit(REDIT_LINE, &line), 0);
  reditPoint dot{{30, 40}, 1};
  ASSERT_EQ(RasterEdit(REDIT_POINT, &dot), 0);
  ASSERT_EQ(RasterEdit(REDIT_END_RASTERIZE, nullptr), 0);
  BitPicture expected(64, 64);
  FillBox(expected, 5, 10, 50, 10);
  expected.set(30, 40, 1);
  EXPECT_TRUE(Same(EnginePicture(), expected)) << "width 0 draws one pixel wide";
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_EQ(EnginePicture().blackCount(), 0u);
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), expected));

  reditRasterizeColor white{0};
  ASSERT_EQ(RasterEdit(REDIT_BEGIN_RASTERIZE, &white), 0);
  reditLine erase{{5, 10, 20, 10}, {}, 1};
  ASSERT_EQ(RasterEdit(REDIT_LINE, &erase), 0);
  ASSERT_EQ(RasterEdit(REDIT_END_RASTERIZE, nullptr), 0);
  BitPicture erased(64, 64);
  FillBox(erased, 21, 10, 50, 10);
  erased.set(30, 40, 1);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), erased)) << "a white pass erases its figures";
}

TEST_F(DrawingScenario, AFigureBurntIntoAPictureIsUndoneAlone) {
  BitPicture picture(64, 64);
  FillBox(picture, 30, 30, 40, 40);
  OpenLayer(0, picture);
  reditRasterizeColor black{1};
  ASSERT_EQ(RasterEdit(REDIT_BEGIN_RASTERIZE, &black), 0);
  reditLine line{{5, 50, 60, 50}, {}, 3};
  ASSERT_EQ(RasterEdit(REDIT_LINE, &line), 0);
  ASSERT_EQ(RasterEdit(REDIT_END_RASTERIZE, nullptr), 0);
  BitPicture drawn = picture;
  FillBox(drawn, 5, 49, 60, 51);
  EXPECT_TRUE(Same(EnginePicture(), drawn)) << "a line three pixels wide";
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), picture));
}

TEST_F(DrawingScenario, AGlyphWithACounterFillsTheRingOnly) {
  BitPicture empty(64, 64);
  OpenLayer(0, empty);
  // Outer square 10..50, inner square 20..40, each closed on its first point.
  std::vector<geoPoint> outline = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10},
                                   {20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}};
  reditPolygon glyph{};
  glyph.POLY.count = std::int32_t(outline.size());
  glyph.POLY.vertices = outline.data();
  ASSERT_EQ(RasterEdit(REDIT_BEGIN_RASTERIZE, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_FONT, &glyph), 0);
  ASSERT_EQ(RasterEdit(REDIT_END_RASTERIZE, nullptr), 0);
  const BitPicture result = EnginePicture();
  EXPECT_EQ(result.at(15, 15), 1);
  EXPECT_EQ(result.at(30, 30), 0) << "the counter is a hole";
  EXPECT_EQ(result.at(45, 45), 1);
}

TEST_F(DrawingScenario, WidthOfASevenPixelStroke) {
  BitPicture picture(100, 100);
  FillBox(picture, 40, 10, 46, 80);
  OpenLayer(0, picture);
  ShowOnCanvas(100, 100);
  reditPoint probe{{30, 35}, 0};
  ASSERT_EQ(RasterEdit(REDIT_WIDTH, &probe), 0);
  EXPECT_EQ(probe.WIDTH, 7);

  // The same stroke lying down is measured across the rows.
  BitPicture lying(100, 100);
  FillBox(lying, 10, 40, 80, 46);
  ResetEngine();
  OpenLayer(0, lying);
  ShowOnCanvas(100, 100);
  reditPoint across{{35, 30}, 0};
  ASSERT_EQ(RasterEdit(REDIT_WIDTH, &across), 0);
  EXPECT_EQ(across.WIDTH, 7);

  // A 45-degree band whose rows are 10 pixels long is 7 pixels wide across: the drift of the
  // runs corrects the row length.
  BitPicture diagonal(100, 100);
  for (std::uint32_t y = 20; y < 80; ++y) FillBox(diagonal, y, y, y + 9, y);
  ResetEngine();
  OpenLayer(0, diagonal);
  ShowOnCanvas(100, 100);
  reditPoint slanted{{45, 50}, 0};
  ASSERT_EQ(RasterEdit(REDIT_WIDTH, &slanted), 0);
  EXPECT_EQ(slanted.WIDTH, 7);

  ResetEngine();
  OpenLayer(0, BitPicture(100, 100));
  reditPoint none{{35, 30}, 0};
  EXPECT_EQ(RasterEdit(REDIT_WIDTH, &none), 20) << "no black pixel";
}

TEST_F(DrawingScenario, SpeckleSizeMeasuresTheSegment) {
  BitPicture picture(64, 64);
  FillBox(picture, 10, 20, 14, 22);
  OpenLayer(0, picture);
  ShowOnCanvas(64, 64);
  reditPoint probe{{12, 21}, 0};
  ASSERT_EQ(RasterEdit(REDIT_SPECKLE_SIZE, &probe), 0);
  EXPECT_EQ(probe.WIDTH, 5);
}

// A stand-in for the object snap: the black pixel nearest to the centre, as mode 8 asks.
geoPoint lastCentre;
int NearestBlackPixel(TPicture* picture, const geoPoint* centre, double, int mode, geoPoint* point,
                      std::int32_t* kind) {
  lastCentre = *centre;
  if ((mode & 8) == 0) return 0;
  if (rastFindClosestBlackPixel(picture, centre, point) == 0) return 0;
  *kind = 8;
  return 1;
}

TEST_F(DrawingScenario, SnappingOnASmallFigure) {
  BitPicture picture(64, 96);
  FillBox(picture, 30, 30, 32, 32);
  OpenLayer(0, picture);
  reditLayerVisible visible{1, 0};
  RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
  reditLayerZoom zoom{{0, 0, 96, 64}, 64, 96, 0, 0, 0};
  RasterEdit(REDIT_LAYER_ZOOM, &zoom);

  reditSnap snap{{25, 27}, 8, 10, 0, {}, 0};
  EXPECT_EQ(RasterEdit(REDIT_SNAP, &snap), kReditNotBuilt) << "no object snap built in";

  ReditBackends().objectSnap = NearestBlackPixel;
  ASSERT_EQ(RasterEdit(REDIT_SNAP, &snap), 0);
  EXPECT_EQ(lastCentre.x, 30.0) << "a square of twice (aperture + 20) pixels around the point";
  EXPECT_EQ(snap.TYPE, 8);
  EXPECT_EQ(snap.RESULT.x, 5.0);
  EXPECT_EQ(snap.RESULT.y, 3.0);

  reditSnap lines{{25, 27}, 1, 10, 0, {}, 0};
  EXPECT_EQ(RasterEdit(REDIT_SNAP, &lines), 7) << "nothing of the kinds asked for";

  // Near the corner the square is cut by the image: what is left lands where it lies.
  BitPicture corner(64, 96);
  corner.set(3, 4, 1);
  ResetEngine();
  OpenLayer(0, corner);
  RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
  RasterEdit(REDIT_LAYER_ZOOM, &zoom);
  ReditBackends().objectSnap = NearestBlackPixel;
  reditSnap nearCorner{{1, 1}, 8, 10, 0, {}, 0};
  ASSERT_EQ(RasterEdit(REDIT_SNAP, &nearCorner), 0);
  EXPECT_EQ(nearCorner.RESULT.x, 2.0);
  EXPECT_EQ(nearCorner.RESULT.y, 3.0);

  // Another visible layer takes part too.
  BitPicture other(64, 96);
  other.set(60, 40, 1);
  OpenLayer(1, other);
  reditLayerVisible second{1, 1};
  RasterEdit(REDIT_SET_LAYER_VISIBLE, &second);
  reditLayerZoom secondZoom{{0, 0, 96, 64}, 64, 96, 0, 0, 1};
  RasterEdit(REDIT_LAYER_ZOOM, &secondZoom);
  reditCurRastLayer back{0};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &back);
  reditSnap nearOther{{58, 41}, 8, 10, 0, {}, 0};
  ASSERT_EQ(RasterEdit(REDIT_SNAP, &nearOther), 0);
  EXPECT_EQ(nearOther.RESULT.x, 2.0);
  EXPECT_EQ(nearOther.RESULT.y, -1.0);
}

// Stand-ins for the conversions, recording what they were handed. ConvertAll writes one line
// five pixels wide across the box at (5, 5)-(9, 9) (in 1/1024 pixel), whatever it was handed.
int conversions = 0;
BitPicture converted;
int ConvertAll(TPicture* picture, const reditConvert* record, std::int32_t) {
  ++conversions;
  converted = ReadPixels(picture);
  std::int32_t line[5] = {5 << 10, 7 << 10, 9 << 10, 7 << 10, 5 << 10};
  if (record->FUNCTION != nullptr) record->FUNCTION(1, line);
  return 0;
}
int WriteNothing(TPicture*, const reditConvert*, std::int32_t) { return 0; }
int FindNothing(TPicture*, const reditConvert*, std::int32_t) { return kReditNothingRecognised; }

TEST_F(DrawingScenario, ConversionHandsOverTheSelectionAndErasesItOnRequest) {
  BitPicture picture(64, 64);
  FillBox(picture, 5, 5, 9, 9);
  FillBox(picture, 40, 40, 49, 49);
  OpenLayer(0, picture);
  reditConvert convert{};
  EXPECT_EQ(RasterEdit(REDIT_CONVERT, &convert), kReditNotBuilt) << "no converter built in";

  ReditBackends().cadConversion = ConvertAll;
  ASSERT_EQ(RasterEdit(REDIT_CONVERT, &convert), 0);
  EXPECT_EQ(conversions, 0) << "without a selection nothing is called";

  ASSERT_EQ(SelectWindow(0, 0, 20, 20), 0);
  ASSERT_EQ(RasterEdit(REDIT_CONVERT, &convert), 0);
  BitPicture box(64, 64);
  FillBox(box, 5, 5, 9, 9);
  EXPECT_TRUE(Same(converted, box));
  EXPECT_TRUE(Same(EnginePicture(), picture)) << "ERASE 0 keeps the raster";

  ASSERT_EQ(SelectWindow(0, 0, 20, 20), 0);
  convert.ERASE = 1;
  ASSERT_EQ(RasterEdit(REDIT_CONVERT, &convert), 0);
  EXPECT_TRUE(Same(EnginePicture(), AndNot(picture, box)));
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), picture)) << "undo restores the converted raster";

  ReditBackends().cadConversion = WriteNothing;
  ASSERT_EQ(SelectWindow(0, 0, 20, 20), 0);
  ASSERT_EQ(RasterEdit(REDIT_CONVERT, &convert), 0);
  EXPECT_TRUE(Same(EnginePicture(), picture)) << "what no entity accounts for is not erased";

  ReditBackends().cadConversion = FindNothing;
  ASSERT_EQ(SelectWindow(0, 0, 20, 20), 0);
  EXPECT_EQ(RasterEdit(REDIT_CONVERT, &convert), kReditNothingRecognised) << "the converter's answer passes through";
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), picture)) << "the selection is put back";
}

TEST_F(DrawingScenario, EdgeModeOneReplacesAFilledShapeByItsOutline) {
  BitPicture picture(64, 64);
  FillBox(picture, 10, 10, 29, 29);
  OpenLayer(0, picture);
  ASSERT_EQ(SelectWindow(0, 0, 63, 63), 0);
  reditEdge edge{1, nullptr};
  ASSERT_EQ(RasterEdit(REDIT_EDGE, &edge), 0);
  const BitPicture result = EnginePicture();
  EXPECT_EQ(result.at(10, 10), 1);
  EXPECT_EQ(result.at(29, 20), 1);
  EXPECT_EQ(result.at(20, 20), 0) << "the inside is gone";
  EXPECT_LT(result.blackCount(), picture.blackCount());
}

// Stand-in for the cleaning: takes every pixel of row 0 away and hands the page back cleaned in
// place, the page as it was copied into the second picture.
TPicture* RemoveTopRow(TPicture* page, TPicture* before, int, DeskewVerdict*, CleaningTally*) {
  if (before != nullptr) rastOrImage(before, page, 0);
  for (std::uint32_t x = 0; x < page->columns; ++x)
    PutSliceTPicture(page, 0, x, std::int32_t(x), 0);
  return page;
}

TEST_F(DrawingScenario, AutomaticCleaningLeavesTheRemovedNoiseSelected) {
  BitPicture picture(64, 64);
  FillBox(picture, 0, 0, 63, 0);
  FillBox(picture, 10, 10, 20, 20);
  OpenLayer(0, picture);
  reditClean clean{3};
  EXPECT_EQ(RasterEdit(REDIT_AUTOCLEANIOP, &clean), kReditNotBuilt) << "no cleaning built in";
  ReditBackends().despeckle = RemoveTopRow;
  ASSERT_EQ(RasterEdit(REDIT_AUTOCLEANIOP, &clean), 0);
  BitPicture noise(64, 64);
  FillBox(noise, 0, 0, 63, 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().selectImage), noise));
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), AndNot(picture, noise)));
  EXPECT_EQ(Engine().selectCount, 1);
  EXPECT_EQ(Engine().selectMode, kSelectAdd);
  EXPECT_EQ(Engine().selecting, 0);

  ResetEngine();
  OpenLayer(0, picture);
  ReditBackends().despeckle = RemoveTopRow;
  ASSERT_EQ(RasterEdit(REDIT_AUTOCLEAN, &clean), 0);
  EXPECT_EQ(ReadPixels(Engine().selectImage).blackCount(), 0u);
}

// Stand-in for the deskew: a copy of the page, taller than the page was.
TPicture* TallerCopy(TPicture* page, DeskewVerdict* verdict) {
  verdict->angle = 0.01;
  TPicture* copy = rastCopyImage(page);
  return copy != nullptr ? rastResizeImage(copy, page->rows + 10.0, page->columns) : nullptr;
}

TEST_F(DrawingScenario, AutomaticDeskewKeepsThePictureSize) {
  BitPicture picture(64, 64);
  FillBox(picture, 10, 10, 20, 20);
  OpenLayer(0, picture);
  ReditBackends().deskew = TallerCopy;
  ASSERT_EQ(RasterEdit(REDIT_AUTODESKEW, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), picture));
  EXPECT_EQ(Engine().workImage->rows, 64u);
  EXPECT_EQ(ReadPixels(Engine().selectImage).blackCount(), 0u);
}

// Stand-in for a deskew that runs out of memory.
TPicture* NoMemoryForTheDeskew(TPicture*, DeskewVerdict*) { return nullptr; }

// The application empties its image before an automatic deskew, which shows the page again when
// it is done; when the deskew fails the page is whole again in the engine and on the display
// alike.
TEST_F(DrawingScenario, AFailedAutomaticDeskewShowsThePageAgain) {
  BitPicture picture(64, 64);
  FillBox(picture, 10, 10, 20, 20);
  FillBox(picture, 30, 40, 50, 44);
  OpenLayer(0, picture);
  ShowOnCanvas(64, 64);
  ReditBackends().deskew = NoMemoryForTheDeskew;
  RasterEdit(REDIT_PICK_CUT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  RasterEdit(REDIT_CLEAR, nullptr);
  EXPECT_EQ(RasterEdit(REDIT_AUTODESKEW, nullptr), 27);
  EXPECT_TRUE(Same(EnginePicture(), picture));
  EXPECT_TRUE(Same(canvas.inColour(kForeground), picture));
}

TEST_F(DrawingScenario, TextSelectionWithoutRecognitionAnswersNotSupportedAndKeepsTheSelection) {
  BitPicture picture(64, 64);
  FillBox(picture, 10, 10, 20, 20);
  OpenLayer(0, picture);
  ASSERT_EQ(SelectWindow(0, 0, 30, 30), 0);
  const BitPicture selected = Selected();
  reditTextWindow window{{0, 0, 63, 63}, 2, 40};
  EXPECT_EQ(RasterEdit(REDIT_TEXTWINDOW, &window), kReditNotBuilt);
  EXPECT_EQ(RasterEdit(REDIT_TEXTIOP, nullptr), kReditNotBuilt);
  EXPECT_TRUE(Same(Selected(), selected));
  EXPECT_EQ(Engine().selectCount, 1);
}

int FatalWords(reditTextWordInit*) { return 2; }
int MissingDictionary(reditTextWordInit*) { return 1; }

TEST_F(DrawingScenario, RecognitionAnswersAreMappedToEngineStatuses) {
  reditTextWordInit words{};
  EXPECT_EQ(RasterEdit(REDIT_TEXT_WORD_INIT, &words), kReditNotBuilt);
  ReditBackends().wordInit = FatalWords;
  EXPECT_EQ(RasterEdit(REDIT_TEXT_WORD_INIT, &words), 1);
  ReditBackends().wordInit = MissingDictionary;
  EXPECT_EQ(RasterEdit(REDIT_TEXT_WORD_INIT, &words), 19);
}

}  // namespace

}  // namespace rastedit_redit_drawing_scenario_test
