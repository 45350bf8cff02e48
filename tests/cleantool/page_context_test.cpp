#include "raster/cleantool/page_context.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/heap/win32_heap.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace cleantool_page_context_test {

namespace {

TPicture* Page(std::uint32_t rows, std::uint32_t columns, float dpi, BitPicture* model) {
  std::mt19937 random(rows + columns);
  *model = BitPicture(rows, columns);
  for (int k = 0; k < 200; ++k) {
    const std::uint32_t x = random() % (columns - 12), y = random() % (rows - 12);
    for (std::uint32_t dy = 0; dy < 1 + random() % 10; ++dy)
      for (std::uint32_t dx = 0; dx < 1 + random() % 10; ++dx) model->set(x + dx, y + dy, 1);
  }
  TPicture* picture = MakePicture(*model);
  picture->columnDpi = picture->rowDpi = dpi;
  return picture;
}

TEST(PageContext, LandscapePageIsTransposedAndTurnedBack) {
  RastScratchScope scope;
  BitPicture model;
  TPicture* picture = Page(1100, 1400, 100, &model);  // 11 x 14 inches, landscape
  EXPECT_EQ(PageSizeClass(picture), 1);
  PageContext* context = PreparePage(picture, 0);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->transposed, 1);
  EXPECT_EQ(context->width, 1100);
  EXPECT_EQ(context->height, 1400);
  EXPECT_EQ(context->sizeClass, 1);
  EXPECT_EQ(context->thickStroke, 75);
  EXPECT_EQ(picture->rows, 1400u);
  FreePageContext(context);
  EXPECT_EQ(ReadPixels(picture), model);
  FreeTPicture(picture);
}

TEST(PageContext, SizesFromTheResolutionAndMode) {
  RastScratchScope scope;
  BitPicture model;
  TPicture* picture = Page(600, 500, 200, &model);
  struct Case {
    int mode;
    std::int32_t minimum;
    int analysisOnly, outsideOnly;
  };
  for (const Case& c : {Case{0, 6, 0, 0}, Case{1, 10, 0, 0}, Case{2, 6, 0, 1}, Case{4, 6, 1, 1},
                        Case{5, 6, 1, 1}}) {
    PageContext* context = PreparePage(picture, c.mode);
    ASSERT_NE(context, nullptr) << c.mode;
    EXPECT_EQ(context->minimumObjectSize, c.minimum) << c.mode;
    EXPECT_EQ(CleaningFlags().analysisOnly, c.analysisOnly) << c.mode;
    EXPECT_EQ(CleaningFlags().outsideOnly, c.outsideOnly) << c.mode;
    EXPECT_EQ(context->dpi, 200);
    EXPECT_EQ(context->smoothingRadius, 2);
    EXPECT_EQ(context->threeQuarterInch, 150);
    EXPECT_EQ(context->boxXmax, 499);
    EXPECT_EQ(context->boxYmax, 599);
    EXPECT_EQ(context->drawing->color, 1u);
    EXPECT_EQ(context->sets->next != nullptr, (c.mode & 4) == 0) << c.mode;
    EXPECT_GT(context->objectCount, 0);
    FreePageContext(context);
  }
  FreeTPicture(picture);
}

TEST(PageContext, FailedBuildReleasesWhatItMade) {
  RastScratchScope scope;
  BitPicture model;
  TPicture* picture = Page(1100, 1400, 100, &model);
  for (std::uint64_t n = 1;; ++n) {
    const std::uint64_t heaps = heapfault::LiveHeaps(), blocks = heapfault::LiveBlocks();
    heapfault::FailNthAllocation(n);
    const std::uint64_t before = heapfault::AttemptedAllocations();
    PageContext* context = PreparePage(picture, 0);
    const std::uint64_t attempted = heapfault::AttemptedAllocations() - before;
    heapfault::FailNthAllocation(0);
    if (context != nullptr) FreePageContext(context);
    EXPECT_EQ(heapfault::LiveHeaps(), heaps) << n;
    EXPECT_EQ(heapfault::LiveBlocks(), blocks) << n;
    EXPECT_EQ(picture->rows, 1100u) << n;
    if (attempted < n) break;
  }
  EXPECT_EQ(ReadPixels(picture), model);
  FreeTPicture(picture);
}

TEST(PageContext, LiftObjectMovesOneObject) {
  RastScratchScope scope;
  BitPicture model(40, 40);
  for (std::uint32_t x = 5; x < 15; ++x) model.set(x, 5, 1), model.set(x, 6, x % 2);
  model.set(30, 30, 1);
  TPicture* source = MakePicture(model);
  source->columnDpi = 300;
  TPicture* destination = AllocTPicture(40, 40);
  PageContext* context = NewPageContext(source, 0);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->objectCount, 2);
  ASSERT_EQ(LiftObject(destination, source, context->objectArray[0]), 1);
  BitPicture rest(40, 40);
  rest.set(30, 30, 1);
  EXPECT_EQ(ReadPixels(source), rest);
  EXPECT_EQ(ReadPixels(destination), AndNot(model, rest));
  ASSERT_EQ(LiftObject(nullptr, source, context->objectArray[1]), 1);
  EXPECT_EQ(ReadPixels(source).blackCount(), 0u);
  FreePageContext(context);
  FreeTPicture(source);
  FreeTPicture(destination);
}

}  // namespace

}  // namespace cleantool_page_context_test
