#include "raster/picture/scale_buffers.h"

#include "raster/picture/bitmap_string.h"
#include "raster/picture/block_pool.h"
#include "raster/picture/sline.h"
#include "raster/picture/scratch_heap.h"

namespace {

struct ScaleBuffers {
  std::uint32_t* sourceRow = nullptr;
  std::int64_t sourceRowCapacity = 0;
  ByteOffsetList* sourceList = nullptr;
  std::int64_t sourceListCapacity = 0;
  std::uint32_t* outputRow = nullptr;
  std::int64_t outputRowCapacity = 0;
  std::int32_t* runs[2] = {nullptr, nullptr};
  std::int64_t runsCapacity[2] = {0, 0};
};

ScaleBuffers buffers;

std::uint32_t* PackedRow(std::uint32_t*& row, std::int64_t& capacity, std::int32_t words) {
  if (row != nullptr && capacity >= words) return row;
  if (row != nullptr) FreeBitmapString(row);
  capacity = 0;
  row = AllocBitmapString(std::uint32_t(words > 0 ? words : 1));
  if (row != nullptr) capacity = words;
  return row;
}

}  // namespace

std::uint32_t* ScaleSourceRow(std::int32_t words) {
  return PackedRow(buffers.sourceRow, buffers.sourceRowCapacity, words);
}

std::uint32_t* ScaleOutputRow(std::int32_t words) {
  return PackedRow(buffers.outputRow, buffers.outputRowCapacity, words);
}

ByteOffsetList* ScaleSourceList(std::int32_t entries) {
  if (buffers.sourceList != nullptr && buffers.sourceListCapacity >= entries)
    return buffers.sourceList;
  if (buffers.sourceList != nullptr) HeapFree(RastScratchHeap, 0, buffers.sourceList);
  buffers.sourceListCapacity = 0;
  buffers.sourceList =
      static_cast<ByteOffsetList*>(ScratchAlloc(std::size_t(entries) * sizeof(ByteOffsetList)));
  if (buffers.sourceList != nullptr) buffers.sourceListCapacity = entries;
  return buffers.sourceList;
}

std::int32_t* ScaleRunList(int which, std::uint32_t width) {
  std::int32_t*& runs = buffers.runs[which];
  std::int64_t& capacity = buffers.runsCapacity[which];
  if (runs != nullptr && capacity >= std::int64_t(width)) return runs;
  if (runs != nullptr) free_sline(runs);
  capacity = 0;
  runs = alloc_sline(width);
  if (runs != nullptr) capacity = width;
  return runs;
}

void FreeScaleBuffers() {
  if (buffers.sourceRow != nullptr) FreeBitmapString(buffers.sourceRow);
  if (buffers.outputRow != nullptr) FreeBitmapString(buffers.outputRow);
  if (buffers.sourceList != nullptr) HeapFree(RastScratchHeap, 0, buffers.sourceList);
  for (std::int32_t* runs : buffers.runs)
    if (runs != nullptr) free_sline(runs);
  buffers = ScaleBuffers();
}
