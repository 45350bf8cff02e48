/*
 * Writes a page of one-bit pixels as runs of equal 32-bit words; the reading slots of the driver
 * table answer that they are not implemented. Init must come first: it leaves in outputState the
 * packed row state whose word count WriteHeader puts in the parameter block and whose buffer
 * WriteRow fills and codes. FinishWrite adds six fixed closing bytes, and Free gives the state
 * back.
 */
#include "raster/rio/driver_calcomp.h"

#include <cstdint>
#include <cstring>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/byte_order.h"
#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

constexpr char kPreamble[] = "&&&&CALCOMP DEVICE CONTROL\nCCRF()\n^^^^END OF FILE\n";
constexpr std::int32_t kLongestGroup = 127;
constexpr std::int64_t kLargest16 = 65535;

PackedRowState* StateOf(RCB* rcb) { return static_cast<PackedRowState*>(rcb->outputState); }

int Init(RCB* rcb) {
  int result = rioStartDeviceOutput(rcb);
  if (result != 0) return result;
  // The parameter block gives the words per row in 16 bits.
  std::int32_t words = BitmapStringWords(rcb->columns);
  if (words > kLargest16) return rioRecordStatus(rcb, kRioBadColumns);
  return rioTakePackedRowState(rcb, &rcb->outputState, words, (rcb->columns + 7) / 8);
}

int WriteHeader(RCB* rcb) {
  // The page length in whole inches, rounded up; a 16-bit number.
  const double down = rioDeviceResolution(rcb->yResolution);
  // Adding down - 1 before cutting to an integer rounds up: at 300 rows per inch, 3300 rows give
  // 11 and 3301 give 12.
  const std::int64_t inches = rioIntegerPart((double(rcb->rows) + down - 1) / down);
  if (inches > kLargest16) return rioRecordStatus(rcb, kRioBadRows);
  const std::uint32_t words = std::uint32_t(StateOf(rcb)->words);
  std::uint8_t block[19] = {0x02, 0x00, 0x06, 0x08, 0x00, 0x0A, 0x01, 0x00, 0x08, 0x20,
                            0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  StoreBigEndian16(block + 12, words);
  StoreBigEndian16(block + 16, std::uint32_t(inches));
  int result = rioWriteOutput(rcb, kPreamble, std::int32_t(std::strlen(kPreamble)));
  return result != 0 ? result : rioWriteOutput(rcb, block, sizeof block);
}

// Groups of equal words, at most 127 to a group; each word as its four bytes lie in the row.
int WriteRow(RCB* rcb) {
  PackedRowState* state = StateOf(rcb);
  rioPackOutputRow(rcb, state->packed, state->words);
  const std::uint32_t* words = state->packed;
  // Each group takes 5 bytes, so the buffer holds exactly 100 groups and `used` meets its size
  // exactly; a size that is not a multiple of 5 would let the copy run past the end.
  std::uint8_t out[500];
  std::int32_t used = 0;
  for (std::int32_t start = 0; start < state->words;) {
    std::int32_t count = 1;
    // A run longer than 127 words is split: 300 equal words become groups of 127, 127 and 46.
    while (count < kLongestGroup && start + count < state->words &&
           words[start + count] == words[start]) {
      ++count;
    }
    out[used] = std::uint8_t(count);
    std::memcpy(out + used + 1, &words[start], 4);
    used += 5;
    start += count;
    if (used == std::int32_t(sizeof out)) {
      int result = rioWriteOutput(rcb, out, used);
      if (result != 0) return result;
      used = 0;
    }
  }
  // Nothing is left over when the last group just filled the buffer.
  return rioWriteOutput(rcb, out, used);
}

int FinishWrite(RCB* rcb) {
  static constexpr std::uint8_t kEnd[] = {0x00, 0x02, 0x00, 0x03, 0x00, 0x00};
  return rioWriteOutput(rcb, kEnd, sizeof kEnd);
}

int Free(RCB* rcb) {
  rioFreePackedRowState(&rcb->outputState);
  return 0;
}

}  // namespace

const RasterFormatDriver rioCalCompDriver = {
    Init,     rioNotImplemented, WriteHeader,       rioAllocRowBuffer, rioNotImplemented,
    WriteRow, rioNotImplemented, rioNotImplemented, rioNotImplemented, FinishWrite,
    Free,
};
