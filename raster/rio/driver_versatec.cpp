/*
 * Writes a picture as plotter records. Opening looks up the line length of the model and takes a
 * packed-row state that carries this length. The header, the rows and the end record are then
 * built as 16-bit words in small local buffers and sent to the output, with each row's packed
 * bytes following its record words.
 */
#include "raster/rio/driver_versatec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/byte_order.h"
#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

struct PlotterModel {
  const char* name;
  std::int32_t lineBytes;
};

// The bytes per raster line of each model; without JOV_VBF the line is 1760 bytes.
constexpr std::int32_t kDefaultLineBytes = 1760;
constexpr PlotterModel kModels[] = {
    {"V8510", 1320},    {"V8624", 576},     {"V8624HR", 1152},  {"V8625", 588},
    {"V8625HR", 1176},  {"V8636", 880},     {"V8636HR", 1760},  {"V8810A", 264},
    {"V8810AHR", 512},  {"V8810B", 264},    {"V8810BHR", 512},  {"V8836", 880},
    {"V8836HR", 1760},  {"V8910C", 1284},   {"V8910", 1320},    {"V8924C", 564},
    {"V8924", 588},     {"V8924HRC", 1128}, {"V8924HR", 1176},  {"V8925C", 576},
    {"V8925", 588},     {"V8925HRC", 1152}, {"V8925HR", 1176},  {"V8936C", 856},
    {"V8936", 880},     {"V8936HRC", 1712}, {"V8936HR", 1760},  {"V8944C", 1052},
    {"V8944", 1076},    {"V8944HRC", 2104}, {"V8944HR", 2152},  {"V8770", 1760},
    {"V8770E", 1760},
};

// The model's line length, or 0 for a name that is no model (compared exactly, case included).
std::int32_t LineBytesOfModel(const char* name) {
  // No model named means the default length, while an unknown name gives 0 and makes Init refuse
  // the open.
  if (name == nullptr) return kDefaultLineBytes;
  for (const PlotterModel& model : kModels) {
    if (std::strcmp(model.name, name) == 0) return model.lineBytes;
  }
  return 0;
}

PackedRowState* StateOf(RCB* rcb) { return static_cast<PackedRowState*>(rcb->outputState); }

// Record words, most significant byte first.
std::uint8_t* PutWords(std::uint8_t* at, std::initializer_list<std::uint32_t> words) {
  // Each word takes two bytes and nothing checks the room, so the caller's buffer must fit the
  // list: 9 words for the 18-byte header.
  for (std::uint32_t word : words) {
    StoreBigEndian16(at, word & 0xFFFF);
    at += 2;
  }
  return at;
}

int Init(RCB* rcb) {
  int result = rioStartDeviceOutput(rcb);
  if (result != 0) return result;
  // The model is chosen anew at every open.
  std::int32_t lineBytes = LineBytesOfModel(std::getenv("JOV_VBF"));
  if (lineBytes == 0) return rioRecordStatus(rcb, kRioNotImplemented);
  // The packed row holds the whole picture row and at least one plotter line.
  std::int32_t words = std::max(BitmapStringWords(rcb->columns), BitmapStringWords(lineBytes * 8));
  return rioTakePackedRowState(rcb, &rcb->outputState, words, lineBytes);
}

int WriteHeader(RCB* rcb) {
  const double across = rioDeviceResolution(rcb->xResolution);
  const double down = rioDeviceResolution(rcb->yResolution);
  // The header has room for one resolution, so both directions are averaged: 200 and 400 give 300.
  const std::uint32_t resolution = std::uint32_t(rioIntegerPart((across + down) / 2));
  std::uint8_t header[18];
  // The count 0x0006 covers the three words after it: 0x8200, the resolution and the line length.
  // Adding a word means raising both this count and the buffer size.
  PutWords(header, {0x1801, 0x0000, 0x1802, 0x0000, 0x1802, 0x0006, 0x8200, resolution,
                    std::uint32_t(StateOf(rcb)->bytes)});
  return rioWriteOutput(rcb, header, sizeof header);
}

int WriteRow(RCB* rcb) {
  PackedRowState* state = StateOf(rcb);
  const std::uint8_t* bytes = rioPackOutputRow(rcb, state->packed, state->words);
  const std::uint32_t lineBytes = std::uint32_t(state->bytes);
  std::uint8_t record[6];
  // The count includes the length word that opens the data, hence the 2 extra: a line of 1760
  // bytes is announced as 1762.
  PutWords(record, {0x1802, lineBytes + 2, lineBytes});
  int result = rioWriteOutput(rcb, record, sizeof record);
  // Sends the plotter's line length and not the picture's, which is what cuts a wider row.
  return result != 0 ? result : rioWriteOutput(rcb, bytes, state->bytes);
}

int FinishWrite(RCB* rcb) {
  std::uint8_t end[10];
  // A last data record with the two bytes 0xFFFF, then the closing code with a count of 0.
  PutWords(end, {0x1802, 0x0002, 0xFFFF, 0x1803, 0x0000});
  return rioWriteOutput(rcb, end, sizeof end);
}

int Free(RCB* rcb) {
  rioFreePackedRowState(&rcb->outputState);
  return 0;
}

}  // namespace

// The slots go by position, so their order must follow RasterFormatDriver.
const RasterFormatDriver rioVersatecDriver = {
    Init,     rioNotImplemented, WriteHeader,       rioAllocRowBuffer, rioNotImplemented,
    WriteRow, rioNotImplemented, rioNotImplemented, rioNotImplemented, FinishWrite,
    Free,
};
