/*
 * Shared page steps of the coded formats: the coder records are set up first, the header and
 * stream checks serve the writing, and the row count is judged at the end.
 */
#include "raster/rio/ccitt_page.h"

#include "raster/rio/ccitt_bits.h"
#include "raster/rio/driver_table.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

int rioCheckOutputStream(RCB* rcb) {
  if (rcb->outputStream->ok == 0) return rioRecordStatus(rcb, kRioStreamError);
  return 0;
}

int rioCheckCodedRowCount(RCB* rcb) {
  // A side counts only while open with a nonzero format; 90 of 100 rows warns on either side but
  // fails only the writer.
  bool readMismatch = rcb->readOpen != 0 && rcb->inputFormat != 0 && rcb->rowsRead != rcb->rows;
  bool writeMismatch =
      rcb->writeOpen != 0 && rcb->outputFormat != 0 && rcb->rowsWritten != rcb->rows;
  if (readMismatch || writeMismatch) rioRecordWarning(rcb, kRioBadRows);
  if (writeMismatch) return rioRecordStatus(rcb, kRioBadRows);
  return 0;
}

int rioEnsureHeaderWritten(RCB* rcb) {
  if (rcb->headerWritten != 0) return 0;
  // Set before the driver runs, so after a failed header a second call answers 0 without retrying.
  rcb->headerWritten = 1;
  int result = rioFormatDriver(rcb->outputFormat).writeHeader(rcb);
  if (result != 0) rioRecordStatus(rcb, result);
  return result;
}

int rioTakeCodedPageCoders(RCB* rcb, int format) {
  auto take = [](CoderState** coder) {
    // A record already present is kept, not replaced or zeroed again.
    if (*coder == nullptr) *coder = static_cast<CoderState*>(rioTakeZeroed(sizeof(CoderState)));
    return *coder != nullptr;
  };
  if (rcb->readOpen != 0 && rcb->inputFormat == format && !take(&rcb->inputCoder)) {
    return kRioNoMemory;
  }
  if (rcb->writeOpen != 0 && rcb->outputFormat == format) {
    if (!take(&rcb->outputCoder)) return kRioNoMemory;
    ccittRestartWriter(rcb->outputCoder);
  }
  return 0;
}
