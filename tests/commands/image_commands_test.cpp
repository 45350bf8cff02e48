#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "commands/image_commands.h"
#include "commands/image_creation.h"
#include "frame/command_table.h"
#include "frame/error_reporter.h"
#include "image/definition_services.h"
#include "image/ism_state.h"
#include "platform/heap/win32_heap.h"
#include "tests/cleantool/letter_page.h"
#include "tests/commands/image_commands_fixture.h"
#include "tests/support/sanitizer_sample.h"

namespace commands_image_commands_test {

namespace {

// A small sheet whose sides are no multiple of the engine's 32-pixel tiles: a filled block near
// the top-left corner, a bar along the bottom and random pixels in between.
BitPicture SmallSheet() {
  BitPicture sheet(70, 100);
  std::mt19937 random(7);
  for (std::uint32_t r = 3; r < 20; ++r)
    for (std::uint32_t c = 4; c < 30; ++c) sheet.set(c, r, 1);
  for (std::uint32_t c = 10; c < 95; ++c) sheet.set(c, 66, 1);
  for (std::uint32_t r = 25; r < 60; ++r)
    for (std::uint32_t c = 40; c < 90; ++c) sheet.set(c, r, random() % 3 == 0);
  return sheet;
}

// The selection's pixels that have a white 4-neighbour (outside the selection counts as white):
// the picture AND NOT its erosion by the 4-neighbour cross.
BitPicture EdgeOf(const BitPicture& selected) {
  BitPicture edge(selected.rows, selected.columns);
  auto black = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < int(selected.columns) && y < int(selected.rows) && selected.at(x, y);
  };
  for (int y = 0; y < int(selected.rows); ++y)
    for (int x = 0; x < int(selected.columns); ++x)
      if (black(x, y) && !(black(x - 1, y) && black(x + 1, y) && black(x, y - 1) && black(x, y + 1))) edge.set(x, y, 1);
  return edge;
}

BitPicture Window(const BitPicture& picture, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  BitPicture part(picture.rows, picture.columns);
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) part.set(x, y, picture.at(x, y));
  return part;
}

// The skew Leptonica measures on a picture, in degrees.
double ReferenceSkew(const BitPicture& picture) {
  PIX* pix = pixCreate(int(picture.columns), int(picture.rows), 1);
  for (std::uint32_t y = 0; y < picture.rows; ++y)
    for (std::uint32_t x = 0; x < picture.columns; ++x)
      if (picture.at(x, y)) pixSetPixel(pix, int(x), int(y), 1);
  l_float32 angle = 0, confidence = 0;
  pixFindSkew(pix, &angle, &confidence);
  pixDestroy(&pix);
  return angle;
}

// Whether the active image's definition holds changes still to be saved.
bool ImageModified() {
  int modified = -1;
  EXPECT_NE(IsmDefIsModified(GetIsmState().imageDefId(), modified), 0);
  return modified == 1;
}

// The text ReportEditError shows for the code.
std::string ReportedText(TranscriptCapture& transcript, int code) {
  transcript.take();
  ReportEditError(code);
  return transcript.take();
}

class ImageCommandsTest : public ImageCommandTest {
 protected:
  void SetUp() override {
    ImageCommandTest::SetUp();
    LastSpeckle = SpeckleSettings{};
  }

  // A page of text rows turned by the angle, at 150 dpi and 8 inches high.
  static BitPicture TextPage(double degrees) {
    PageLayout layout;
    layout.dpi = kPageDpi;
    layout.heightInches = 8;
    layout.degrees = degrees;
    return LetterPage(layout);
  }

  // Six rows of text agree on 1.4 degrees, the one long rule under them says 0.3.
  static BitPicture RowsAndRuleDisagreeing() {
    PageLayout layout;
    layout.dpi = kPageDpi;
    layout.heightInches = 8;
    layout.degrees = 1.4;
    layout.rows = 6;
    BitPicture page = LetterPage(layout);
    FillStroke(page, 150, 1100, 1125, 1100 + 975 * std::tan(Radians(0.3)), 2);
    return page;
  }

  // The engine's picture written as the image file and read back by netpbm.
  BitPicture SavedThroughNetpbm() {
    TempFile folder(".d");
    const std::string path = folder.path() + "-saved.tif";
    SaveThroughHostImage = 1;
    EXPECT_EQ(Run(CmdJSAVE, {std::wstring(path.begin(), path.end())}), 1) << transcript.take();
    std::optional<BitPicture> read = PbmFromCommand("tifftopnm '" + path + "' 2>/dev/null");
    std::remove(path.c_str());
    EXPECT_TRUE(read.has_value());
    return read.value_or(BitPicture());
  }

  static constexpr int kPageDpi = 150;
};

TEST_F(ImageCommandsTest, InvertThenUndoGivesThePictureBack) {
  const BitPicture sheet = SmallSheet();
  Activate(sheet, 100);
  EXPECT_EQ(CmdJINVERT(), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), Not(sheet)));
  EXPECT_EQ(CmdJUNDO(), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), sheet));
}

// The small sheet on whole tiles: the engine's mirrors and quarter turns work on the whole tile
// grid, so other sides come back shifted by their padding.
BitPicture TileSheet() {
  const BitPicture small = SmallSheet();
  BitPicture sheet(96, 128);
  for (std::uint32_t y = 0; y < small.rows; ++y)
    for (std::uint32_t x = 0; x < small.columns; ++x) sheet.set(x, y, small.at(x, y));
  return sheet;
}

TEST_F(ImageCommandsTest, FlipsUpsideDownOnEnterAndSidewaysOnVertical) {
  const BitPicture sheet = TileSheet();
  struct Case {
    const wchar_t* answer;
    bool upsideDown;
  };
  for (const Case& c : {Case{L"", true}, Case{L"V", false}, Case{L"H", true}}) {
    SCOPED_TRACE(std::string(c.answer, c.answer + std::wcslen(c.answer)));
    Activate(sheet, 100);
    EXPECT_EQ(Run(CmdJREFLCT, {c.answer}), 1) << transcript.take();
    BitPicture expected(sheet.rows, sheet.columns);
    for (std::uint32_t y = 0; y < sheet.rows; ++y)
      for (std::uint32_t x = 0; x < sheet.columns; ++x)
        expected.set(c.upsideDown ? x : sheet.columns - 1 - x, c.upsideDown ? sheet.rows - 1 - y : y, sheet.at(x, y));
    EXPECT_TRUE(SamePixels(EnginePixels(), expected));
    EXPECT_EQ(CurrentImageRecord->insertionPoint[0], 0);
    EXPECT_EQ(CurrentImageRecord->insertionPoint[1], 0);
  }
}

// 270 turns three quarters counter-clockwise as the drawing shows it (rows grow downwards): the
// pixel (x, y) goes to (rows - 1 - y, x). The images are released; the next command activates the
// turned image again.
TEST_F(ImageCommandsTest, TurnBy270) {
  const BitPicture sheet = TileSheet();
  Activate(sheet, 100);
  EXPECT_EQ(Run(CmdJTURN, {L"270"}), 1) << transcript.take();
  EXPECT_EQ(CmdJINVERT(), 1) << transcript.take();
  BitPicture expected(sheet.columns, sheet.rows);
  for (std::uint32_t y = 0; y < sheet.rows; ++y)
    for (std::uint32_t x = 0; x < sheet.columns; ++x) expected.set(sheet.rows - 1 - y, x, !sheet.at(x, y));
  EXPECT_TRUE(SamePixels(EnginePixels(sheet.columns, sheet.rows), expected));
}

// Enter at the size and at the mode: the last size (0 at first) and the last mode (black
// speckles at first) are used, and stay remembered.
TEST_F(ImageCommandsTest, SpeckleRemovalWithEnterKeepsSizeAndMode) {
  Activate(SmallSheet(), 100);
  EXPECT_EQ(Run(CmdJSPECKL, {L"", L"", At(1, 1), At(99, 69), L""}), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("Speckles to [Remove/Show] <Remove>: "), std::string::npos) << shown;
  EXPECT_EQ(LastSpeckle.mode, 1);
  EXPECT_EQ(LastSpeckle.size, 0.0);
}

TEST_F(ImageCommandsTest, CropCancelledAtTheFirstCornerChangesNothing) {
  const BitPicture sheet = SmallSheet();
  Activate(sheet, 100);
  EXPECT_EQ(Run(CmdJCROP, {L"^C"}), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), sheet));
}

TEST_F(ImageCommandsTest, CropKeepsTheWindowOnly) {
  const BitPicture sheet = SmallSheet();
  Activate(sheet, 100);
  EXPECT_EQ(Run(CmdJCROP, {At(20, 10), At(70, 50)}), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), Window(sheet, 20, 10, 71, 51)));
}

TEST_F(ImageCommandsTest, EdgeLeavesTheSelectionsEdgePixels) {
  const BitPicture sheet = SmallSheet();
  Activate(sheet, 100);
  // The window takes the block and the random pixels, not the bar.
  EXPECT_EQ(Run(CmdJEDGE, {At(1, 1), At(95, 62), L""}), 1) << transcript.take();
  const BitPicture selected = Window(sheet, 1, 1, 95, 62);
  EXPECT_TRUE(SamePixels(EnginePixels(), Or(AndNot(sheet, selected), EdgeOf(selected))));
}

TEST_F(ImageCommandsTest, ManualDeskewShowsTheAngleOfTheReferenceLine) {
  const BitPicture sheet = SmallSheet();
  Activate(sheet, 100);
  const double rise = 50 * std::tan(Radians(3));
  const std::wstring second = std::to_wstring(60.0) + L"," + std::to_wstring(20.0 + rise);
  EXPECT_EQ(Run(CmdJDESKEW, {At(1, 1), At(95, 62), L"", L"10,20", second}), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("Skew angle: 3.000 degrees"), std::string::npos) << shown;
}

// JUNDO after a manual deskew gives the skewed pixels back, and a second JUNDO the straightened
// ones.
TEST_F(ImageCommandsTest, ManualDeskewIsUndoneAndRedone) {
  const BitPicture sheet = SmallSheet();
  Activate(sheet, 100);
  const double rise = 50 * std::tan(Radians(3));
  const std::wstring second = std::to_wstring(60.0) + L"," + std::to_wstring(20.0 + rise);
  ASSERT_EQ(Run(CmdJDESKEW, {At(1, 1), At(95, 62), L"", L"10,20", second}), 1) << transcript.take();
  const BitPicture deskewed = EnginePixels();
  ASSERT_FALSE(deskewed == sheet);
  EXPECT_EQ(CmdJUNDO(), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), sheet));
  EXPECT_EQ(CmdJUNDO(), 1) << transcript.take();
  EXPECT_TRUE(SamePixels(EnginePixels(), deskewed));
}

TEST_F(ImageCommandsTest, AutomaticDeskewStraightensAPageAndUndoKeepsIt) {
  Activate(TextPage(2.0), kPageDpi);
  // Leptonica answers the clockwise turn that straightens the page.
  const double clockwise = ReferenceSkew(SavedThroughNetpbm());
  EXPECT_GT(std::fabs(clockwise), 1.5);
  transcript.take();
  ASSERT_EQ(CmdJADESKEW(), 1);
  // The user is told the turn applied, its size and direction agreeing with the oracle's.
  const std::string shown = transcript.take();
  double degrees = 0;
  char direction[24] = {};
  const std::size_t at = shown.find("The image was turned ");
  ASSERT_NE(at, std::string::npos) << shown;
  ASSERT_EQ(std::sscanf(shown.c_str() + at, "The image was turned %lf degrees %23[a-z]", &degrees,
                        direction), 2) << shown;
  EXPECT_NEAR(degrees, std::fabs(clockwise), 0.2) << shown;
  EXPECT_STREQ(direction, clockwise > 0 ? "clockwise" : "counterclockwise") << shown;
  const BitPicture straight = EnginePixels();
  EXPECT_LT(std::fabs(ReferenceSkew(SavedThroughNetpbm())), 0.1);
  // The automatic steps leave no journal to undo: the page stays straight.
  CmdJUNDO();
  EXPECT_TRUE(SamePixels(EnginePixels(), straight));
}

TEST_F(ImageCommandsTest, AutomaticDeskewSaysSoWhenRowsAndLinesDisagree) {
  // The page is left as it is, and the user told why.
  const BitPicture page = RowsAndRuleDisagreeing();
  Activate(page, kPageDpi);
  ASSERT_EQ(CmdJADESKEW(), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("disagree on the skew"), std::string::npos) << shown;
  EXPECT_TRUE(SamePixels(EnginePixels(), page));
  // Nothing changed, so there is nothing to save.
  EXPECT_FALSE(ImageModified());
}

TEST_F(ImageCommandsTest, AutomaticCleaningSaysSoWhenItLeavesTheSkew) {
  // The cleaning deskews first: a skew it leaves as it is is told as the deskew tells it.
  Activate(RowsAndRuleDisagreeing(), kPageDpi);
  ASSERT_EQ(CmdJACLEAN(), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("The text rows and the lines disagree on the skew: the image is left as it is."),
            std::string::npos) << shown;
}

TEST_F(ImageCommandsTest, AutomaticDeskewLeavesASpreadOfPagesTurnedApart) {
  // A straight page beside one turned half a degree: one turn would leave the straight one
  // askew.
  const BitPicture left = TextPage(-0.03), right = TextPage(-0.5);
  BitPicture spread(left.rows, 2 * left.columns);
  for (std::uint32_t y = 0; y < left.rows; ++y) {
    for (std::uint32_t x = 0; x < left.columns; ++x) {
      spread.set(x, y, left.at(x, y));
      spread.set(left.columns + x, y, right.at(x, y));
    }
  }
  Activate(spread, kPageDpi);
  ASSERT_EQ(CmdJADESKEW(), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("The two halves of the image disagree on the skew"), std::string::npos) << shown;
  EXPECT_TRUE(SamePixels(EnginePixels(), spread));
  EXPECT_FALSE(ImageModified());
}

TEST_F(ImageCommandsTest, AutomaticDeskewOfAStraightPageLeavesItUnmodified) {
  const BitPicture page = TextPage(0);
  Activate(page, kPageDpi);
  ASSERT_FALSE(ImageModified());
  ASSERT_EQ(CmdJADESKEW(), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("No skew found"), std::string::npos) << shown;
  EXPECT_TRUE(SamePixels(EnginePixels(), page));
  EXPECT_FALSE(ImageModified());
  // A page that was turned is a change to save.
  Activate(TextPage(2.0), kPageDpi);
  ASSERT_EQ(CmdJADESKEW(), 1);
  EXPECT_TRUE(ImageModified());
}

// Patches of single-pixel specks in the margins of the page, dense enough to count as noise;
// the first patch lies in columns 20..119, rows 20..99.
BitPicture NoisePatches(const BitPicture& text) {
  BitPicture noise(text.rows, text.columns);
  std::mt19937 random(11);
  for (const auto& [x0, y0] : {std::pair{20, 20}, std::pair{1000, 40}, std::pair{30, 1050}, std::pair{1100, 1080}}) {
    for (int k = 0; k < 300; ++k) {
      const std::uint32_t x = x0 + random() % 100, y = y0 + random() % 80;
      if (!text.at(x, y)) noise.set(x, y, 1);
    }
  }
  return noise;
}

TEST_F(ImageCommandsTest, AutomaticCleaningRemovesClusteredNoiseAndKeepsTheText) {
  const BitPicture text = TextPage(0);
  const BitPicture noise = NoisePatches(text);
  Activate(Or(text, noise), kPageDpi);
  ASSERT_EQ(CmdJACLEAN(), 1) << transcript.take();
  const BitPicture cleaned = EnginePixels();
  EXPECT_LT(And(cleaned, noise).blackCount(), noise.blackCount() / 10);
  EXPECT_GT(And(cleaned, text).blackCount(), text.blackCount() * 99 / 100);
  CmdJUNDO();
  EXPECT_TRUE(SamePixels(EnginePixels(), cleaned));
}

// The noise found is offered as a selection: the user takes the first patch out of it, and only
// the rest is erased.
TEST_F(ImageCommandsTest, ReviewedCleaningErasesOnlyTheNoiseLeftSelected) {
  const BitPicture text = TextPage(0);
  const BitPicture noise = NoisePatches(text);
  const BitPicture kept = Window(noise, 10, 10, 130, 110);
  Activate(Or(text, noise), kPageDpi);
  ASSERT_EQ(Run(CmdJCLEANIOP, {L"R", At(10, 10), At(130, 110), L""}), 1) << transcript.take();
  const BitPicture cleaned = EnginePixels();
  EXPECT_EQ(And(cleaned, kept), kept);
  EXPECT_LT(And(cleaned, AndNot(noise, kept)).blackCount(), AndNot(noise, kept).blackCount() / 10);
  EXPECT_GT(And(cleaned, text).blackCount(), text.blackCount() * 99 / 100);
}

// Whatever allocation fails inside the automatic steps, the command reports the shortage (27) or
// does the whole work. A reported failure leaves the page as it was or, when the cleaning had straightened
// it before the failing step, straightened and otherwise untouched.
TEST_F(ImageCommandsTest, AllocationFailuresInTheAutomaticStepsReportTheShortage) {
  const std::string shortage = ReportedText(transcript, 27);
  const BitPicture page = TextPage(2.0);
  Activate(page, kPageDpi);
  ASSERT_EQ(CmdJADESKEW(), 1);
  const BitPicture straightened = EnginePixels();
  Activate(page, kPageDpi);
  ASSERT_EQ(CmdJACLEAN(), 1);
  const BitPicture cleaned = EnginePixels();
  struct Case {
    const char* name;
    int (*handler)();
    const BitPicture& done;
  };
  for (const Case& c : {Case{"deskew", CmdJADESKEW, straightened}, Case{"clean", CmdJACLEAN, cleaned}}) {
    SCOPED_TRACE(c.name);
    int reported = 0;
    for (std::uint64_t n = 1;; n = n < 64 ? n + 1 : n * 2) {
      if (!FailsAllocationInSample(n)) continue;
      Activate(page, kPageDpi);
      heapfault::FailNthAllocation(n);
      const int answer = c.handler();
      const bool failed = heapfault::AttemptedAllocations() >= n;
      heapfault::FailNthAllocation(0);
      const std::string shown = transcript.take();
      if (!failed) break;
      // A success after a failed allocation is only one that did the whole work.
      if (answer == 1) {
        EXPECT_TRUE(EnginePixels() == c.done) << n;
        continue;
      }
      ++reported;
      EXPECT_NE(shown.find(shortage), std::string::npos) << n << ": " << shown;
      const BitPicture after = EnginePixels();
      EXPECT_TRUE(after == page || (c.handler == CmdJACLEAN && after == straightened)) << n;
    }
    EXPECT_GT(reported, 0);
  }
}

// The automatic steps keep no undo of their own, but they leave nothing selected behind them,
// whether they did their work or ran out of memory: a selection still counted made the cancel
// that starts JUNDO throw away the undo of the next change, on that image or on one activated
// after it.
TEST_F(ImageCommandsTest, AChangeAfterAnAutomaticStepCanBeUndone) {
  const BitPicture page = TextPage(2.0), sheet = SmallSheet();
  const struct {
    const char* name;
    int (*handler)();
  } steps[] = {{"JADESKEW", CmdJADESKEW}, {"JACLEAN", CmdJACLEAN}};
  for (const auto& step : steps) {
    for (const bool starved : {false, true}) {
      for (const bool sameImage : {true, false}) {
        SCOPED_TRACE(std::string(step.name) + (starved ? " out of memory" : "") +
                     (sameImage ? ", the same image" : ", another image"));
        // Starved: the first allocation whose failure the step reports as a shortage.
        int answer = 0;
        for (std::uint64_t n = starved ? 1 : 0; n <= 64; ++n) {
          Activate(page, kPageDpi);
          heapfault::FailNthAllocation(n);
          answer = step.handler();
          heapfault::FailNthAllocation(0);
          transcript.take();
          if (!starved || answer == 0) break;
        }
        ASSERT_EQ(answer, starved ? 0 : 1);
        if (!sameImage) Activate(sheet, 100);
        const BitPicture before = EnginePixels();
        ASSERT_EQ(CmdJINVERT(), 1) << transcript.take();
        EXPECT_EQ(CmdJUNDO(), 1) << transcript.take();
        EXPECT_TRUE(SamePixels(EnginePixels(), before));
      }
    }
  }
}

}  // namespace

}  // namespace commands_image_commands_test
