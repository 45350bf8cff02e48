/*
 * Joins the native header routines to the shared Group 3 row coder in one driver table.
 */
#include "raster/rio/driver_g3.h"

#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g3.h"
#include "raster/rio/native_header.h"

namespace {

int Init(RCB* rcb) {
  int result = rioInitNativeHeader(rcb);
  // Only a writer has its coder restarted, and only once the header set-up has succeeded.
  if (result == 0 && rcb->writeOpen != 0) ccittRestartWriter(rcb->outputCoder);
  return result;
}

int WriteHeader(RCB* rcb) {
  CoderState* coder = rcb->outputCoder;
  coder->kValue = 1;
  coder->byteAligned = 1;
  coder->reverseBits = 1;
  return rioWriteNativeHeader(rcb);
}

}  // namespace

const RasterFormatDriver rioNativeG3Driver = {
    Init,           rioReadNativeHeader, WriteHeader,       rioG3AllocRows,
    rioG3DecodeRow, rioG3EncodeRow,      rioNotImplemented, rioNotImplemented,
    rioNothingToDo, rioG3EndPage,        rioG3Free,
};
