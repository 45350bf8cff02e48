#include <gtest/gtest.h>

#include <cmath>

#include "raster/cleantool/deskew.h"
#include "raster/rastedit/redit_backends.h"
#include "tests/cleantool/letter_page.h"
#include "raster/picture/scratch_heap.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace cleantool_deskew_engine_test {

namespace {

using namespace scenario;

// The engine's automatic deskew reaches the page cleaning: a page below 14 inches is straightened
// in the working picture itself, a longer one comes back as a new working picture.
TEST(DeskewThroughTheEngine, ShortPagesInPlaceLongPagesAsANewPicture) {
  EXPECT_EQ(ReditBackends().deskew, &DeskewWithVerdict);
  struct Case {
    double inches;
    bool samePicture;
  };
  for (const Case& c : {Case{13, true}, Case{15, false}}) {
    PageLayout layout;
    layout.dpi = 200;
    layout.heightInches = c.inches;
    layout.degrees = 1.5;
    const BitPicture page = LetterPage(layout);
    OpenLayer(0, page, layout.dpi);
    ReditBackends().deskew = DeskewWithVerdict;
    const TPicture* before = Engine().workImage;
    ASSERT_EQ(RasterEdit(REDIT_AUTODESKEW, nullptr), 0) << c.inches;
    EXPECT_EQ(Engine().workImage == before, c.samePicture) << c.inches;
    EXPECT_EQ(Engine().workImage->rows, page.rows);
    EXPECT_EQ(Engine().workImage->columns, page.columns);
    // What the engine now holds measures straight.
    RastScratchScope scope;
    TPicture* check = MakePicture(EnginePicture());
    check->columnDpi = check->rowDpi = float(layout.dpi);
    double angle = -1;
    TPicture* again = Deskew(check, &angle);
    EXPECT_LT(std::fabs(Degrees(angle)), 0.05) << c.inches;
    if (again != nullptr && again != check) FreeTPicture(again);
    FreeTPicture(check);
    ResetEngine();
  }
}

}  // namespace

}  // namespace cleantool_deskew_engine_test
