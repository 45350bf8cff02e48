#include "raster/cleantool/page_layout.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/heap/win32_heap.h"
#include "raster/cleantool/active_area.h"
#include "tests/cleantool/page_areas_fixture.h"

namespace cleantool_page_areas_test {

namespace {

void MeasureContent(PageContext* c) {
  ObjectSetBounds(c->sets, c->width, c->height, c->dpi / 64 + 1, c->dpi / 64 + 1, c->contentBox);
}

bool InMemberList(const PageContext* c, const scObject* o) {
  for (const scObject* m = c->pictureMembers; m != nullptr; m = m->next)
    if (m == o) return true;
  return false;
}

// A photograph: a solid block with small white holes, each holding a black speck.
TEST(PageAreas, PhotographKeepsItsSpecks) {
  RastScratchScope scope;
  BitPicture sheet(1100, 850);
  FillBox(sheet, 60, 60, 790, 1040);
  for (int y = 200; y < 900; y += 100)
    for (int x = 200; x < 700; x += 100) {
      for (int yy = y; yy < y + 9; ++yy)
        for (int xx = x; xx < x + 9; ++xx) sheet.set(std::uint32_t(xx), std::uint32_t(yy), 0);
      sheet.set(std::uint32_t(x + 4), std::uint32_t(y + 4), 1);
    }
  FillBox(sheet, 10, 10, 14, 14);  // a speck outside the photograph
  OpenPage page(sheet, 100);
  PageContext* context = page.context();
  MeasureContent(context);
  ASSERT_TRUE(page.BuildGrid());
  EXPECT_EQ(FindPictureAreas(context), 1);
  scObject* speck = page.ObjectAt(204, 204);
  ASSERT_NE(speck, nullptr);
  EXPECT_EQ(speck->mark, kClassKept);
  EXPECT_TRUE(InMemberList(context, speck));
  EXPECT_EQ(page.Mark(12, 12), kClassNone);
  EXPECT_FALSE(InMemberList(context, page.ObjectAt(12, 12)));
}

// A frame of thin lines is large but sparse: class 16, and what lies inside is no member.
TEST(PageAreas, LargeFrameIsNotAPicture) {
  RastScratchScope scope;
  BitPicture sheet(1100, 850);
  for (int y = 100; y < 1000; y += 20) FillBox(sheet, 100, y, 160, y + 10);  // text-like column
  FillBox(sheet, 300, 300, 600, 302);
  FillBox(sheet, 300, 600, 600, 602);
  FillBox(sheet, 300, 300, 302, 602);
  FillBox(sheet, 598, 300, 600, 602);
  FillBox(sheet, 400, 400, 410, 410);
  OpenPage page(sheet, 100);
  PageContext* context = page.context();
  MeasureContent(context);
  ASSERT_TRUE(page.BuildGrid());
  EXPECT_EQ(FindPictureAreas(context), 1);
  EXPECT_EQ(page.Mark(300, 301), kClassLarge);
  EXPECT_EQ(page.Mark(405, 405), kClassNone);
  EXPECT_EQ(context->pictureMembers, nullptr);
}

// Rows whose lines need no completion: textheight the row height, a quarter of it above and
// below the text lines.
struct RowMaker {
  std::deque<TextRow> rows;
  TextRow* Add(PageContext* c, int x0, int y0, int x1, int y1, bool horizontal = true) {
    TextRow& row = rows.emplace_back();
    row.xmin = x0, row.ymin = y0, row.xmax = x1, row.ymax = y1;
    row.width = x1 - x0 + 1, row.height = y1 - y0 + 1;
    row.textheight = row.height;
    row.topline = y0 + (row.height >> 2);
    row.baseline = y1 - (row.height >> 2);
    row.horizontal = horizontal ? 1 : 0;
    row.swapped = horizontal ? 0 : 1;
    row.nbig = 5;
    row.next = c->rows;
    if (c->rows != nullptr) c->rows->prev = &row;
    c->rows = &row;
    ++c->rowCount;
    return &row;
  }
};

class RegionPage : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = std::make_unique<OpenPage>(BitPicture(3300, 2550), 300);
    ASSERT_TRUE(page_->BuildGrid());
    context_ = page_->context();
    context_->rowStatistics[kCharHigh] = 1000;
  }
  RastScratchScope scope_;
  std::unique_ptr<OpenPage> page_;
  PageContext* context_ = nullptr;
  RowMaker rows_;
};

TEST_F(RegionPage, SortRowsTakesHorizontalRowsFirst) {
  TextRow* vertical = rows_.Add(context_, 100, 10, 130, 400, false);
  TextRow* lower = rows_.Add(context_, 50, 500, 800, 530);
  TextRow* right = rows_.Add(context_, 900, 100, 1200, 130);
  TextRow* left = rows_.Add(context_, 50, 100, 800, 130);
  TextRow* sorted = SortRows(context_);
  EXPECT_EQ(context_->rows, nullptr);
  const TextRow* expected[] = {left, right, lower, vertical};
  const TextRow* r = sorted;
  for (const TextRow* e : expected) {
    ASSERT_EQ(r, e);
    r = r->next;
  }
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(vertical->prev, lower);
}

// Two rows of one font 1.2 row heights apart form a region; a smaller row below joins while its
// height reaches half the seed's height less the smoothing radius (3 at 300 dpi).
TEST_F(RegionPage, RowsOfSimilarHeightFormRegions) {
  struct Case {
    int smallHeight;
    std::int32_t regions;
  };
  for (const Case& c : {Case{12, 1}, Case{11, 2}}) {
    SetUp();
    rows_.Add(context_, 300, 300, 2000, 329);
    rows_.Add(context_, 300, 336, 2000, 365);
    rows_.Add(context_, 300, 372, 2000, 372 + c.smallHeight - 1);
    ASSERT_EQ(BuildRegions(context_), 1);
    EXPECT_EQ(context_->regionCount, c.regions) << c.smallHeight;
    const TextRegion* first = context_->regions;
    while (first->next != nullptr) first = first->next;  // the newest is at the head
    EXPECT_EQ(first->rowCount, 4 - c.regions) << c.smallHeight;
    EXPECT_EQ(first->ymin, 300);
    EXPECT_EQ(first->width, first->xmax - first->xmin - 1);
    EXPECT_EQ(first->horizontal, 1);
    EXPECT_EQ(first->transposed, 0);
  }
}

// A region of one row whose lines were reset and whose trace found two big members is
// stretched to twice its height.
TEST_F(RegionPage, OneRowRegionIsStretched) {
  TextRow* row = rows_.Add(context_, 300, 300, 2000, 329);
  row->textheight = 8;  // 0.3 x 30 > 8: the lines are reset to the row box
  row->topline = row->ymin, row->baseline = row->ymax;
  row->nbig = 2;
  ASSERT_EQ(BuildRegions(context_), 1);
  EXPECT_EQ(row->fitcode, 3);
  EXPECT_EQ(row->ymax - row->ymin + 1, 60);
  EXPECT_EQ(context_->regions->ymin, row->ymin);
  EXPECT_EQ(context_->regions->ymax, row->ymax);
}

TEST_F(RegionPage, NoMemoryForARegion) {
  rows_.Add(context_, 300, 300, 2000, 329);
  rows_.Add(context_, 300, 800, 2000, 829);
  heapfault::FailNthAllocation(2);
  const std::int32_t answer = BuildRegions(context_);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(answer, 0);
  EXPECT_LE(context_->regionCount, 1);
}

TextRegion* AddRegion(PageContext* c, std::deque<TextRegion>& store, int x0, int y0, int x1, int y1, int rows) {
  TextRegion& r = store.emplace_back();
  r.xmin = x0, r.ymin = y0, r.xmax = x1, r.ymax = y1;
  r.width = x1 - x0 - 1, r.height = y1 - y0 - 1, r.area = r.width * r.height;
  r.rowCount = rows;
  r.horizontal = 1;
  r.next = c->regions;
  if (c->regions != nullptr) c->regions->prev = &r;
  c->regions = &r;
  ++c->regionCount;
  return &r;
}

// Regions of one width above each other form a column; a narrow one beside them does not join.
TEST_F(RegionPage, ColumnsGatherRegionsOfOneWidth) {
  std::deque<TextRegion> store;
  AddRegion(context_, store, 300, 300, 1200, 700, 10);
  AddRegion(context_, store, 310, 760, 1190, 1200, 12);
  AddRegion(context_, store, 300, 1250, 1210, 1500, 6);
  AddRegion(context_, store, 1500, 300, 1700, 900, 15);  // narrow, beside
  ASSERT_EQ(BuildColumns(context_), 1);
  EXPECT_EQ(context_->regions, nullptr);
  EXPECT_EQ(context_->columnCount, 2);
  const TextColumn* wide = context_->columns->regionCount == 3 ? context_->columns : context_->columns->next;
  EXPECT_EQ(wide->regionCount, 3);
  EXPECT_EQ(wide->ymin, 300);
  EXPECT_EQ(wide->ymax, 1500);
  EXPECT_EQ(wide->xmax, 1210);
  EXPECT_EQ(wide->width, 1210 - 300 - 1);
}

TEST_F(RegionPage, NoMemoryForAColumn) {
  std::deque<TextRegion> store;
  AddRegion(context_, store, 300, 300, 1200, 700, 10);
  AddRegion(context_, store, 1500, 300, 1700, 900, 15);
  heapfault::FailNthAllocation(2);
  const std::int32_t answer = BuildColumns(context_);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(context_->columnCount, 1);
  EXPECT_EQ(context_->regionCount, 1);  // the region without a column stays listed
}

TEST_F(RegionPage, GraphicsPagesGetNoColumnsNorMargins) {
  std::deque<TextRegion> store;
  AddRegion(context_, store, 300, 300, 1200, 700, 10);
  context_->graphics = 1;
  EXPECT_EQ(BuildColumns(context_), 1);
  EXPECT_EQ(context_->columns, nullptr);
  EXPECT_EQ(SetPageMargins(context_), 1);
  EXPECT_EQ(context_->boxXmin, 0);
}

// The page box shrinks to the text columns on an A4 page; a business card keeps its box.
TEST(PageAreas, MarginsOnFullSizePagesOnly) {
  struct Case {
    const char* name;
    std::uint32_t rows, columns;
    bool narrowed;
  };
  for (const Case& c : {Case{"A4", 3508, 2481, true}, Case{"card", 600, 1050, false}, Case{"7 x 9", 2700, 2100, true},
                        Case{"6.99 x 9", 2700, 2097, false}}) {
    RastScratchScope scope;
    OpenPage page(BitPicture(c.rows, c.columns), 300);
    PageContext* context = page.context();
    context->contentBox[0] = 0, context->contentBox[1] = 0;
    context->contentBox[2] = c.columns - 1.0, context->contentBox[3] = c.rows - 1.0;
    TextRegion region{};
    region.horizontal = 1;
    region.area = 1000;
    TextColumn column{};
    column.xmin = 100, column.ymin = 100;
    column.xmax = std::int32_t(c.columns) - 100, column.ymax = std::int32_t(c.rows) - 100;
    column.width = column.xmax - column.xmin - 1, column.height = column.ymax - column.ymin - 1;
    column.regions = &region;
    context->columns = &column;
    EXPECT_EQ(SetPageMargins(context), 1);
    if (c.narrowed) {
      EXPECT_EQ(context->boxXmin, 94) << c.name;
      EXPECT_EQ(context->boxYmin, 94) << c.name;
      EXPECT_EQ(context->boxXmax, std::int32_t(c.columns) - 94) << c.name;
      EXPECT_EQ(context->boxYmax, std::int32_t(c.rows) - 94) << c.name;
    } else {
      EXPECT_EQ(context->boxXmin, 0) << c.name;
      EXPECT_EQ(context->boxXmax, std::int32_t(c.columns) - 1) << c.name;
    }
  }
}

// A narrow column counts when one of its rows holds more than two thick characters (mpRatio at
// least 75).
TEST(PageAreas, NarrowColumnCountsWithThickText) {
  for (std::int16_t ratio : {std::int16_t(75), std::int16_t(74)}) {
    RastScratchScope scope;
    OpenPage page(BitPicture(3300, 2550), 300);
    PageContext* context = page.context();
    context->contentBox[0] = 1000, context->contentBox[1] = 100;
    context->contentBox[2] = 2000, context->contentBox[3] = 3200;
    context->rowStatistics[kCharLow] = 20;
    scObject members[3] = {};
    for (int k = 0; k < 3; ++k) {
      members[k].height = 30;
      members[k].mpRatio = ratio;
      members[k].next = k < 2 ? &members[k + 1] : nullptr;
    }
    TextRow row{};
    row.horizontal = 1, row.nbig = 4, row.members = members;
    TextRegion region{};
    region.rows = &row, region.horizontal = 1, region.area = 1;
    TextColumn column{};
    column.xmin = 1000, column.xmax = 1300, column.ymin = 100, column.ymax = 3200;
    column.width = 299, column.height = 3099;
    column.regions = &region;
    context->columns = &column;
    SetPageMargins(context);
    EXPECT_EQ(context->boxXmin, ratio >= 75 ? 994 : 0) << ratio;
  }
}

TEST(PageAreas, TransposeSwapsAxesAndFlags) {
  scObject o{};
  o.xmin = 1, o.ymin = 2, o.xmax = 10, o.ymax = 30, o.width = 10, o.height = 29;
  TransposeObject(&o);
  EXPECT_EQ(o.xmin, 2);
  EXPECT_EQ(o.xmax, 30);
  EXPECT_EQ(o.width, 29);
  EXPECT_EQ(o.orientation, 1);
  TransposeObject(&o);
  EXPECT_EQ(o.orientation, 0);
  TextRow r{};
  r.xmin = 5, r.ymax = 9, r.width = 3;
  TransposeRow(&r);
  EXPECT_EQ(r.ymin, 5);
  EXPECT_EQ(r.xmax, 9);
  EXPECT_EQ(r.height, 3);
  EXPECT_EQ(r.swapped, 1);
}

}  // namespace

}  // namespace cleantool_page_areas_test
