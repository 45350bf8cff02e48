#include "raster/cleantool/noise_objects.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/heap/win32_heap.h"

#include "raster/cleantool/text_row.h"
#include "tests/cleantool/page_areas_fixture.h"

namespace cleantool_noise_objects_test {

namespace {

// The speck counters as the cleaner fills them before the noise scan.
void CountSpecks(PageContext* c) {
  const std::int32_t speck = SpeckSize(c->dpi);
  for (std::int32_t i = 0; i < c->grid.cellCount; ++i) {
    c->grid.lists[i].counter = 0;
    for (const scObject* o = c->grid.lists[i].head; o != nullptr; o = o->next)
      if (std::max(o->width, o->height) < speck) ++c->grid.lists[i].counter;
  }
}

CellList& CellAt(PageContext* c, int column, int row) { return c->grid.lists[row * c->grid.columns + column]; }

TEST(NoiseObjects, SpeckSize) {
  for (auto [dpi, size] : {std::pair{200, 5}, {300, 5}, {359, 5}, {360, 6}, {400, 6}, {401, 6}, {600, 10}})
    EXPECT_EQ(SpeckSize(dpi), size) << dpi;
}

// Counters of a 5 x 5 block of cells (row by row) and the flags expected after the flood.
TEST(NoiseObjects, NoisyAreasGrowFromThirtySpecks) {
  struct Case {
    const char* name;
    int counters[25];
    int flagged[25];
  };
  const Case cases[] = {
      {"seed and neighbours of 15 to 29",
       {0, 0, 0, 0, 0, 0, 15, 29, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 16},
       {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
      {"a lone 29 starts nothing",
       {0, 0, 0, 0, 0, 0, 29, 29, 0, 0, 0, 0, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0}},
      {"14 does not spread",
       {0, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    RastScratchScope scope;
    OpenPage page(BitPicture(300, 300), 300);  // cells of 60 pixels: 5 x 5
    ASSERT_TRUE(page.BuildGrid());
    PageContext* context = page.context();
    ASSERT_EQ(context->grid.cellCount, 25);
    int expected = 0;
    for (int i = 0; i < 25; ++i) {
      context->grid.lists[i].counter = std::int16_t(c.counters[i]);
      expected += c.flagged[i];
    }
    EXPECT_EQ(flagNoisyGrids(context), expected) << c.name;
    for (int i = 0; i < 25; ++i) EXPECT_EQ(context->grid.lists[i].flag, c.flagged[i]) << c.name << " " << i;
  }
}

// Without memory for its work pool the flood flags nothing; a shortage while it grows leaves
// only whole cells flagged, never a cell of too few specks.
TEST(NoiseObjects, NoMemoryForTheFlood) {
  for (std::uint64_t n = 1;; ++n) {
    RastScratchScope scope;
    OpenPage page(BitPicture(600, 600), 300);
    ASSERT_TRUE(page.BuildGrid());
    PageContext* context = page.context();
    for (std::int32_t i = 0; i < context->grid.cellCount; ++i) context->grid.lists[i].counter = std::int16_t(10 + i % 40);
    heapfault::FailNthAllocation(n);
    const std::uint64_t before = heapfault::AttemptedAllocations();
    const std::int32_t flagged = flagNoisyGrids(context);
    const std::uint64_t attempted = heapfault::AttemptedAllocations() - before;
    heapfault::FailNthAllocation(0);
    std::int32_t set = 0;
    for (std::int32_t i = 0; i < context->grid.cellCount; ++i) {
      set += context->grid.lists[i].flag;
      if (context->grid.lists[i].flag) {
        EXPECT_GE(context->grid.lists[i].counter, 15) << n;
      }
    }
    EXPECT_EQ(set, flagged) << n;
    if (n == 1) {
      EXPECT_EQ(flagged, 0);
    }
    if (attempted < n) {
      EXPECT_GT(flagged, 0);
      break;
    }
  }
}

struct Speck {
  int x, y, size;
};

// Clustered specks of 1 x 1 to 3 x 3 in a one-inch square (far above 30 per fifth-inch cell),
// scattered specks over the page, text-like boxes and a solid blot inside the cluster.
TEST(NoiseObjects, ClusteredSpecksGoAndContentStays) {
  for (int dpi : {200, 300, 400}) {
    RastScratchScope scope;
    BitPicture sheet(std::uint32_t(11 * dpi), std::uint32_t(8.5 * dpi));
    std::mt19937 rng{std::uint32_t(dpi)};
    std::vector<Speck> clustered, scattered;
    const int blot = 2 * dpi + dpi / 2;
    FillBox(sheet, blot, blot, blot + dpi / 10, blot + dpi / 10);
    for (int k = 0; k < 40 * 25; ++k) {
      const int size = 1 + k % 3, x = 2 * dpi + int(rng() % std::uint32_t(dpi)), y = 2 * dpi + int(rng() % std::uint32_t(dpi));
      bool clear = true;  // keep specks apart so each stays one object
      for (int yy = y - 2; yy <= y + size + 1 && clear; ++yy)
        for (int xx = x - 2; xx <= x + size + 1 && clear; ++xx) clear = sheet.at(std::uint32_t(xx), std::uint32_t(yy)) == 0;
      if (!clear) continue;
      FillBox(sheet, x, y, x + size - 1, y + size - 1);
      clustered.push_back({x, y, size});
    }
    for (int k = 0; k < 300; ++k) {
      const int x = 4 * dpi + int(rng() % std::uint32_t(4 * dpi)), y = 5 * dpi + int(rng() % std::uint32_t(5 * dpi));
      FillBox(sheet, x, y, x + k % 3, y + k % 3);
      scattered.push_back({x, y, 1 + k % 3});
    }
    for (int x = dpi; x < 7 * dpi; x += dpi / 5) FillBox(sheet, x, dpi / 2, x + dpi / 10, dpi / 2 + dpi / 10);
    OpenPage page(sheet, dpi);
    ASSERT_TRUE(page.BuildGrid());
    CountSpecks(page.context());
    NoiseScan(page.context());
    int gone[4] = {}, total[4] = {}, scatteredGone = 0;
    for (const Speck& s : clustered) {
      ++total[s.size];
      gone[s.size] += page.Mark(s.x, s.y) == kClassNoise ? 1 : 0;
    }
    for (const Speck& s : scattered) scatteredGone += page.Mark(s.x, s.y) == kClassNoise ? 1 : 0;
    // At 200 dpi a 2 x 2 speck sits exactly at the light solid limit (50) and is too small for
    // the shape test that such objects get; from 300 dpi the limit is 75.
    if (dpi >= 300) {
      EXPECT_GE(gone[1] + gone[2], (95 * (total[1] + total[2])) / 100) << dpi;
    } else {
      EXPECT_GE(gone[1], (95 * total[1]) / 100) << dpi;
    }
    EXPECT_EQ(page.Mark(blot + 1, blot + 1), kClassNone) << dpi;
    EXPECT_EQ(page.Mark(dpi + 1, dpi / 2 + 1), kClassNone) << dpi;
    std::printf("noise scan at %d dpi: 1x1 %d/%d, 2x2 %d/%d, 3x3 %d/%d clustered marked; scattered %d/%zu\n", dpi,
                gone[1], total[1], gone[2], total[2], gone[3], total[3], scatteredGone, scattered.size());
  }
}

// A noisy cell of single pixels (at least five times its six specks): only objects lighter than
// 6 pixels go; with one dot fewer the shape decides and the 2 x 3 speck goes too.
TEST(NoiseObjects, MostlyDotsSparesHeavierSpecks) {
  struct Case {
    int dots;
    int heavyMark;
  };
  for (const Case& c : {Case{30, kClassNone}, Case{29, kClassNoise}}) {
    RastScratchScope scope;
    BitPicture sheet(300, 300);
    int placed = 0;
    for (int y = 62; y < 118 && placed < c.dots; y += 6)
      for (int x = 62; x < 118 && placed < c.dots; x += 6, ++placed) sheet.set(std::uint32_t(x), std::uint32_t(y), 1);
    for (int k = 0; k < 5; ++k) FillBox(sheet, 64 + 10 * k, 110, 65 + 10 * k, 111);  // 2 x 2
    FillBox(sheet, 62, 114, 63, 116);                                                // 2 x 3, mass 6
    OpenPage page(sheet, 300);
    ASSERT_TRUE(page.BuildGrid());
    CountSpecks(page.context());
    ASSERT_GE(CellAt(page.context(), 1, 1).counter, 30);
    NoiseScan(page.context());
    EXPECT_EQ(page.Mark(64, 110), kClassNoise) << c.dots;
    EXPECT_EQ(page.Mark(62, 114), c.heavyMark) << c.dots;
    EXPECT_EQ(page.Mark(62, 62), kClassNoise) << c.dots;
  }
}


TEST(NoiseObjects, FrameRulesNearThePageBoxStay) {
  struct Case {
    int dpi;
    int gapDivisor;  // the rule lies dpi / gapDivisor outside the page box
    int expected;
  };
  for (const Case& c : {Case{200, 10, kClassLarge}, Case{200, 4, kClassRejected}, Case{300, 10, kClassLarge},
                        Case{300, 4, kClassRejected}, Case{400, 10, kClassLarge}, Case{400, 4, kClassRejected},
                        Case{300, 7, kClassLarge}, Case{300, 6, kClassRejected}}) {
    RastScratchScope scope;
    const int dpi = c.dpi, gap = dpi / c.gapDivisor;
    BitPicture sheet(std::uint32_t(11 * dpi), std::uint32_t(8.5 * dpi));
    const int x0 = dpi, y0 = dpi, x1 = int(7.5 * dpi), y1 = 10 * dpi;
    const int thin = std::max(dpi / 100, 2);
    FillBox(sheet, x0, y0 - gap - thin, x1, y0 - gap - 1);        // above
    FillBox(sheet, x0 - gap - thin, y0, x0 - gap - 1, y1);        // left
    FillBox(sheet, dpi / 4, dpi / 4, dpi / 4 + 2, dpi / 4 + 2);   // dirt
    FillBox(sheet, 8 * dpi, dpi / 4, 8 * dpi + dpi / 5, dpi / 4 + dpi / 5);  // filled block
    FillBox(sheet, x1, y1 + 1 - 5, x1 + 40, y1);                  // overlaps the box by its edge
    OpenPage page(sheet, dpi);
    ASSERT_TRUE(page.BuildGrid());
    PageContext* context = page.context();
    context->boxXmin = x0, context->boxYmin = y0, context->boxXmax = x1, context->boxYmax = y1;
    EXPECT_EQ(BorderObjects(context), 1);
    EXPECT_EQ(page.Mark(x0 + 10, y0 - gap - 1), c.expected) << dpi << " /" << c.gapDivisor;
    EXPECT_EQ(page.Mark(x0 - gap - 1, y0 + 10), c.expected) << dpi << " /" << c.gapDivisor;
    EXPECT_EQ(page.Mark(dpi / 4, dpi / 4), kClassRejected);
    EXPECT_EQ(page.Mark(8 * dpi + 1, dpi / 4 + 1), kClassKept);
    EXPECT_EQ(page.Mark(x1 + 20, y1), kClassNone);
  }
}

TEST(NoiseObjects, LargeObjectsAtThePageBoxAreKept) {
  RastScratchScope scope;
  BitPicture sheet(1100, 850);
  FillBox(sheet, 90, 200, 400, 210);  // a rule reaching 10 pixels out of the box on the left
  FillBox(sheet, 20, 800, 30, 801);   // a dash outside
  OpenPage page(sheet, 100);
  ASSERT_TRUE(page.BuildGrid());
  PageContext* context = page.context();
  context->boxXmin = 100, context->boxYmin = 100, context->boxXmax = 750, context->boxYmax = 1000;
  EXPECT_EQ(BorderObjects(context), 1);
  EXPECT_EQ(page.Mark(200, 205), kClassKept);
  EXPECT_EQ(page.Mark(25, 800), kClassRejected);
  context->boxXmax = context->boxXmin;
  EXPECT_EQ(BorderObjects(context), 0);
}

// Rows above the page box: a header of tall solid characters stays, a line of small dirt loses
// its thin members.
TEST(NoiseObjects, RowsLeavingThePageBox) {
  RastScratchScope scope;
  const int dpi = 300;
  BitPicture sheet(3300, 2550);
  for (int k = 0; k < 10; ++k) FillBox(sheet, 400 + 40 * k, 150, 425 + 40 * k, 185);  // header
  for (int k = 0; k < 10; ++k) FillBox(sheet, 400 + 40 * k, 250, 402 + 40 * k, 252);  // dirt
  OpenPage page(sheet, dpi);
  ASSERT_TRUE(page.BuildGrid());
  PageContext* context = page.context();
  context->boxXmin = 300, context->boxYmin = 300, context->boxXmax = 2250, context->boxYmax = 3000;
  context->rowStatistics[kCharHeight] = 30;
  context->rowStatistics[kCharLow] = 24;
  TextRow rows[2] = {};
  TextRow* array[2] = {&rows[0], &rows[1]};
  for (int r = 0; r < 2; ++r) {
    TextRow& row = rows[r];
    scObject* previous = nullptr;
    for (int k = 0; k < 10; ++k) {
      scObject* o = page.ObjectAt(400 + 40 * k, r == 0 ? 150 : 250);
      ASSERT_NE(o, nullptr);
      o->mark = kClassKept;
      o->prev = previous;
      o->next = nullptr;
      if (previous != nullptr) previous->next = o;
      else row.members = o;
      previous = o;
    }
    row.xmin = 400, row.xmax = 400 + 40 * 9 + (r == 0 ? 25 : 2);
    row.ymin = r == 0 ? 150 : 250, row.ymax = r == 0 ? 185 : 252;
    row.width = row.xmax - row.xmin + 1, row.height = row.ymax - row.ymin + 1;
    row.horizontal = 1, row.nbig = 10;
  }
  context->rowArray = array;
  context->rowCount = 2;
  EXPECT_EQ(BorderObjects(context), 1);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(page.Mark(400 + 40 * k, 150), kClassKept) << k;
    EXPECT_EQ(page.Mark(400 + 40 * k, 250), kClassRejected) << k;
  }
}

// A row reaching beyond the right side of the page box stays when it continues a row of similar
// height inside the box within 9 character heights; otherwise its thin members go.
TEST(NoiseObjects, RowJoiningItsNeighbourStays) {
  struct Case {
    int gap;
    int height;
    std::int32_t joins;
  };
  for (const Case& c : {Case{40, 30, 1}, Case{270, 30, 1}, Case{271, 30, 0}, Case{40, 60, 0}}) {
    RastScratchScope scope;
    BitPicture sheet(3300, 2550);
    const int inner = 1950, outer = inner + c.gap;  // the inner row ends at x = inner
    for (int x = outer; x < outer + 200; x += 40) FillBox(sheet, x, 1000, x + 2, 1000 + c.height - 1);
    OpenPage page(sheet, 300);
    ASSERT_TRUE(page.BuildGrid());
    PageContext* context = page.context();
    context->boxXmin = 300, context->boxYmin = 300, context->boxXmax = 2000, context->boxYmax = 3000;
    context->rowStatistics[kCharHeight] = 30;
    context->rowStatistics[kCharLow] = 24;
    TextRow inside{}, outside{};
    inside.xmin = 300, inside.xmax = inner, inside.ymin = 1000, inside.ymax = 1029;
    inside.width = inside.xmax - inside.xmin + 1, inside.height = 30, inside.horizontal = 1;
    outside.xmin = outer, outside.xmax = outer + 162, outside.ymin = 1000, outside.ymax = 1000 + c.height - 1;
    outside.width = outside.xmax - outside.xmin + 1, outside.height = c.height, outside.horizontal = 1, outside.nbig = 5;
    scObject* previous = nullptr;
    for (int x = outer; x < outer + 200; x += 40) {
      scObject* o = page.ObjectAt(x, 1000);
      ASSERT_NE(o, nullptr);
      o->mark = kClassKept;
      o->next = nullptr;
      o->prev = previous;
      if (previous != nullptr) previous->next = o;
      else outside.members = o;
      previous = o;
    }
    TextRow* array[2] = {&inside, &outside};
    context->rowArray = array;
    context->rowCount = 2;
    EXPECT_EQ(RowJoinsNeighbour(context, &outside), c.joins) << c.gap << " " << c.height;
    EXPECT_EQ(BorderObjects(context), 1);
    EXPECT_EQ(page.Mark(outer, 1000), c.joins ? kClassKept : kClassRejected) << c.gap << " " << c.height;
  }
}

}  // namespace

}  // namespace cleantool_noise_objects_test
