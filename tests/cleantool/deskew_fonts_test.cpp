// Deskew of drawing sheets lettered in a TrueType face: the thin lines of a hatching break into
// short slanting pieces where the sheet was turned, and those pieces line up along the pattern of
// the breaks; taken for letters they made text rows of another slope than the sheet's, and the
// sheet was left as it was. Sheets generated at two resolutions, and the turned sheets of the
// shared test data when they are there.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <string>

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

}  // namespace

}  // namespace cleantool_deskew_fonts_test
