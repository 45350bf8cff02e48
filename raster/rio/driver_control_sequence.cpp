/*
 * Reads and writes a single Group 4 page behind a chain of records that each begin with the byte
 * 0x9B. ReadHeader gives the file's first bytes to ParseRecords, which fills the control block and
 * finds where the coded data starts, and then puts the stream there for ReadRow. WriteHeader
 * writes a fixed 46-byte header with the length left at zero; Finish goes back to fill it in once
 * the page has ended. Both ways need a seekable stream and the coders taken by Init.
 */
#include "raster/rio/driver_control_sequence.h"

#include <cstring>

#include "raster/rio/byte_order.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

constexpr int kSequenceFormat = 34;
constexpr std::uint8_t kIntroducer = 0x9B;
// The whole header lies within the file's first bytes.
constexpr int kHeaderLimit = 128;
constexpr int kRecordBytes = 6;
constexpr std::uint8_t kFullSizeType = 0x12;
constexpr std::uint8_t kGroup4Compression = 7;
constexpr int kLengthAt = 42;
constexpr int kDataAt = 46;
constexpr std::uint8_t kClosingRecord[kRecordBytes] = {kIntroducer, ']', 0x00, 0x02, 0x00, 0x00};

int Init(RCB* rcb) {
  int result = rioTakeCodedPageCoders(rcb, kSequenceFormat);
  if (result != 0) return result;
  if (rcb->readOpen != 0 && rcb->inputFormat == kSequenceFormat) {
    rcb->xResolution = 400;
    rcb->yResolution = 400;
  }
  if (rcb->writeOpen != 0 && rcb->outputFormat == kSequenceFormat) {
    // Must agree with the bit-order code 0 that WriteHeader puts in its ']' record.
    rcb->outputCoder->reverseBits = 1;
  }
  return 0;
}

struct SequenceHeader {
  std::int32_t dataAt = 0;
  bool hasCompression = false;
  std::uint8_t compression = 0;
};

// Walks the records in the bytes taken; -11 for a record that is unknown or does not end inside
// them.
int ParseRecords(RCB* rcb, const std::uint8_t* bytes, int count, SequenceHeader& header) {
  int at = 0;
  while (at < count && bytes[at] == kIntroducer) {
    const std::uint8_t* record = bytes + at;
    // '_' records vary in length, so 4 bytes are asked for first, enough to read record[3], which
    // tells the two layouts apart. With a single byte left the length is taken as 6, and the check
    // below fails before record[1] is read.
    int length = at + 2 <= count && record[1] == '_' ? 4 : kRecordBytes;
    if (at + length > count) return kRioBadHeader;
    switch (record[1]) {
      case 'N':
      case '^':
      case '\\':
        break;
      case 'R':
        rcb->xResolution = rcb->yResolution = record[5] == 0 ? 200 : 400;
        break;
      case ']':
        // Bit-order codes 0, 1 and 3 store the least significant bit first, 2 the most.
        if (record[4] > 3) return kRioBadHeader;
        rcb->inputCoder->reverseBits = record[4] == 2 ? 0 : 1;
        header.hasCompression = true;
        header.compression = record[5];
        break;
      case '_': {
        // Full-size records hold columns and rows at 12 and 16 and are 20 bytes long; others hold
        // them at 4 and 8 and take 12 bytes. Zero bytes after the record count as part of it: the
        // one WriteHeader puts at 12 ends at 32, and two zeros carry the walk to the ']' record at
        // 34.
        int sizeAt = record[3] == kFullSizeType ? 12 : 4;
        length = sizeAt + 8;
        if (at + length > count) return kRioBadHeader;
        std::uint32_t columns = LoadBigEndian32(record + sizeAt);
        std::uint32_t rows = LoadBigEndian32(record + sizeAt + 4);
        if (columns > std::uint32_t(kRioMaxPageSide)) return kRioBadColumns;
        if (rows > std::uint32_t(kRioMaxPageSide)) return kRioBadRows;
        rcb->columns = std::int32_t(columns);
        rcb->rows = std::int32_t(rows);
        while (at + length < count && record[length] == 0) ++length;
        break;
      }
      default:
        return kRioBadHeader;
    }
    at += length;
  }
  // A header that reaches the end of the bytes taken may go on past them.
  if (at >= kHeaderLimit) return kRioBadHeader;
  header.dataAt = at;
  return 0;
}

int ReadHeader(RCB* rcb) {
  Stream* stream = rcb->inputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  std::uint8_t bytes[kHeaderLimit];
  int count = rioStreamRead(bytes, kHeaderLimit, stream);
  SequenceHeader header;
  int result = ParseRecords(rcb, bytes, count, header);
  if (result != 0) return rioRecordStatus(rcb, result);
  if (!header.hasCompression || header.compression != kGroup4Compression) {
    return kRioNotImplemented;
  }
  if (rioStreamSeek(stream, header.dataAt) != 0) return rioRecordStatus(rcb, kRioStreamError);
  return 0;
}

int WriteHeader(RCB* rcb) {
  Stream* stream = rcb->outputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  std::uint8_t header[kDataAt] = {
      kIntroducer, 'N', 0x00, 0x02, 0x30, 0x31,                  // 0
      kIntroducer, 'R', 0x00, 0x02, 0x00, 0x00,                  // 6
      kIntroducer, '_', 0x00, kFullSizeType, 0x00, 0x00, 0x00, 0x00,  // 12
  };
  // The record tells just two values apart: a resolution up to 200 reads back as 200, a higher
  // one, 300 included, as 400.
  header[11] = rcb->xResolution <= 200 ? 0 : 1;
  // ParseRecords takes columns from 24 and rows from 28; the word at 20 is not looked at on
  // reading.
  StoreBigEndian32(header + 20, std::uint32_t(rcb->rows));
  StoreBigEndian32(header + 24, std::uint32_t(rcb->columns));
  StoreBigEndian32(header + 28, std::uint32_t(rcb->rows));
  const std::uint8_t tail[] = {kIntroducer, ']', 0x00, 0x02, 0x00, kGroup4Compression,
                               kIntroducer, '\\'};
  std::memcpy(header + 34, tail, sizeof tail);
  if (rioStreamWrite(header, kDataAt, stream) != kDataAt) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

int ReadRow(RCB* rcb) {
  // Stopping at the announced rows keeps the decoder out of the closing record, which lies over
  // the end of the coded page.
  if (rcb->rowsRead >= rcb->rows) return rioRecordStatus(rcb, kRioEndOfPage);
  return rioG4DecodeRow(rcb);
}

// Ends the page, fills in the coded length and writes the closing record over the last two
// bytes of the coded page (part of its zero fill or of the end-of-facsimile block; the rows
// stay intact and readers stop after the announced rows).
int Finish(RCB* rcb) {
  int result = rioG4EndPage(rcb);
  if (result != 0) return result;
  Stream* stream = rcb->outputStream;
  std::int32_t end = rioStreamTell(stream);
  std::uint8_t length[4];
  // The length leaves out the header and the two bytes given up to the closing record: with the
  // end at 1046 it is 998, and the record fills bytes 1044 to 1049.
  StoreBigEndian32(length, std::uint32_t(end - kDataAt - 2));
  if (rioStreamSeek(stream, kLengthAt) != 0 || rioStreamWrite(length, 4, stream) != 4 ||
      rioStreamSeek(stream, end - 2) != 0 ||
      rioStreamWrite(kClosingRecord, kRecordBytes, stream) != kRecordBytes) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return rioCheckOutputStream(rcb);
}

}  // namespace

const RasterFormatDriver rioControlSequenceDriver = {
    Init,           ReadHeader,     WriteHeader,       rioG4AllocRows,
    ReadRow,        rioG4EncodeRow, rioNotImplemented, rioNotImplemented,
    rioNothingToDo, Finish,         rioG4Free,
};
