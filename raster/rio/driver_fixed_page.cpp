/*
 * Reads a page whose size the file does not state: two bytes at offset 839 choose between two
 * built-in sizes, and the rows then come as packed bytes through the shared packed-page reader.
 * Writing is refused in Init.
 */
#include "raster/rio/driver_fixed_page.h"

#include "raster/rio/packed_page.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

constexpr int kFixedPageFormat = 30;
constexpr int kMarkAt = 839;

struct PageSize {
  std::int32_t columns;
  std::int32_t rows;
  std::int32_t dataAt;
};

constexpr PageSize kLargePage = {6976, 4524, 869};
constexpr PageSize kSmallPage = {6736, 4500, 839};

int Init(RCB* rcb) {
  if (rcb->writeOpen != 0 && rcb->outputFormat == kFixedPageFormat) {
    return rioRecordStatus(rcb, kRioNotImplemented);
  }
  return 0;
}

int ReadHeader(RCB* rcb) {
  Stream* stream = rcb->inputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, kMarkAt) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  // A file too short to hold the mark is the small page.
  std::uint8_t mark[2] = {};
  rioStreamRead(mark, 2, stream);
  // The small page has its first row where the mark would be, so the two bytes read may already be
  // pixels. The seek below therefore goes back to 839 for it, or on to 869 for the large page.
  const PageSize& page = mark[0] == 0xFF && mark[1] == 0xFF ? kLargePage : kSmallPage;
  rcb->columns = page.columns;
  rcb->rows = page.rows;
  if (rioStreamSeek(stream, page.dataAt) != 0) return rioRecordStatus(rcb, kRioStreamError);
  return rioStartPackedPageReader(rcb, 0);
}

int ReadRow(RCB* rcb) {
  if (rcb->rowsRead >= rcb->rows) return rioRecordStatus(rcb, kRioEndOfPage);
  PackedPageReader* reader = rioPackedPageReader(rcb);
  // Cleared first, since a short read would otherwise leave bytes of the row before.
  rioClearPackedRow(reader);
  // Missing data leaves the rest of the page white.
  rioStreamRead(reader->row, reader->bytes, rcb->inputStream);
  return rioDeliverPackedRow(rcb);
}

}  // namespace

const RasterFormatDriver rioFixedPageDriver = {
    Init,    ReadHeader,        rioNotImplemented, rioAllocRowBuffer,
    ReadRow, rioNotImplemented, rioNotImplemented, rioNotImplemented,
    rioNotImplemented, rioNotImplemented, rioFreePackedPageReader,
};
