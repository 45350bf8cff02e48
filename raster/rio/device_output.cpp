/*
 * Gives output drivers their common steps: checking the page, writing text and commands, and
 * fetching the current row as clean runs or packed bits. Text and commands end in rioWriteOutput,
 * which turns a short write into a recorded status. Packed rows pass through rioOutputRow first,
 * so the bit setting meets runs that lie inside the page.
 */
#include "raster/rio/device_output.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "platform/numbers/classic_numbers.h"

namespace {

constexpr double kDefaultResolution = 200;
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// Runs ascending, each inside the page and separated from the one before by a white pixel.
bool RowIsClean(const sline* row, std::int32_t columns, std::int32_t values) {
  // Starting at -1 lets a first run begin at column 0. Ends are exclusive and touching runs fail:
  // 0-5 followed by 5-8 is refused, 0-5 followed by 6-8 passes.
  std::int32_t previousEnd = -1;
  for (std::int32_t i = 0; i + 1 < values; i += 2) {
    if (row[i] == kSlineEnd) return true;
    if (row[i] <= previousEnd || row[i] < 0 || row[i + 1] <= row[i] || row[i + 1] > columns) {
      return false;
    }
    previousEnd = row[i + 1];
  }
  // No end mark was found within the buffer's values, so the row counts as unclean and gets
  // clipped.
  return false;
}

}  // namespace

int rioWriteOutput(RCB* rcb, const void* bytes, std::int32_t count) {
  if (count <= 0) return 0;
  if (rioStreamWrite(bytes, count, rcb->outputStream) != count) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

int rioWriteOutputText(RCB* rcb, const char* text) {
  return rioWriteOutput(rcb, text, std::int32_t(std::strlen(text)));
}

int rioWriteOutputFormatted(RCB* rcb, const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  const ClassicNumbers classic;
  int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // vsnprintf answers the length the whole text needs, so 512 or more means it was cut. Nothing is
  // written then; 511 characters is the longest text that passes.
  if (length < 0 || length >= int(sizeof text)) return rioRecordStatus(rcb, kRioInternalError);
  return rioWriteOutput(rcb, text, length);
}

int rioWriteDeviceCommand(RCB* rcb, const char* pattern, std::int64_t number) {
  const char* mark = std::strchr(pattern, '#');
  if (mark == nullptr) return rioWriteOutputText(rcb, pattern);
  // The pattern goes in as an argument, not as the format, so a percent sign in it is copied as it
  // stands.
  return rioWriteOutputFormatted(rcb, "%.*s%lld%s", int(mark - pattern), pattern,
                                 static_cast<long long>(number), mark + 1);
}

double rioDeviceResolution(double resolution) {
  // The negated comparison also catches a value that is not a number.
  if (!(resolution > 0) || !std::isfinite(resolution)) return kDefaultResolution;
  return resolution;
}

std::int64_t rioIntegerPart(double value) {
  if (std::isnan(value)) return 0;
  // Converting a double outside the 64-bit range is undefined, so the limits come before the cast.
  // The cast drops the fraction toward zero: -2.9 gives -2.
  if (value > kLargestExactInteger) return std::int64_t(kLargestExactInteger);
  if (value < -kLargestExactInteger) return -std::int64_t(kLargestExactInteger);
  return std::int64_t(value);
}

int rioCheckOutputPage(RCB* rcb) {
  if (rcb->rows <= 0) return rioRecordStatus(rcb, kRioBadRows);
  if (rcb->columns <= 0 || rcb->columns > kRioMaxPageSide) {
    return rioRecordStatus(rcb, kRioBadColumns);
  }
  return 0;
}

int rioStartDeviceOutput(RCB* rcb) {
  if (!rioInitForOutput(rcb)) return rioRecordStatus(rcb, kRioNotImplemented);
  return rioCheckOutputPage(rcb);
}

const sline* rioOutputRow(RCB* rcb) {
  if (!RowIsClean(rcb->row, rcb->columns, rioRowBufferValues(rcb))) {
    rioClipRasterSline(rcb->row, rcb->columns);
  }
  return rcb->row;
}

const std::uint8_t* rioPackOutputRow(RCB* rcb, std::uint32_t* packed, std::int32_t words) {
  // Without the clearing, black pixels of the previous row would stay in this one.
  FillBitmapString(packed, words, 0);
  SlineToBitmapString(packed, rioOutputRow(rcb), 1);
  return reinterpret_cast<const std::uint8_t*>(packed);
}

int rioTakePackedRowState(RCB* rcb, void** slot, std::int32_t words, std::int32_t bytes) {
  auto* state = static_cast<PackedRowState*>(rioTakeZeroed(sizeof(PackedRowState)));
  if (state == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  state->packed = AllocBitmapString(std::uint32_t(words));
  if (state->packed == nullptr) {
    rioGive(state);
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  // The slot is set after both allocations have succeeded, so a failure leaves it as it was.
  state->words = words;
  state->bytes = bytes;
  *slot = state;
  return 0;
}

void rioFreePackedRowState(void** slot) {
  if (auto* state = static_cast<PackedRowState*>(*slot)) {
    FreeBitmapString(state->packed);
    rioGive(state);
  }
  *slot = nullptr;
}
