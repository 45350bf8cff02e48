/*
 * Joins the native header routines to the shared Group 4 row coder in one driver table; opening
 * for output also restarts the coder once the header set-up has succeeded.
 */
#include "raster/rio/driver_g4.h"

#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/native_header.h"

namespace {

int Init(RCB* rcb) {
  int result = rioInitNativeHeader(rcb);
  if (result == 0 && rcb->writeOpen != 0) ccittRestartWriter(rcb->outputCoder);
  return result;
}

}  // namespace

const RasterFormatDriver rioNativeG4Driver = {
    Init,           rioReadNativeHeader, rioWriteNativeHeader, rioG4AllocRows,
    rioG4DecodeRow, rioG4EncodeRow,      rioNotImplemented,    rioNotImplemented,
    rioNothingToDo, rioG4EndPage,        rioG4Free,
};
