#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/freetype_text_renderer.h"
#include "tests/gdi/freetype_glyphs.h"

namespace gdi_freetype_renderer_test {

namespace {

TEST(FreeTypeTextRenderer, FacesMatchTypefaceWeightAndSlant) {
  struct Case {
    const wchar_t* typeface;
    bool bold, italic;
    const char* file;
  };
  const Case cases[] = {
      {L"DejaVu Sans", false, false, "DejaVuSans.ttf"},
      {L"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf"},
      {L"DejaVu Sans", false, true, "DejaVuSans-Oblique.ttf"},
      {L"DejaVu Sans", true, true, "DejaVuSans-BoldOblique.ttf"},
      {L"Liberation Sans", false, false, "LiberationSans-Regular.ttf"},
      // The usual Windows names find their metric-compatible faces.
      {L"Arial", false, false, "LiberationSans-Regular.ttf"},
      {L"Times New Roman", true, true, "LiberationSerif-BoldItalic.ttf"},
      {L"Courier New", false, false, "LiberationMono-Regular.ttf"},
  };
  FreeTypeTextRenderer renderer;
  for (const Case& c : cases) {
    TextFontRequest request;
    request.typeface = c.typeface;
    request.bold = c.bold;
    request.italic = c.italic;
    request.cellHeight = 30;
    ASSERT_TRUE(renderer.SelectFont(request));
    EXPECT_EQ(std::filesystem::path(renderer.FontFile()).filename(), c.file)
        << std::string(request.typeface.begin(), request.typeface.end()) << c.bold << c.italic;
  }
}

TEST(FreeTypeTextRenderer, CellHeightIsTheWindowsAscentPlusDescent) {
  FreeTypeTextRenderer renderer;
  for (const wchar_t* typeface : {L"DejaVu Sans", L"Liberation Sans", L"Liberation Serif"}) {
    for (int cell : {1, 13, 48, 200}) {
      TextFontRequest request;
      request.typeface = typeface;
      request.cellHeight = cell;
      ASSERT_TRUE(renderer.SelectFont(request));
      FreeTypeGlyphs glyphs(renderer.FontFile());
      ASSERT_TRUE(glyphs.ok());
      const FaceMetrics face = glyphs.Metrics();
      EXPECT_DOUBLE_EQ(renderer.PixelsPerEm(), cell * face.unitsPerEm / (face.winAscent + face.winDescent));
      TextCellMetrics metrics;
      ASSERT_TRUE(renderer.Metrics(metrics));
      EXPECT_EQ(metrics.ascent + metrics.descent, cell);
      EXPECT_NEAR(metrics.ascent, face.winAscent * cell / (face.winAscent + face.winDescent), 0.5);
      int cx = 0, cy = 0;
      ASSERT_TRUE(renderer.Extent(L"Hg", cx, cy));
      EXPECT_EQ(cy, cell);
    }
  }
}

TEST(FreeTypeTextRenderer, AverageWidthStretchesAgainstTheFacesOwn) {
  FreeTypeTextRenderer renderer;
  TextFontRequest request;
  request.typeface = L"Liberation Sans";
  request.cellHeight = 40;
  ASSERT_TRUE(renderer.SelectFont(request));
  int natural = 0, cy = 0;
  ASSERT_TRUE(renderer.Extent(L"HHHHHHHHHH", natural, cy));
  FreeTypeGlyphs glyphs(renderer.FontFile());
  const FaceMetrics face = glyphs.Metrics();
  const double own = face.averageWidth * renderer.PixelsPerEm() / face.unitsPerEm;
  request.averageWidth = static_cast<int>(2 * own);
  ASSERT_TRUE(renderer.SelectFont(request));
  int wide = 0;
  ASSERT_TRUE(renderer.Extent(L"HHHHHHHHHH", wide, cy));
  EXPECT_NEAR(wide, natural * request.averageWidth / own, 1);
  EXPECT_NEAR(renderer.HorizontalScale(), 2, 0.05);
}

TEST(FreeTypeTextRenderer, UnderlineLiesBelowTheBaselineAcrossTheText) {
  FreeTypeTextRenderer renderer;
  TextFontRequest request;
  request.typeface = L"DejaVu Sans";
  request.cellHeight = 40;
  ASSERT_TRUE(renderer.SelectFont(request));
  TextCellMetrics metrics;
  renderer.Metrics(metrics);
  int cx = 0, cy = 0;
  renderer.Extent(L"--", cx, cy);
  MonoBitmap plain(cx + 2, cy + 2), underlined(cx + 2, cy + 2);
  renderer.Draw(plain, 0, 0, L"--");
  request.underline = true;
  ASSERT_TRUE(renderer.SelectFont(request));
  renderer.Draw(underlined, 0, 0, L"--");
  int rows = 0;
  for (int r = 0; r < cy; ++r) {
    int added = 0;
    for (int c = 0; c < cx; ++c) added += underlined.black(c, r) && !plain.black(c, r);
    if (added == 0) continue;
    ++rows;
    EXPECT_GE(r, metrics.ascent) << "underline above the baseline";
    EXPECT_LE(r, metrics.ascent + metrics.descent / 2);
    EXPECT_GE(added, cx - 2) << "row " << r;
  }
  EXPECT_GE(rows, 1);
}

TEST(FreeTypeTextRenderer, NothingIsDrawnWithoutAFont) {
  FreeTypeTextRenderer renderer;
  TextFontRequest request;
  request.typeface = L"DejaVu Sans";
  request.cellHeight = 0;
  EXPECT_FALSE(renderer.SelectFont(request));
  TextCellMetrics metrics;
  int cx = 0, cy = 0;
  MonoBitmap bitmap(4, 4);
  EXPECT_FALSE(renderer.Metrics(metrics));
  EXPECT_FALSE(renderer.Extent(L"A", cx, cy));
  EXPECT_FALSE(renderer.Draw(bitmap, 0, 0, L"A"));
}

}  // namespace

}  // namespace gdi_freetype_renderer_test
