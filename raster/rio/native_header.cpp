/*
 * Reads and writes the fixed big-endian page header that three formats share, and keeps the coder
 * settings it carries in the control block's coder records. rioInitNativeHeader has to run first,
 * because the reader stores into inputCoder and the writer, for the two coded formats, takes its
 * settings from outputCoder. Reading runs strictly forward through the stream: magic and kind, the
 * remaining fields, then whatever the announced header length leaves over, so the stream ends up
 * at the row data.
 */
#include "raster/rio/native_header.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "raster/rio/byte_order.h"
#include "raster/rio/formats.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

// Run records hold columns in 15 bits and lengths below bit 15.
constexpr std::int32_t kRunLengthMaxColumns = 32767;
// Dots per inch, put in place of a resolution that is still 0 when the header is written.
constexpr double kDefaultResolution = 200;

// The kind byte of each format id sharing the header.
std::uint8_t KindOf(int format) { return std::uint8_t(format - kRioFormatNativeRunLength); }

// Keeps a record that exists already: a conversion runs the init operation once per side, and
// settings read from the input header must survive the second run.
bool TakeCoder(CoderState** coder) {
  if (*coder == nullptr) *coder = static_cast<CoderState*>(rioTakeZeroed(sizeof(CoderState)));
  return *coder != nullptr;
}

// Dots per inch x 10, rounded half away from zero, as a 32-bit field.
std::uint32_t ResolutionField(double resolution) {
  // 203.25 gives 2032.5 and is stored as 2033, which reads back as 203.3.
  double tenths = std::round(resolution * 10);
  // Written as a negated range test so that NaN, which fails both comparisons, also becomes 0;
  // converting such a value to an integer would be undefined.
  if (!(tenths >= INT32_MIN && tenths <= INT32_MAX)) tenths = 0;
  return std::uint32_t(std::int32_t(tenths));
}

// Bytes 0 to 4 (magic and kind): from detection's look-ahead where it read them.
bool ReadMagicAndKind(RCB* rcb, std::uint8_t* head) {
  // After detection has read five bytes nothing is left to fetch here; when the caller named the
  // format the count is 0 and all five come from the stream.
  std::uint64_t taken = rcb->lookAheadCount >= 4 ? (rcb->lookAheadCount >= 5 ? 5 : 4) : 0;
  if (taken > 0) std::memcpy(head, rcb->lookAhead, taken);
  // The look-ahead is used once. Clearing pointer and count keeps rioFreeRCB from giving the block
  // back again.
  rioGive(rcb->lookAhead);
  rcb->lookAhead = nullptr;
  rcb->lookAheadCount = 0;
  std::int32_t wanted = 5 - std::int32_t(taken);
  return rioStreamRead(head + taken, wanted, rcb->inputStream) == wanted;
}

// Expects the stream just behind the 90 field bytes. A header of 128 bytes leaves 38 to read, so
// the writer's zero padding arrives as an extension of 38 bytes; a length of 90 or less means
// there is none.
int ReadExtension(RCB* rcb, std::uint32_t headerLength) {
  std::int64_t size = std::int64_t(headerLength) - kNativeHeaderFields;
  if (size <= 0) return 0;
  if (size > kNativeMaxExtension) return rioRecordStatus(rcb, kRioBadHeader);
  char* block = static_cast<char*>(std::malloc(std::size_t(size)));
  if (block == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  if (rioStreamRead(block, std::int32_t(size), rcb->inputStream) != size) {
    std::free(block);
    return rioRecordStatus(rcb, kRioStreamError);
  }
  // Stored only after a complete read, so a failure never leaves a partly filled block in the
  // control block.
  rcb->extension = block;
  rcb->extensionSize = std::uint64_t(size);
  return 0;
}

}  // namespace

// In a conversion the input side's call comes while outputFormat is still 0 and columns still
// INT_MAX, so the width test waits for the output side's call, when the input header has set the
// real width.
int rioInitNativeHeader(RCB* rcb) {
  if (rcb->writeOpen != 0 && rcb->outputFormat == kRioFormatNativeRunLength &&
      rcb->columns > kRunLengthMaxColumns) {
    return rioRecordStatus(rcb, kRioBadColumns);
  }
  if (rcb->readOpen != 0 && !TakeCoder(&rcb->inputCoder)) return rioRecordStatus(rcb, kRioNoMemory);
  if (rcb->writeOpen != 0 && !TakeCoder(&rcb->outputCoder)) {
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  return 0;
}

int rioReadNativeHeader(RCB* rcb) {
  std::uint8_t head[kNativeHeaderFields] = {};
  if (!ReadMagicAndKind(rcb, head)) return rioRecordStatus(rcb, kRioStreamError);
  // A different magic is tolerated with a warning and kept in the control block; the kind byte
  // below is what must match.
  if (std::memcmp(head, "JOV ", 4) != 0) rioRecordWarning(rcb, kRioBadHeader);
  std::memcpy(rcb->magic, head, 4);
  // Ids 3, 4 and 5 have the kinds 0, 1 and 2.
  if (head[4] != KindOf(rcb->inputFormat)) return rioRecordStatus(rcb, kRioBadHeader);
  const std::int32_t rest = kNativeHeaderFields - 5;
  if (rioStreamRead(head + 5, rest, rcb->inputStream) != rest) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  bool runLength = rcb->inputFormat == kRioFormatNativeRunLength;
  if (runLength && head[5] != 1) return rioRecordStatus(rcb, kRioBadHeader);
  if (!runLength && head[6] != 2 && head[6] != 3) rioRecordWarning(rcb, kRioBadHeader);
  if (head[7] != 2) return rioRecordStatus(rcb, kRioBadHeader);

  // The writer puts the vertical resolution first.
  rcb->yResolution = double(LoadBigEndian32(head + 18)) / 10;
  rcb->xResolution = double(LoadBigEndian32(head + 22)) / 10;
  std::uint32_t rows = LoadBigEndian32(head + 26);
  std::uint32_t columns = LoadBigEndian32(head + 30);
  // Compared unsigned, so a field with its top bit set is refused instead of passing as a negative
  // size.
  if (rows > std::uint32_t(kRioMaxPageSide)) return rioRecordStatus(rcb, kRioBadRows);
  if (columns > std::uint32_t(kRioMaxPageSide)) return rioRecordStatus(rcb, kRioBadColumns);
  // The header can only lower the limits, which start at INT_MAX.
  if (std::int32_t(rows) < rcb->rows) rcb->rows = std::int32_t(rows);
  if (std::int32_t(columns) < rcb->columns) rcb->columns = std::int32_t(columns);
  rcb->nativeTag = head[41];
  rcb->ye = std::int32_t(LoadBigEndian32(head + 42));
  rcb->xe = std::int32_t(LoadBigEndian32(head + 46));
  rcb->inputCoder->kValue = std::int32_t(LoadBigEndian16(head + 50));
  rcb->inputCoder->byteAligned = head[53] == 1 ? 1 : 0;
  rcb->inputCoder->reverseBits = head[54] == 1 ? 1 : 0;
  return ReadExtension(rcb, LoadBigEndian32(head + 10));
}

int rioWriteNativeHeader(RCB* rcb) {
  // The default goes into the control block too, so the getters report 200 afterwards.
  if (rcb->xResolution == 0) rcb->xResolution = kDefaultResolution;
  if (rcb->yResolution == 0) rcb->yResolution = kDefaultResolution;
  std::uint8_t head[kNativeHeaderLength] = {};
  std::memcpy(head, "JOV ", 4);
  head[4] = KindOf(rcb->outputFormat);
  head[5] = 1;
  head[6] = 3;
  head[7] = 2;
  StoreBigEndian32(head + 10, kNativeHeaderLength);
  StoreBigEndian32(head + 18, ResolutionField(rcb->yResolution));
  StoreBigEndian32(head + 22, ResolutionField(rcb->xResolution));
  StoreBigEndian32(head + 26, std::uint32_t(rcb->rows));
  StoreBigEndian32(head + 30, std::uint32_t(rcb->columns));
  head[41] = std::uint8_t(rcb->nativeTag);
  // Run-length pages leave the coder bytes at zero.
  if (rcb->outputFormat != kRioFormatNativeRunLength) {
    const CoderState* coder = rcb->outputCoder;
    StoreBigEndian16(head + 50, std::uint32_t(coder->kValue));
    head[53] = coder->byteAligned == 1 ? 1 : 0;
    head[54] = std::uint8_t(coder->reverseBits);
  }
  if (rioStreamWrite(head, kNativeHeaderLength, rcb->outputStream) != kNativeHeaderLength) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}
