#include "raster/rio/rcb.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "raster/rio/driver_table.h"
#include "raster/rio/formats.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

int SetStatusOut(int* status, int code) {
  if (status != nullptr) *status = code;
  return code;
}

// Runs the free operation of the driver of one side with only that side's record in view, so
// that no driver ever frees the other side's record. A control block without a driver on the
// other side keeps that record in view: a writer may use the idle input side for itself.
int FreeSide(RCB* rcb, bool input) {
  const bool otherDriven = input ? rcb->outputFormat != 0 : rcb->inputFormat != 0;
  void** other = input ? &rcb->outputState : &rcb->inputState;
  void* hidden = otherDriven ? *other : nullptr;
  if (otherDriven) *other = nullptr;
  int result = rioFormatDriver(input ? rcb->inputFormat : rcb->outputFormat).free(rcb);
  if (otherDriven) *other = hidden;
  return result;
}

// Frees what the drivers of an open that failed had made already.
void FreeStartedDrivers(RCB* rcb) {
  if (rcb->outputState != nullptr && rcb->outputFormat != 0) FreeSide(rcb, false);
  if (rcb->inputState != nullptr && rcb->inputFormat != 0) FreeSide(rcb, true);
}

// Frees the control block and answers null with the code in status out. An extension block a
// reader made was never handed out, so it goes too.
RCB* FailOpen(RCB* rcb, int* status, int code) {
  FreeStartedDrivers(rcb);
  if (rcb->readOpen != 0 && rcb->writeOpen == 0) {
    std::free(rcb->extension);
    rcb->extension = nullptr;
  }
  rioFreeRCB(rcb);
  SetStatusOut(status, code);
  return nullptr;
}

int StartInput(RCB* rcb, int format) {
  if (format == 0) {
    int detectStatus = 0;
    format = rioDetectFormat(rcb, &detectStatus);
    if (format == 0) return detectStatus;
  }
  rcb->inputFormat = format;
  const RasterFormatDriver& driver = rioFormatDriver(format);
  int result = driver.init(rcb);
  if (result == 0) result = driver.readHeader(rcb);
  if (result == 0) result = driver.allocateRows(rcb);
  return result;
}

int StartOutput(RCB* rcb, int format) {
  const RasterFormatDriver& driver = rioFormatDriver(format);
  int result = driver.init(rcb);
  if (result == 0) result = driver.allocateRows(rcb);
  return result;
}

void AttachStreams(RCB* rcb, Stream* input, Stream* output) {
  rcb->inputStream = input;
  rcb->outputStream = output;
  rcb->readOpen = (input != nullptr && input->writing == 0) ? 1 : 0;
  rcb->writeOpen = (output != nullptr && output->writing != 0) ? 1 : 0;
}

}  // namespace

int rioRecordStatus(RCB* rcb, int code) {
  if (rcb->status == 0) rcb->status = code;
  return code;
}

int rioRecordWarning(RCB* rcb, int code) {
  if (rcb->warningStatus == 0) rcb->warningStatus = code;
  return code;
}

RCB* rioAllocRCB(int* status) {
  RCB* rcb = static_cast<RCB*>(rioTakeZeroed(sizeof(RCB)));
  if (rcb == nullptr) {
    SetStatusOut(status, kRioNoMemory);
    return nullptr;
  }
  rcb->columns = INT_MAX;
  rcb->rows = INT_MAX;
  std::memcpy(rcb->magic, "JOV ", 4);
  rcb->nativeTag = 126;
  SetStatusOut(status, 0);
  return rcb;
}

void rioFreeRCB(RCB* rcb) {
  if (rcb == nullptr) return;
  rioFreeRowBuffers(rcb);
  for (CoderState* coder : {rcb->inputCoder, rcb->outputCoder}) {
    if (coder == nullptr) continue;
    rioGive(coder->codedRow);
    rioGive(coder->codedReference);
    rioGive(coder);
  }
  rioGive(rcb->lookAhead);
  // Only a conversion owns its extension block: a reader hands it over, a writer borrows it.
  if (rcb->readOpen != 0 && rcb->writeOpen != 0) std::free(rcb->extension);
  rioGive(rcb);
}

RCB* rioOpenRasterInput(Stream* stream, int format, int* status, RioInputPageCallback callback) {
  if (format < 0 || format > kRioLastFormat) {
    SetStatusOut(status, kRioUnknownFormat);
    return nullptr;
  }
  RCB* rcb = rioAllocRCB(status);
  if (rcb == nullptr) return nullptr;
  rcb->inputPageCallback = callback;
  // A write Stream given here is no input: it counts only for the open flags.
  bool reading = stream != nullptr && stream->writing == 0;
  AttachStreams(rcb, reading ? stream : nullptr, reading ? nullptr : stream);
  if (!reading) return FailOpen(rcb, status, kRioStreamNotOpen);
  int result = StartInput(rcb, format);
  if (result != 0) return FailOpen(rcb, status, result);
  SetStatusOut(status, 0);
  return rcb;
}

RCB* rioOpenRasterOutput(Stream* stream, int columns, int rows, int format, int* status,
                         RioOutputPageCallback callback) {
  RCB* rcb = rioAllocRCB(status);
  if (rcb == nullptr) return nullptr;
  rcb->outputPageCallback = callback;
  bool writing = stream != nullptr && stream->writing != 0;
  AttachStreams(rcb, writing ? nullptr : stream, writing ? stream : nullptr);
  if (!writing) return FailOpen(rcb, status, kRioStreamNotOpen);
  if (columns < 0) return FailOpen(rcb, status, kRioBadColumns);
  rcb->columns = columns;
  if (rows < 0) return FailOpen(rcb, status, kRioBadRows);
  rcb->rows = rows;
  if (format < 1 || format > kRioLastFormat) return FailOpen(rcb, status, kRioUnknownFormat);
  rcb->outputFormat = format;
  int result = StartOutput(rcb, format);
  if (result != 0) return FailOpen(rcb, status, result);
  SetStatusOut(status, 0);
  return rcb;
}

RCB* rioOpenRasterConvert(Stream* input, int inputFormat, Stream* output, int outputFormat,
                          int* status) {
  if (inputFormat < 0 || inputFormat > kRioLastFormat) {
    SetStatusOut(status, kRioUnknownFormat);
    return nullptr;
  }
  RCB* rcb = rioAllocRCB(status);
  if (rcb == nullptr) return nullptr;
  if (input == nullptr || input->writing != 0 || output == nullptr || output->writing == 0) {
    return FailOpen(rcb, status, kRioStreamNotOpen);
  }
  AttachStreams(rcb, input, output);
  int result = StartInput(rcb, inputFormat);
  if (result != 0) return FailOpen(rcb, status, result);
  if (outputFormat < 1 || outputFormat > kRioLastFormat) {
    return FailOpen(rcb, status, kRioUnknownFormat);
  }
  rcb->outputFormat = outputFormat;
  result = StartOutput(rcb, outputFormat);
  if (result != 0) return FailOpen(rcb, status, result);
  SetStatusOut(status, 0);
  return rcb;
}

sline* rioReadRasterSline(RCB* rcb) {
  if (rcb == nullptr) return nullptr;
  if (rcb->inputFormat == 0) {
    rioRecordStatus(rcb, kRioUnknownFormat);
    return nullptr;
  }
  if (rcb->readOpen == 0) {
    rioRecordStatus(rcb, kRioWrongMode);
    return nullptr;
  }
  int result = rioFormatDriver(rcb->inputFormat).readRow(rcb);
  if (result == 0 && rcb->row == nullptr) result = kRioInternalError;
  if (result == 0) {
    // A page never delivers more rows than its header announced.
    if (rcb->rowsRead >= rcb->rows) {
      rioRecordStatus(rcb, kRioBadRows);
      return nullptr;
    }
    // Whatever the driver decoded, the caller gets only runs inside the page, in order.
    if (!rioSlineIsWellFormed(rcb->row, rcb->columns, rioRowBufferValues(rcb))) {
      rioClipRasterSline(rcb->row, rcb->columns);
      rioRecordWarning(rcb, kRioBadData);
    }
    ++rcb->rowsRead;
    return rcb->row;
  }
  if (result == kRioEndOfPage) {
    if (rcb->rowsRead < rcb->rows) {
      rioClearStatus(rcb);
      rcb->status = kRioBadRows;
    }
    return nullptr;
  }
  rioRecordStatus(rcb, result);
  return nullptr;
}

int rioWriteRasterSline(RCB* rcb) {
  if (rcb == nullptr) return kRioNotOpen;
  if (rcb->writeOpen == 0) return rioRecordStatus(rcb, kRioWrongMode);
  if (rcb->outputFormat == 0) return rioRecordStatus(rcb, kRioUnknownFormat);
  const RasterFormatDriver& driver = rioFormatDriver(rcb->outputFormat);
  int result = 0;
  if (rcb->headerWritten == 0) {
    result = driver.writeHeader(rcb);
    rcb->headerWritten = 1;
  }
  if (result == 0) result = driver.writeRow(rcb);
  ++rcb->rowsWritten;
  if (result != 0) rioRecordStatus(rcb, result);
  return result;
}

int rioSwapRasterSline(RCB* rcb) {
  if (rcb == nullptr) return kRioNotOpen;
  if (rcb->rowBufferCount == 2) {
    sline* row = rcb->row;
    rcb->row = rcb->referenceRow;
    rcb->referenceRow = row;
  }
  return 0;
}

int rioCloseRaster(RCB* rcb) {
  if (rcb == nullptr) return kRioNotOpen;
  int result = 0;
  if (rcb->writeOpen != 0 && rcb->outputFormat != 0) {
    int finished = rioFormatDriver(rcb->outputFormat).finishWrite(rcb);
    result = FreeSide(rcb, false);
    // A page whose trailer could not be written is a failed write, whatever the free says.
    if (result == 0) result = finished;
  }
  if (rcb->readOpen != 0 && rcb->inputFormat != 0) {
    int freed = FreeSide(rcb, true);
    if (result == 0) result = freed;
  }
  rioFreeRCB(rcb);
  return result;
}
