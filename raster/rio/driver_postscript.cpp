#include "raster/rio/driver_postscript.h"

#include <cstdint>

#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

// 16 inches at 300 units per inch.
constexpr std::int32_t kMostRows = 4800;

int Init(RCB* rcb) {
  int result = rioStartDeviceOutput(rcb);
  if (result != 0) return result;
  // A taller page cannot be drawn whole; it is refused rather than cut.
  if (rcb->rows > kMostRows) return rioRecordStatus(rcb, kRioBadRows);
  return 0;
}

int WriteHeader(RCB* rcb) {
  return rioWriteOutputFormatted(
      rcb,
      "%%!PS-Adobe-2.0\n"
      "%%%%Creator: jovrast raster file library\n"
      "%%%%EndComments\n"
      "%%%% %d %d rows x cols\n"
      "%%%% %lld %lld x y\n"
      "%%%% %d %d xe ye\n"
      "0.24 0.24 scale\n"
      "/y %d def\n"
      "/n { stroke newpath /y y 1 sub def 0 y moveto } def\n"
      "/l { 0 rmoveto 0 rlineto } def\n"
      "%f %f translate\n"
      "newpath 0 y moveto\n",
      rcb->rows, rcb->columns, static_cast<long long>(rioIntegerPart(rcb->xResolution)),
      static_cast<long long>(rioIntegerPart(rcb->yResolution)), rcb->xe, rcb->ye, rcb->rows, 75.0,
      75.0);
}

// One line per row: for each run its length and the gap from the pen, then "n" to go one row
// down. The pen starts a row at column 0 and ends each run at the run's end, so every segment
// covers exactly the run's columns.
int WriteRow(RCB* rcb) {
  if (rcb->rowsWritten >= kMostRows) return rioRecordStatus(rcb, kRioBadRows);
  std::int64_t pen = 0;
  for (const sline* run = rioOutputRow(rcb); run[0] != kSlineEnd; run += 2) {
    int result = rioWriteOutputFormatted(rcb, "%lld %lld l ",
                                         static_cast<long long>(run[1] - run[0]),
                                         static_cast<long long>(run[0] - pen));
    if (result != 0) return result;
    pen = run[1];
  }
  return rioWriteOutputText(rcb, "n\n");
}

int FinishWrite(RCB* rcb) { return rioWriteOutputText(rcb, "stroke showpage\n"); }

}  // namespace

const RasterFormatDriver rioPostScriptDriver = {
    Init,     rioNotImplemented, WriteHeader,       rioAllocRowBuffer, rioNotImplemented,
    WriteRow, rioNotImplemented, rioNotImplemented, rioNotImplemented, FinishWrite,
    rioNothingToDo,
};
