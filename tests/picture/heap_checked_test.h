// A test fixture that fails a test which leaves a private heap alive or fault injection switched
// on: every picture and pool a test makes must be released, also on its failure paths.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/heap/win32_heap.h"
#include "raster/picture/rast_error.h"

class HeapCheckedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    heapsBefore_ = heapfault::LiveHeaps();
    rastClearLastError();
  }
  void TearDown() override {
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(heapfault::LiveHeaps(), heapsBefore_) << "a private heap outlived the test";
  }

 private:
  std::uint64_t heapsBefore_ = 0;
};

// Runs step with the n-th heap creation or allocation from now failing (1 = the first). Answers
// whether the step got as far as that allocation, that is whether a failure was injected.
template <typename Step>
bool RunWithNthAllocationFailing(std::uint64_t n, Step&& step) {
  heapfault::FailNthAllocation(n);
  step();
  bool injected = heapfault::AttemptedAllocations() >= n;
  heapfault::FailNthAllocation(0);
  return injected;
}
