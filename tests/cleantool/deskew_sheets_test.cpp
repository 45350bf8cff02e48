// Deskew of drawing sheets turned as a whole: short labels measured at a low resolution may put
// the rows of the sheet's halves a little apart, but the sheet's border runs straight through
// both, so the sheet is turned straight and never left as it is.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/cleantool/deskew_fixtures.h"
#include "tests/cleantool/drawing_sheet.h"

namespace cleantool_deskew_sheets_test {

namespace {

TEST(DeskewSheets, SheetTurnedAsAWholeIsStraightened) {
  const struct {
    int dpi;
    double textInches, degrees;
  } cases[] = {{200, 0.08, 0.25}, {200, 0.08, -0.25}, {150, 0.10, 0.25}, {300, 0.10, 1.5}};
  for (const auto& c : cases) {
    const drawing_sheet::Sheet sheet = drawing_sheet::Draw(c.dpi, unsigned(c.dpi), 11.0, 8.5, c.textInches);
    const Measured m = MeasurePage(drawing_sheet::Turn(sheet, c.degrees), c.dpi);
    EXPECT_FALSE(m.measuresDisagreed) << c.dpi << " dpi, " << c.degrees << " degrees";
    EXPECT_NEAR(m.degrees, c.degrees, 0.05) << c.dpi << " dpi";
  }
}

}  // namespace

}  // namespace cleantool_deskew_sheets_test
