/*
 * Tests of turning a placed bitonal image into the engine's working raster and of the drawing
 * services around it. The fixture attaches one small picture and places it, then tests either run
 * CmdJACTIVE and edit through RasterEdit, or call single steps such as raster creation, pen choice
 * and run drawing directly. Results are judged by opening the definition again and reading the
 * host rows, or by searching the transcript for prompts. The state from GetIsmState and the
 * CurrentImageRecord are shared with the code under test, so tests set the target kind, pen or
 * limit they depend on.
 */
#include <cstring>
#include <vector>

#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/pixel_coordinates.h"
#include "image/activation_steps.h"
#include "image/draw_callbacks.h"
#include "image/image_placement.h"
#include "image/jactive_command.h"
#include "image/pick_image.h"
#include "image/release_startup.h"
#include "platform/host/editor/script_session.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "tests/image/image_fixtures.h"

namespace image_image_activation_test {

namespace {

// Pixel c of a packed row (bit 7 of byte 0 the first pixel).
bool Bit(const std::uint8_t* row, int c) { return (row[c / 8] >> (7 - c % 8)) & 1; }

class ImageActivationTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    // The definition has to exist before the entity, which is placed at (10, 20) and so away from
    // the origin.
    definition = AttachDefinition(L"plan_a", ImageFixturePath("plan_a.tif"));
    entity = PlaceEntity(definition, 10, 20);
  }

  // Every pixel of the engine's working picture against the host image: the number of pixels
  // that differ.
  int DifferingPixels() {
    ZcDbRasterImageDef* def = nullptr;
    EXPECT_EQ(zcdbOpenObject(def, definition, ZcDb::kForWrite), Zcad::eOk);
    Ztil::Image* image = nullptr;
    EXPECT_EQ(def->openImage(image), Zcad::eOk);
    const Ztil::Size size = image->size();
    // The engine fills whole 32-bit words, so the width is rounded up: 40 pixels take (40 + 31) /
    // 32 = 2 words.
    std::vector<std::uint32_t> words((size.width + 31) / 32);
    int differing = 0;
    for (int r = 0; r < size.height; ++r) {
      reditRowWords row{r, words.data()};
      EXPECT_EQ(RasterEdit(kReditReadRowWords, &row), 0);
      // The words are read as bytes in memory order, which lets Bit treat the engine row and the
      // host row alike.
      const auto* engine = reinterpret_cast<const std::uint8_t*>(words.data());
      for (int c = 0; c < size.width; ++c) differing += Bit(engine, c) != Bit(image->row(r), c);
    }
    def->closeImage();
    def->close();
    return differing;
  }

  int BlackHostPixels(const geoBox& box) { return BlackPixelsOf(definition, box); }
  // A set bit counts as black. The box's far edges are left out, so {0, 0, 20, 15} covers columns
  // 0 to 19 and rows 0 to 14. Nothing is clamped here, so the box must lie inside the image.
  int BlackPixelsOf(ZcDbObjectId id, const geoBox& box) {
    ZcDbRasterImageDef* def = nullptr;
    EXPECT_EQ(zcdbOpenObject(def, id, ZcDb::kForWrite), Zcad::eOk);
    Ztil::Image* image = nullptr;
    EXPECT_EQ(def->openImage(image), Zcad::eOk);
    int black = 0;
    for (int r = int(box.ymin); r < int(box.ymax); ++r)
      for (int c = int(box.xmin); c < int(box.xmax); ++c) black += Bit(image->row(r), c);
    def->closeImage();
    def->close();
    return black;
  }

  ZcDbObjectId definition, entity;
};

TEST_F(ImageActivationTest, JactiveCopiesTheHostImageAndEditsFlowBack) {
  ASSERT_EQ(CmdJACTIVE(), 1) << transcript.take();
  EXPECT_EQ(GetIsmState().imageId(), entity);
  // The flag has to be on after activation, since the erase below is expected to reach the host
  // rows without a separate save.
  EXPECT_EQ(SaveThroughHostImage, 1);
  const geoBox all{0, 0, 40, 30};
  // An all-white picture would make the comparison and the erase below pass without proving
  // anything.
  ASSERT_GT(BlackHostPixels(all), 0) << "the fixture has black pixels";
  EXPECT_EQ(DifferingPixels(), 0);
  // The engine raster keeps the image's resolution as both of its resolutions.
  reditStatus status{};
  ASSERT_EQ(RasterEdit(REDIT_STATUS, &status), 0);
  EXPECT_EQ(status.WIDTH, 40);
  EXPECT_EQ(status.HEIGHT, 30);
  EXPECT_EQ(status.ROW_DPI, status.COLUMN_DPI);
  // Earlier messages are dropped so that the text found next can come only from PrintImageExtents.
  transcript.take();
  PrintImageExtents();
  EXPECT_NE(transcript.take().find("lie between"), std::string::npos);

  // An erase through the engine reaches the host rows, and only them.
  const int blackBefore = BlackHostPixels(all);
  const geoBox erased{0, 0, 20, 15};
  ASSERT_GT(BlackHostPixels(erased), 0);
  reditWindow window{erased};
  // The order matters: the pick mode is chosen first, REDIT_ADD makes the window add to the
  // selection, and REDIT_ERASE then acts on what was selected.
  ASSERT_EQ(RasterEdit(REDIT_PICK_CUT, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_ADD, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  ASSERT_EQ(RasterEdit(REDIT_ERASE, nullptr), 0);
  RasterEdit(REDIT_CLEAR, nullptr);
  EXPECT_EQ(BlackHostPixels(erased), 0);
  EXPECT_LT(BlackHostPixels(all), blackBefore);
  // Engine and host must still agree pixel for pixel, so the erase has to have been carried over
  // exactly as the engine made it.
  EXPECT_EQ(DifferingPixels(), 0);
}

TEST_F(ImageActivationTest, ClippedImageIsWarnedBeforeTheCopy) {
  ZcDbRasterImage* image = nullptr;
  ASSERT_EQ(zcdbOpenObject(image, entity, ZcDb::kForWrite), Zcad::eOk);
  ASSERT_EQ(image->setClipBoundary({ZcGePoint2d(0, 0), ZcGePoint2d(10, 10)}), Zcad::eOk);
  ASSERT_EQ(image->setShowClipped(true), Zcad::eOk);
  // The entity is closed again before the command runs, because the command has to open it itself.
  image->close();
  // One empty reply is queued for the question asked about the clipping. The check of remaining
  // answers further down shows that the question was really put.
  jovhost::ScopedAnswers answers({L""});
  ASSERT_EQ(CmdJACTIVE(), 1);
  const std::string text = transcript.take();
  for (int prompt : {866, 867, 868, 77}) {
    // Copying character by character narrows the prompt correctly only while it is plain ASCII.
    // The same way of comparing is used by the other prompt checks here.
    const std::wstring wide = PromptText(prompt);
    EXPECT_NE(text.find(std::string(wide.begin(), wide.end())), std::string::npos) << prompt;
  }
  EXPECT_EQ(answers.remaining(), 0u);
  EXPECT_EQ(DifferingPixels(), 0);
}

// The pen mark depends on both target and colour: target 1 marks for foreground and highlight,
// while target 2 marks for highlight alone. The background gives 0 for both, which clears pixels
// instead of setting them.
TEST_F(ImageActivationTest, PickImageReceivesOnlyTheHighlightColour) {
  // Colours: 0 foreground, 1 highlight, 2 background.
  struct Case {
    int targetKind, color, pen;
  } cases[] = {{1, 0, 1}, {1, 1, 1}, {1, 2, 0}, {2, 0, 0}, {2, 1, 1}, {2, 2, 0}};
  for (const Case& c : cases) {
    GetIsmState().setTargetKind(c.targetKind);
    IsmDrawPen(c.color, 0);
    EXPECT_EQ(IsmPenMark(), c.pen) << "target " << c.targetKind << " colour " << c.color;
  }
  // The state outlives the loop, whose last case left target kind 2, so kind 1 is put back.
  GetIsmState().setTargetKind(1);
}

TEST_F(ImageActivationTest, EngineRasterSizeLimit) {
  const double origin[2] = {0, 0};
  // With a pixel limit of 0 the total count is not capped: the second call below gets its 131055 x
  // 4 = 524220 pixels. The refusal therefore comes from the width alone.
  CurrentImageRecord->pixelLimit = 0;
  EXPECT_EQ(IsmCreateEngineRaster(300, 300, 131056, 4, origin), 0);
  const std::wstring refused = PromptText(756);
  EXPECT_NE(transcript.take().find(std::string(refused.begin(), refused.end())),
            std::string::npos);
  // One pixel narrower is accepted, so 131055 is the widest raster and 131056 the first width
  // refused.
  EXPECT_EQ(IsmCreateEngineRaster(300, 300, 131055, 4, origin), 1);
}

// The engine keeps whole dots per inch: a resolution a file could store only per metre, or that
// the way through millimetres per pixel left a bit short, is the whole number it stands for.
TEST_F(ImageActivationTest, EngineRasterTakesTheWholeResolution) {
  const double origin[2] = {0, 0};
  // Values a hair below a whole number go up to it, while others lose their fraction. 7874 *
  // 0.0254 is 199.9996 and becomes 200, but 101.6 becomes 101, so neither plain rounding nor plain
  // cutting would pass all the cases.
  const struct {
    double dpi, engine;
  } cases[] = {
      {7874 * 0.0254, 200},         // a PNG or BMP of 7874 pixels a metre
      {78.74 * 2.54, 200},          // a TIFF of 78.74 pixels a centimetre
      {25.4 / (25.4 / 87), 87},     // 86.99999999999999 through millimetres per pixel
      {4000 * 0.0254, 101},         // 101.6: a metric resolution of its own, cut
      {79 * 2.54, 200},             // 200.66: a JPEG of 79 dots a centimetre, cut
      {300, 300},
  };
  for (const auto& c : cases) {
    // The raster made for the previous case is released first, so that each resolution is tried on
    // a fresh start.
    ReleaseAllImages();
    ASSERT_EQ(IsmCreateEngineRaster(c.dpi, c.dpi, 40, 30, origin), 1) << c.dpi;
    EXPECT_EQ(CurrentImageRecord->resolution, c.engine) << c.dpi;
    reditStatus status{};
    ASSERT_EQ(RasterEdit(REDIT_STATUS, &status), 0);
    EXPECT_EQ(status.ROW_DPI, c.engine) << c.dpi;
  }
}

TEST_F(ImageActivationTest, DrawBufferGrowsAndIsKept) {
  ASSERT_EQ(IsmPrepareDrawBuffer(9000, 100), 1);
  EXPECT_EQ(IsmDrawBufferCapacity(), 9000);
  // A smaller request succeeds without shrinking the buffer, so the capacity stays at the largest
  // width asked for.
  ASSERT_EQ(IsmPrepareDrawBuffer(500, 500), 1);
  EXPECT_EQ(IsmDrawBufferCapacity(), 9000);
}

// Several kinds share a prompt, and kinds 6 and 10 must print nothing at all. The transcript is
// emptied after each report, so a message cannot be credited to the next kind.
TEST_F(ImageActivationTest, ErrorKindsShowTheirPrompts) {
  struct Case {
    int kind, prompt;
  } cases[] = {{1, 783}, {3, 783}, {4, 784}, {5, 785}, {9, 785}, {6, 0}, {10, 0}};
  for (const Case& c : cases) {
    IsmReportError(c.kind, "test", 0);
    const std::string text = transcript.take();
    if (c.prompt == 0) {
      EXPECT_EQ(text, "") << c.kind;
    } else {
      const std::wstring wide = PromptText(c.prompt);
      EXPECT_NE(text.find(std::string(wide.begin(), wide.end())), std::string::npos) << c.kind;
    }
  }
}

TEST_F(ImageActivationTest, RunsAreSetOrClearedWithinTheRow) {
  GetIsmState().setTargetKind(1);
  ASSERT_EQ(IsmSetupRunRows(entity), 1);
  // Runs are pairs of a first column and the column after the last, closed by a pair of -1. The
  // last run goes past column 40 on purpose.
  std::int32_t runs[] = {0, 3, 9, 17, 38, 45, -1, -1};
  IsmDisplayContext context{3, runs};
  // Finishing a row stores its runs under the context's current row and moves on to the next, here
  // from 3 to 4. The next call can therefore reuse the context with other runs.
  IsmDrawRowDone(&context);
  EXPECT_EQ(context.currentRow, 4);
  // The next row keeps runs of its own beside the first's.
  std::int32_t nextRuns[] = {8, 16, -1, -1};
  context.runs = nextRuns;
  IsmDrawRowDone(&context);
  // A row of 40 pixels needs five bytes. The sixth is a guard that shows any write past the row's
  // end.
  std::uint8_t next[6] = {};
  IsmApplyRowRuns(4, next, 40);
  const std::uint8_t nextSet[6] = {0, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(next, nextSet, 6), 0);
  // Pen and runs are independent: the stored runs say where, and the pen in force when they are
  // applied says whether bits are set or cleared.
  IsmDrawPen(0, 0);
  std::uint8_t row[6] = {0, 0, 0, 0, 0, 0};
  IsmApplyRowRuns(3, row, 40);
  // Columns 0 to 2 give 0xE0, columns 9 to 16 give 0x7F and 0x80, and columns 38 and 39 give 0x03.
  const std::uint8_t set[6] = {0xE0, 0x7F, 0x80, 0, 0x03, 0};
  EXPECT_EQ(std::memcmp(row, set, 6), 0) << "the run to column 45 stops at the row's end";
  IsmDrawPen(2, 0);
  std::uint8_t full[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  IsmApplyRowRuns(3, full, 40);
  // The same runs with the background pen clear exactly the bits set before, so 0xE0 turns 0xFF
  // into 0x1F and the guard byte keeps its 0xFF.
  const std::uint8_t cleared[6] = {0x1F, 0x80, 0x7F, 0xFF, 0xFC, 0xFF};
  EXPECT_EQ(std::memcmp(full, cleared, 6), 0);
  std::uint8_t other[6] = {};
  IsmApplyRowRuns(2, other, 40);
  // Row 500 is far below the image's 30 rows and must be ignored, not looked up.
  IsmApplyRowRuns(500, other, 40);
  EXPECT_EQ(other[0], 0) << "rows without runs and rows outside the image stay";
  IsmDrawPen(0, 0);
}

TEST_F(ImageActivationTest, PickImageShowsOnlyTheSelection) {
  ASSERT_EQ(CmdJACTIVE(), 1) << transcript.take();
  const geoBox all{0, 0, 40, 30};
  // The engine's window holds its far column and row.
  const geoBox picked{0, 0, 20, 15};
  // Window columns 0 to 20 and rows 0 to 15 are 21 x 16 pixels, while BlackPixelsOf leaves out its
  // far edges. Hence the box used for counting is one larger each way.
  const geoBox pickedPixels{0, 0, 21, 16};
  const int selectedBlack = BlackHostPixels(pickedPixels);
  const int allBlack = BlackHostPixels(all);
  ASSERT_GT(selectedBlack, 0);
  // Some black must lie outside the selection, or the check that nothing else shows could not
  // fail.
  ASSERT_LT(selectedBlack, allBlack);
  // The pick image is made before anything is selected, so the window below has to be drawn into
  // it as the selection happens.
  ASSERT_EQ(IsmCreatePickImage(3), 1);
  reditWindow window{picked};
  ASSERT_EQ(RasterEdit(REDIT_PICK_CUT, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_ADD, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_WINDOW, &window), 0);
  const ZcDbObjectId pickDefinition = GetIsmState().pickDefId();
  EXPECT_EQ(BlackPixelsOf(pickDefinition, pickedPixels), selectedBlack);
  EXPECT_EQ(BlackPixelsOf(pickDefinition, all), selectedBlack) << "nothing but the selection";
  EXPECT_EQ(BlackHostPixels(all), allBlack) << "the image itself keeps its pixels";
  // The selection is cleared while the pick image still exists, and the image is removed
  // afterwards.
  RasterEdit(REDIT_CLEAR, nullptr);
  IsmRemovePickImage();
}

}  // namespace

}  // namespace image_image_activation_test
