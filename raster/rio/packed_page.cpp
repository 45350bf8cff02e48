/*
 * Holds one packed bitmap row per reading control block and turns it into a run list. The start
 * function stores the reader in inputState, where the other functions find it; for each row a
 * driver clears the packed row, fills it and delivers it.
 */
#include "raster/rio/packed_page.h"

#include "raster/picture/bitmap_string.h"
#include "raster/picture/sline.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

int rioStartPackedPageReader(RCB* rcb, std::int32_t compression) {
  auto* reader = static_cast<PackedPageReader*>(rioTakeZeroed(sizeof(PackedPageReader)));
  if (reader == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  // 33 columns take 5 bytes; the sum is made in 64 bits because columns may be near INT_MAX.
  reader->bytes = std::int32_t((std::int64_t(rcb->columns) + 7) / 8);
  reader->words = BitmapStringWords(rcb->columns);
  reader->compression = compression;
  reader->row = AllocBitmapString(std::uint32_t(reader->words));
  if (reader->row == nullptr && reader->words > 0) {
    rioGive(reader);
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  rcb->inputState = reader;
  return 0;
}

PackedPageReader* rioPackedPageReader(RCB* rcb) {
  return static_cast<PackedPageReader*>(rcb->inputState);
}

void rioClearPackedRow(PackedPageReader* reader) { FillBitmapString(reader->row, reader->words, 0); }

int rioDeliverPackedRow(RCB* rcb) {
  // With no columns, columns - 1 would wrap to the largest unsigned value.
  if (rcb->columns == 0) {
    rcb->row[0] = rcb->row[1] = kSlineEnd;
    return 0;
  }
  BitmapStringToSline(rioPackedPageReader(rcb)->row, rcb->row, 0, std::uint32_t(rcb->columns - 1));
  return 0;
}

// Does nothing when no reader was started or it is freed already.
int rioFreePackedPageReader(RCB* rcb) {
  if (PackedPageReader* reader = rioPackedPageReader(rcb)) {
    if (reader->row != nullptr) FreeBitmapString(reader->row);
    rioGive(reader);
    rcb->inputState = nullptr;
  }
  return 0;
}
