#include "raster/rio/driver_pcx.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/byte_order.h"
#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

constexpr int kHeaderBytes = 128;
constexpr std::uint8_t kManufacturer = 10;
constexpr int kPaletteOffset = 16;
constexpr std::uint8_t kCountFlags = 0xC0;
constexpr std::uint8_t kLongestRun = 63;
// Xmax and Ymax are 16-bit numbers holding the last column and row.
constexpr std::int32_t kLargestSide = 65536;

struct PcxState {
  std::uint16_t xMin;
  std::uint16_t yMin;
  std::uint32_t* packed;  // one line, at least bytesPerLine bytes
  std::int32_t words;
  std::int32_t bytesPerLine;
};

// The reader's record while reading, the writer's while writing; a copy from PCX to PCX has both.
PcxState* ReaderOf(RCB* rcb) { return static_cast<PcxState*>(rcb->inputState); }
PcxState* WriterOf(RCB* rcb) { return static_cast<PcxState*>(rcb->outputState); }

std::uint8_t* LineBytes(PcxState* state) { return reinterpret_cast<std::uint8_t*>(state->packed); }

bool TakeLine(PcxState* state, std::int32_t bytesPerLine) {
  state->bytesPerLine = bytesPerLine;
  state->words = (bytesPerLine + 3) / 4;
  state->packed = AllocBitmapString(std::uint32_t(state->words));
  return state->packed != nullptr;
}

void FreeState(void** slot) {
  if (auto* state = static_cast<PcxState*>(*slot)) {
    if (state->packed != nullptr) FreeBitmapString(state->packed);
    rioGive(state);
  }
  *slot = nullptr;
}

int Init(RCB* rcb) {
  // A conversion's control block owns the reader's block and frees it at close: it stays.
  if (rcb->readOpen == 0 || rcb->writeOpen == 0) rcb->extension = nullptr;
  const bool output = rioInitForOutput(rcb);
  if (output) {
    int result = rioCheckOutputPage(rcb);
    if (result != 0) return result;
    if (rcb->columns > kLargestSide) return rioRecordStatus(rcb, kRioBadColumns);
    if (rcb->rows > kLargestSide) return rioRecordStatus(rcb, kRioBadRows);
  }
  void** slot = output ? &rcb->outputState : &rcb->inputState;
  if (*slot != nullptr) return rioRecordStatus(rcb, kRioWrongMode);
  auto* state = static_cast<PcxState*>(rioTakeZeroed(sizeof(PcxState)));
  if (state == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  *slot = state;
  // Lines of whole 16-bit words, as PCX readers expect.
  if (output && !TakeLine(state, (rcb->columns + 15) / 16 * 2)) {
    FreeState(slot);
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  return 0;
}

int TakeHeader(RCB* rcb) {
  PcxState* state = ReaderOf(rcb);
  std::uint8_t header[kHeaderBytes];
  // Detection may already have taken the first bytes.
  std::int32_t taken = std::int32_t(std::min<std::uint64_t>(rcb->lookAheadCount, kHeaderBytes));
  if (taken > 0) std::memcpy(header, rcb->lookAhead, std::size_t(taken));
  rioGive(rcb->lookAhead);
  rcb->lookAhead = nullptr;
  rcb->lookAheadCount = 0;
  if (rioStreamRead(header + taken, kHeaderBytes - taken, rcb->inputStream) != kHeaderBytes - taken) {
    return rioRecordStatus(rcb, kRioUnexpectedEof);
  }
  if (header[3] > 1 || header[65] > 1) return rioRecordStatus(rcb, kRioBadHeader);
  state->xMin = std::uint16_t(LoadLittleEndian16(header + 4));
  state->yMin = std::uint16_t(LoadLittleEndian16(header + 6));
  // Xmax and Ymax are the last column and row, both included.
  std::int32_t columns = std::int32_t(LoadLittleEndian16(header + 8)) - state->xMin + 1;
  std::int32_t rows = std::int32_t(LoadLittleEndian16(header + 10)) - state->yMin + 1;
  if (columns <= 0) return rioRecordStatus(rcb, kRioBadColumns);
  if (rows <= 0) return rioRecordStatus(rcb, kRioBadRows);
  rcb->columns = columns;
  rcb->rows = rows;
  rcb->xResolution = LoadLittleEndian16(header + 12);
  rcb->yResolution = LoadLittleEndian16(header + 14);
  // Lines are as long as the header says; they must hold the row.
  std::int32_t bytesPerLine = std::int32_t(LoadLittleEndian16(header + 66));
  if (bytesPerLine < (columns + 7) / 8) return rioRecordStatus(rcb, kRioBadHeader);
  if (!TakeLine(state, bytesPerLine)) return rioRecordStatus(rcb, kRioNoMemory);
  return 0;
}

// A page that cannot be opened gives its record back at once.
int ReadHeader(RCB* rcb) {
  int result = TakeHeader(rcb);
  if (result != 0) FreeState(&rcb->inputState);
  return result;
}

// The next input byte, or -1 at the end of the input.
int NextByte(Stream* stream) {
  if (stream->next == stream->end && rioStreamFill(stream) <= 0) return -1;
  return *stream->next++;
}

int ReadRow(RCB* rcb) {
  if (rcb->rowsRead >= rcb->rows) return rioRecordStatus(rcb, kRioEndOfPage);
  PcxState* state = ReaderOf(rcb);
  FillBitmapString(state->packed, state->words, 0);
  std::uint8_t* line = LineBytes(state);
  for (std::int32_t i = 0; i < state->bytesPerLine;) {
    int b = NextByte(rcb->inputStream);
    if (b < 0) return rioRecordStatus(rcb, kRioUnexpectedEof);
    std::int32_t count = 1;
    if ((b & kCountFlags) == kCountFlags) {
      count = b & 0x3F;
      b = NextByte(rcb->inputStream);
      if (b < 0) return rioRecordStatus(rcb, kRioUnexpectedEof);
    }
    // A run reaching past the line end is cut there.
    count = std::min(count, state->bytesPerLine - i);
    std::memset(line + i, ~b & 0xFF, std::size_t(count));
    i += count;
  }
  BitmapStringToSline(state->packed, rcb->row, 0, std::uint32_t(rcb->columns - 1));
  return 0;
}

void PutLittleEndian16(std::uint8_t* at, std::int64_t value) {
  StoreLittleEndian16(at, std::uint32_t(value) & 0xFFFF);
}

int WriteHeader(RCB* rcb) {
  PcxState* state = WriterOf(rcb);
  std::uint8_t header[kHeaderBytes] = {};
  header[0] = kManufacturer;
  header[2] = 1;  // run-length coded
  header[3] = 1;  // bits per pixel
  // The header palette: a clear bit is black, a set bit white. Readers that take the colours
  // from the palette would show a page of one colour with the palette left empty.
  std::memset(header + kPaletteOffset + 3, 0xFF, 3);
  PutLittleEndian16(header + 8, rcb->columns - 1);
  PutLittleEndian16(header + 10, rcb->rows - 1);
  PutLittleEndian16(header + 12, rioIntegerPart(rcb->xResolution));
  PutLittleEndian16(header + 14, rioIntegerPart(rcb->yResolution));
  header[65] = 1;  // planes
  PutLittleEndian16(header + 66, state->bytesPerLine);
  header[68] = 2;
  return rioWriteOutput(rcb, header, kHeaderBytes);
}

int WriteRow(RCB* rcb) {
  PcxState* state = WriterOf(rcb);
  FillBitmapString(state->packed, state->words, 0);
  SlineToBitmapString(state->packed, rioOutputRow(rcb), 1);
  const std::uint8_t* line = LineBytes(state);
  std::uint8_t out[512];
  std::int32_t used = 0;
  for (std::int32_t i = 0; i < state->bytesPerLine;) {
    std::uint8_t b = line[i];
    std::int32_t n = 1;
    while (n < kLongestRun && i + n < state->bytesPerLine && line[i + n] == b) ++n;
    std::uint8_t stored = std::uint8_t(~b);
    // A single byte that would read as a count byte is written as a run of one.
    if (n > 1 || stored >= kCountFlags) out[used++] = std::uint8_t(kCountFlags + n);
    out[used++] = stored;
    i += n;
    if (used > std::int32_t(sizeof out) - 2) {
      int result = rioWriteOutput(rcb, out, used);
      if (result != 0) return result;
      used = 0;
    }
  }
  return rioWriteOutput(rcb, out, used);
}

int Free(RCB* rcb) {
  FreeState(&rcb->inputState);
  FreeState(&rcb->outputState);
  return 0;
}

}  // namespace

const RasterFormatDriver rioPcxDriver = {
    Init,     ReadHeader,        WriteHeader,       rioAllocRowBuffer, ReadRow,
    WriteRow, rioNotImplemented, rioNotImplemented, rioNotImplemented, rioNothingToDo,
    Free,
};
