#include "raster/picture/sline.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/heap/win32_heap.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"

std::int32_t* alloc_sline(std::uint32_t width) {
  if (width > std::uint32_t(std::numeric_limits<std::int32_t>::max())) {
    RastFail(9, "alloc_sline");
    return nullptr;
  }
  // Room for width / 2 rounded up runs, the end pair and the value merge_sline writes after it.
  std::size_t values = std::size_t(width) + 5;
  auto* list = static_cast<std::int32_t*>(HeapAlloc(RastScratchHeap, 0, values * sizeof(std::int32_t)));
  if (list == nullptr) RastFail(1, "alloc_sline");
  return list;
}

void free_sline(std::int32_t* list) {
  if (list != nullptr) HeapFree(RastScratchHeap, 0, list);
}

void translate_sline(std::int32_t* list, std::int32_t dx) {
  // Wrapping addition: callers keep the values in range; overflow must not be undefined.
  for (; list[0] != kSlineEnd; list += 2) {
    list[0] = std::int32_t(std::uint32_t(list[0]) + std::uint32_t(dx));
    list[1] = std::int32_t(std::uint32_t(list[1]) + std::uint32_t(dx));
  }
}

namespace {

// v x factor / 32768 rounded down, in 64 bits so that enlarging wide rows does not wrap; a
// result beyond the value range saturates.
std::int32_t ScaleValue(std::int32_t v, std::uint32_t factor) {
  std::int64_t scaled = (std::int64_t(v) * std::int64_t(factor)) >> 15;
  if (scaled > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (scaled < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(scaled);
}

}  // namespace

void scale_sline(std::int32_t* list, std::uint32_t factor) {
  for (; list[0] != kSlineEnd; list += 2) {
    list[0] = ScaleValue(list[0], factor);
    list[1] = ScaleValue(list[1], factor);
  }
}

void scale_clip_sline(const std::int32_t* source, std::int32_t* destination, double scale,
                      double offset, std::int32_t width) {
  // Halves round up: a value is kept below the width exactly when value + 0.5 is, so the range
  // tests are made in doubles and only values below the width are converted.
  const double limit = double(width);
  for (; source[0] != kSlineEnd; source += 2) {
    double fs = double(source[0]) * scale - offset;
    double es = double(source[1]) * scale - offset;
    if (!(es > 0.0)) continue;  // left of the output (or not a number)
    double f = fs > 0.0 ? std::trunc(fs + 0.5) : 0.0;
    if (!(f < limit)) break;
    double e = std::trunc(es + 0.5);
    if (!(e < limit)) {
      *destination++ = std::int32_t(f);
      *destination++ = width;
      break;
    }
    *destination++ = std::int32_t(f);
    *destination++ = std::int32_t(e);
  }
  destination[0] = kSlineEnd;
  destination[1] = kSlineEnd;
}

void copy_sline(const std::int32_t* source, std::int32_t* destination) {
  for (; source[0] != kSlineEnd; source += 2, destination += 2) {
    destination[0] = source[0];
    destination[1] = source[1];
  }
  destination[0] = kSlineEnd;
  destination[1] = kSlineEnd;
}

void merge_sline(const std::int32_t* source, std::int32_t* destination) {
  // The output never runs ahead of the input, so source and destination may be one list: each
  // run is read before anything is written over it.
  std::int32_t currentEnd = -1;
  bool open = false;
  for (; source[0] != kSlineEnd; source += 2) {
    std::int32_t first = source[0];
    std::int32_t end = source[1];
    if (first > currentEnd) {
      if (open) *destination++ = currentEnd;
      *destination++ = first;
      open = true;
      currentEnd = first == end ? first + 1 : end;
    } else if (end > currentEnd) {
      currentEnd = end;
    }
  }
  destination[0] = currentEnd;
  destination[1] = kSlineEnd;
  destination[2] = kSlineEnd;
}
