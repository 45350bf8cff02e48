// The polyline and window-object selections when memory runs out at any allocation: they either
// succeed with the full result or answer 0 with the last error 1 (out of memory), so that a
// caller can tell a shortage from finding nothing; no pixel of the source is ever lost.
#include <gtest/gtest.h>

#include "raster/rastedit/rast_drawing.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_selection.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_selection_out_of_memory_test {

namespace {

class SelectionOutOfMemory : public HeapCheckedTest {
 protected:
  // A comb of 150 teeth on a bar (one row of it holds more runs than a pool chunk has room
  // for), a small box and a large one.
  static BitPicture Fixture() {
    BitPicture p(200, 400);
    for (std::uint32_t x = 20; x < 320; x += 2)
      for (std::uint32_t y = 20; y < 60; ++y) p.set(x, y, 1);
    for (std::uint32_t x = 20; x < 320; ++x) p.set(x, 60, 1);
    for (std::uint32_t y = 100; y < 110; ++y)
      for (std::uint32_t x = 30; x < 45; ++x) p.set(x, y, 1);
    for (std::uint32_t y = 120; y < 180; ++y)
      for (std::uint32_t x = 200; x < 300; ++x) p.set(x, y, 1);
    return p;
  }

  RastScratchScope scratch_;
  GraphicsContext black_{1, 0, 1};
  geoBox all_{0, 0, 399, 199};
};

TEST_F(SelectionOutOfMemory, EveryShortageIsReported) {
  const BitPicture source = Fixture();
  // The polyline crosses the comb's teeth and the large box.
  geoPoint path[3] = {{10, 40}, {330, 40}, {250, 150}};
  geoPolyline polyline{};
  polyline.count = 3;
  polyline.vertices = path;
  const struct {
    const char* name;
    bool moves;  // the selection takes the objects out of the source
    int (*select)(TPicture* source, TPicture* target, const geoPolyline* line,
                  const geoBox* window, const GraphicsContext* context);
  } cases[] = {
      {"polyline", true, rastSelectObjectPolyLines},
      {"window objects", false,
       [](TPicture* s, TPicture* t, const geoPolyline*, const geoBox* w, const GraphicsContext*) {
         return rastSelectWindowObjects(s, t, w, 1, 5, 20, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitPicture expectedTarget, expectedSource;
    {
      TPicture* s = MakePicture(source);
      TPicture* t = rastAllocRegisterImage(s);
      ASSERT_EQ(c.select(s, t, &polyline, &all_, &black_), 1);
      expectedTarget = ReadPixels(t);
      expectedSource = ReadPixels(s);
      rastFreeImage(s);
      rastFreeImage(t);
    }
    ASSERT_GT(expectedTarget.blackCount(), 0u);
    int shortages = 0;
    for (std::uint64_t n = 1; n < 10000; ++n) {
      TPicture* s = MakePicture(source);
      TPicture* t = rastAllocRegisterImage(s);
      ASSERT_NE(t, nullptr);
      rastClearLastError();
      int answer = -1;
      const bool injected = RunWithNthAllocationFailing(
          n, [&] { answer = c.select(s, t, &polyline, &all_, &black_); });
      const BitPicture target = ReadPixels(t);
      const BitPicture after = ReadPixels(s);
      const int error = rastGetLastError();
      rastFreeImage(s);
      rastFreeImage(t);
      if (answer == 1) {
        EXPECT_EQ(target, expectedTarget) << "allocation " << n;
        EXPECT_EQ(after, expectedSource) << "allocation " << n;
      } else {
        ++shortages;
        EXPECT_EQ(answer, 0) << "allocation " << n;
        EXPECT_EQ(error, 1) << "allocation " << n << ": a shortage answered as nothing found";
        if (c.moves) {
          EXPECT_EQ(AndNot(source, Or(after, target)).blackCount(), 0u) << "allocation " << n;
        } else {
          EXPECT_EQ(after, source) << "allocation " << n;
        }
      }
      if (!injected) break;
    }
    EXPECT_GT(shortages, 0);
  }
}

}  // namespace

}  // namespace rastedit_selection_out_of_memory_test
