#include "raster/cleantool/text_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/heap/win32_heap.h"
#include "raster/cleantool/object_sets.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/despeckle_pages.h"
#include "tests/support/sanitizer_sample.h"

namespace cleantool_text_rows_test {

namespace {

// The passes that row building needs before it: orientation and the cell grid of level 0.
PageContext* PageReadyForRows(TPicture* picture, int mode = 0) {
  PageContext* context = PreparePage(picture, mode);
  if (context == nullptr) return nullptr;
  ObjectSetOrientation(context->sets, 0);
  if (BuildCellGrid(context->sets, 0, 1, std::max(context->boxXmax, context->boxYmax), &context->grid) == 0) {
    FreePageContext(context);
    return nullptr;
  }
  return context;
}

TPicture* Picture(const BitPicture& model, int dpi) {
  TPicture* picture = MakePicture(model);
  picture->columnDpi = picture->rowDpi = float(dpi);
  return picture;
}

// Row boxes in page coordinates.
std::vector<TruthBox> RowBoxes(const PageContext* context) {
  std::vector<TruthBox> boxes;
  for (std::int32_t i = 0; i < context->rowCount; ++i) {
    const TextRow* r = context->rowArray[i];
    boxes.push_back(r->swapped ? TruthBox{r->ymin, r->xmin, r->ymax, r->xmax}
                               : TruthBox{r->xmin, r->ymin, r->xmax, r->ymax});
  }
  return boxes;
}

BitPicture Transposed(const BitPicture& page) {
  BitPicture t(page.columns, page.rows);
  for (std::uint32_t y = 0; y < page.rows; ++y)
    for (std::uint32_t x = 0; x < page.columns; ++x) t.set(y, x, page.at(x, y));
  return t;
}

TEST(TextRows, RowsMatchTheLinesOfSyntheticPages) {
  for (int dpi : {200, 300, 400}) {
    RastScratchScope scope;
    SyntheticPageOptions options;
    options.dpi = dpi;
    const SyntheticPage page = MakeSyntheticPage(options);
    TPicture* picture = Picture(page.page, dpi);
    PageContext* context = PageReadyForRows(picture);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(BuildTextRows(context), 1);
    const RowMatch m = MatchRows(RowBoxes(context), page.lines);
    std::printf("[rows %d dpi] found %d truth %d matched %d F1 %.3f mean IoU %.3f\n", dpi, m.found,
                m.truth, m.matched, m.f1, m.meanIou);
    EXPECT_GE(m.f1, 0.95) << dpi;
    for (std::int32_t i = 0; i < context->rowCount; ++i) {
      const TextRow* r = context->rowArray[i];
      EXPECT_EQ(r->swapped, 0);
      EXPECT_GT(r->textheight, 0);
      EXPECT_LE(r->ymin, r->topline);
      EXPECT_LT(r->topline, r->baseline);
      for (const scObject* o = r->members; o != nullptr; o = o->next) EXPECT_EQ(o->mark, kClassKept);
    }
    FreePageContext(context);
    FreeTPicture(picture);
  }
}

TEST(TextRows, VerticalTextIsStoredTransposed) {
  RastScratchScope scope;
  SyntheticPageOptions options;
  options.heightInches = 8.5;  // stays below the landscape transposition's size class
  options.widthInches = 8.5;
  options.lines = 12;
  const SyntheticPage page = MakeSyntheticPage(options);
  TPicture* picture = Picture(Transposed(page.page), 300);
  PageContext* context = PageReadyForRows(picture);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(BuildTextRows(context), 1);
  std::vector<TruthBox> truth;
  for (const TruthBox& b : page.lines) truth.push_back(TruthBox{b.ymin, b.xmin, b.ymax, b.xmax});
  const RowMatch m = MatchRows(RowBoxes(context), truth);
  std::printf("[vertical rows] found %d truth %d F1 %.3f mean IoU %.3f\n", m.found, m.truth, m.f1, m.meanIou);
  EXPECT_GE(m.f1, 0.95);
  for (std::int32_t i = 0; i < context->rowCount; ++i) {
    const TextRow* r = context->rowArray[i];
    EXPECT_EQ(r->swapped, 1);
    EXPECT_EQ(r->horizontal, 0u);
    for (const scObject* o = r->members; o != nullptr; o = o->next) EXPECT_EQ(o->orientation, 1);
  }
  FreePageContext(context);
  FreeTPicture(picture);
}

TEST(TextRows, StatisticsAndMaskLevelFollowTheResolution) {
  struct Case {
    int dpi;
    std::int32_t level;
    std::int32_t charHeight;  // -1: only reported
  };
  // The body height is capped at 20 pixels whatever the resolution; 400 dpi still reduces by 8.
  for (const Case c : {Case{200, 3, -1}, Case{300, 3, -1}, Case{400, 3, 20}, Case{401, 4, 20}}) {
    RastScratchScope scope;
    SyntheticPageOptions options;
    options.dpi = c.dpi;
    options.lines = 10;
    const SyntheticPage page = MakeSyntheticPage(options);
    TPicture* picture = Picture(page.page, c.dpi);
    PageContext* context = PageReadyForRows(picture);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(BuildTextRows(context), 1);
    ASSERT_NE(context->rowMaskSets, nullptr);
    EXPECT_EQ(context->rowMaskSets->level, c.level) << c.dpi;
    ASSERT_NE(context->rowMaskSets->next, nullptr);
    EXPECT_EQ(context->rowMaskSets->next->level, c.level + 1);
    EXPECT_EQ(context->rowMaskSets->picture, nullptr);
    const std::int32_t* s = context->rowStatistics;
    std::printf("[statistics %d dpi] d %d D %d t %d\n", c.dpi, s[kCharHeight], s[kBigHeight], s[kCharHigh] - s[kCharHeight]);
    if (c.charHeight >= 0) {
      EXPECT_EQ(s[kCharHeight], c.charHeight) << c.dpi;
    }
    EXPECT_LE(s[kCharHeight], 20);
    EXPECT_EQ(s[kCharLow], s[kCharHeight] - (s[kCharHigh] - s[kCharHeight]));
    EXPECT_GE(s[kBigHeight], 3 * s[kCharHeight]);
    EXPECT_EQ(s[kThirdHeight], s[kCharHeight] / 3);
    EXPECT_EQ(s[kHalfHeight], s[kCharHeight] / 2);
    FreePageContext(context);
    FreeTPicture(picture);
  }
}

TEST(TextRows, PagesWithoutTextSizedObjectsHaveNoRows) {
  RastScratchScope scope;
  BitPicture model(900, 900);
  synthetic::Fill(model, 100, 100, 101, 101);
  synthetic::Fill(model, 500, 300, 502, 302);
  TPicture* picture = Picture(model, 300);
  PageContext* context = PageReadyForRows(picture);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(BuildTextRows(context), 1);
  EXPECT_EQ(context->rowCount, 0);
  EXPECT_EQ(context->rows, nullptr);
  FreePageContext(context);
  FreeTPicture(picture);
}

// Two words on one line: one row each when the gap is beyond the reach, one row otherwise.
TEST(TextRows, WordsFartherApartThanTheReachStaySeparate) {
  struct Case {
    int gap;
    int rows;
  };
  // At 300 dpi with 30-pixel letters the reach is min(60, 42) = 42.
  for (const Case c : {Case{30, 1}, Case{80, 2}}) {
    RastScratchScope scope;
    BitPicture model(900, 1500);
    int x = 200;
    for (int word = 0; word < 2; ++word) {
      for (int letter = 0; letter < 5; ++letter, x += 26) synthetic::Fill(model, x, 400, x + 19, 429);
      x += c.gap - 6;
    }
    TPicture* picture = Picture(model, 300);
    PageContext* context = PageReadyForRows(picture);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(BuildTextRows(context), 1);
    EXPECT_EQ(context->rowCount, c.rows) << c.gap;
    FreePageContext(context);
    FreeTPicture(picture);
  }
}

// Single marks beside rows: a lone letter still makes a row (the trace across finds only itself,
// so the row keeps the record of that trace and the orientation along x); a bracket taller than
// 3.5 letters next to a row is marked too large and never joins it.
TEST(TextRows, LoneLettersAndTallBrackets) {
  RastScratchScope scope;
  BitPicture model(900, 1500);
  synthetic::Fill(model, 700, 200, 729, 223);  // the lone letter, wider than high: seeded along x
  for (int letter = 0, x = 200; letter < 12; ++letter, x += 26) synthetic::Fill(model, x, 500, x + 19, 529);
  synthetic::Fill(model, 514, 440, 517, 600);  // a bracket 161 high, 2 pixels after the last letter
  TPicture* picture = Picture(model, 300);
  PageContext* context = PageReadyForRows(picture);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(BuildTextRows(context), 1);
  ASSERT_EQ(context->rowCount, 2);
  const TextRow* lone = nullptr;
  const TextRow* line = nullptr;
  for (std::int32_t i = 0; i < 2; ++i) (context->rowArray[i]->xmin == 700 ? lone : line) = context->rowArray[i];
  ASSERT_NE(lone, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(lone->horizontal, 1u);
  EXPECT_EQ(lone->nmembers, 1);
  EXPECT_EQ(lone->swapped, 0);
  EXPECT_EQ(lone->ymax, 223);
  EXPECT_EQ(line->nmembers, 12);
  EXPECT_LT(line->xmax, 514);
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    const scObject* o = context->objectArray[i];
    if (o->xmin == 514) {
      EXPECT_EQ(o->mark, kClassLarge);
    }
  }
  FreePageContext(context);
  FreeTPicture(picture);
}

// Completing a row: a positive target stretches or shrinks it evenly about its middle, clamped to
// the page box (its x range for a transposed row); objects overlapping the new box join it.
TEST(TextRows, CompletingARowFitsItToTheTarget) {
  struct Case {
    bool vertical;
    std::int32_t target;
    std::int32_t ymin, ymax;  // row coordinates after completion
  };
  // The letters span 500..529 across the row, 30 high; the page is 900 x 1500 (transposed rows
  // clamp to the page's columns, 0..899 along their y).
  for (const Case c : {Case{false, 20, 505, 524}, Case{false, 50, 490, 539}, Case{true, 1200, 0, 899}}) {
    RastScratchScope scope;
    BitPicture model(900, 1500);
    for (int letter = 0, x = 200; letter < 12; ++letter, x += 26) synthetic::Fill(model, x, 500, x + 19, 529);
    TPicture* picture = Picture(c.vertical ? Transposed(model) : model, 300);
    PageContext* context = PageReadyForRows(picture);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(BuildTextRows(context), 1);
    ASSERT_EQ(context->rowCount, 1);
    TextRow* row = context->rowArray[0];
    ASSERT_EQ(row->swapped, c.vertical ? 1 : 0);
    ASSERT_EQ(CompleteRow(context, row, c.target), 1);
    EXPECT_EQ(row->fitcode, 3);
    EXPECT_EQ(row->ymin, c.ymin) << c.target;
    EXPECT_EQ(row->ymax, c.ymax) << c.target;
    FreePageContext(context);
    FreeTPicture(picture);
  }
}

TEST(TextRows, MemoryShortageAnswersZeroAndLeavesNothingBehind) {
  SyntheticPageOptions options;
  options.lines = 3;
  const SyntheticPage page = MakeSyntheticPage(options);
  int failures = 0;
  for (std::uint64_t n = 1;; n += 1) {
    if (!FailsAllocationInSample(n)) continue;
    RastScratchScope scope;
    TPicture* picture = Picture(page.page, 300);
    const std::uint64_t heaps = heapfault::LiveHeaps();
    PageContext* context = PageReadyForRows(picture);
    ASSERT_NE(context, nullptr);
    heapfault::FailNthAllocation(n);
    const int answer = BuildTextRows(context);
    const bool hit = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    failures += answer == 0;
    if (!hit) {
      EXPECT_EQ(answer, 1);
    }
    FreePageContext(context);
    // Everything the rows took goes with the page context; the picture is never touched.
    EXPECT_EQ(heapfault::LiveHeaps(), heaps) << n;
    EXPECT_EQ(ReadPixels(picture), page.page) << n;
    FreeTPicture(picture);
    if (!hit) break;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace

}  // namespace cleantool_text_rows_test
