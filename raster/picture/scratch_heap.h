// The scratch heap of the raster core: one growable private heap that lives from the start of
// an outermost counted engine call until that call returns. Run lists, packed rows, run-list
// pictures, heap-less pools and file streams of one call are taken from it.
#pragma once

#include "platform/heap/win32_heap.h"

// Null between counted calls.
extern HANDLE RastScratchHeap;

// Raises the nesting count and creates the scratch heap when there is none. Answers 0 when the
// heap cannot be created; the count is raised all the same, so every enter is paired with a
// leave.
int RastEnterCountedCall();
// Lowers the nesting count; when it falls to 0 the scratch heap is destroyed.
void RastLeaveCountedCall();
int RastNestingCount();

// Holds a counted call open for the lifetime of the object: what code outside the engine (tests,
// tools, benchmarks) uses to get a live scratch heap.
class RastScratchScope {
 public:
  RastScratchScope() : ok_(RastEnterCountedCall() != 0) {}
  ~RastScratchScope() { RastLeaveCountedCall(); }
  RastScratchScope(const RastScratchScope&) = delete;
  RastScratchScope& operator=(const RastScratchScope&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};
