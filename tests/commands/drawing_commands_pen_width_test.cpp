// The pen width of the drawing commands: offered from the configured line width, typed, measured
// as a box's side or on a raster line, refused above 100 pixels, the same physical width giving
// the same pixels in inch and metric drawings; and the entities of hybrid mode.
#include <cmath>
#include <string>
#include <vector>

#include "commands/drawing_commands.h"
#include "commands/edit_commands.h"
#include "frame/database_utilities.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "image/pen_width.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/script_session.h"
#include "tests/commands/edit_fixture.h"
#include "tests/commands/vector_entities.h"

namespace commands_drawing_commands_pen_width_test {

namespace {

using jovhost::ScopedAnswers;

class PenWidthTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    if (IsSkipped()) return;
    HostVersion = 0;
    LastPenWidth = 0;
    CurrentMeasuredWidth = 0;
    Units(300, 1, 0.01);
  }
  static void Units(double resolution, double unitsPerInch, double lineWidth) {
    CurrentImageRecord->resolution = resolution;
    CurrentImageRecord->unitsPerInch = unitsPerInch;
    CurrentImageRecord->lineWidth = lineWidth;
  }
  // AskPenWidth with the answers; the width, or -1 when it answered 0.
  double Ask(std::vector<std::wstring> answers) {
    ScopedAnswers scoped(std::move(answers));
    double width = 0;
    return AskPenWidth(&width) == 1 ? width : -1;
  }
  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
};

TEST_F(PenWidthTest, TheFirstQuestionOffersTheLineWidthAndEnterTakesIt) {
  EXPECT_NEAR(Ask({L""}), 3, 1e-9);
  EXPECT_NE(transcript.take().find(Narrow(FormatPrompt(735, {0.01}))), std::string::npos);
  // A width remembered after drawing is offered next, in drawing units.
  EXPECT_NEAR(RememberPenWidth(6), 0.02, 1e-12);
  EXPECT_NEAR(Ask({L""}), 6, 1e-9);
  EXPECT_NE(transcript.take().find(Narrow(FormatPrompt(735, {0.02}))), std::string::npos);
}

TEST_F(PenWidthTest, AWidthAboveHundredPixelsIsAskedAgain) {
  EXPECT_NEAR(Ask({L"0.5", L"0.02"}), 6, 1e-9);
  const std::string said = transcript.take();
  EXPECT_NE(said.find(Narrow(PromptText(743))), std::string::npos) << said;
  EXPECT_NEAR(Ask({L"0.3333333333"}), 100, 1e-6);
}

TEST_F(PenWidthTest, InchAndMetricDrawingsGiveTheSamePixelsForTheSameWidth) {
  struct Case {
    double unitsPerInch, lineWidth;
    const wchar_t* typed;
  };
  // Without a black pixel the measurement falls back on the configured line width.
  {
    ScopedAnswers answers({At(-5, -5), At(kWidth + 5, kHeight + 5), L""});
    ASSERT_EQ(CmdJERASE(), 1) << transcript.take();
  }
  for (const Case& c : {Case{1, 0.01, L"0.1"}, Case{25.4, 0.254, L"2.54"}}) {
    SCOPED_TRACE(c.unitsPerInch);
    Units(300, c.unitsPerInch, c.lineWidth);
    LastPenWidth = 0;
    EXPECT_NEAR(Ask({L""}), 3, 1e-9);
    EXPECT_NEAR(Ask({c.typed}), 30, 1e-9);
    // The fallback is the same line width in pixels, shown in millimetres either way.
    {
      ScopedAnswers answers({EditCommandTest::At(150, 90)});
      EXPECT_EQ(MeasureRasterWidth(), 1);
    }
    EXPECT_EQ(CurrentMeasuredWidth, 3);
    const std::string said = transcript.take();
    EXPECT_NE(said.find(Narrow(FormatPrompt(739, {0.254}))), std::string::npos) << said;
  }
}

TEST_F(PenWidthTest, KeywordsMeasureABoxOrARasterLine) {
  Units(1, 1, 0);
  // The box's larger side.
  EXPECT_NEAR(Ask({L"POINTS", L"10,10", L"13,15"}), 5, 1e-9);
  // The bar of the fixture is three rows high.
  const double measured = Ask({L"MEASURE", EditCommandTest::At(100, kBarTop + 1)});
  EXPECT_NEAR(measured, CurrentMeasuredWidth, 1e-9);
  EXPECT_GE(CurrentMeasuredWidth, 3);
  EXPECT_LE(CurrentMeasuredWidth, 4);
  // Giving up anywhere answers 0.
  EXPECT_EQ(Ask({L"MEASURE", L"^C"}), -1);
  EXPECT_EQ(Ask({L"^C"}), -1);
  EXPECT_EQ(Ask({L"-2", L"0", L"^C"}), -1);
}

TEST_F(PenWidthTest, HybridModeAddsTheFiguresAsEntities) {
  Units(1, 1, 0);
  CurrentImageRecord->hybridMode = 1;
  {
    ScopedAnswers answers({L"2", L"90,70", L"170,110"});
    EXPECT_EQ(CmdJRECTANGLE(), 1) << transcript.take();
  }
  std::vector<ZcDbObjectId> added = VectorEntities();
  ASSERT_EQ(added.size(), 1u);
  ZcDb2dPolyline* outline = nullptr;
  ASSERT_EQ(zcdbOpenObject(outline, added[0], ZcDb::kForRead), Zcad::eOk);
  const auto vertices = outline->vertices();
  outline->close();
  ASSERT_EQ(vertices.size(), 5u);
  EXPECT_EQ(vertices[4].point.x, vertices[0].point.x);
  EXPECT_EQ(vertices[4].point.y, vertices[0].point.y);
  const double expected[4][2] = {{90, 70}, {90, 110}, {170, 110}, {170, 70}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(vertices[i].point.x, expected[i][0]);
    EXPECT_DOUBLE_EQ(vertices[i].point.y, expected[i][1]);
  }
  // A line of three segments adds three lines.
  {
    ScopedAnswers answers({L"2", L"80,20", L"120,30", L"140,60", L"100,50", L""});
    EXPECT_EQ(CmdJLINE(), 1) << transcript.take();
  }
  added = VectorEntities();
  EXPECT_EQ(added.size(), 4u);
  ZcDbLine* last = nullptr;
  ASSERT_EQ(zcdbOpenObject(last, added.back(), ZcDb::kForRead), Zcad::eOk);
  EXPECT_DOUBLE_EQ(last->startPoint().x, 140);
  EXPECT_DOUBLE_EQ(last->endPoint().y, 50);
  last->close();
  // Without hybrid mode nothing is added.
  CurrentImageRecord->hybridMode = 0;
  {
    ScopedAnswers answers({L"2", L"30,30"});
    EXPECT_EQ(CmdJCIRCLE(), 0);
  }
  EXPECT_EQ(VectorEntities().size(), 4u);
}

}  // namespace

}  // namespace commands_drawing_commands_pen_width_test
