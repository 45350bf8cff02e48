/*
 * Reads and writes a page behind a fixed header, leaving the rows to the shared Group 4 routines
 * named in the driver table. ReadHeader checks the coding and the page size and leaves the stream
 * at the first coded byte. WriteHeader puts out a header whose coded length is still zero, and
 * Finish goes back to fill it in, so the output must stay seekable until then.
 */
#include "raster/rio/driver_di.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "raster/rio/byte_order.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

constexpr int kDiFormat = 13;
constexpr int kHeaderBytes = 164;
constexpr int kResolutionAt = 40;
constexpr int kBlockLengthsAt = 48;  // five entries of 16 bytes, a length in the first four
constexpr int kBlockEntries = 5;
constexpr int kBlockEntryBytes = 16;
constexpr int kCodedLengthAt = 128;
constexpr int kCodingAt = 132;
constexpr int kColumnsAt = 134;
constexpr int kRowsAt = 138;
constexpr std::uint32_t kGroup4Coding = 4;

int Init(RCB* rcb) { return rioTakeCodedPageCoders(rcb, kDiFormat); }

int ReadHeader(RCB* rcb) {
  Stream* stream = rcb->inputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  std::uint8_t header[kHeaderBytes];
  if (rioStreamRead(header, kHeaderBytes, stream) != kHeaderBytes) {
    return rioRecordStatus(rcb, kRioUnexpectedEof);
  }
  double resolution = double(std::int16_t(LoadLittleEndian16(header + kResolutionAt)));
  rcb->xResolution = resolution;
  rcb->yResolution = resolution;
  std::int64_t dataOffset = kHeaderBytes;
  // The data start after the header and all five blocks, so lengths 100, 0, 20, 0 and 0 give 164 +
  // 120 = 284. The sum is kept in 64 bits because five unsigned 32-bit lengths can pass what a
  // seek takes.
  for (int entry = 0; entry < kBlockEntries; ++entry) {
    dataOffset += LoadLittleEndian32(header + kBlockLengthsAt + entry * kBlockEntryBytes);
  }
  if (dataOffset > INT32_MAX) return rioRecordStatus(rcb, kRioBadHeader);
  if (LoadLittleEndian16(header + kCodingAt) != kGroup4Coding) return kRioNotImplemented;
  std::int32_t columns = std::int32_t(LoadLittleEndian32(header + kColumnsAt));
  std::int32_t rows = std::int32_t(LoadLittleEndian32(header + kRowsAt));
  if (columns < 0 || columns > kRioMaxPageSide) return rioRecordStatus(rcb, kRioBadColumns);
  if (rows < 0 || rows > kRioMaxPageSide) return rioRecordStatus(rcb, kRioBadRows);
  rcb->columns = columns;
  rcb->rows = rows;
  if (rioStreamSeek(stream, std::int32_t(dataOffset)) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

int WriteHeader(RCB* rcb) {
  Stream* stream = rcb->outputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  // Everything not set below stays zero, the five block lengths included, so ReadHeader finds the
  // data of a written page right at byte 164.
  std::uint8_t header[kHeaderBytes] = {};
  header[0] = 'D';
  header[1] = 'I';
  for (int stamp : {2, 8}) {
    StoreLittleEndian16(header + stamp, 1992);
    std::memset(header + stamp + 2, 1, 4);
  }
  double resolution = std::round(rcb->xResolution);
  // Written as a negated range test so that a NaN also becomes 0; 203.6 is stored as 204, 40000 as
  // 0.
  if (!(resolution >= INT16_MIN && resolution <= INT16_MAX)) resolution = 0;
  StoreLittleEndian16(header + kResolutionAt, std::uint32_t(std::int32_t(resolution)) & 0xFFFF);
  StoreLittleEndian16(header + kCodingAt, kGroup4Coding);
  StoreLittleEndian32(header + kColumnsAt, std::uint32_t(rcb->columns));
  StoreLittleEndian32(header + kRowsAt, std::uint32_t(rcb->rows));
  if (rioStreamWrite(header, kHeaderBytes, stream) != kHeaderBytes) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

// Ends the page and fills in its coded length.
int Finish(RCB* rcb) {
  int result = rioG4EndPage(rcb);
  if (result != 0) return result;
  Stream* stream = rcb->outputStream;
  // The end is kept so that the stream can return to it after the length is stored. With no blocks
  // written, the coded length is the end less the header: an end of 1164 gives 1000.
  std::int32_t end = rioStreamTell(stream);
  std::uint8_t length[4];
  StoreLittleEndian32(length, std::uint32_t(end - kHeaderBytes));
  if (rioStreamSeek(stream, kCodedLengthAt) != 0 || rioStreamWrite(length, 4, stream) != 4 ||
      rioStreamSeek(stream, end) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return rioCheckOutputStream(rcb);
}

}  // namespace

const RasterFormatDriver rioDiDriver = {
    Init,           ReadHeader,     WriteHeader,       rioG4AllocRows,
    rioG4DecodeRow, rioG4EncodeRow, rioNotImplemented, rioNotImplemented,
    rioNothingToDo, Finish,         rioG4Free,
};
