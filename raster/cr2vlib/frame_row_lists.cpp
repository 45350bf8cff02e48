#include "raster/cr2vlib/frame_row_lists.h"

#include "raster/picture/ogmm.h"

FrameRowBuffers::FrameRowBuffers(FrameRowRun (*storage)[kStaticRowListEntries],
                                 const VrFrame* frame) {
  std::uint32_t entries = std::uint32_t(frame->lastColumn) - frame->firstColumn + 2;
  if (entries <= std::uint32_t(kStaticRowListEntries)) {
    for (int k = 0; k < 3; ++k) lists_[k] = storage[k];
    return;
  }
  held_ = true;
  for (FrameRowRun*& list : lists_) {
    list = static_cast<FrameRowRun*>(JOV_allocOGMM(entries * sizeof(FrameRowRun)));
  }
}

FrameRowBuffers::~FrameRowBuffers() { Release(); }

void FrameRowBuffers::Release() {
  if (!held_) return;
  for (FrameRowRun*& list : lists_) {
    if (list != nullptr) JOV_freeOGMM(list);
    list = nullptr;
  }
  held_ = false;
}
