#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "commands/cut_paste.h"
#include "frame/prompt_tables.h"
#include "image/engine_wrappers.h"
#include "platform/host/editor/script_answers.h"
#include "raster/rastedit/redit_trace.h"
#include "tests/commands/edit_fixture.h"

namespace commands_cut_paste_test {

namespace {

using jovhost::ScopedAnswers;

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text != 0; ++text) narrow += char(*text);
  return narrow;
}

class CutPasteTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    if (IsSkipped()) return;
    CurrentImageRecord->cutState = 0;
    PasteRotationAngle = 0;
  }

  void TearDown() override {
    StopTrace();
    EditCommandTest::TearDown();
  }

  // The engine's call trace into a file of the test.
  void StartTrace() {
    setenv("DOVUVARO", trace_.path().c_str(), 1);
    std::remove(trace_.path().c_str());
    ReditTraceStartOver();
  }
  std::string StopTrace() {
    unsetenv("DOVUVARO");
    ReditTraceStartOver();
    std::ifstream in(trace_.path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The picture's pixels inside the box of columns x0..x1 - 1 and rows y0..y1 - 1.
  static BitPicture Window(const BitPicture& picture, int x0, int y0, int x1, int y1) {
    BitPicture window(y1 - y0, x1 - x0);
    for (int r = y0; r < y1; ++r)
      for (int c = x0; c < x1; ++c) window.set(c - x0, r - y0, picture.at(c, r));
    return window;
  }

  static BitPicture Shifted(const BitPicture& base, const BitPicture& piece, int dx, int dy) {
    return Placed(base, piece, [dx, dy](int c, int r) { return std::pair(c + dx, r + dy); });
  }

  // The tile-aligned window around the block: columns 32..95, rows 0..63 (the engine's bounds of
  // a selection are whole tiles, so the cut covers them).
  static std::vector<std::wstring> CutWindowAnswers() { return {At(32, 0), At(96, 64)}; }

  TempFile trace_{".trace"};
};

// The cut window holds its far column and row: 65 x 65 pixels from (32, 0). Its lower-left corner
// put at the grid point (120, 65) (the bottom of row 64) brings its top-left pixel to (120, 0).
constexpr int kPasteDx = 120 - 32;
constexpr int kPasteDy = 0;
constexpr int kPieceSide = 65;
// A piece from the paste buffer comes back through the engine's scaler at the image's resolution,
// which gives it one more row and column: it lands one row higher.
constexpr int kBufferDy = -1;
// The block's centre pixel after the paste and a move by 20 columns to the left.
constexpr int kMovedCentreX = 52 + kPasteDx - 20;
constexpr int kMovedCentreY = 42 + kPasteDy;

TEST_F(CutPasteTest, CutIntoTheBufferThenPasteElsewhere) {
  {
    // Cut (the default is copy while no cut was made), the block, the window, the buffer.
    ScopedAnswers answers(Join(Join({L"X"}, SelectBlock()), Join(CutWindowAnswers(), {L""})));
    ASSERT_EQ(CmdJCUT(), 1) << transcript.take();
  }
  EXPECT_NE(transcript.take().find("Image saved as PasteBuffer."), std::string::npos);
  EXPECT_EQ(CurrentImageRecord->cutState, 1);
  const BitPicture cut = AndNot(original, Block());
  EXPECT_TRUE(SamePixels(EnginePixels(), cut));
  {
    // From the buffer (Enter), its lower-left corner at the grid point (120, 65); Enter leaves it
    // there.
    ScopedAnswers answers({L"", At(120, kPieceSide), L""});
    ASSERT_EQ(CmdJPASTE(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), Shifted(cut, Block(), kPasteDx, kPasteDy + kBufferDy)));
}

TEST_F(CutPasteTest, EnterAtBothQuestionsCutsWithTheRememberedModeIntoTheBuffer) {
  CurrentImageRecord->cutState = 1;
  {
    ScopedAnswers answers(Join(Join({L""}, SelectBlock()), Join(CutWindowAnswers(), {L""})));
    ASSERT_EQ(CmdJCUT(), 1) << transcript.take();
  }
  const std::string said = transcript.take();
  EXPECT_NE(said.find("<Cut>"), std::string::npos) << said;
  EXPECT_NE(said.find("Image saved as PasteBuffer."), std::string::npos) << said;
  EXPECT_TRUE(SamePixels(EnginePixels(), AndNot(original, Block())));
  EXPECT_EQ(CurrentImageRecord->cutState, 1);
}

TEST_F(CutPasteTest, PasteStepsMoveRotateAndScaleThePiece) {
  {
    ScopedAnswers answers(Join(Join({L"C"}, SelectBlock()), Join(CutWindowAnswers(), {L"B"})));
    ASSERT_EQ(CmdJCUT(), 1) << transcript.take();
  }
  EXPECT_EQ(CurrentImageRecord->cutState, 0);
  EXPECT_TRUE(SamePixels(EnginePixels(), original)) << "a copy leaves the pixels";
  {
    // The piece at (120, 65), then moved 20 columns left, then turned half round about the
    // moved block's centre.
    ScopedAnswers answers({L"B", At(120, kPieceSide), L"M", L"0,0", L"-20,0", L"R",
                           At(kMovedCentreX, kMovedCentreY), L"180", L""});
    ASSERT_EQ(CmdJPASTE(), 1) << transcript.take();
  }
  const auto turned = [](int c, int r) {
    const int x = c + kPasteDx - 20, y = r + kPasteDy + kBufferDy;
    return std::pair(2 * kMovedCentreX - x, 2 * kMovedCentreY - y);
  };
  EXPECT_TRUE(SamePixels(EnginePixels(), Placed(original, Block(), turned)));
  EXPECT_DOUBLE_EQ(PasteRotationAngle, std::acos(-1.0));

  Reactivate();
  {
    // Scaled by two about the pixel where the block's top-left pixel was pasted.
    ScopedAnswers answers({L"", At(120, kPieceSide), L"S",
                           At(kBlockLeft + kPasteDx, kBlockTop + kPasteDy + kBufferDy), L"2,2", L""});
    ASSERT_EQ(CmdJPASTE(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), WithScaledBlock(original, kBlockLeft + kPasteDx,
                                                         kBlockTop + kPasteDy + kBufferDy, 2, 2)));
}

TEST_F(CutPasteTest, CutIntoATiffFileThatOtherToolsReadAndPasteItBack) {
  if (!ToolAvailable("tifftopnm")) GTEST_SKIP() << "tifftopnm (netpbm) reads the file written";
  TempFile file(".tif");
  std::remove(file.path().c_str());
  jovhost::QueueAnswer("filedialog", std::wstring(file.path().begin(), file.path().end()));
  {
    ScopedAnswers answers(Join(Join({L"C"}, SelectBlock()), Join(CutWindowAnswers(), {L"F"})));
    ASSERT_EQ(CmdJCUT(), 1) << transcript.take();
  }
  EXPECT_EQ(std::wstring(CurrentImageRecord->pasteFileName),
            std::wstring(file.path().begin(), file.path().end()));
  EXPECT_EQ(std::wstring(CurrentImageRecord->outputExtension), L".tif");
  const std::optional<BitPicture> written = PbmFromCommand("tifftopnm '" + file.path() + "' 2>/dev/null");
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, Window(Block(), 32, 0, 32 + kPieceSide, kPieceSide));
  EXPECT_TRUE(SamePixels(EnginePixels(), original));

  // Pasted from the file: the same pixels at the insertion point.
  jovhost::QueueAnswer("filedialog", std::wstring(file.path().begin(), file.path().end()));
  {
    ScopedAnswers answers({L"F", At(120, kPieceSide), L""});
    ASSERT_EQ(CmdJPASTE(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), Shifted(original, Block(), kPasteDx, kPasteDy)));
}

TEST_F(CutPasteTest, AWindowPartlyOutsideCutsTheCoveringBoxInsideTheImage) {
  if (!ToolAvailable("tifftopnm")) GTEST_SKIP() << "tifftopnm (netpbm) reads the file written";
  TempFile file(".tif");
  std::remove(file.path().c_str());
  jovhost::QueueAnswer("filedialog", std::wstring(file.path().begin(), file.path().end()));
  {
    // A window from (50, 20) to beyond the bottom-right corner; the selection's tile bounds
    // reach back to (32, 0).
    ScopedAnswers answers(Join(Join({L"C"}, SelectBlock()), {At(50, 20), At(kWidth + 30, kHeight + 40), L"F"}));
    ASSERT_EQ(CmdJCUT(), 1) << transcript.take();
  }
  const std::optional<BitPicture> written = PbmFromCommand("tifftopnm '" + file.path() + "' 2>/dev/null");
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, Window(Block(), 32, 0, kWidth, kHeight));
}

TEST_F(CutPasteTest, AFlatWindowIsRefusedAndTheCutUndone) {
  jovhost::QueueAnswer("msgbox", L"ok");
  {
    ScopedAnswers answers(Join(Join({L"X"}, SelectBlock()), {At(30, 10), At(90, 10)}));
    EXPECT_EQ(CmdJCUT(), 0);
  }
  EXPECT_NE(transcript.take().find(Narrow(PromptText(1032))), std::string::npos);
  EXPECT_FALSE(jovhost::TakeAnswer("msgbox").has_value()) << "the message box was shown";
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_TRUE(SelectionEmpty());
  EXPECT_EQ(CurrentImageRecord->cutState, 0);
}

TEST_F(CutPasteTest, PasteFormatFollowsTheFileExtension) {
  TempFile runs(".rlc");
  TempFile tiff(".tif");
  const struct {
    const TempFile* file;
    std::int32_t format;
    const char* expected;
  } cases[] = {{&runs, 7, "REDIT_PASTE_FMT(&aHandlePaste)                  = 7;"},
               {&tiff, 10, "REDIT_PASTE_FMT(&aHandlePaste)                  = 0;"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.expected);
    // The whole image written in the format, then pasted back onto itself.
    ASSERT_EQ(ReditSaveImage(test.file->path().c_str(), test.format, 0), 0);
    StartTrace();
    jovhost::QueueAnswer("filedialog", std::wstring(test.file->path().begin(), test.file->path().end()));
    {
      ScopedAnswers answers({L"F", At(0, kHeight), L""});
      ASSERT_EQ(CmdJPASTE(), 1) << transcript.take();
    }
    const std::string trace = StopTrace();
    EXPECT_NE(trace.find(test.expected), std::string::npos) << trace;
    EXPECT_TRUE(SamePixels(EnginePixels(), original));
  }
}

TEST_F(CutPasteTest, MultipleCopyPastesAtEachPointRelativeToTheBase) {
  StartTrace();
  {
    // Base at the block's top-left pixel, copies 10 columns right and 5 rows up, and 100
    // columns right.
    ScopedAnswers answers(Join(SelectBlock(), {At(kBlockLeft, kBlockTop), At(kBlockLeft + 10, kBlockTop - 5),
                                               At(kBlockLeft + 100, kBlockTop), L""}));
    ASSERT_EQ(CmdJMCOPY(), 1) << transcript.take();
  }
  const std::string trace = StopTrace();
  EXPECT_NE(trace.find("G_XPOINT(&REDIT_PASTE_INSERT(&aHandlePaste))    = 10.000000;\n"
                       "    G_YPOINT(&REDIT_PASTE_INSERT(&aHandlePaste))    = 155.000000;"),
            std::string::npos)
      << trace;
  BitPicture expected = Shifted(original, Block(), 10, -5 + kBufferDy);
  expected = Shifted(expected, Block(), 100, kBufferDy);
  EXPECT_TRUE(SamePixels(EnginePixels(), expected));
  EXPECT_TRUE(SelectionEmpty());
}

}  // namespace

}  // namespace commands_cut_paste_test
