/*
 * Joins the TIFF reader and writer into one driver. A conversion may have both directions open on
 * one control block, so Init tests each direction on its own, and Free releases both states before
 * checking the row count.
 */
#include "raster/rio/driver_tiff.h"

#include "raster/rio/ccitt_page.h"
#include "raster/rio/driver_tiff_reader.h"
#include "raster/rio/driver_tiff_writer.h"
#include "raster/rio/tiff_replace.h"

namespace {

int Init(RCB* rcb) {
  if (rcb->writeOpen != 0 && rioIsTiffFormat(rcb->outputFormat)) {
    int result = rioTiffInitWrite(rcb);
    if (result != 0) return result;
  }
  if (rcb->readOpen != 0 && rioIsTiffFormat(rcb->inputFormat)) return rioTiffInitRead(rcb);
  return 0;
}

// Frees both states, then checks the rows moved against the page's rows.
int Free(RCB* rcb) {
  rioTiffFreeStates(rcb);
  return rioCheckCodedRowCount(rcb);
}

}  // namespace

const RasterFormatDriver rioTiffDriver = {
    Init,
    rioTiffReadHeader,
    rioTiffWriteHeader,
    rioTiffAllocRows,
    rioTiffReadRow,
    rioTiffWriteRow,
    rioNotImplemented,
    rioNotImplemented,
    rioNothingToDo,
    rioTiffFinish,
    Free,
};

// The ids must match the entries that point to rioTiffDriver in the driver table; an id missing
// here would get no state from Init.
bool rioIsTiffFormat(int format) {
  return format == 10 || format == 15 || format == 17 || format == 22 || format == 23 ||
         format == 27;
}

void rioTiffFreeStates(RCB* rcb) {
  if (auto* writer = static_cast<TiffState*>(rcb->outputState)) {
    rioTiffCloseExisting(rcb, writer);
    rioTiffFreeWriteState(writer);
  }
  rioTiffFreeReadState(static_cast<TiffState*>(rcb->inputState));
  // Cleared because a failed header read already frees the states and Free comes here again.
  rcb->outputState = nullptr;
  rcb->inputState = nullptr;
}
