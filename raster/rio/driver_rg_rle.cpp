/*
 * Turns rows of runs into run-length packets for a raster graphics device. Init checks the page
 * and takes the packed-row state, WriteHeader sends the fixed-size header, and WriteRow packs the
 * current row into bytes and codes them through a PacketWriter. No coding state passes from one
 * row to the next, but the packed buffer in outputState is reused, so Init must come before the
 * rows and Free after them.
 */
#include "raster/rio/driver_rg_rle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

constexpr int kHeaderBytes = 76;
constexpr std::int32_t kLongestPacket = 128;
constexpr std::int32_t kShortestRepeat = 3;
// From this horizontal resolution on, the device is switched to its fine mode.
constexpr double kFineResolution = 400;

PackedRowState* StateOf(RCB* rcb) { return static_cast<PackedRowState*>(rcb->outputState); }

int Init(RCB* rcb) {
  // A conversion's control block owns the reader's block and frees it at close: it stays.
  if (rcb->readOpen == 0 || rcb->writeOpen == 0) rcb->extension = nullptr;
  if (!rioInitForOutput(rcb)) return 0;
  int result = rioCheckOutputPage(rcb);
  if (result != 0) return result;
  // A line always carries one byte more than the whole bytes of its columns.
  std::int32_t lineBytes = rcb->columns / 8 + 1;
  // The buffer must hold both the packed row and the extra byte. With 32 columns lineBytes is 5,
  // so at least (5 + 3) / 4 = 2 words are taken, although the pixels alone fill 4 bytes.
  std::int32_t words = std::max(BitmapStringWords(rcb->columns), (lineBytes + 3) / 4);
  return rioTakePackedRowState(rcb, &rcb->outputState, words, lineBytes);
}

void PutLittleEndian32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

int WriteHeader(RCB* rcb) {
  // Zero-filled first, so the bytes not set below go out as 0.
  std::uint8_t header[kHeaderBytes] = {};
  std::memcpy(header, "PG;XR", 5);
  header[5] = rioDeviceResolution(rcb->xResolution) < kFineResolution ? '0' : '1';
  std::memcpy(header + 6, ";IN;ZN", 6);
  header[12] = 0x01;
  header[13] = 0x01;
  PutLittleEndian32(header + 24, std::uint32_t(rcb->columns));
  PutLittleEndian32(header + 28, std::uint32_t(rcb->rows));
  return rioWriteOutput(rcb, header, kHeaderBytes);
}

// Collects a row's packets and writes them in blocks.
class PacketWriter {
 public:
  explicit PacketWriter(RCB* rcb) : rcb_(rcb) {}

  int Literal(const std::uint8_t* bytes, std::int32_t count) {
    while (count > 0) {
      std::int32_t k = std::min(count, kLongestPacket);
      // Room is asked for the whole packet, at most 129 bytes, so after a flush it fits in the
      // 1024-byte buffer.
      int result = Room(k + 1);
      if (result != 0) return result;
      out_[used_++] = std::uint8_t(k - 1);
      std::memcpy(out_ + used_, bytes, std::size_t(k));
      used_ += k;
      bytes += k;
      count -= k;
    }
    return 0;
  }

  // The count must lie in 2 to 128 for a valid packet byte: 3 gives 254 and 128 gives 129, the
  // signed values -2 and -127.
  int Repeat(std::uint8_t byte, std::int32_t count) {
    int result = Room(2);
    if (result != 0) return result;
    out_[used_++] = std::uint8_t(1 - count);
    out_[used_++] = byte;
    return 0;
  }

  int Flush() {
    int result = rioWriteOutput(rcb_, out_, used_);
    used_ = 0;
    return result;
  }

 private:
  int Room(std::int32_t bytes) {
    return used_ + bytes > std::int32_t(sizeof out_) ? Flush() : 0;
  }

  RCB* rcb_;
  std::uint8_t out_[1024];
  std::int32_t used_ = 0;
};

int WriteRow(RCB* rcb) {
  PackedRowState* state = StateOf(rcb);
  const std::uint8_t* line = rioPackOutputRow(rcb, state->packed, state->words);
  PacketWriter packets(rcb);
  // Bytes not yet written that do not repeat often enough for a repeat packet.
  std::int32_t literalStart = 0;
  // For the bytes A A B B B B C the pair of A stays pending, the four B make j = 2 write the
  // literal 1 A A and the repeat 253 B, and C leaves the loop as the final literal 0 C.
  for (std::int32_t j = 0; j < state->bytes;) {
    std::int32_t n = 1;
    while (n < kLongestPacket && j + n < state->bytes && line[j + n] == line[j]) ++n;
    if (n >= kShortestRepeat) {
      int result = packets.Literal(line + literalStart, j - literalStart);
      if (result == 0) result = packets.Repeat(line[j], n);
      if (result != 0) return result;
      literalStart = j + n;
    }
    j += n;
  }
  // Writes what follows the last repeat; with nothing pending this adds no packet. The flush is
  // needed because the writer ends with the row.
  int result = packets.Literal(line + literalStart, state->bytes - literalStart);
  return result != 0 ? result : packets.Flush();
}

int Free(RCB* rcb) {
  rioFreePackedRowState(&rcb->outputState);
  return 0;
}

}  // namespace

const RasterFormatDriver rioRasterGraphicsRleDriver = {
    Init,     rioNotImplemented, WriteHeader,       rioAllocRowBuffer, rioNotImplemented,
    WriteRow, rioNotImplemented, rioNotImplemented, rioNotImplemented, rioNothingToDo,
    Free,
};
