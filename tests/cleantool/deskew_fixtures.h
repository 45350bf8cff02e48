// Shared pieces of the deskew tests: pages as pictures with a resolution, rows of stepped boxes,
// and the check that an allocation failing anywhere in Deskew leaves the page whole or fully
// rotated.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/heap/win32_heap.h"
#include "raster/cleantool/deskew.h"
#include "raster/picture/scratch_heap.h"
#include "raster/picture/tpicture.h"
#include "tests/cleantool/letter_page.h"
#include "tests/support/picture_model.h"
#include "tests/support/sanitizer_sample.h"

inline TPicture* PagePicture(const BitPicture& model, int dpi,
                             UniformTiles uniform = UniformTiles::AsMarkers) {
  TPicture* picture = MakePicture(model, uniform);
  picture->columnDpi = picture->rowDpi = float(dpi);
  return picture;
}

// What Deskew made of a page: the angle it applied (degrees), whether it answered the same
// picture, whether its measures disagreed, whether the two halves of the page did and, when read
// back, whether the page came back as it was.
struct Measured {
  double degrees;
  bool samePicture;
  bool measuresDisagreed;
  bool halvesDisagreed;
  bool unchanged;
};

inline Measured MeasurePage(const BitPicture& model, int dpi, bool readBack = false) {
  RastScratchScope scope;
  TPicture* picture = PagePicture(model, dpi);
  DeskewVerdict verdict;
  verdict.angle = -1;
  TPicture* answer = DeskewWithVerdict(picture, &verdict);
  EXPECT_NE(answer, nullptr);
  Measured measured{Degrees(verdict.angle), answer == picture, verdict.measuresDisagreed,
                    verdict.halvesDisagreed,
                    readBack && answer == picture && ReadPixels(picture) == model};
  if (answer != nullptr && answer != picture) FreeTPicture(answer);
  FreeTPicture(picture);
  return measured;
}

// Boxes of 24 x 30 pixels, 34 apart, each one pixel lower than the one before; or, for a column,
// of 30 x 24 pixels, 40 apart, each one pixel further right. Near-square boxes keep the page's
// orientation estimate horizontal.
inline void StairRow(BitPicture& page, std::uint32_t x, std::uint32_t y, int boxes, bool column) {
  for (int k = 0; k < boxes; ++k) {
    const std::uint32_t bx = column ? x + std::uint32_t(k) : x + 34 * std::uint32_t(k);
    const std::uint32_t by = column ? y + 40 * std::uint32_t(k) : y + std::uint32_t(k);
    for (std::uint32_t dy = 0; dy < (column ? 24u : 30u); ++dy)
      for (std::uint32_t dx = 0; dx < (column ? 30u : 24u); ++dx) page.set(bx + dx, by + dy, 1);
  }
}

// Fails every allocation of Deskew in turn (a sample of them under the sanitizers): each run
// answers NULL with angle 0 and the page as it was, or the page rotated exactly as a run without
// failures rotates it. Answers that run's angle.
inline double ExpectWholeOrFullyRotated(const BitPicture& page, int dpi) {
  TPicture* reference = PagePicture(page, dpi);
  double truth = 0;
  EXPECT_EQ(Deskew(reference, &truth), reference);
  const BitPicture rotated = ReadPixels(reference);
  FreeTPicture(reference);
  for (std::uint64_t n = 1;; ++n) {
    if (!FailsAllocationInSample(n)) continue;
    TPicture* picture = PagePicture(page, dpi);
    heapfault::FailNthAllocation(n);
    const std::uint64_t before = heapfault::AttemptedAllocations();
    double angle = -1;
    TPicture* answer = Deskew(picture, &angle);
    const std::uint64_t attempted = heapfault::AttemptedAllocations() - before;
    heapfault::FailNthAllocation(0);
    if (answer == nullptr) {
      EXPECT_EQ(angle, 0.0) << n;
      EXPECT_EQ(ReadPixels(picture), page) << n;
    } else {
      EXPECT_EQ(answer, picture) << n;
      EXPECT_EQ(angle, truth) << n;
      EXPECT_EQ(ReadPixels(picture), rotated) << n;
    }
    FreeTPicture(picture);
    if (attempted < n) break;
  }
  return truth;
}
