#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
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

  // A window around the block: columns 32..95, rows 0..63.
  static std::vector<std::wstring> CutWindowAnswers() { return {At(32, 0), At(96, 64)}; }

  TempFile trace_{".trace"};
};

// The piece is the window: 64 x 64 pixels from (32, 0). Its lower-left corner put at the grid
// point (120, 64) (the bottom of row 63) brings its top-left pixel to (120, 0).
constexpr int kPasteDx = 120 - 32;
constexpr int kPasteDy = 0;
constexpr int kPieceSide = 64;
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
  EXPECT_TRUE(SamePixels(EnginePixels(), Shifted(cut, Block(), kPasteDx, kPasteDy)));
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
    const int x = c + kPasteDx - 20, y = r + kPasteDy;
    return std::pair(2 * kMovedCentreX - x, 2 * kMovedCentreY - y);
  };
  EXPECT_TRUE(SamePixels(EnginePixels(), Placed(original, Block(), turned)));
  EXPECT_DOUBLE_EQ(PasteRotationAngle, std::acos(-1.0));

  Reactivate();
  {
    // Scaled by two about the pixel where the block's top-left pixel was pasted.
    ScopedAnswers answers({L"", At(120, kPieceSide), L"S",
                           At(kBlockLeft + kPasteDx, kBlockTop + kPasteDy), L"2,2", L""});
    ASSERT_EQ(CmdJPASTE(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), WithScaledBlock(original, kBlockLeft + kPasteDx,
                                                         kBlockTop + kPasteDy, 2, 2)));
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
    // A window from (50, 20) to beyond the bottom-right corner; the selected block reaches back
    // to column 40.
    ScopedAnswers answers(Join(Join({L"C"}, SelectBlock()), {At(50, 20), At(kWidth + 30, kHeight + 40), L"F"}));
    ASSERT_EQ(CmdJCUT(), 1) << transcript.take();
  }
  const std::optional<BitPicture> written = PbmFromCommand("tifftopnm '" + file.path() + "' 2>/dev/null");
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, Window(Block(), kBlockLeft, 20, kWidth, kHeight));
}

// A user who cuts a window and pastes the piece back at the window's lower-left corner finds
// every pixel where it was, through a file and through the buffer, for windows of any size
// anywhere on the page, on tile edges or not; a piece written to a file is the window (with the
// pixels on its far edges that the selection takes in), never grown to the engine's tiles.
TEST_F(CutPasteTest, APiecePastedBackAtItsWindowsCornerPutsEveryPixelWhereItWas) {
  if (!ToolAvailable("tifftopnm")) GTEST_SKIP() << "tifftopnm (netpbm) reads the file written";
  TempFile file(".tif");
  const std::wstring name(file.path().begin(), file.path().end());
  std::mt19937 random(90);
  for (int i = 0; i < 32; ++i) {
    const bool throughFile = i % 2 == 0;
    // Each window holds the block's top-left pixel, which is black: the selection is never empty.
    std::uniform_int_distribution<int> before(0, kBlockLeft - 1), after(1, 2 * kBlockSize);
    const int x0 = kBlockLeft - before(random) % kBlockLeft, y0 = kBlockTop - before(random) % kBlockTop;
    const int x1 = kBlockLeft + after(random), y1 = kBlockTop + after(random);
    SCOPED_TRACE("window from (" + std::to_string(x0) + ", " + std::to_string(y0) + ") to (" + std::to_string(x1) +
                 ", " + std::to_string(y1) + ")" + (throughFile ? " through a file" : " through the buffer"));
    Reactivate();
    std::remove(file.path().c_str());
    if (throughFile) jovhost::QueueAnswer("filedialog", name);
    {
      ScopedAnswers answers({L"X", At(x0, y0), At(x1, y1), L"", At(x0, y0), At(x1, y1), throughFile ? L"F" : L""});
      ASSERT_EQ(CmdJCUT(), 1) << transcript.take();
    }
    transcript.take();
    if (throughFile) {
      const std::optional<BitPicture> written = PbmFromCommand("tifftopnm '" + file.path() + "' 2>/dev/null");
      ASSERT_TRUE(written.has_value());
      // The window, and the far column and row only where the selection took black pixels there.
      const int columns = int(written->columns), rows = int(written->rows);
      EXPECT_TRUE(columns == x1 - x0 || columns == x1 - x0 + 1) << columns;
      EXPECT_TRUE(rows == y1 - y0 || rows == y1 - y0 + 1) << rows;
      EXPECT_EQ(*written, Window(original, x0, y0, x0 + columns, y0 + rows));
      jovhost::QueueAnswer("filedialog", name);
    }
    {
      ScopedAnswers answers({throughFile ? L"F" : L"B", At(x0, y1), L""});
      ASSERT_EQ(CmdJPASTE(), 1) << transcript.take();
    }
    transcript.take();
    EXPECT_TRUE(SamePixels(EnginePixels(), original));
  }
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
  BitPicture expected = Shifted(original, Block(), 10, -5);
  expected = Shifted(expected, Block(), 100, 0);
  EXPECT_TRUE(SamePixels(EnginePixels(), expected));
  EXPECT_TRUE(SelectionEmpty());
}

}  // namespace

}  // namespace commands_cut_paste_test
