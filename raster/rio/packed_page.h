// Reading pages whose rows arrive as packed bytes (leftmost pixel in the most significant bit,
// 1 black): one packed row per control block, filled by the driver and handed on as a run list.
#pragma once

#include <cstdint>

#include "raster/rio/rcb.h"

struct PackedPageReader {
  std::uint32_t* row;        // the packed row, whole 32-bit words
  std::int32_t words;
  std::int32_t bytes;        // bytes of a row: (columns + 7) / 8
  std::int32_t compression;  // the format's coding of the rows
};

// Gives the reading control block its packed row for `columns`; -3 when memory runs out. A page
// has a single input driver, so the reader lives in the input side's driver slot.
int rioStartPackedPageReader(RCB* rcb, std::int32_t compression);
PackedPageReader* rioPackedPageReader(RCB* rcb);
// Clears the packed row for the next row's bytes.
void rioClearPackedRow(PackedPageReader* reader);
// Hands the packed row on as `row`, the runs of columns 0 to columns - 1; answers 0.
int rioDeliverPackedRow(RCB* rcb);
// The free operation of these readers; answers 0.
int rioFreePackedPageReader(RCB* rcb);
