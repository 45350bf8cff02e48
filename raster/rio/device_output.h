// Shared pieces of the drivers that write plotter and printer streams: which direction a driver's
// init serves, checked writes, device commands with one number, the resolution a device needs,
// safe integer parts of computed sizes, and the row to write as a clean run list.
#pragma once

#include <cstdint>

#include "raster/picture/sline.h"
#include "raster/rio/rcb.h"

// Whether an init call opens the output side: the input side's init runs before the output
// format is set.
inline bool rioInitForOutput(const RCB* rcb) { return rcb->outputFormat != 0; }

// Writes count bytes to the output Stream; a short write records and answers -8.
int rioWriteOutput(RCB* rcb, const void* bytes, std::int32_t count);
// The same for a zero-terminated text, without its terminator.
int rioWriteOutputText(RCB* rcb, const char* text);
// Formats like printf into a bounded buffer and writes the result; -8 as above, -18 when the text
// does not fit the buffer.
int rioWriteOutputFormatted(RCB* rcb, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// A device command given as a template whose one '#' stands for a decimal number
// (ESC "*r#S" with 300 is ESC "*r300S").
int rioWriteDeviceCommand(RCB* rcb, const char* pattern, std::int64_t number);

// The resolution a device is told: the caller's, or 200 dots per inch when it gave none (0) or
// a value that is not a positive finite number.
double rioDeviceResolution(double resolution);
// The integer part of a computed value, held inside +-2^53 (0 for a value that is not a number)
// so that no conversion overflows; identical to plain truncation for every ordinary value.
std::int64_t rioIntegerPart(double value);

// Refuses a page without rows (-15) or columns (-14), and one wider than the library takes (-14),
// before anything is sized or divided by them; records the code.
int rioCheckOutputPage(RCB* rcb);

// The opening checks of a write-only driver's init: -16 (recorded) when the page is opened for
// reading, else rioCheckOutputPage.
int rioStartDeviceOutput(RCB* rcb);

// The current row, rewritten in place as ascending, separate runs inside the page when the caller
// handed anything else, so that no writer places a pixel outside its buffers.
const sline* rioOutputRow(RCB* rcb);

// Builds the packed row of the current row (pixel x in bit 7 - x mod 8 of byte x / 8, black 1):
// all `words` words cleared, then the runs set. The packed row holds at least the page's columns.
const std::uint8_t* rioPackOutputRow(RCB* rcb, std::uint32_t* packed, std::int32_t words);

// The record of a driver that writes packed rows: the packed row, its length in words and the
// bytes of it a row puts out.
struct PackedRowState {
  std::uint32_t* packed;
  std::int32_t words;
  std::int32_t bytes;
};

// Allocates the record and a zeroed packed row of `words` words into *slot; -3 (recorded) when
// memory fails, with nothing left allocated.
int rioTakePackedRowState(RCB* rcb, void** slot, std::int32_t words, std::int32_t bytes);
// Frees the record in *slot and its packed row; null stays null.
void rioFreePackedRowState(void** slot);
