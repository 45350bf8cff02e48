// The placement, failure and size rules of the TrueType runs, with a renderer that draws a known
// cell so that every burnt pixel is predictable.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/text_renderer.h"
#include "rasterize/truetype_text.h"
#include "tests/rasterize/burn_fixture.h"

namespace gdi_truetype_runs_test {

namespace {

// Answers fixed metrics and extent, and fills `fillWidth` columns of the unturned cell black.
class CellRenderer final : public TextRenderer {
 public:
  bool selectOk = true, metricsOk = true, drawOk = true;
  int ascent = 20, descent = 5, extent = 30, fillWidth = 30;
  int selects = 0, draws = 0, bitmapWidth = 0, bitmapHeight = 0, drawX = -1, drawY = -1;
  TextFontRequest request;

  bool SelectFont(const TextFontRequest& r) override {
    ++selects;
    request = r;
    return selectOk;
  }
  bool Metrics(TextCellMetrics& metrics) override {
    metrics = {ascent, descent};
    return metricsOk;
  }
  bool Extent(const std::wstring&, int& cx, int& cy) override {
    cx = extent;
    cy = ascent + descent;
    return true;
  }
  bool Draw(MonoBitmap& bitmap, int x, int y, const std::wstring&) override {
    ++draws;
    bitmapWidth = bitmap.width();
    bitmapHeight = bitmap.height();
    drawX = x;
    drawY = y;
    for (int r = 0; r < ascent + descent; ++r)
      for (int c = 0; c < fillWidth; ++c) bitmap.setBlack(x + c, y + r);
    return drawOk;
  }
};

class TrueTypeRunsTest : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    CurrentImageRecord->scaleByFactor = 1;
    SetTextRenderer(&renderer);
  }
  void TearDown() override {
    SetTextRenderer(nullptr);
    BurnTest::TearDown();
  }

  // One string of height 10 at dpi 1 (cell 16, average width 6) through the runs.
  int Render(int x, int y, const std::wstring& text, bool italic = false, int charset = 1, int escapement = 0) {
    return Burn([&] {
      return RenderTrueTypeRuns(charset, x, y, 1, text, L"Test Face", 10, 1, false, italic, 0, escapement, 1, 0,
                                false);
    });
  }

  // The box of the burnt pixels: left, top, right, bottom (inclusive); all -1 when none.
  std::array<int, 4> BurntBox() const {
    const BitPicture burnt = Burnt();
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (burnt.at(c, r)) {
          if (box[0] < 0) box = {c, r, c, r};
          box = {std::min(box[0], c), std::min(box[1], r), std::max(box[2], c), std::max(box[3], r)};
        }
    return box;
  }

  CellRenderer renderer;
};

TEST_F(TrueTypeRunsTest, UnturnedCellPutsTheBaselineOnTheRowAndTheCellOneColumnRight) {
  EXPECT_NE(Render(80, 100, L"ABC"), 0);
  // Rows: the ascent above the baseline row 100 (which is the cell's row 20), the descent below.
  const std::array<int, 4> expected{81, 80, 110, 104};
  EXPECT_EQ(BurntBox(), expected);
  EXPECT_EQ(BurntCount(), 30 * 25);
  EXPECT_EQ(renderer.bitmapWidth, 32);
  EXPECT_EQ(renderer.bitmapHeight, 27);
  EXPECT_EQ(renderer.drawX, 0);
  EXPECT_EQ(renderer.drawY, 0);
}

TEST_F(TrueTypeRunsTest, FontRequestFollowsTheSizeRules) {
  CurrentImageRecord->unitsPerInch = 25.4;
  EXPECT_NE(Burn([&] {
              return RenderTrueTypeRuns(0, 80, 100, 300, L"%%uAB", L"Face", 2.54, 0.5, true, true, 34, 0, 1, 0,
                                        false);
            }),
            0);
  EXPECT_EQ(renderer.request.typeface, L"Face");
  EXPECT_EQ(renderer.request.cellHeight, 48);    // 300 x 2.54 x 1.625 / 25.4 = 48.75
  EXPECT_EQ(renderer.request.averageWidth, 9);   // 300 x 2.54 x 0.5 x 0.62 / 25.4 = 9.3
  EXPECT_TRUE(renderer.request.bold);
  EXPECT_TRUE(renderer.request.italic);
  EXPECT_TRUE(renderer.request.underline);
  EXPECT_EQ(renderer.request.charset, 0);
  EXPECT_EQ(renderer.request.pitchAndFamily, 34);
}

TEST_F(TrueTypeRunsTest, RunsReachingTheScannedEdgeEndAtItsLastColumn) {
  renderer.fillWidth = 40;  // the renderer also blackens the bitmap's two spare columns
  EXPECT_NE(Render(80, 100, L"ABC"), 0);
  EXPECT_EQ(BurntBox()[2], 110);
}

TEST_F(TrueTypeRunsTest, ItalicWidensTheScannedBitmapByTheDescent) {
  struct Case {
    int charset, width;
  };
  for (const Case c : {Case{1, 30 + 2 * 5 + 2}, Case{0, 30 + 5 + 2}, Case{128, 30 + 5 + 2}}) {
    Render(80, 100, L"A", true, c.charset);
    EXPECT_EQ(renderer.bitmapWidth, c.width) << c.charset;
  }
}

TEST_F(TrueTypeRunsTest, TurnedTextIsDrawnAboutTheCentreOfASquare) {
  // m = the larger of 30 + 2 x 5 and 25; the square is 2 m + 2 on a side, drawn about (m, m).
  EXPECT_NE(Render(100, 110, L"AB", false, 1, 900), 0);
  EXPECT_EQ(renderer.bitmapWidth, 82);
  EXPECT_EQ(renderer.bitmapHeight, 82);
  EXPECT_EQ(renderer.drawX, 40);
  EXPECT_EQ(renderer.drawY, 40);
}

TEST_F(TrueTypeRunsTest, TextLeftOfColumnZeroKeepsItsPlace) {
  EXPECT_NE(Render(-11, 100, L"ABC"), 0);
  // The cell spans columns -10 to 19: what lies left of column 0 is cut, nothing moves.
  const std::array<int, 4> expected{0, 80, 19, 104};
  EXPECT_EQ(BurntBox(), expected);
}

TEST_F(TrueTypeRunsTest, NothingToDrawAnswersOneWithoutAFont) {
  EXPECT_EQ(Render(80, 100, L"%%u"), 1);
  EXPECT_EQ(renderer.selects, 0);
  EXPECT_EQ(BurntCount(), 0);
}

TEST_F(TrueTypeRunsTest, FailuresAnswerZeroAndBurnNothing) {
  renderer.selectOk = false;
  EXPECT_EQ(Render(80, 100, L"A"), 0);
  renderer.selectOk = true;
  renderer.metricsOk = false;
  EXPECT_EQ(Render(80, 100, L"A"), 0);
  renderer.metricsOk = true;
  renderer.drawOk = false;
  EXPECT_EQ(Render(80, 100, L"A"), 0);
  EXPECT_EQ(BurntCount(), 0);
  // No resolution, or a cell below one pixel: no font is asked for.
  const int selects = renderer.selects;
  EXPECT_EQ(Burn([] { return RenderTrueTypeRuns(1, 80, 100, 0, L"A", L"F", 10, 1, false, false, 0, 0, 1, 0, false); }), 0);
  EXPECT_EQ(Burn([] { return RenderTrueTypeRuns(1, 80, 100, 1, L"A", L"F", 0.5, 1, false, false, 0, 0, 1, 0, false); }), 0);
  EXPECT_EQ(renderer.selects, selects);
}

TEST_F(TrueTypeRunsTest, BitmapsBeyondTheLimitsAreNotMade) {
  // A cell of 1,625 pixels per 1,000 units: 32,768 pixels or more is refused before the font.
  EXPECT_EQ(Burn([] { return RenderTrueTypeRuns(1, 80, 100, 1, L"A", L"F", 20200, 1, false, false, 0, 0, 1, 0, false); }), 0);
  EXPECT_EQ(renderer.selects, 0);
  // A long turned string would need a square of more than 2^26 pixels.
  renderer.extent = 5000;
  EXPECT_EQ(Render(80, 100, L"long", false, 1, 300), 0);
  EXPECT_EQ(renderer.draws, 0);
  EXPECT_EQ(BurntCount(), 0);
}

}  // namespace

}  // namespace gdi_truetype_runs_test
