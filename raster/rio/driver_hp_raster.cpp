#include "raster/rio/driver_hp_raster.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

// ESC is kept apart from the letters after it, which a hexadecimal escape would swallow.
#define ESC "\x1b"

namespace {

// Plotter units per inch.
constexpr std::int64_t kPlotterUnits = 1016;

std::int32_t BytesPerRow(const RCB* rcb) { return (rcb->columns + 7) / 8; }

// ---------------------------------------------------------------------------------------------
// RTL and NovaJET

// The record and its encoding buffer are one block.
struct RtlState {
  std::uint8_t* start;
  std::uint8_t* at;
};

RtlState* RtlOf(RCB* rcb) { return static_cast<RtlState*>(rcb->outputState); }

int RtlInit(RCB* rcb) {
  int result = rioStartDeviceOutput(rcb);
  if (result != 0) return result;
  // Method 1 never needs more than a pair per packed byte.
  std::size_t bufferBytes = 2 * std::size_t(BytesPerRow(rcb));
  auto* state = static_cast<RtlState*>(rioTake(sizeof(RtlState) + bufferBytes));
  if (state == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  state->start = reinterpret_cast<std::uint8_t*>(state + 1);
  state->at = state->start;
  rcb->outputState = state;
  return 0;
}

std::int64_t RasterResolution(const RCB* rcb) {
  return rioIntegerPart(rioDeviceResolution(rcb->xResolution) + 0.5);
}

int WriteAll(RCB* rcb, std::initializer_list<const char*> texts) {
  for (const char* text : texts) {
    int result = rioWriteOutputText(rcb, text);
    if (result != 0) return result;
  }
  return 0;
}

// The raster commands both headers share after their start.
int WriteRasterSetup(RCB* rcb, bool withPalette) {
  int result = rioWriteDeviceCommand(rcb, ESC "*r#S", rcb->columns);
  if (result == 0) result = rioWriteDeviceCommand(rcb, ESC "*t#R", RasterResolution(rcb));
  // The palette command goes out exactly as devices in use have always received it.
  if (result == 0 && withPalette) result = rioWriteOutputText(rcb, ESC "v0a0b0c1I");
  if (result == 0) result = rioWriteOutputText(rcb, ESC "*b1M");
  return result;
}

int RtlWriteHeader(RCB* rcb) {
  if (rcb->outputFormat == kRioFormatNovaJet) {
    int result = rioWriteOutputText(rcb, ESC "E");
    return result != 0 ? result : WriteRasterSetup(rcb, false);
  }
  // The plot size in plotter units: the width, and the length when the picture is longer than
  // it is wide in inches, else one unit more than the width.
  const double across = rioDeviceResolution(rcb->xResolution);
  const double down = rioDeviceResolution(rcb->yResolution);
  const std::int64_t columnsSpan = std::int64_t(rcb->columns) - 1;
  const std::int64_t rowsSpan = std::int64_t(rcb->rows) - 1;
  const std::int64_t width = rioIntegerPart(double(columnsSpan * kPlotterUnits) / across);
  const std::int64_t length = double(rowsSpan) / down > double(columnsSpan) / across
                                  ? rioIntegerPart(double(rowsSpan * kPlotterUnits) / down)
                                  : width + 1;
  int result = WriteAll(rcb, {ESC "E", ESC "%0B", "BP5,1;"});
  if (result == 0) {
    result = rioWriteOutputFormatted(rcb, "PS%lld,%lld;", static_cast<long long>(length),
                                     static_cast<long long>(width));
  }
  if (result == 0) result = WriteAll(rcb, {"PUPA0,0;", ESC "%1A", ESC "&a1N"});
  if (result == 0) result = WriteRasterSetup(rcb, true);
  if (result == 0) result = rioWriteOutputText(rcb, ESC "*r1A");
  return result;
}

// Run-length method 1: pairs {count - 1, byte}, the byte standing for count equal bytes of the
// packed row. Whole white and whole black bytes are gathered; a byte that holds a run's edge is
// written alone. White bytes after the last black pixel are left out.
class Method1Encoder {
 public:
  explicit Method1Encoder(std::uint8_t* out) : at_(out) {}

  std::uint8_t* Encode(const sline* row) {
    std::int64_t lastEnd = -1;
    for (; row[0] != kSlineEnd; row += 2) {
      PlaceStart(row[0]);
      PlaceEnd(row[1]);
      lastEnd = row[1];
    }
    if (lastEnd > 0 && lastEnd % 8 != 0) Pair(0, pending_);
    return at_;
  }

 private:
  void Pair(std::uint8_t countLessOne, std::uint8_t byte) {
    *at_++ = countLessOne;
    *at_++ = byte;
  }

  void Repeat(std::int64_t count, std::uint8_t byte) {
    while (count > 0) {
      std::int64_t k = std::min<std::int64_t>(count, 255);
      Pair(std::uint8_t(k - 1), byte);
      count -= k;
    }
  }

  // Moves the pending byte to the one holding column, with `whole` the byte that fills the gap.
  void Advance(std::int64_t column, std::uint8_t whole) {
    std::int64_t between = (column - lastColumn_ - 1) / 8;
    if (between > 0 && pending_ == whole) {
      Repeat(between + 1, whole);
    } else {
      Pair(0, pending_);
      Repeat(between, whole);
    }
    lastColumn_ = column / 8 * 8 + 7;
  }

  void PlaceStart(std::int64_t start) {
    std::uint8_t fromStart = std::uint8_t(0xFF >> (start % 8));
    if (start > lastColumn_) {
      Advance(start, 0x00);
      pending_ = fromStart;
    } else {
      pending_ |= fromStart;
    }
  }

  void PlaceEnd(std::int64_t end) {
    std::uint8_t beforeEnd = std::uint8_t((0xFF << (8 - end % 8)) & 0xFF);
    if (end > lastColumn_) {
      Advance(end, 0xFF);
      pending_ = beforeEnd;
    } else {
      pending_ &= beforeEnd;
    }
  }

  std::uint8_t* at_;
  std::uint8_t pending_ = 0;      // the packed byte holding columns lastColumn_ - 7 to lastColumn_
  std::int64_t lastColumn_ = 7;
};

int RtlWriteRow(RCB* rcb) {
  RtlState* state = RtlOf(rcb);
  state->at = Method1Encoder(state->start).Encode(rioOutputRow(rcb));
  std::int32_t count = std::int32_t(state->at - state->start);
  int result = rioWriteDeviceCommand(rcb, ESC "*b#W", count);
  return result != 0 ? result : rioWriteOutput(rcb, state->start, count);
}

int RtlFinishWrite(RCB* rcb) {
  if (rcb->outputFormat == kRioFormatNovaJet) return rioWriteOutputText(rcb, ESC "E");
  return WriteAll(rcb, {ESC "*rC", ESC "%0B", "PG;", ESC "E"});
}

int RtlFree(RCB* rcb) {
  rioGive(rcb->outputState);
  rcb->outputState = nullptr;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// PCL

PackedRowState* PclOf(RCB* rcb) { return static_cast<PackedRowState*>(rcb->outputState); }

int PclInit(RCB* rcb) {
  int result = rioStartDeviceOutput(rcb);
  if (result != 0) return result;
  return rioTakePackedRowState(rcb, &rcb->outputState, BitmapStringWords(rcb->columns),
                               BytesPerRow(rcb));
}

int PclFree(RCB* rcb) {
  rioFreePackedRowState(&rcb->outputState);
  return 0;
}

int PclWriteHeader(RCB* rcb) {
  int result = WriteAll(rcb, {ESC "E", ESC "&l0E", ESC "*p60Y"});
  if (result == 0) {
    result = rioWriteDeviceCommand(rcb, ESC "*t#R",
                                   rioIntegerPart(rioDeviceResolution(rcb->yResolution)));
  }
  if (result == 0) result = rioWriteOutputText(rcb, ESC "*b0M");
  if (result == 0) result = rioWriteDeviceCommand(rcb, ESC "*r#T", rcb->rows);
  if (result == 0) result = rioWriteDeviceCommand(rcb, ESC "*r#S", rcb->columns);
  if (result == 0) result = rioWriteOutputText(rcb, ESC "*r0A");
  return result;
}

int PclWriteRow(RCB* rcb) {
  PackedRowState* state = PclOf(rcb);
  const std::uint8_t* bytes = rioPackOutputRow(rcb, state->packed, state->words);
  int result = rioWriteDeviceCommand(rcb, ESC "*b#W", state->bytes);
  return result != 0 ? result : rioWriteOutput(rcb, bytes, state->bytes);
}

int PclFinishWrite(RCB* rcb) { return WriteAll(rcb, {ESC "*rB", ESC "E"}); }

}  // namespace

const RasterFormatDriver rioRtlDriver = {
    RtlInit,     rioNotImplemented, RtlWriteHeader,    rioAllocRowBuffer, rioNotImplemented,
    RtlWriteRow, rioNotImplemented, rioNotImplemented, rioNotImplemented, RtlFinishWrite,
    RtlFree,
};

const RasterFormatDriver rioPclDriver = {
    PclInit,     rioNotImplemented, PclWriteHeader,    rioAllocRowBuffer, rioNotImplemented,
    PclWriteRow, rioNotImplemented, rioNotImplemented, rioNotImplemented, PclFinishWrite,
    PclFree,
};
