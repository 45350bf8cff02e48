#include "fuzz/cr2vlib_grab_input.h"

#include <cstdio>
#include <vector>

#include "raster/cr2vlib/object_grab.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/scratch_heap.h"

namespace {

bool ObjectIsConsistent(const VrGrabObject* object) {
  std::int64_t pixels = 0;
  for (const VrGrabStrand* strand = object->first_strand; strand; strand = strand->next) {
    if (strand->first_row < object->first_row || strand->last_row > object->last_row ||
        strand->first_row > strand->last_row)
      return false;
    const VrRunBlock* block = strand->first_block;
    for (std::int32_t row = strand->first_row, i = 0; row <= strand->last_row; ++row, ++i) {
      if (i == kVrRunsPerBlock) {
        block = block->next;
        i = 0;
      }
      if (!block) return false;
      const VrRun& run = block->runs[i];
      if (run.length <= 0 || run.first < object->first_column ||
          run.first + run.length - 1 > object->last_column)
        return false;
      pixels += run.length;
    }
  }
  return pixels == object->pixel_count;
}

}  // namespace

int GrabRasterFileInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!file) return 0;
  int result = 0;
  if (JOV_initOGMMPool()) {
    RastScratchScope scope;
    if (VrGrabList* list = VrGrabRasterFile(file, 0)) {
      std::int32_t count = 0;
      for (const VrGrabObject* object = list->first_object; object; object = object->next, ++count)
        if (!ObjectIsConsistent(object)) result = 1;
      if (count != list->object_count) result = 1;
      VrFreeObjectList(list->first_object);
      VrFreeGrabList(list);
    }
  }
  JOV_destroyOGMMPool();
  std::fclose(file);
  return result;
}
