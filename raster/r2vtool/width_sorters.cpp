/*
 * Reduces eight line widths in place to their distinct values, positive ones ascending, with -1
 * filling the tail. The sorting wrappers share one routine and differ only in what it logs for a
 * negative width.
 */
#include <algorithm>

#include "raster/cr2vlib/error_log.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/r2vtool/recognition_drivers.h"

namespace {

constexpr const char* kCadSource = "cr2vlib\\source\\vrcadr2v";
constexpr const char* kMapDriverSource = "cr2vlib\\source\\vrmapr2v";
constexpr const char* kMapRunSource = "r2vtool\\source\\rastmap";

}  // namespace

void SortLineWidthClasses(std::int32_t widths[8], const char* source, int line,
                          const char* message) {
  constexpr int kCount = 8;
  std::int32_t work[kCount];
  for (int i = 0; i < kCount; ++i) {
    work[i] = widths[i];
    // A negative width is logged, then marked -1 so that the selection skips it like a used one.
    if (work[i] < 0) {
      Err_Log(source, line, kErrFatal, kErrCodeInternal, message, nullptr, 0);
      work[i] = -1;
    }
  }
  std::int32_t sorted[kCount];
  int count = 0;
  // Zero is taken only once it is the first width left: 5, 0, 3 gives 3, 5, 0.
  for (int round = 0; round < kCount; ++round) {
    int pick = -1;
    for (int i = 0; i < kCount; ++i) {
      if (work[i] < 0) continue;
      // The first width left, then any later smaller positive width.
      if (pick < 0 || (work[i] > 0 && work[i] < work[pick])) pick = i;
    }
    if (pick < 0) break;
    const std::int32_t value = work[pick];
    if (count == 0 || sorted[count - 1] != value) sorted[count++] = value;
    // The strict comparison picks a value's first occurrence, so its duplicates all lie later.
    for (int i = pick; i < kCount; ++i) {
      if (work[i] == value) work[i] = -1;
    }
  }
  for (int i = 0; i < kCount; ++i) widths[i] = i < count ? sorted[i] : -1;
}

void SortCadLineWidths(std::int32_t widths[8]) {
  SortLineWidthClasses(widths, kCadSource, 253, "vrCadR2v - Invalid Line Width");
}

void vrSortMapLineWidths(std::int32_t widths[8]) {
  SortLineWidthClasses(widths, kMapDriverSource, 206, "vrMapR2v - Invalid Line Width");
}

void SortMapLineWidths(std::int32_t widths[8]) {
  SortLineWidthClasses(widths, kMapRunSource, 103, "vrMapR2v - Invalid Line Width");
}

// Pixels 1, 4, 2, 4, 7, 0, 3, 3 give 2, 3, 4, 7 and four -1s.
void MapWidthClassesFromPixels(const int pixels[8], std::int32_t classes[8]) {
  // A class below 2 pixels would catch every thin stroke.
  for (int i = 0; i < 8; ++i) classes[i] = std::max(pixels[i], 2);
  SortMapLineWidths(classes);
}
