// The format driver table: one row of eleven operations per format id 0 to 35. Each operation
// takes the control block and answers a status code (0 = success).
#pragma once

#include "raster/rio/rcb.h"

using RasterFormatOperation = int (*)(RCB* rcb);

struct RasterFormatDriver {
  RasterFormatOperation init;         // check the direction, allocate state, clamp the page size
  RasterFormatOperation readHeader;   // consume the look-ahead, read the header
  RasterFormatOperation writeHeader;  // called with the first row written
  RasterFormatOperation allocateRows;
  RasterFormatOperation readRow;  // 0 a row, -1 the end of the page, else an error
  RasterFormatOperation writeRow;
  RasterFormatOperation spare6;
  RasterFormatOperation spare7;
  RasterFormatOperation spare8;
  RasterFormatOperation finishWrite;  // the trailer; failures go to the status
  RasterFormatOperation free;         // the driver's private state
};

// The row of a format id; ids outside 0 to 35 get the row whose every operation refuses.
const RasterFormatDriver& rioFormatDriver(int format);

// Shared operations: an operation a driver does not have (-16, recorded), and one with nothing
// to do (0).
int rioNotImplemented(RCB* rcb);
int rioNothingToDo(RCB* rcb);
