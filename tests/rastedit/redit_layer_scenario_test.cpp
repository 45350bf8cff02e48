// Raster layers through RasterEdit: files in and out, status, switching, merging, and bad input
// that must leave the layers as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "raster/rastedit/merge_raster_layers.h"
#include "raster/rio/formats.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_layer_scenario_test {

namespace {

using namespace scenario;

// Owns a new directory for one test. The destructor removes it with all its contents, also when a
// failed ASSERT returns from the test early.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/redit_layers_XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The generator starts afresh from the seed on each call, so two calls with equal arguments do not
// depend on what ran before them.
BitPicture Sample(std::uint32_t rows, std::uint32_t columns, unsigned seed) {
  std::mt19937 random(seed);
  BitPicture picture = RandomBlockPicture(rows, columns, random);
  return picture;
}

// Fills a zeroed save record and returns the engine's answer, 0 for success. The angle is in
// radians and turns the picture that goes to the file; the default of 0 writes it as it stands.
int Save(const std::string& name, int format, double angle = 0.0) {
  reditSave save{};
  // snprintf ends the name with a null and cuts one that is longer than the record's field, so the
  // record cannot be overrun.
  std::snprintf(save.FN, sizeof save.FN, "%s", name.c_str());
  save.FMT = format;
  save.ANGLE = angle;
  return RasterEdit(REDIT_SAVE, &save);
}

// Reads a file into the current layer and returns the engine's answer. Tests pass format 0 when
// the engine has to find the format by itself. The resolutions stay zero here; a test that wants
// scaling fills its own record.
int Load(const std::string& name, int format) {
  reditLoad load{};
  std::snprintf(load.FN, sizeof load.FN, "%s", name.c_str());
  load.FMT = format;
  return RasterEdit(REDIT_LOAD, &load);
}

constexpr int kTiff = 10;

using LayerScenario = EngineScenario;

// Saves from layer 0 and loads into layer 1 for each format that can go both ways, then compares
// pixels, size and the format number that the status reports.
TEST_F(LayerScenario, EveryReadableAndWritableFormatRoundTripsThroughALayer) {
  TemporaryFolder folder;
  const BitPicture original = Sample(70, 100, 7);
  int tried = 0;
  for (int format = 1; format <= 35; ++format) {
    // Numbers in the range without an entry give null, which has to be tested before the two flags
    // are read.
    const RioFormatInfo* info = rioFormatInfo(format);
    if (info == nullptr || !info->readable || !info->writable) continue;
    if (format == kRioFormatRunList) continue;  // a bare run list records no page size
    ++tried;
    // A fresh engine per format leaves layer 1 empty, so pixels loaded for an earlier format
    // cannot pass for this one.
    ResetEngine();
    OpenLayer(0, original);
    const std::string name = folder.file("page" + std::to_string(format));
    ASSERT_EQ(Save(name, format), 0) << "format " << format;
    // Layer 0 still shows the original. Loading into another layer makes sure that the compared
    // pixels came from the file.
    reditCurRastLayer other{1};
    ASSERT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &other), 0);
    const int loaded = Load(name, format);
    ASSERT_EQ(loaded, 0) << "format " << format << ", last error " << rastGetLastError();
    // Formats that store whole bytes per row come back as wide as their bytes, padded white.
    const BitPicture back = ReadPixels(Engine().workImage);
    ASSERT_EQ(back.rows, original.rows) << "format " << format;
    ASSERT_GE(back.columns, original.columns) << "format " << format;
    // A width of 100 needs 13 bytes, which is 104 columns; rounding up to whole bytes adds at most
    // 7.
    ASSERT_LT(back.columns, original.columns + 8) << "format " << format;
    // The original is copied into a picture of the loaded width, so the comparison also demands
    // that the extra columns on the right are white.
    BitPicture padded(original.rows, back.columns);
    for (std::uint32_t y = 0; y < original.rows; ++y)
      for (std::uint32_t x = 0; x < original.columns; ++x) padded.set(x, y, original.at(x, y));
    EXPECT_TRUE(Same(back, padded)) << "format " << format;
    reditStatus status{};
    RasterEdit(REDIT_STATUS, &status);
    EXPECT_EQ(status.FORMAT, format);
  }
  // Without this count the test would pass if the format table listed nothing as both readable and
  // writable.
  EXPECT_GT(tried, 10);
}

TEST_F(LayerScenario, SaveWithAPendingSelectionKeepsTheSelectedPixels) {
  TemporaryFolder folder;
  const BitPicture original = Sample(64, 96, 3);
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(10, 10, 60, 50), 0);
  // The window has to catch some black pixels, or the rest of the test would prove nothing about a
  // pending selection.
  ASSERT_GT(Selected().blackCount(), 0u);
  const std::string name = folder.file("pending.tif");
  ASSERT_EQ(Save(name, kTiff), 0);
  EXPECT_TRUE(Same(EnginePicture(), original)) << "the engine keeps every pixel";
  reditCurRastLayer other{1};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &other);
  // Format 0 leaves it to the engine to recognise the file it has just written.
  ASSERT_EQ(Load(name, 0), 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), original))
      << "the file has the selected pixels too";
}

TEST_F(LayerScenario, SaveRotatedWritesTheTurnedPictureAndKeepsTheWorkingImage) {
  TemporaryFolder folder;
  const BitPicture original = Sample(40, 70, 5);
  OpenLayer(0, original);
  const std::string name = folder.file("turned.tif");
  // A quarter turn: 40 rows by 70 columns have to come back from the file as 70 by 40.
  ASSERT_EQ(Save(name, kTiff, M_PI / 2), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));
  reditCurRastLayer other{1};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &other);
  ASSERT_EQ(Load(name, 0), 0);
  EXPECT_EQ(Engine().workImage->rows, 70u);
  EXPECT_EQ(Engine().workImage->columns, 40u);
  // Only the number of black pixels is compared, so the test holds for a turn in either direction
  // but still notices lost or added pixels.
  EXPECT_EQ(ReadPixels(Engine().workImage).blackCount(), original.blackCount());
}

TEST_F(LayerScenario, AFailedSaveLeavesTheOldFile) {
  TemporaryFolder folder;
  OpenLayer(0, Sample(40, 70, 9));
  const std::string name = folder.file("kept.tif");
  { std::ofstream(name) << "what was there"; }
  // The refusal must come before the existing file is truncated or replaced; the text read back
  // below shows that it did.
  EXPECT_EQ(Save(name, 2), 6) << "a format the library cannot write";
  std::ifstream kept(name);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "what was there");
  // An empty name and a folder that does not exist share the answer 19, the one that loading a
  // missing file also gives.
  EXPECT_EQ(Save("", kTiff), 19);
  EXPECT_EQ(Save(folder.file("no/such/folder.tif"), kTiff), 19);
  // The name and the format are good this time, so the answer 20 can only come from the engine
  // having no image.
  ResetEngine();
  EXPECT_EQ(Save(name, kTiff), 20) << "no working image";
}

TEST_F(LayerScenario, MissingOrHostileFilesAreRefusedAndTheLayersStayAsTheyWere) {
  TemporaryFolder folder;
  const BitPicture original = Sample(64, 96, 11);
  OpenLayer(0, original);
  // The address is kept as well as the pixels: a refused load must leave the very same image
  // object in place, not an equal copy.
  TPicture* before = Engine().workImage;

  EXPECT_EQ(Load(folder.file("missing.tif"), 0), 19);
  EXPECT_EQ(Load("", 0), 19);

  const std::string garbage = folder.file("garbage.tif");
  { std::ofstream(garbage, std::ios::binary) << "II*\0garbage that is no directory at all"; }
  EXPECT_EQ(Load(garbage, 0), 25);
  EXPECT_NE(rastGetLastError(), 0) << "the file library's reason stays the last error";

  const std::string noise = folder.file("noise.bin");
  {
    std::ofstream out(noise, std::ios::binary);
    // The multiplier is odd, so the bytes run through all 256 values before they repeat. The file
    // begins with 17, 148, 23 and is the same on every run.
    for (int i = 0; i < 4096; ++i) out.put(char((i * 131 + 17) & 0xff));
  }
  EXPECT_EQ(Load(noise, 0), 25);
  EXPECT_EQ(rastGetLastError(), 11) << "not a raster format the library knows";

  // A TIFF header claiming a huge page.
  const std::string huge = folder.file("huge.tif");
  {
    const unsigned char bytes[] = {
        'I',  'I',  42, 0, 8, 0, 0,    0,    3,    0,    0x00, 0x01,
        4,    0,    1,  0, 0, 0, 0xff, 0xff, 0xff, 0x7f,              // width
        0x01, 0x01, 4,  0, 1, 0, 0,    0,    0xff, 0xff, 0xff, 0x7f,  // length
        0x03, 0x01, 3,  0, 1, 0, 0,    0,    4,    0,    0,    0,     // G4
        0,    0,    0,  0};
    std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  // Either refusal will do: 25, as for the other unreadable files, or 27, which the memory tests
  // also accept from commands that ran out of memory.
  const int hugeAnswer = Load(huge, 0);
  EXPECT_TRUE(hugeAnswer == 25 || hugeAnswer == 27) << hugeAnswer;

  EXPECT_EQ(Engine().workImage, before);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), original));
  EXPECT_EQ(Engine().layerCount, 1);
  reditLayerStatus status{};
  // The zeroed record asks about layer 0. The answer 2 stands for the current layer and 1 for
  // another one, so layer 0 is still current after all the refusals.
  EXPECT_EQ(RasterEdit(REDIT_LAYER_STATUS, &status), 2);
}

TEST_F(LayerScenario, SwitchingLayersKeepsAPendingSelectionInThePicture) {
  const BitPicture original = Sample(64, 96, 19);
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(0, 0, 50, 40), 0);
  // Leaving for layer 1 and coming back must put the selected pixels back into the picture of
  // layer 0, although no command has ended the selection.
  reditCurRastLayer other{1};
  ASSERT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &other), 0);
  reditCurRastLayer back{0};
  ASSERT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &back), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));
}

// Made current again, the layer keeps its picture with the pending selection in it, and its
// scratch images are as new: of its size and resolution, white, the selection's journal idle.
TEST_F(LayerScenario, TheCurrentLayerMadeCurrentAgainHasEmptyScratchImages) {
  const BitPicture original = Sample(64, 96, 23);
  OpenLayer(0, original, 300.0);
  ASSERT_EQ(SelectWindow(0, 0, 50, 40), 0);
  ASSERT_EQ(SelectWindow(20, 10, 90, 60), 0);
  // Switching to the layer that is already current goes through the same command as a real switch,
  // so it too must put the selection back and must not drop the image.
  reditCurRastLayer same{0};
  ASSERT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &same), 0);
  const RasterEditState& e = Engine();
  EXPECT_TRUE(Same(ReadPixels(e.workImage), original));
  const BitPicture white(original.rows, original.columns);
  for (TPicture* scratch : {e.selectImage, e.scratchImageA, e.scratchImageB}) {
    ASSERT_NE(scratch, nullptr);
    EXPECT_TRUE(Same(ReadPixels(scratch), white));
    EXPECT_EQ(scratch->rowDpi, 300.0f);
  }
  // The selection image keeps a journal, but it is not recording and holds no entries. Scratch
  // image A has none at all.
  EXPECT_NE(e.selectImage->undoJournal, nullptr);
  EXPECT_EQ(e.selectImage->undoRecording, 0);
  EXPECT_EQ(e.selectImage->undoCount, 0u);
  EXPECT_EQ(e.scratchImageA->undoJournal, nullptr);
  // The next selection works on them as on new ones.
  ASSERT_EQ(SelectWindow(0, 0, 95, 63), 0);
  EXPECT_TRUE(Same(EnginePicture(), original));
  EXPECT_TRUE(Same(Selected(), original));
}

TEST_F(LayerScenario, ALoadWithResolutionsIsScaledToThem) {
  TemporaryFolder folder;
  BitPicture original(80, 120);
  FillBox(original, 10, 20, 49, 59);
  // The page is saved at 200 dpi. Asking for 100 dpi on loading halves both sides, from 80 by 120
  // to 40 by 60.
  OpenLayer(0, original, 200.0);
  const std::string name = folder.file("scaled.tif");
  ASSERT_EQ(Save(name, kTiff), 0);
  reditCurRastLayer other{1};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &other);
  reditLoad load{};
  std::snprintf(load.FN, sizeof load.FN, "%s", name.c_str());
  load.ROW_DPI = 100.0;
  load.COLUMN_DPI = 100.0;
  ASSERT_EQ(RasterEdit(REDIT_LOAD, &load), 0);
  EXPECT_EQ(Engine().workImage->rows, 40u);
  EXPECT_EQ(Engine().workImage->columns, 60u);
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  EXPECT_EQ(status.ROW_DPI, 100.0);
}

TEST_F(LayerScenario, AfterTheShutDownThePictureCanStillBeSaved) {
  TemporaryFolder folder;
  const BitPicture original = Sample(64, 96, 23);
  OpenLayer(0, original);
  // The answer 1 reports the shut down. Saving, redrawing, asking for bounds and closing must
  // still answer 0 afterwards.
  ASSERT_EQ(RasterEdit(kReditShutDown, nullptr), 1);
  const std::string name = folder.file("rescued.tif");
  ASSERT_EQ(Save(name, kTiff), 0);
  ASSERT_EQ(RasterEdit(REDIT_REDRAW, nullptr), 0);
  reditBounds bounds{};
  ASSERT_EQ(RasterEdit(REDIT_BOUNDS, &bounds), 0);
  ASSERT_EQ(RasterEdit(REDIT_CLOSE, nullptr), 0);
  // The flag is cleared by hand so that the same engine can take up a layer again and load the
  // rescued file.
  Engine().shutDown = 0;
  reditCurRastLayer layer{0};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer);
  ASSERT_EQ(Load(name, 0), 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), original));
}

// The load passes format 0, so the test rests on the engine accepting the capital extension as it
// would a small one. The page is 64 columns wide, exactly 8 bytes, so no padding gets in the way
// of the comparison.
TEST_F(LayerScenario, ARunLengthNameInCapitalsIsReadAsFormatSeven) {
  TemporaryFolder folder;
  const BitPicture original = Sample(32, 64, 13);
  OpenLayer(0, original);
  const std::string name = folder.file("PAGE.RLC");
  ASSERT_EQ(Save(name, 7), 0);
  reditCurRastLayer other{1};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &other);
  ASSERT_EQ(Load(name, 0), 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), original));
}

TEST_F(LayerScenario, CreateChecksItsSizes) {
  // Half a pixel and a resolution of zero both answer 23, while a side that is too long answers 9.
  // No layer is opened first, so the width of 0 in the status shows that none of the three left an
  // image behind.
  reditCreate half{0.5, 10, 200, 200};
  EXPECT_EQ(RasterEdit(REDIT_CREATE, &half), 23);
  reditCreate noDpi{10, 10, 0, 200};
  EXPECT_EQ(RasterEdit(REDIT_CREATE, &noDpi), 23);
  reditCreate huge{4000000, 10, 200, 200};
  EXPECT_EQ(RasterEdit(REDIT_CREATE, &huge), 9);
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  EXPECT_EQ(status.WIDTH, 0.0) << "no image was made";
}

TEST_F(LayerScenario, LayerStatusSwitchingAndMerge) {
  // The two boxes do not touch, so a merge that loses or replaces either one differs from their
  // union.
  BitPicture first(64, 96);
  FillBox(first, 1, 1, 10, 10);
  BitPicture second(64, 96);
  FillBox(second, 20, 20, 30, 30);
  OpenLayer(0, first, 300.0);
  // Set while layer 0 is the only one. The values must still be there when layer 1 has become
  // current, where the status reads them back.
  reditLayerInsert insert{0, 25.4, {100, 200}};
  ASSERT_EQ(RasterEdit(REDIT_SET_INSERT_BY_LAYER, &insert), 0);
  OpenLayer(1, second, 300.0);

  reditLayerStatus status{};
  status.LAYERNUM = 0;
  EXPECT_EQ(RasterEdit(REDIT_LAYER_STATUS, &status), 1) << "layer 0 is not current";
  EXPECT_EQ(status.IMAGE_WIDTH, 96.0);
  EXPECT_EQ(status.IMAGE_HEIGHT, 64.0);
  EXPECT_EQ(status.IMAGE_ROW_DPI, 300.0);
  EXPECT_EQ(status.WORLDINSERTX, 100.0);
  EXPECT_EQ(status.WORLDINSERTY, 200.0);
  EXPECT_EQ(status.INCHESPERUSERUNIT, 25.4);
  // Layer 7 does not exist. The engine answers for the current layer and writes its number, 1,
  // back into the record.
  status.LAYERNUM = 7;
  EXPECT_EQ(RasterEdit(REDIT_LAYER_STATUS, &status), 2) << "beyond the table: the current layer";
  EXPECT_EQ(status.LAYERNUM, 1);

  reditCurRastLayer negative{-1};
  // The answer is 0 even though nothing is switched, so a caller cannot tell from the answer that
  // the number was refused.
  EXPECT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &negative), 0);
  EXPECT_EQ(Engine().currentLayerIndex, 1) << "no layer -1: nothing changes";
  EXPECT_NE(Engine().selectImage, nullptr);

  // The first argument is the layer that receives the pixels. It is not current here, so its
  // picture is read from the table and not from the working image.
  EXPECT_EQ(MergeRasterLayers(0, 1), 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().layerTable[0]->image), Or(first, second)));
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), second)) << "the second layer is unchanged";
  EXPECT_EQ(MergeRasterLayers(0, 5), 20);

  // 32 rows against 64: the merge is refused, and the target must still hold the result of the
  // earlier merge.
  BitPicture small(32, 96);
  OpenLayer(2, small, 300.0);
  EXPECT_EQ(MergeRasterLayers(0, 2), 24) << "sizes differ";
  EXPECT_TRUE(Same(ReadPixels(Engine().layerTable[0]->image), Or(first, second)));

  reditCurRastLayer back{0};
  ASSERT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &back), 0);
  // A merge done while the layer was not current has to show up once the layer becomes the working
  // image.
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), Or(first, second)));

  // Layer 0 is closed while layers 1 and 2 follow it, so its place stays in the table and the
  // count stays 3.
  ASSERT_EQ(RasterEdit(REDIT_CLOSE, nullptr), 0);
  EXPECT_EQ(Engine().workImage, nullptr);
  EXPECT_EQ(Engine().layerCount, 3) << "the table shrinks only from its end";
}

TEST_F(LayerScenario, AnImageMadeWithNoCurrentLayerIsFreedWhenALayerBecomesCurrent) {
  OpenLayer(0, Sample(40, 60, 3));
  ASSERT_EQ(RasterEdit(REDIT_CLOSE, nullptr), 0);
  Engine().shutDown = 0;
  // After the close this image belongs to no layer in the table, so only the working pointer leads
  // to it.
  reditCreate blank{120, 90, 300, 300};
  ASSERT_EQ(RasterEdit(REDIT_CREATE, &blank), 0);
  ASSERT_NE(Engine().workImage, nullptr);
  // The sanitizer build's leak check is the oracle for the orphaned picture.
  reditCurRastLayer layer{0};
  ASSERT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer), 0);
  // Layer 0 was closed and has no picture. The switch must not adopt the blank image for it, nor
  // drop the pointer without freeing.
  EXPECT_EQ(Engine().workImage, nullptr);
}

TEST_F(LayerScenario, OtherVisibleLayersAreShownBeneathTheCurrentOne) {
  BitPicture first(64, 96);
  FillBox(first, 1, 1, 10, 10);
  BitPicture second(64, 96);
  FillBox(second, 20, 20, 30, 30);
  OpenLayer(0, first);
  OpenLayer(1, second);
  for (int n : {0, 1}) {
    reditLayerVisible visible{1, n};
    RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
    // Layer 0 gets a colour of its own so that its pixels can be told from those of layer 1 on the
    // shared canvas.
    reditLayerColor colour{n == 0 ? 5 : kForeground, kHighlight, n};
    RasterEdit(REDIT_SET_COLOR_BY_LAYER, &colour);
    // The whole 96 by 64 page is shown on a canvas of the same size, one pixel to one, which
    // allows a direct comparison with the source pictures.
    reditLayerZoom zoom{{0, 0, 96, 64}, 64, 96, 0, 0, n};
    RasterEdit(REDIT_LAYER_ZOOM, &zoom);
  }
  ShowOnCanvas(64, 96);
  ASSERT_EQ(RasterEdit(REDIT_REDRAW, nullptr), 0);
  // One display call for each of the two visible layers.
  EXPECT_EQ(canvas.displays, 2);
  EXPECT_TRUE(Same(canvas.inColour(5), first)) << "layer 0 in its own colour";
  EXPECT_TRUE(Same(canvas.inColour(kForeground), second));

  // The canvas has to start afresh, since the next check expects one display and not three.
  ShowOnCanvas(64, 96);
  reditLayerVisible hidden{0, 1};
  RasterEdit(REDIT_SET_LAYER_VISIBLE, &hidden);
  RasterEdit(REDIT_REDRAW, nullptr);
  EXPECT_EQ(canvas.displays, 1) << "a hidden current layer shows only the others";
  EXPECT_EQ(canvas.inColour(kForeground).blackCount(), 0u);

  // With the display switched off nothing is called, not even the colour callback.
  RasterEdit(REDIT_LAYER, nullptr);
  // The counters are cleared after the display is switched off, so they record only what the
  // colour and redraw commands below call.
  canvas.colourCalls = 0;
  canvas.displays = 0;
  reditColor colours{kForeground, kBackground, kHighlight, nullptr};
  RasterEdit(REDIT_COLOR, &colours);
  RasterEdit(REDIT_REDRAW, nullptr);
  EXPECT_EQ(canvas.colourCalls, 0);
  EXPECT_EQ(canvas.displays, 0);
}

}  // namespace

}  // namespace rastedit_redit_layer_scenario_test
