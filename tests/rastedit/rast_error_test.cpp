#include <gtest/gtest.h>

#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace rastedit_rast_error_test {

TEST(RastLastError, FailReportsThenStoresAndSuccessLeavesIt) {
  rastClearLastError();
  ErrorCapture capture;
  EXPECT_EQ(RastFail(9, "alloc_sline"), 0);
  EXPECT_EQ(rastGetLastError(), 9);
  EXPECT_TRUE(capture.reported(9, "alloc_sline"));
  EXPECT_EQ(rastTestLastError(9), 1);
  EXPECT_EQ(rastTestLastError(0), 0);
  // The hook alone never touches the last error.
  EXPECT_EQ(rastReportError(1, "x"), 1);
  EXPECT_EQ(rastGetLastError(), 9);
  rastClearLastError();
  EXPECT_EQ(rastTestLastError(0), 1);
}

TEST(RastScratchHeap, LivesFromOutermostEnterToOutermostLeave) {
  ASSERT_EQ(RastScratchHeap, nullptr);
  std::uint64_t heapsBefore = heapfault::LiveHeaps();
  {
    RastScratchScope outer;
    ASSERT_TRUE(outer.ok());
    HANDLE heap = RastScratchHeap;
    ASSERT_NE(heap, nullptr);
    void* held = HeapAlloc(RastScratchHeap, 0, 100);
    {
      RastScratchScope inner;
      EXPECT_EQ(RastScratchHeap, heap);  // nested calls share the outer call's heap
      EXPECT_EQ(RastNestingCount(), 2);
    }
    // The inner call's end must not destroy what the outer call still holds.
    EXPECT_EQ(RastScratchHeap, heap);
    EXPECT_EQ(HeapFree(RastScratchHeap, 0, held), 1);
  }
  EXPECT_EQ(RastScratchHeap, nullptr);
  EXPECT_EQ(RastNestingCount(), 0);
  EXPECT_EQ(heapfault::LiveHeaps(), heapsBefore);
}

TEST(RastScratchHeap, FailedCreationStillPairsEnterAndLeave) {
  heapfault::FailNthAllocation(1);
  {
    RastScratchScope scope;
    EXPECT_FALSE(scope.ok());
    EXPECT_EQ(RastScratchHeap, nullptr);
    EXPECT_EQ(RastNestingCount(), 1);
  }
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(RastNestingCount(), 0);
  RastScratchScope again;
  EXPECT_TRUE(again.ok());
}

}  // namespace rastedit_rast_error_test
