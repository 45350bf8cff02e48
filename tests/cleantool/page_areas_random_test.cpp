#include <gtest/gtest.h>

#include <random>

#include "raster/cleantool/active_area.h"
#include "raster/cleantool/feature_tables.h"
#include "raster/cleantool/noise_objects.h"
#include "raster/cleantool/page_layout.h"
#include "tests/cleantool/page_areas_fixture.h"

namespace cleantool_page_areas_random_test {

namespace {

// Random pages at odd resolutions through the analysis passes in the cleaner's order: every
// pass ends, the page never gains a pixel, and classes stay among the known ones.
TEST(PageAreasRandom, PassesSurviveOddPages) {
  std::mt19937 rng{31};
  const float resolutions[] = {1, 50, 99, 100, 150, 300, 401, 9600};
  for (int round = 0; round < 24; ++round) {
    RastScratchScope scope;
    const std::uint32_t rows = 64 + rng() % 700, columns = 64 + rng() % 700;
    BitPicture sheet = RandomBlockPicture(rows, columns, rng);
    // Long lines near the edges and in the middle make crease candidates.
    for (std::uint32_t y = 0; y < rows; ++y) sheet.set(2 + rng() % 3, y, 1);
    for (std::uint32_t x = 0; x < columns; ++x) sheet.set(x, rows / 2 + rng() % 3, 1);
    const float dpi = resolutions[round % 8];
    OpenPage page(sheet, int(dpi));
    PageContext* context = page.context();
    ASSERT_NE(context, nullptr);
    page.picture()->columnDpi = page.picture()->rowDpi = dpi;
    if (FindActiveArea(context) != 0 && context->crease != nullptr) ApplyCreases(context);
    ObjectSetBounds(context->sets, context->width, context->height, context->dpi / 64 + 1, context->dpi / 64 + 1,
                    context->contentBox);
    ASSERT_TRUE(page.BuildGrid());
    FindPictureAreas(context);
    const std::int32_t speck = SpeckSize(context->dpi);
    for (std::int32_t i = 0; i < context->grid.cellCount; ++i)
      for (const scObject* o = context->grid.lists[i].head; o != nullptr; o = o->next)
        if (std::max(o->width, o->height) < speck) ++context->grid.lists[i].counter;
    NoiseScan(context);
    run_ftab_h(context);
    run_ftab_v(context);
    BuildColumns(context);
    SetPageMargins(context);
    BorderObjects(context);
    BitPicture after = ReadPixels(page.picture());
    if (context->transposed) {  // a landscape page of size class 1 is analysed upright
      BitPicture back(after.columns, after.rows);
      for (std::uint32_t y = 0; y < after.rows; ++y)
        for (std::uint32_t x = 0; x < after.columns; ++x) back.set(y, x, after.at(x, y));
      after = back;
    }
    EXPECT_EQ(AndNot(after, sheet).blackCount(), 0u) << round;
    for (std::int32_t i = 0; i < context->objectCount; ++i) {
      const int mark = context->objectArray[i]->mark;
      EXPECT_TRUE(mark == 0 || mark == 2 || mark == 4 || mark == 8 || mark == 16 || mark == 32 || mark == 64)
          << round << " " << mark;
    }
  }
}

}  // namespace

}  // namespace cleantool_page_areas_random_test
