#include "raster/rio/driver_hpgl2.h"

#include <cstdint>

#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

constexpr std::int64_t kPlotterUnits = 1016;  // per inch
constexpr double kMillimetresPerInch = 25.4;

// The writer's position: one file of this format is written at a time.
struct StrokeState {
  std::int64_t lastStrokedRow;
  std::int64_t penColumn;
};
StrokeState strokes;

void ResetStrokes() { strokes = {0, 0}; }

// A value in the base-32 number code of 7-bit PE: z = 2v (v >= 0) or 2|v| + 1, written least
// significant digit first, every digit but the last as 63 + digit, the last as 95 + digit.
char* PutNumber(char* at, std::int64_t value) {
  std::uint64_t z = value >= 0 ? std::uint64_t(value) * 2 : std::uint64_t(-value) * 2 + 1;
  while (z >= 32) {
    *at++ = char(63 + z % 32);
    z /= 32;
  }
  *at++ = char(95 + z);
  return at;
}

int Init(RCB* rcb) {
  ResetStrokes();
  return rioStartDeviceOutput(rcb);
}

int WriteHeader(RCB* rcb) {
  const double across = rioDeviceResolution(rcb->xResolution);
  const double down = rioDeviceResolution(rcb->yResolution);
  const std::int64_t length =
      rioIntegerPart(double((std::int64_t(rcb->rows) - 1) * kPlotterUnits) / down);
  const std::int64_t width =
      rioIntegerPart(double((std::int64_t(rcb->columns) - 1) * kPlotterUnits) / across);
  // The plot runs along the longer side: its size and the rows or columns x is scaled over.
  const std::int64_t plot = width > length ? width : length;
  const std::int64_t scaled = width > length ? rcb->columns : rcb->rows;
  const double penWidth = kMillimetresPerInch / down + 0.005;
  int result = rioWriteOutputFormatted(
      rcb, "%c%%-1BBPINPS%lld,%lldNP2IP%lld,%lld,%lld,%lld;SC%lld,%lld,%lld,%lld;PW%1.2fSP1PE7<=",
      0x1B, static_cast<long long>(plot), static_cast<long long>(width), 0LL, 0LL,
      static_cast<long long>(plot), static_cast<long long>(width), 0LL,
      static_cast<long long>(scaled), 0LL, static_cast<long long>(rcb->columns), penWidth);
  ResetStrokes();
  // The absolute pen-up move to (0, 0) that the flags of the PE instruction ask for.
  return result != 0 ? result : rioWriteOutputText(rcb, "__");
}

int WriteRow(RCB* rcb) {
  const std::int64_t rowIndex = rcb->rowsWritten;
  std::int64_t rowsDown = rowIndex - strokes.lastStrokedRow;
  for (const sline* run = rioOutputRow(rcb); run[0] != kSlineEnd; run += 2) {
    // Pen up, the relative move to the run's first column, the relative stroke along it.
    char text[64];
    char* at = text;
    *at++ = '<';
    at = PutNumber(at, rowsDown);
    at = PutNumber(at, run[0] - strokes.penColumn);
    at = PutNumber(at, 0);
    at = PutNumber(at, std::int64_t(run[1]) - run[0]);
    strokes.penColumn = run[1];
    rowsDown = 0;
    int result = rioWriteOutput(rcb, text, std::int32_t(at - text));
    if (result != 0) return result;
  }
  if (rowsDown == 0) strokes.lastStrokedRow = rowIndex;
  return 0;
}

int FinishWrite(RCB* rcb) { return rioWriteOutputText(rcb, ";PUSP0PG;"); }

}  // namespace

const RasterFormatDriver rioHpgl2Driver = {
    Init,     rioNotImplemented, WriteHeader,       rioAllocRowBuffer, rioNotImplemented,
    WriteRow, rioNotImplemented, rioNotImplemented, rioNotImplemented, FinishWrite,
    rioNothingToDo,
};
