// A Stream whose bytes gather in memory, so that a coded tile or piece can be measured before it
// goes to the file: the tiled formats keep it when its size fits their tables and store the
// rows packed otherwise, without ever writing bytes they later have to take back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/rio/stream.h"

struct CodedStage {
  Stream* stream;  // code into this one
  std::uint8_t* bytes;
  std::size_t size;
  std::size_t capacity;
  bool failed;  // memory ran out: the staged bytes are incomplete
};

// `file` only satisfies the Stream: nothing is written to it. Null when memory runs out.
CodedStage* rioOpenCodedStage(std::FILE* file);
void rioCloseCodedStage(CodedStage* stage);
// Empties the stage for the next tile or piece.
void rioResetCodedStage(CodedStage* stage);
// Moves what the Stream still buffers into `bytes`; false when memory ran out.
bool rioSettleCodedStage(CodedStage* stage);
