// The text-screen page of pen widths and TESTPLOT, driven by typed answers: widths are stored in
// inches and shown and typed in the drawing's units.
#include <gtest/gtest.h>

#include <string>

#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "platform/host/editor/script_session.h"
#include "rasterize/pen_width_table.h"
#include "rasterize/testplot_command.h"
#include "tests/frame/frame_fixtures.h"

namespace rasterize_pen_width_page_test {

namespace {

using jovhost::ScopedAnswers;

class PenWidthPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    saved_ = *CurrentImageRecord;
    for (int i = 0; i < 8; ++i) CurrentImageRecord->penTable[i] = {i + 1, 0.01 * (i + 1)};
  }
  void TearDown() override { *CurrentImageRecord = saved_; }

  static double Width(int pen) { return CurrentImageRecord->penTable[pen - 1].width; }

  TranscriptCapture transcript;

 private:
  ImageRecord saved_{};
};

TEST_F(PenWidthPageTest, MillimetresAreShownAndTypedButInchesStored) {
  CurrentImageRecord->units = 2;
  CurrentImageRecord->penTable[0].width = 0.254;
  {
    ScopedAnswers answers({L"1", L"2.54", L"0"});
    EXPECT_EQ(EditPenWidthTable(), 1);
  }
  const std::string page = transcript.take();
  EXPECT_NE(page.find("Widths in millimetres"), std::string::npos) << page;
  EXPECT_NE(page.find("6.4516"), std::string::npos) << page;
  EXPECT_DOUBLE_EQ(Width(1), 0.1);
  EXPECT_DOUBLE_EQ(Width(2), 0.02);
  // Shown again after the change: 2.54 mm.
  EXPECT_NE(page.find("2.54"), std::string::npos);
}

TEST_F(PenWidthPageTest, InvalidPensAndWidthsChangeNothing) {
  CurrentImageRecord->units = 1;
  struct Case {
    const char* what;
    std::vector<std::wstring> answers;
    bool warned;
  };
  const Case cases[] = {
      {"pen 8, then Enter to go on", {L"8", L"", L""}, true},
      {"a width of -1", {L"3", L"-1", L"", L""}, true},
      {"a width of 0", {L"3", L"0", L"", L""}, true},
      {"Enter at the width", {L"3", L"", L""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ScopedAnswers answers(c.answers);
      // The page is left with Enter at the pen number, which stores the (unchanged) table.
      EXPECT_EQ(EditPenWidthTable(), 1);
      EXPECT_EQ(answers.remaining(), 0u);
    }
    const std::string text = transcript.take();
    EXPECT_EQ(text.find("That is not a pen from 1 to 7") != std::string::npos, c.warned) << text;
    for (int pen = 1; pen <= 8; ++pen) EXPECT_DOUBLE_EQ(Width(pen), 0.01 * pen) << pen;
  }
}

TEST_F(PenWidthPageTest, CancelKeepsTheTableAndInchesStayInches) {
  CurrentImageRecord->units = 1;
  {
    ScopedAnswers answers({L"7", L"0.5", L"^C"});
    EXPECT_EQ(EditPenWidthTable(), 0);
  }
  EXPECT_DOUBLE_EQ(Width(7), 0.07);
  {
    ScopedAnswers answers({L"7", L"0.5", L""});
    EXPECT_EQ(EditPenWidthTable(), 1);
  }
  EXPECT_DOUBLE_EQ(Width(7), 0.5);
  // The eighth entry is carried along unchanged.
  EXPECT_DOUBLE_EQ(Width(8), 0.08);
  EXPECT_NE(transcript.take().find("Widths in inches"), std::string::npos);
}

TEST_F(PenWidthPageTest, TestplotOnlySaysItIsNotOffered) {
  EXPECT_EQ(CmdTESTPLOT(), 1);
  // On a line of its own: the next prompt does not run into it.
  EXPECT_EQ(transcript.take(), "\nThis command is not part of this version.\n");
}

}  // namespace

}  // namespace rasterize_pen_width_page_test
