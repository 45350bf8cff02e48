// The per-direction coder record of an open raster page: the native header's coder settings and
// the bit-level state the CCITT coders keep between rows. One zeroed record per direction.
#pragma once

#include <cstdint>

#include "raster/picture/sline.h"

struct CoderState {
  // Run-length writer: the last record of a row is held back so the finish can mark the page end.
  std::int32_t pendingRecordSet;
  std::uint32_t pendingRecord;  // last column in the high half, length with flags in the low half
  std::int32_t pageEnded;       // run-length reader: the page-end record was read
  std::int32_t kValue;
  std::uint32_t byteAligned;  // coded rows after the first begin on a byte boundary
  std::uint32_t bitAccumulator;
  std::uint32_t reverseBits;  // coded bytes are stored least significant bit first
  std::int16_t bitPosition;   // next free bit of bitAccumulator, 31 = empty word
  std::uint8_t currentByte;
  std::uint8_t lookaheadByte;
  std::int32_t counter;        // consecutive end-of-line codes seen
  std::uint32_t runWindow;     // coded bits, next bit in bit 31
  std::int32_t runWindowUsed;  // bits at the low end of runWindow that hold no data
  std::uint32_t noEol;         // rows carry no end-of-line codes
  // Group 4 reading through a control block: the row just decoded and the reference row exactly
  // as coded (scratch heap), apart from the rows handed to the caller, which lose their empty
  // runs. Null until the first row.
  sline* codedRow;
  sline* codedReference;
};
