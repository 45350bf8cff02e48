// Deskew of drawing sheets and forms lettered in a TrueType face: the thin lines of a hatching
// break into short slanting pieces where the sheet was turned, and those pieces line up along the
// pattern of the breaks; taken for letters they made text rows of another slope than the sheet's,
// and the sheet was left as it was. On a form sheared in the feeder the upright rules lean apart
// from the level ones and the rows. Sheets generated at two resolutions, and the turned sheets and
// the facsimile form of the shared test data when they are there.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/cleantool/deskew_fixtures.h"
#include "tests/cleantool/drawing_sheet.h"
#include "tests/cleantool/font_drawing_sheet.h"

namespace cleantool_deskew_fonts_test {

namespace {

TEST(DeskewFonts, SheetLetteredInATrueTypeFaceIsStraightened) {
  if (font_drawing_sheet::InstalledFonts().empty()) GTEST_SKIP() << "no DejaVu or Liberation face installed";
  const struct {
    int dpi;
    unsigned layout;
    double degrees;
  } cases[] = {{150, 2, 1.0}, {150, 3, -1.5}, {150, 3, 1.5}, {200, 2, -2.5}, {200, 2, 0.75}, {200, 2, 2.75}};
  for (const auto& c : cases) {
    const drawing_sheet::Sheet sheet = font_drawing_sheet::Draw(c.dpi, c.layout);
    const Measured m = MeasurePage(drawing_sheet::Turn(sheet, c.degrees), c.dpi);
    EXPECT_FALSE(m.measuresDisagreed) << c.dpi << " dpi, layout " << c.layout << ", " << c.degrees;
    EXPECT_NEAR(m.degrees, c.degrees, 0.05) << c.dpi << " dpi, layout " << c.layout;
  }
}

// A form at dpi, 7 x 8.5 inches: a frame, a heading, and a table of six columns whose rules run
// the height of the sheet, a rule under its head and a label in every cell, lettered in the face.
drawing_sheet::Sheet Form(int dpi, const std::string& font) {
  drawing_sheet::Sheet s(dpi, 7.0, 8.5);
  const font_drawing_sheet::Lettering lettering{font, 0.1};
  const int W = int(s.pixels.columns), H = int(s.pixels.rows), pen = std::max(s.At(0.012), 1);
  const int m = s.At(0.3), top = s.At(1.2), columns = 6, columnWidth = (W - 2 * m) / columns;
  s.Frame(m, m, W - m, H - m, pen);
  std::mt19937 random{unsigned(dpi)};
  font_drawing_sheet::Letter(s, lettering, m + s.At(0.2), m + s.At(0.3), font_drawing_sheet::Phrase(random, 4), 1.5);
  s.Fill(m, top, W - m, top + pen - 1);
  s.Fill(m, top + s.At(0.4), W - m, top + s.At(0.4) + pen - 1);
  for (int i = 1; i < columns; ++i) s.Fill(m + i * columnWidth, top, m + i * columnWidth + pen - 1, H - m);
  for (int row = 0; top + s.At(0.5 + 0.3 * row) < H - m - s.At(0.3); ++row)
    for (int i = 0; i < columns; ++i)
      font_drawing_sheet::Letter(s, lettering, m + i * columnWidth + s.At(0.08), top + s.At(0.5 + 0.3 * row),
                                 font_drawing_sheet::Word(random));
  return s;
}

// The sheet sheared as a sheet feeder shears a page: its columns lean by shearDegrees (their
// lower ends to the left for a positive angle) while its rows stay level; then turned as a whole.
BitPicture ShearedAndTurned(const drawing_sheet::Sheet& sheet, double shearDegrees, double degrees) {
  drawing_sheet::Sheet sheared = sheet;
  const double t = std::tan(shearDegrees * 3.14159265358979323846 / 180), middle = sheet.pixels.rows / 2.0;
  for (std::uint32_t y = 0; y < sheet.pixels.rows; ++y) {
    for (std::uint32_t x = 0; x < sheet.pixels.columns; ++x) {
      const double u = std::floor(x + 0.5 + (y + 0.5 - middle) * t);
      sheared.pixels.set(x, y, u >= 0 && u < sheet.pixels.columns && sheet.pixels.at(std::uint32_t(u), y));
    }
  }
  return drawing_sheet::Turn(sheared, degrees);
}

// The rows of text run along the level rules: on a sheared page the upright rules lean another
// way, and the page is turned by its rows and level rules whichever lines are the longer.
TEST(DeskewFonts, ShearedFormIsTurnedByItsRows) {
  const std::vector<std::string> fonts = font_drawing_sheet::InstalledFonts();
  if (fonts.empty()) GTEST_SKIP() << "no DejaVu or Liberation face installed";
  for (const int dpi : {200, 300}) {
    const drawing_sheet::Sheet form = Form(dpi, fonts.front());
    for (const double shear : {-0.6, 0.6}) {
      for (const double degrees : {-1.25, 0.5}) {
        const Measured m = MeasurePage(ShearedAndTurned(form, shear, degrees), dpi);
        EXPECT_FALSE(m.measuresDisagreed) << dpi << " dpi, shear " << shear << ", " << degrees;
        EXPECT_NEAR(m.degrees, degrees, 0.05) << dpi << " dpi, shear " << shear;
      }
    }
  }
}

// The picture of a bilevel TIFF read by Leptonica, and its resolution; empty when it is missing.
BitPicture ReadPage(const std::string& path, int* dpi) {
  PIX* pix = pixRead(path.c_str());
  if (pix == nullptr) return BitPicture();
  BitPicture page(std::uint32_t(pixGetHeight(pix)), std::uint32_t(pixGetWidth(pix)));
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x) {
      l_uint32 value = 0;
      pixGetPixel(pix, int(x), int(y), &value);
      page.set(x, y, value != 0);
    }
  }
  *dpi = pixGetXRes(pix);
  pixDestroy(&pix);
  return page;
}

TEST(DeskewFonts, SharedTurnedSheetsAreStraightened) {
  const struct {
    const char* file;
    double degrees;  // turned counter-clockwise: rows rise to the right
  } sheets[] = {{"sheet-200dpi-turned-1.0.tif", -1.0},
                {"sheet-200dpi-turned-1.5.tif", -1.5},
                {"sheet-200dpi-turned-2.0.tif", -2.0}};
  for (const auto& sheet : sheets) {
    const std::string path = std::string(JOV_SHARED_DIR) + "/testdata/deskew/" + sheet.file;
    int dpi = 0;
    const BitPicture page = ReadPage(path, &dpi);
    if (page.rows == 0) GTEST_SKIP() << path << " is missing";
    const Measured m = MeasurePage(page, dpi);
    EXPECT_FALSE(m.measuresDisagreed) << sheet.file;
    EXPECT_NEAR(m.degrees, sheet.degrees, 0.05) << sheet.file;
  }
}

// The facsimile test form of the shared real pages: ruled boxes, printed and typed text, its
// upright rules leaning apart from its level ones. Straightened as Leptonica's skew search finds
// it, not left as it is.
TEST(DeskewFonts, InvoiceFormIsStraightenedAsLeptonicaFindsIt) {
  const std::string path = std::string(JOV_SHARED_DIR) + "/testdata/real/ccitt3.tif";
  int dpi = 0;
  const BitPicture page = ReadPage(path, &dpi);
  if (page.rows == 0) GTEST_SKIP() << path << " is missing";
  PIX* pix = pixRead(path.c_str());
  l_float32 found = 0, confidence = 0;
  ASSERT_EQ(pixFindSkew(pix, &found, &confidence), 0);
  pixDestroy(&pix);
  const Measured m = MeasurePage(page, dpi);
  EXPECT_FALSE(m.measuresDisagreed);
  // Leptonica answers the rows' angle with the opposite sign.
  EXPECT_NEAR(m.degrees, -double(found), 0.05);
}

}  // namespace

}  // namespace cleantool_deskew_fonts_test
