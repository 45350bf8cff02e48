#include "raster/cleantool/row_cleaning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster/cleantool/cell_objects.h"
#include "raster/cleantool/object_sets.h"
#include "raster/cleantool/page_layout.h"
#include "raster/cleantool/text_rows.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/despeckle_pages.h"

namespace cleantool_row_cleaning_test {

namespace {

// One line of ninety hollow letters 30 pixels high at 300 dpi, every third with an ascender
// and every third with a descender, with a mark between two letters and, above the line, a band
// of single-pixel specks out of the line's reach.
struct OneRowPage {
  BitPicture model{700, 2600};  // below 9 inches: never transposed
  int markX = 0, markY = 0;
  OneRowPage(int markWidth, int markHeight) {
    int x = 100;
    for (int letter = 0; letter < 90; ++letter, x += 27) {
      const int top = letter % 3 == 1 ? 290 : 300, bottom = letter % 3 == 2 ? 339 : 329;
      synthetic::Fill(model, x, 300, x + 19, 302);
      synthetic::Fill(model, x, 327, x + 19, 329);
      synthetic::Fill(model, x, top, x + 2, bottom);
      synthetic::Fill(model, x + 17, top, x + 19, bottom);
      if (letter == 10) {
        markX = x + 22;
        markY = 312;
        synthetic::Fill(model, markX, markY, markX + markWidth - 1, markY + markHeight - 1);
      }
    }
  }
  void AddSpecks(int count) {
    for (int k = 0; k < count; ++k) synthetic::Fill(model, 110 + 4 * k, 270, 110 + 4 * k, 270);
  }
};

struct RowFixture {
  TPicture* picture = nullptr;
  PageContext* context = nullptr;
  TextRegion region{};
  TextRow* row = nullptr;
  explicit RowFixture(const BitPicture& model) {
    picture = MakePicture(model);
    picture->columnDpi = picture->rowDpi = 300;
    context = PreparePage(picture, 0);
    if (context == nullptr) return;
    ObjectSetOrientation(context->sets, 0);
    BuildCellGrid(context->sets, 0, 1, std::max(context->boxXmax, context->boxYmax), &context->grid);
    if (BuildTextRows(context) != 1 || context->rowCount != 1) return;
    row = context->rowArray[0];
    row->next = nullptr;
    region.rows = row;
    region.rowCount = 1;
    context->regions = &region;
  }
  ~RowFixture() {
    if (context != nullptr) FreePageContext(context);
    FreeTPicture(picture);
  }
  // The object at the point, or null.
  const scObject* At(int x, int y) const {
    for (std::int32_t i = 0; i < context->objectCount; ++i) {
      const scObject* o = context->objectArray[i];
      if (o->xmin <= x && x <= o->xmax && o->ymin <= y && y <= o->ymax) return o;
    }
    return nullptr;
  }
  bool InRow(const scObject* object) const {
    for (const scObject* m = row->members; m != nullptr; m = m->next)
      if (m == object) return true;
    return false;
  }
};

// Speck counts that give the row a density of exactly the wanted value.
int SpecksForDensity(int wanted) {
  RastScratchScope scope;
  RowFixture clean(OneRowPage(1, 1).model);
  std::int32_t count = 0;
  std::int64_t area = 0;
  RowSpeckDensity(clean.context, clean.row, &count, &area);
  for (int n = 0; n < 300; ++n)
    if (std::int64_t(n) * 100000 / area == wanted) return n;
  return -1;
}

TEST(RowCleaning, LightSmallMembersGoOnlyFromSpeckledRows) {
  struct Case {
    const char* what;
    int density;  // speck density wanted around the row
    int markWidth, markHeight;
    bool deleted;
  };
  // The letters give textheight 30, so textheight/4 = 7; region mean 300-odd gives a threshold of
  // about 15. A 3 x 3 speck has mpRatio 75 and counts as a solid stroke.
  const Case cases[] = {
      {"rho 29 keeps everything", 29, 2, 2, false},
      {"rho 30 deletes a light speck", 30, 2, 2, true},
      {"solid 3 x 3 (mpRatio 75) stays", 30, 3, 3, false},
      {"height textheight/4 stays", 30, 1, 7, false},
      {"one pixel less goes", 30, 1, 6, true},
  };
  const int specks29 = SpecksForDensity(29), specks30 = SpecksForDensity(30);
  ASSERT_GT(specks29, 0);
  ASSERT_GT(specks30, specks29);
  for (const Case& c : cases) {
    RastScratchScope scope;
    OneRowPage page(c.markWidth, c.markHeight);
    page.AddSpecks(c.density == 29 ? specks29 : specks30);
    RowFixture f(page.model);
    ASSERT_NE(f.row, nullptr) << c.what;
    const scObject* mark = f.At(page.markX, page.markY);
    ASSERT_NE(mark, nullptr) << c.what;
    ASSERT_TRUE(f.InRow(mark)) << c.what;
    EXPECT_EQ(f.row->textheight, 30) << c.what;
    clean_rows(f.context);
    std::int32_t count = 0;
    std::int64_t area = 0;
    EXPECT_EQ(RowSpeckDensity(f.context, f.row, &count, &area), c.density) << c.what;
    EXPECT_EQ(mark->mark == kClassRejected, c.deleted) << c.what;
    EXPECT_EQ(f.InRow(mark), !c.deleted) << c.what;
    // Letters never go.
    EXPECT_EQ(f.At(101, 310)->mark, kClassKept) << c.what;
  }
}

TEST(RowCleaning, DensityIsCachedAndTheScriptIsDecidedOnce) {
  RastScratchScope scope;
  OneRowPage page(2, 2);
  page.AddSpecks(40);
  RowFixture f(page.model);
  ASSERT_NE(f.row, nullptr);
  std::int32_t count = -1;
  std::int64_t area = -1;
  const std::int32_t rho = RowSpeckDensity(f.context, f.row, &count, &area);
  EXPECT_EQ(count, 40);
  EXPECT_GT(area, 0);
  EXPECT_EQ(rho, std::int32_t(std::int64_t(count) * 100000 / area));
  EXPECT_EQ(f.row->rhoCache, rho + 1);
  // The cached answer comes back without a query: the out values stay as they were.
  std::int32_t count2 = -7;
  std::int64_t area2 = -7;
  EXPECT_EQ(RowSpeckDensity(f.context, f.row, &count2, &area2), rho);
  EXPECT_EQ(count2, -7);
  EXPECT_EQ(area2, -7);
  // Ascenders and descenders cross both mid-lines, so the page counts as English and upright.
  isEnglish = -1;
  set_isEnglish(f.context);
  EXPECT_EQ(isEnglish, 1);
  EXPECT_EQ(isUpsidedown, 0);
  // A set decision is not taken again.
  isEnglish = 0;
  set_isEnglish(f.context);
  EXPECT_EQ(isEnglish, 0);
}

// Letters that all sit between the two text lines cross neither mid-line.
TEST(RowCleaning, FewCrossingMembersLeaveBothDecisionsAtZero) {
  RastScratchScope scope;
  BitPicture model(600, 1400);
  for (int letter = 0, x = 100; letter < 30; ++letter, x += 27) synthetic::Fill(model, x, 300, x + 19, 329);
  RowFixture f(model);
  ASSERT_NE(f.row, nullptr);
  isEnglish = -1;
  set_isEnglish(f.context);
  EXPECT_EQ(isEnglish, 0);
  EXPECT_EQ(isUpsidedown, 0);
}

// The alternative cleaners, each on one speckled row: clean_rowends keeps punctuation beyond the
// row's ends and takes other small marks there; scrub_rows takes light marks of short rows unless
// a character stands over them.
TEST(RowCleaning, RowEndsAndScrubbingKeepPunctuationOnly) {
  struct Mark {
    int x, y, w, h;
  };
  struct Case {
    const char* what;
    int letters;
    void (*cleaner)(PageContext*);
    Mark mark;
    bool deleted;
  };
  // Letters run from x 100, 27 apart, rows 300..329 (ascenders from 290, descenders to 339).
  const Case cases[] = {
      {"period after the last letter stays", 90, clean_rowends, {2530, 326, 4, 4}, false},
      {"speck before the first letter goes", 90, clean_rowends, {92, 300, 2, 2}, true},
      {"light speck in a short row goes", 6, scrub_rows, {122, 312, 2, 2}, true},
      {"speck under a letter stays", 6, scrub_rows, {213, 333, 2, 2}, false},
  };
  for (const Case& c : cases) {
    RastScratchScope scope;
    OneRowPage page(1, 1);
    // Only the wanted letters.
    BitPicture model(page.model.rows, page.model.columns);
    for (int y = 280; y < 345; ++y)
      for (int x = 100; x < 100 + 27 * c.letters - 7; ++x) model.set(x, y, page.model.at(x, y));
    for (int k = 0; k < 120; ++k) synthetic::Fill(model, 110 + 4 * (k % 40), 262 - 4 * (k / 40), 110 + 4 * (k % 40), 262 - 4 * (k / 40));
    synthetic::Fill(model, c.mark.x, c.mark.y, c.mark.x + c.mark.w - 1, c.mark.y + c.mark.h - 1);
    RowFixture f(model);
    ASSERT_NE(f.row, nullptr) << c.what;
    const scObject* mark = f.At(c.mark.x, c.mark.y);
    ASSERT_NE(mark, nullptr) << c.what;
    ASSERT_TRUE(f.InRow(mark)) << c.what;
    c.cleaner(f.context);
    EXPECT_EQ(mark->mark == kClassRejected, c.deleted) << c.what;
    EXPECT_EQ(f.InRow(mark), !c.deleted) << c.what;
  }
}

}  // namespace

}  // namespace cleantool_row_cleaning_test
