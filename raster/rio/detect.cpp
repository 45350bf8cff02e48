/*
 * Tells a raster format from the first bytes of the input stream. The bytes stay in the RCB's
 * look-ahead block, from which a header reader can take them again without reading the stream
 * twice. Success answers the format id; failure answers 0, with the code in *status and recorded
 * in the RCB.
 */
#include <cstdint>
#include <cstring>

#include "raster/rio/formats.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

int Fail(RCB* rcb, int* status, int code) {
  if (status != nullptr) *status = code;
  rioRecordStatus(rcb, code);
  return 0;
}

// The tests in their fixed order; the first that holds decides. Answers a negative status for a
// native magic followed by an unknown kind, which ends the search.
int FormatOfFirstBytes(const std::uint8_t* b) {
  if ((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M')) return 10;
  if (b[0] == 'D' && b[1] == 'I') return 13;
  if (std::memcmp(b, "srcd", 4) == 0) return 6;
  if ((std::memcmp(b, "JOV", 3) == 0 || std::memcmp(b, "ZUV", 3) == 0) &&
      (b[3] == ' ' || b[3] == 0)) {
    // The fifth byte, 0 to 2, picks one of three consecutive format ids.
    if (b[4] <= 2) return kRioFormatNativeRunLength + b[4];
    return kRioUnknownFormat;
  }
  if (b[0] == 0x9B && (b[1] == 0x4E || b[1] == 0x52 || (b[1] >= 0x5C && b[1] <= 0x5F))) return 34;
  if (std::memcmp(b + 1, "HM_", 3) == 0) return 35;
  std::uint32_t little = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                         std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
  // These are the two table offsets the format 32 reader accepts: the bytes 80 00 00 00 load as
  // 128.
  if (little == 0 || little == 128) return 32;
  if (b[0] == 10) return 20;
  if (b[0] == 2) return 25;
  if (b[0] == 3) return 26;
  if (b[0] == 18) return 30;
  if (b[0] == 8 && (b[1] == 0 || b[1] == 9)) return 31;
  return kRioUnknownFormat;
}

}  // namespace

int rioDetectFormat(RCB* rcb, int* status) {
  std::uint8_t* block = static_cast<std::uint8_t*>(rioTakeZeroed(kRioDetectBytes));
  if (block == nullptr) return Fail(rcb, status, kRioNoMemory);
  rioGive(rcb->lookAhead);
  // The RCB owns the block from here on, so the error returns below do not free it.
  rcb->lookAhead = block;
  rcb->lookAheadCount = kRioDetectBytes;
  if (rioStreamRead(block, kRioDetectBytes, rcb->inputStream) < kRioDetectBytes) {
    return Fail(rcb, status, kRioStreamError);
  }
  int format = FormatOfFirstBytes(block);
  if (format < 0) return Fail(rcb, status, format);
  if (status != nullptr) *status = 0;
  return format;
}
