// The host's measure of text lines in the burn's fonts: an SHX style measures the pen's advance
// of the generator's glyphs, a TrueType style the renderer's extent of the string at the cell the
// burn uses, and a style whose font cannot be had the nominal width; the multi-line texts of the
// drawing lay out with it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/gdi/text_renderer.h"
#include "platform/host/database/database.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/file_search.h"
#include "rasterize/text_line_measure.h"
#include "tests/shx/shx_fixture.h"

namespace rasterize_text_line_measure_test {

namespace {

class TextLineMeasureTest : public ShxTest {
 protected:
  void SetUp() override {
    ShxTest::SetUp();
    previous = zcdbHostApplicationServices()->workingDatabase();
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    InstallFontTextMeasure();
  }
  void TearDown() override {
    RemoveFontTextMeasure();
    zcdbHostApplicationServices()->setWorkingDatabase(previous);
    ShxTest::TearDown();
  }

  ZcDbObjectId Style(const wchar_t* name, const wchar_t* file, double widthFactor, const wchar_t* typeface = L"") {
    ZcDbTextStyleTable* table = nullptr;
    EXPECT_EQ(db.getTextStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
    auto* record = new ZcDbTextStyleTableRecord;
    record->setName(name);
    record->setFileName(file);
    record->setXScale(widthFactor);
    record->setFont(typeface, false, false, 1, 0);
    ZcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Zcad::eOk);
    record->close();
    table->close();
    return id;
  }

  // The pen's advance over the characters, in units of the font's height above the baseline.
  static double SimplexAdvance(const std::string& text) {
    double advance = 0;
    for (const char ch : text) advance += Expectations("simplex")["glyphs"][std::to_string(int(ch))]["horizontal"]["pen"][0].get<double>();
    return advance / 9;
  }

  ZcDbDatabase db;
  ZcDbDatabase* previous = nullptr;
};

TEST_F(TextLineMeasureTest, ShxStylesMeasureThePensAdvance) {
  const ZcDbObjectId plain = Style(L"PLAIN", L"simplex", 1), wide = Style(L"WIDE", L"simplex.shx", 2);
  EXPECT_NEAR(MeasureTextLine(L"A14", 9, plain), 9 * SimplexAdvance("A14"), 1e-9);
  EXPECT_NEAR(MeasureTextLine(L"A14", 4.5, wide), 2 * 4.5 * SimplexAdvance("A14"), 1e-9);
  // Control codes draw no character of their own.
  EXPECT_NEAR(MeasureTextLine(L"%%uA1%%u", 9, plain), 9 * SimplexAdvance("A1"), 1e-9);
  EXPECT_TRUE(transcript.take().empty());
  // The layout of a multi-line text follows.
  ZcDbMText mtext;
  mtext.setTextStyle(plain);
  mtext.setTextHeight(9);
  mtext.setContents(L"A1\\PA140");
  EXPECT_NEAR(mtext.actualWidth(), 9 * SimplexAdvance("A140"), 1e-9);
}

TEST_F(TextLineMeasureTest, TrueTypeStylesMeasureTheRenderersExtent) {
  const ZcDbObjectId face = Style(L"FACE", L"DejaVuSans.ttf", 1, L"DejaVu Sans");
  TextFontRequest request;
  request.typeface = L"DejaVu Sans";
  request.cellHeight = 1625;
  request.averageWidth = 620;
  int cx = 0, cy = 0;
  if (!ActiveTextRenderer().SelectFont(request) || !ActiveTextRenderer().Extent(L"Hello", cx, cy))
    GTEST_SKIP() << "no TrueType face for DejaVu Sans on this machine";
  EXPECT_NEAR(MeasureTextLine(L"Hello", 2, face), 2 * cx / 1000.0, 1e-9);
  EXPECT_GT(MeasureTextLine(L"Hello", 2, face), MeasureTextLine(L"Hell", 2, face));
}

TEST_F(TextLineMeasureTest, StylesWithoutTheirFontsKeepTheNominalWidth) {
  jovhost::SetSupportPath({});
  const ZcDbObjectId missing = Style(L"GONE", L"nowhere.shx", 1);
  EXPECT_EQ(MeasureTextLine(L"abc", 2, missing), NominalTextLineWidth(L"abc", 2, missing));
  EXPECT_EQ(MeasureTextLine(L"abc", 2, ZcDbObjectId()), 6);
  EXPECT_TRUE(transcript.take().empty()) << "measuring says nothing about missing fonts";
}

}  // namespace

}  // namespace rasterize_text_line_measure_test
