/*
 * Checks how rows and columns of small dots are found and marked kClassDotted, and which dots are
 * left alone. The tests that draw dots open the sheet as an OpenPage, then either call run_ftab_h
 * or run_ftab_v, or take the steps by hand: make_ftab_h or make_ftab_v fills a table of cells,
 * save_ftab_h marks dots and free_ftab drops the table. These steps share one current table,
 * reached through CurrentFeatureTable, so their order matters. Tests that look for marks build the
 * page's grid first; those that just read the table do not.
 */
#include "raster/cleantool/feature_tables.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/heap/win32_heap.h"
#include "tests/cleantool/page_areas_fixture.h"

namespace cleantool_feature_tables_test {

namespace {

// Rows come before columns: 300 dpi gives 3300 rows of 2550 pixels.
BitPicture LetterSheet(int dpi) { return BitPicture(std::uint32_t(11 * dpi), std::uint32_t(8.5 * dpi)); }

// 3 x 3 dots every `pitch` pixels from x0 to x1 along row y, every second one `offset` lower.
std::vector<std::pair<int, int>> DrawLeader(BitPicture& page, int x0, int x1, int y, int pitch, int offset = 0,
                                            int w = 3, int h = 3) {
  std::vector<std::pair<int, int>> dots;
  // A dot that would reach x1 or beyond is left out, so the leader may end short: from 320 to 1600
  // at pitch 20 the last of 64 dots starts at 1580.
  for (int x = x0, i = 0; x + w <= x1; x += pitch, ++i) {
    const int top = y + (i % 2 == 1 ? offset : 0);
    FillBox(page, x, top, x + w - 1, top + h - 1);
    dots.emplace_back(x, top);
  }
  return dots;
}

// Looks up one pixel per dot, the top left corner that DrawLeader returns.
int CountMarked(const OpenPage& page, const std::vector<std::pair<int, int>>& dots, int mark) {
  int n = 0;
  for (auto [x, y] : dots) n += page.Mark(x, y) == mark ? 1 : 0;
  return n;
}

TEST(FeatureTables, ParametersFollowTheResolution) {
  struct Case {
    int dpi;
    std::int32_t xsize, ysize, ext, minsize, linetol, minmeanmass;
    double varthresh;
  };
  // 72 dpi expects the 300 dpi values, while 100 dpi is scaled down. Lengths scale with dpi / 300
  // and are cut to whole pixels: 320 becomes 426 at 400 dpi. The mass and variance limits scale
  // twice, as areas do. The mass is cut after each step, so 2 stays 2 at 400 dpi, where a single
  // scaling by 16/9 would give 3.
  for (const Case& c : {Case{72, 320, 8, 80, 3, 2, 2, 12.2}, Case{100, 106, 2, 26, 1, 0, 0, 100 * (100 * 12.2 / 300) / 300},
                        Case{300, 320, 8, 80, 3, 2, 2, 12.2}, Case{400, 426, 10, 106, 4, 2, 2, 400 * (400 * 12.2 / 300) / 300},
                        Case{401, 427, 10, 106, 4, 2, 2, 401 * (401 * 12.2 / 300) / 300},
                        Case{600, 640, 16, 160, 6, 4, 8, 48.8}}) {
    const FeatureTableParameters h = HorizontalFeatureParameters(c.dpi);
    const FeatureTableParameters v = VerticalFeatureParameters(c.dpi);
    EXPECT_EQ(h.xsize, c.xsize) << c.dpi;
    EXPECT_EQ(h.ysize, c.ysize) << c.dpi;
    EXPECT_EQ(v.xsize, c.ysize) << c.dpi;
    EXPECT_EQ(v.ysize, c.xsize) << c.dpi;
    EXPECT_EQ(h.ext, c.ext) << c.dpi;
    EXPECT_EQ(h.minsize, c.minsize) << c.dpi;
    EXPECT_EQ(h.linetol, c.linetol) << c.dpi;
    EXPECT_EQ(h.minmeanmass, c.minmeanmass) << c.dpi;
    EXPECT_EQ(h.lthresh, 32);
    EXPECT_DOUBLE_EQ(h.varthresh, c.varthresh) << c.dpi;
  }
}

TEST(FeatureTables, LetterPageCellCounts) {
  RastScratchScope scope;
  OpenPage page(LetterSheet(300), 300);
  ASSERT_NE(page.context(), nullptr);
  // Partial cells at the edges count: 2550 / 320 rounds up to 8 and 3300 / 8 to 413.
  ASSERT_EQ(make_ftab_h(page.context(), 320, 8, 3, 0), 1);
  EXPECT_EQ(CurrentFeatureTable()->fmaxx, 8);
  EXPECT_EQ(CurrentFeatureTable()->fmaxy, 413);
  ASSERT_EQ(make_ftab_v(page.context(), 8, 320, 3, 0), 1);
  EXPECT_EQ(CurrentFeatureTable()->fmaxx, 319);
  EXPECT_EQ(CurrentFeatureTable()->fmaxy, 11);
  free_ftab();
  EXPECT_EQ(CurrentFeatureTable(), nullptr);
}

// Leaders spanning whole cells of the table: a cell holding only the last few dots of a leader
// stays under the threshold, and so do the dots beyond the windows of its neighbours.
TEST(FeatureTables, DottedLeadersAreKeptAtEveryResolution) {
  for (int dpi : {300, 400}) {
    RastScratchScope scope;
    const std::int32_t cell = HorizontalFeatureParameters(dpi).xsize;
    BitPicture sheet = LetterSheet(dpi);
    const auto across = DrawLeader(sheet, cell, 5 * cell, 2 * dpi + 3, 20);
    // The column pass counts only objects at least minsize high: from 400 dpi that is 4.
    const int side = dpi >= 400 ? 4 : 3;
    std::vector<std::pair<int, int>> down;
    for (int y = cell; y + side <= 5 * cell; y += 20) {
      // Starting one pixel past 7 * dpi keeps the dots inside one cell column: 2101 to 2103 lies
      // in 2096 to 2103 at 300 dpi, and 2801 to 2804 in 2800 to 2809 at 400.
      FillBox(sheet, 7 * dpi + 1, y, 7 * dpi + side, y + side - 1);
      down.emplace_back(7 * dpi + 1, y);
    }
    // A text-sized box on the leader's line does not disturb it.
    FillBox(sheet, dpi / 2, 2 * dpi - 20, dpi / 2 + 20, 2 * dpi + 5);
    OpenPage page(sheet, dpi);
    ASSERT_TRUE(page.BuildGrid());
    EXPECT_EQ(run_ftab_h(page.context()), 1);
    EXPECT_EQ(CountMarked(page, across, kClassDotted), int(across.size())) << dpi;
    EXPECT_EQ(run_ftab_v(page.context()), 1);
    EXPECT_EQ(CountMarked(page, down, kClassDotted), int(down.size())) << dpi;
    EXPECT_EQ(page.Mark(dpi / 2 + 5, 2 * dpi), kClassNone);
    // A run leaves no current table behind, unlike make_ftab_h, whose caller must call free_ftab.
    EXPECT_EQ(CurrentFeatureTable(), nullptr);
  }
}

TEST(FeatureTables, ColumnPassNeedsMinimumHeight) {
  RastScratchScope scope;
  BitPicture sheet = LetterSheet(400);
  // The dots are 3 high against a minsize of 4, so no cell may count them. The row pass does mark
  // 3 x 3 dots at 400 dpi, as the leader test above shows.
  for (int y = 426; y < 5 * 426; y += 20) FillBox(sheet, 2801, y, 2803, y + 2);
  OpenPage page(sheet, 400);
  ASSERT_EQ(make_ftab_v(page.context(), 10, 426, 4, 0), 1);
  const FeatureTable* table = CurrentFeatureTable();
  for (std::int32_t i = 0; i < table->fmaxx * table->fmaxy; ++i) ASSERT_EQ(table->cells[i], 0) << i;
  free_ftab();
}

TEST(FeatureTables, ScatteredSpecksAreNotProtected) {
  RastScratchScope scope;
  BitPicture sheet = LetterSheet(300);
  // The fixed seed gives the same specks on every run. 3000 of them over 8 x 413 = 3304 row cells
  // average fewer than one a cell.
  std::mt19937 random(7);
  std::vector<std::pair<int, int>> specks;
  for (int k = 0; k < 3000; ++k) {
    const int x = int(random() % (sheet.columns - 4)), y = int(random() % (sheet.rows - 4));
    FillBox(sheet, x, y, x + 2, y + 2);
    specks.emplace_back(x, y);
  }
  OpenPage page(sheet, 300);
  ASSERT_TRUE(page.BuildGrid());
  run_ftab_h(page.context());
  run_ftab_v(page.context());
  EXPECT_EQ(CountMarked(page, specks, kClassDotted), 0);
}

// Two interleaved rows of dots k pixels apart: their centres spread by (k / 2)^2.
TEST(FeatureTables, LeaderVarianceDecides) {
  struct Case {
    int offset;
    bool kept;
  };
  // The limit is 12.2 at 300 dpi: offset 6 gives 3 squared, 9, and passes; offset 7 gives 3.5
  // squared, 12.25, and just fails.
  for (const Case& c : {Case{0, true}, Case{6, true}, Case{7, false}}) {
    RastScratchScope scope;
    BitPicture sheet = LetterSheet(300);
    const auto dots = DrawLeader(sheet, 320, 1600, 600, 10, c.offset);
    OpenPage page(sheet, 300);
    ASSERT_TRUE(page.BuildGrid());
    run_ftab_h(page.context());
    EXPECT_EQ(CountMarked(page, dots, kClassDotted), c.kept ? int(dots.size()) : 0) << c.offset;
  }
}

TEST(FeatureTables, MassAndSizeLimits) {
  struct Case {
    int w, h;
    std::int32_t minmeanmass;
    bool kept;
  };
  // 3 x 3 dots weigh 9; dots 2 high or 2 wide fill the table but are never marked.
  for (const Case& c : {Case{3, 3, 9, true}, Case{3, 3, 10, false}, Case{4, 2, 2, false}, Case{2, 4, 2, false}}) {
    RastScratchScope scope;
    BitPicture sheet = LetterSheet(300);
    const auto dots = DrawLeader(sheet, 320, 1600, 600, 12, 0, c.w, c.h);
    OpenPage page(sheet, 300);
    ASSERT_TRUE(page.BuildGrid());
    ASSERT_EQ(make_ftab_h(page.context(), 320, 8, 3, 0), 1);
    // These are the 300 dpi settings with just the mass limit varied. No table is passed in, so
    // this call has to stand between make_ftab_h and free_ftab.
    save_ftab_h(page.context(), 320, 8, 80, 32, 12.2, 2, c.minmeanmass);
    free_ftab();
    EXPECT_EQ(CountMarked(page, dots, kClassDotted), c.kept ? int(dots.size()) : 0) << c.w << "x" << c.h;
  }
}

TEST(FeatureTables, TallObjectsNeverEnterTheRowTable) {
  RastScratchScope scope;
  BitPicture sheet = LetterSheet(300);
  DrawLeader(sheet, 300, 1800, 600, 20, 0, 3, 9);  // 9 high, above the 8-pixel cell
  OpenPage page(sheet, 300);
  ASSERT_EQ(make_ftab_h(page.context(), 320, 8, 3, 0), 1);
  const FeatureTable* table = CurrentFeatureTable();
  for (std::int32_t i = 0; i < table->fmaxx * table->fmaxy; ++i) ASSERT_EQ(table->cells[i], 0) << i;
  free_ftab();
}

TEST(FeatureTables, NoMemoryMarksNothing) {
  RastScratchScope scope;
  BitPicture sheet = LetterSheet(300);
  const auto dots = DrawLeader(sheet, 330, 630, 600, 20);  // within one 320-pixel cell
  // Fails the first allocation of the pass, then the second and so on, with a fresh page each time
  // so that no marks carry over. If a full pass makes 3 allocations, rounds 1 to 3 must mark
  // nothing and round 4 ends the loop.
  for (std::uint64_t n = 1;; ++n) {
    OpenPage page(sheet, 300);
    ASSERT_TRUE(page.BuildGrid());
    // Set after the page and its grid are built, so that the failure falls inside the pass.
    heapfault::FailNthAllocation(n);
    const std::uint64_t before = heapfault::AttemptedAllocations();
    run_ftab_h(page.context());
    const std::uint64_t attempted = heapfault::AttemptedAllocations() - before;
    heapfault::FailNthAllocation(0);
    const int marked = CountMarked(page, dots, kClassDotted);
    // Fewer attempts than n means the failure was never reached: the pass ran undisturbed and must
    // mark all 15 dots.
    if (attempted < n) {
      EXPECT_EQ(marked, int(dots.size()));
      break;
    }
    EXPECT_EQ(marked, 0) << n;
    EXPECT_EQ(CurrentFeatureTable(), nullptr);
  }
}

}  // namespace

}  // namespace cleantool_feature_tables_test
