/*
 * Turns page rows into byte commands for two kinds of plotter, through two driver tables that
 * share the packing code. Opening checks the row width against the 16-bit fields of the commands,
 * then takes one packed-row state, which stays in outputState until the driver's free step. Each
 * row is packed into that state; one driver sends the bytes as they are, the other as run-length
 * pairs. The first failing write ends a step with its status.
 */
#include "raster/rio/driver_jdl.h"

#include <algorithm>
#include <cstdint>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

// The 4000E check counts whole bytes times 8, so the widest raster it accepts is 8191 bytes, or
// 65528 columns.
constexpr std::int32_t kLargest16 = 65535;
// Page sizes are given in tenths of an inch and are never below this.
constexpr std::int64_t kSmallestPageSize = 83;

// Rounds up to whole bytes: 9 columns take 2.
std::int32_t BytesPerRow(const RCB* rcb) { return (rcb->columns + 7) / 8; }

PackedRowState* StateOf(void* slot) { return static_cast<PackedRowState*>(slot); }

const std::uint8_t* PackRow(RCB* rcb, PackedRowState* state) {
  return rioPackOutputRow(rcb, state->packed, state->words);
}

int TakeState(RCB* rcb, void** slot) {
  return rioTakePackedRowState(rcb, slot, BitmapStringWords(rcb->columns), BytesPerRow(rcb));
}

// ---------------------------------------------------------------------------------------------
// Express (id 11)

int ExpressInit(RCB* rcb) {
  int result = rioStartDeviceOutput(rcb);
  if (result != 0) return result;
  // Each raster command gives its byte count in 16 bits.
  if (BytesPerRow(rcb) > kLargest16) return rioRecordStatus(rcb, kRioBadColumns);
  return TakeState(rcb, &rcb->outputState);
}

int ExpressWriteHeader(RCB* rcb) {
  static constexpr std::uint8_t kHeader[] = {0x1B, 0x0D, 0x50, 0x1B, 0x7A, 0x4D, 0x01};
  return rioWriteOutput(rcb, kHeader, sizeof kHeader);
}

int ExpressWriteRow(RCB* rcb) {
  PackedRowState* state = StateOf(rcb->outputState);
  const std::uint8_t* bytes = PackRow(rcb, state);
  // The count goes out low byte first: 300 bytes, 0x012C, are sent as 0x2C, 0x01. The width check
  // at opening keeps it within these two bytes.
  const std::uint8_t command[] = {0x1B, 0x67, 0x49, 0x01, std::uint8_t(state->bytes & 0xFF),
                                  std::uint8_t(state->bytes >> 8)};
  static constexpr std::uint8_t kRowEnd[] = {0x0D, 0x1B, 0x76};
  int result = rioWriteOutput(rcb, command, sizeof command);
  if (result == 0) result = rioWriteOutput(rcb, bytes, state->bytes);
  if (result == 0) result = rioWriteOutput(rcb, kRowEnd, sizeof kRowEnd);
  return result;
}

int ExpressFinishWrite(RCB* rcb) {
  static constexpr std::uint8_t kEnd[] = {0x1B, 0x19, 0x52};
  return rioWriteOutput(rcb, kEnd, sizeof kEnd);
}

int ExpressFree(RCB* rcb) {
  rioFreePackedRowState(&rcb->outputState);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// 4000E (id 28)

int Jdl4000Init(RCB* rcb) {
  int result = rioStartDeviceOutput(rcb);
  if (result != 0) return result;
  // The raster width in dots and the rows are 16-bit numbers.
  if (std::int64_t(BytesPerRow(rcb)) * 8 > kLargest16) return rioRecordStatus(rcb, kRioBadColumns);
  if (rcb->rows > kLargest16) return rioRecordStatus(rcb, kRioBadRows);
  // Taken last, so a page refused above leaves no state behind.
  return TakeState(rcb, &rcb->outputState);
}

// Tenths of an inch, with a little allowance, never below the smallest page.
std::int64_t PageSize(std::int32_t pixels, double resolution) {
  double inches = double(pixels) / rioDeviceResolution(resolution);
  // The integer part is taken after the allowance: 10 inches give 100.9 and so 100, while 8 inches
  // give 80 and are raised to 83.
  return std::max(rioIntegerPart((inches + 0.09) * 10), kSmallestPageSize);
}

int Jdl4000WriteHeader(RCB* rcb) {
  // The raster width is that of the packed row, padding included: 1001 columns fill 126 bytes and
  // are announced as 1008 dots. The page size further down uses the real column count.
  const std::uint32_t dots = std::uint32_t(BytesPerRow(rcb)) * 8;
  const std::uint32_t rows = std::uint32_t(rcb->rows);
  const std::uint8_t start[] = {0x1B, 0x2A, 0x40,                                    // ESC *@
                                0x1B, 0x2F, 0x40, 'J', 'D', 'R', 'L', ':',           // ESC /@JDRL:
                                0x1B, 0x2A, 0x48, std::uint8_t(dots), std::uint8_t(dots >> 8),
                                0x1B, 0x2A, 0x49, std::uint8_t(rows), std::uint8_t(rows >> 8),
                                0x1B, 0x2F, 0x41, '0', ',', '0', ','};              // ESC /A0,0,
  static constexpr std::uint8_t kEnd[] = {0x1B, 0x2A, 0x45, 0x01, 0x1B, 0x2A, 0x51};
  int result = rioWriteOutput(rcb, start, sizeof start);
  if (result == 0) {
    result = rioWriteOutputFormatted(
        rcb, "%lld,%lld:", static_cast<long long>(PageSize(rcb->columns, rcb->xResolution)),
        static_cast<long long>(PageSize(rcb->rows, rcb->yResolution)));
  }
  if (result == 0) result = rioWriteOutput(rcb, kEnd, sizeof kEnd);
  return result;
}

// Pairs {extra, byte}: the byte stands for extra + 1 equal bytes.
int Jdl4000WriteRow(RCB* rcb) {
  PackedRowState* state = StateOf(rcb->outputState);
  const std::uint8_t* bytes = PackRow(rcb, state);
  // Pairs fill the buffer two bytes at a time, so its size must stay even for the equality test
  // below to catch a full buffer.
  std::uint8_t out[512];
  std::int32_t used = 0;
  for (std::int32_t i = 0; i < state->bytes;) {
    std::int32_t extra = 0;
    // One pair covers at most 256 bytes, as extra must fit a byte: 300 equal bytes become {255,
    // byte} and {43, byte}. The bound on i keeps the comparison inside this row.
    while (extra < 255 && i + extra + 1 < state->bytes && bytes[i + extra + 1] == bytes[i]) {
      ++extra;
    }
    out[used++] = std::uint8_t(extra);
    out[used++] = bytes[i];
    i += extra + 1;
    if (used == std::int32_t(sizeof out)) {
      int result = rioWriteOutput(rcb, out, used);
      if (result != 0) return result;
      used = 0;
    }
  }
  return rioWriteOutput(rcb, out, used);
}

int Jdl4000FinishWrite(RCB* rcb) {
  static constexpr std::uint8_t kEnd[] = {0x1B, 0x2A, 0x5A};
  return rioWriteOutput(rcb, kEnd, sizeof kEnd);
}

int Jdl4000Free(RCB* rcb) {
  rioFreePackedRowState(&rcb->outputState);
  return 0;
}

}  // namespace

const RasterFormatDriver rioJdlExpressDriver = {
    ExpressInit,     rioNotImplemented, ExpressWriteHeader, rioAllocRowBuffer, rioNotImplemented,
    ExpressWriteRow, rioNotImplemented, rioNotImplemented,  rioNotImplemented, ExpressFinishWrite,
    ExpressFree,
};

const RasterFormatDriver rioJdl4000Driver = {
    Jdl4000Init,     rioNotImplemented, Jdl4000WriteHeader, rioAllocRowBuffer, rioNotImplemented,
    Jdl4000WriteRow, rioNotImplemented, rioNotImplemented,  rioNotImplemented, Jdl4000FinishWrite,
    Jdl4000Free,
};
