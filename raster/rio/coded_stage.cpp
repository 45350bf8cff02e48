/*
 * Collects the bytes a Stream puts out in one growing memory block. Gather stands in for the
 * Stream's own write function and appends to the stage. For a tile or piece the caller codes into
 * the stream, settles the stage so that the buffered rest arrives, uses the bytes and their size,
 * then resets it.
 */
#include "raster/rio/coded_stage.h"

#include <algorithm>
#include <cstring>

#include "raster/rio/scratch_block.h"

namespace {

std::size_t Gather(const void* data, std::size_t size, std::size_t count, void* handle) {
  auto* stage = static_cast<CodedStage*>(handle);
  const std::size_t bytes = size * count;
  if (stage->failed) return 0;
  if (stage->size + bytes > stage->capacity) {
    // The larger value is needed because the first block grows from 0 and one write can exceed the
    // doubled size: capacity 4096 with 4000 used and 6000 arriving gives 10000.
    const std::size_t capacity = std::max(stage->capacity * 2, stage->size + bytes);
    auto* grown = static_cast<std::uint8_t*>(rioTake(capacity));
    if (grown == nullptr) {
      stage->failed = true;
      return 0;
    }
    if (stage->size > 0) std::memcpy(grown, stage->bytes, stage->size);
    rioGive(stage->bytes);
    stage->bytes = grown;
    stage->capacity = capacity;
  }
  std::memcpy(stage->bytes + stage->size, data, bytes);
  stage->size += bytes;
  return count;
}

}  // namespace

CodedStage* rioOpenCodedStage(std::FILE* file) {
  // Zeroing matters: rioCloseCodedStage tells from a null stream that there is nothing to close.
  auto* stage = static_cast<CodedStage*>(rioTakeZeroed(sizeof(CodedStage)));
  if (stage == nullptr) return nullptr;
  stage->stream = rioOpenStream(file, "w");
  if (stage->stream == nullptr || rioStreamSetWriteFunction(stage->stream, Gather, stage) == 0) {
    rioCloseCodedStage(stage);
    return nullptr;
  }
  return stage;
}

void rioCloseCodedStage(CodedStage* stage) {
  if (stage == nullptr) return;
  if (stage->stream != nullptr) {
    // Whatever is still buffered belongs to no tile.
    stage->stream->next = stage->stream->buffer;
    rioCloseStream(stage->stream);
  }
  rioGive(stage->bytes);
  rioGive(stage);
}

void rioResetCodedStage(CodedStage* stage) {
  // Unflushed bytes would otherwise open the next tile. The block stays for reuse, and so does a
  // set failed flag.
  stage->stream->next = stage->stream->buffer;
  stage->size = 0;
}

bool rioSettleCodedStage(CodedStage* stage) {
  // The flush runs Gather, so failed has to be tested after it.
  rioStreamFlush(stage->stream);
  return !stage->failed && stage->stream->ok != 0;
}
