// A page drawn by a test, opened as a cleaning page record with its cell grid, and small drawing
// helpers for the page-analysis tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/cleantool/object_sets.h"
#include "raster/cleantool/page_context.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

inline void FillBox(BitPicture& page, int x0, int y0, int x1, int y1) {
  for (int y = std::max(y0, 0); y <= std::min(y1, int(page.rows) - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, int(page.columns) - 1); ++x)
      page.set(std::uint32_t(x), std::uint32_t(y), 1);
}

// A page record over a drawn picture; the grid is built on request, as the cleaner does after
// the active area has been measured.
class OpenPage {
 public:
  OpenPage(const BitPicture& model, int dpi, int mode = 0) {
    picture_ = MakePicture(model);
    picture_->columnDpi = picture_->rowDpi = float(dpi);
    context_ = PreparePage(picture_, mode);
  }
  ~OpenPage() {
    if (context_ != nullptr) FreePageContext(context_);
    FreeTPicture(picture_);
  }
  OpenPage(const OpenPage&) = delete;
  OpenPage& operator=(const OpenPage&) = delete;

  PageContext* context() const { return context_; }
  TPicture* picture() const { return picture_; }

  bool BuildGrid() {
    return BuildCellGrid(context_->sets, 0, 0, 0x7fffffff, &context_->grid) != 0;
  }
  // The smallest level-0 object whose box holds the point; null when none does.
  scObject* ObjectAt(int x, int y) const {
    scObject* found = nullptr;
    for (std::int32_t i = 0; i < context_->objectCount; ++i) {
      scObject* o = context_->objectArray[i];
      if (x < o->xmin || x > o->xmax || y < o->ymin || y > o->ymax) continue;
      if (found == nullptr || std::int64_t(o->width) * o->height < std::int64_t(found->width) * found->height) found = o;
    }
    return found;
  }
  int Mark(int x, int y) const {
    const scObject* o = ObjectAt(x, y);
    return o != nullptr ? o->mark : -1;
  }

 private:
  TPicture* picture_ = nullptr;
  PageContext* context_ = nullptr;
};
