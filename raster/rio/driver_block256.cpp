/*
 * Reads and writes pages of format 31 and supplies a PackBits row coder. Reading takes the header
 * from the look-ahead and the stream, seeks to the row data and starts a packed page reader with
 * the stored coding, which ReadRow then uses to choose the decoder. Writing sets up a record in
 * Init, puts out a header of four blocks and codes the rows as Group 4. The bit order flag is set
 * on both sides, so the coders agree on how bytes are stored.
 */
#include "raster/rio/driver_block256.h"

#include <algorithm>
#include <cstring>

#include "raster/picture/bitmap_string.h"
#include "raster/picture/sline.h"
#include "raster/rio/byte_order.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/device_output.h"
#include "raster/rio/packed_page.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

constexpr int kBlockFormat = 31;
constexpr int kBlockBytes = 256;
constexpr int kWrittenBlocks = 4;
constexpr int kDataPositionAt = 2;  // u16 n: the data starts at 2 n + 4
constexpr int kCompressionAt = 4;
constexpr int kColumnsAt = 184;
constexpr int kRowsAt = 188;
constexpr int kResolutionAt = 192;
constexpr std::int32_t kGroup4 = 24;
constexpr std::int32_t kByteRuns = 9;
constexpr std::int32_t kUnsupported = 65;
constexpr std::int32_t kLargestField = 0xFFFF;

// The writing side's record: the coding of the rows and one packed row for the byte-run coder.
struct BlockWriter {
  std::int32_t compression;
  std::int32_t words;
  std::uint32_t* packed;
};

BlockWriter* WriterOf(RCB* rcb) { return static_cast<BlockWriter*>(rcb->outputState); }

void GiveWriter(RCB* rcb) {
  if (BlockWriter* writer = WriterOf(rcb)) {
    if (writer->packed != nullptr) FreeBitmapString(writer->packed);
    rioGive(writer);
  }
  rcb->outputState = nullptr;
}

int Init(RCB* rcb) {
  const bool writing = rcb->writeOpen != 0 && rcb->outputFormat == kBlockFormat;
  // The header holds the page size in 16 bits: a larger page cannot be written.
  if (writing) {
    // The size is refused before the coders are taken, so there is nothing to undo.
    if (rcb->columns > kLargestField) return rioRecordStatus(rcb, kRioBadColumns);
    if (rcb->rows > kLargestField) return rioRecordStatus(rcb, kRioBadRows);
  }
  int result = rioTakeCodedPageCoders(rcb, kBlockFormat);
  if (result != 0) return rioRecordStatus(rcb, result);
  // A record that is already there is kept, so a repeated Init does not leak it.
  if (!writing || rcb->outputState != nullptr) return 0;
  rcb->outputCoder->reverseBits = 1;
  auto* writer = static_cast<BlockWriter*>(rioTakeZeroed(sizeof(BlockWriter)));
  if (writer == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  rcb->outputState = writer;
  writer->compression = kGroup4;
  writer->words = BitmapStringWords(rcb->columns);
  // At least one word is requested, even when the page has no columns.
  writer->packed = AllocBitmapString(std::uint32_t(std::max(writer->words, 1)));
  if (writer->packed == nullptr) {
    // GiveWriter accepts a record without a packed row, and clears outputState so that Free does
    // not meet it again.
    GiveWriter(rcb);
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  return 0;
}

int ReadHeader(RCB* rcb) {
  std::uint8_t block[kBlockBytes];
  // Detection may have read part of the header already; the rest comes from the stream. With no
  // look-ahead, the whole 256 bytes are read there.
  int taken = int(std::min<std::uint64_t>(rcb->lookAheadCount, kBlockBytes));
  if (taken > 0) std::memcpy(block, rcb->lookAhead, std::size_t(taken));
  rioGive(rcb->lookAhead);
  rcb->lookAhead = nullptr;
  rcb->lookAheadCount = 0;
  int wanted = kBlockBytes - taken;
  if (rioStreamRead(block + taken, wanted, rcb->inputStream) != wanted) {
    return rioRecordStatus(rcb, kRioUnexpectedEof);
  }
  rcb->inputCoder->reverseBits = 1;
  rcb->columns = std::int32_t(LoadLittleEndian16(block + kColumnsAt));
  rcb->rows = std::int32_t(LoadLittleEndian16(block + kRowsAt));
  std::int16_t resolution = std::int16_t(LoadLittleEndian16(block + kResolutionAt));
  // Dots per inch are stored negated: -300 means 300. A field of 0 or more leaves the RCB's
  // resolution alone.
  if (resolution < 0) {
    rcb->xResolution = -double(resolution);
    rcb->yResolution = -double(resolution);
  }
  Stream* stream = rcb->inputStream;
  // The written header stores 510, which gives 2 * 510 + 4 = 1024, the end of its four blocks. The
  // largest field gives 131074, well inside 32 bits.
  std::int32_t dataAt = 2 * std::int32_t(LoadLittleEndian16(block + kDataPositionAt)) + 4;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, dataAt) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return rioStartPackedPageReader(rcb, block[kCompressionAt]);
}

// A row of byte runs: a byte below 0xC0 is one packed byte, stored inverted; a byte from 0xC0 on
// repeats the inverted byte after it (its low six bits) times. Items past the row's end are
// dropped.
int ReadByteRuns(RCB* rcb, PackedPageReader* reader) {
  std::uint8_t* row = reinterpret_cast<std::uint8_t*>(reader->row);
  std::int32_t stored = 0;
  while (stored < reader->bytes) {
    std::uint8_t item;
    if (rioStreamRead(&item, 1, rcb->inputStream) != 1) {
      return rioRecordStatus(rcb, kRioUnexpectedEof);
    }
    std::int32_t count = 1;
    // C5 0F yields five bytes of F0. A single byte stored as C0 or above needs a run of one, C1 in
    // front of it. A count of 0 stores nothing, and the loop goes on with the next item.
    if (item >= 0xC0) {
      count = item & 0x3F;
      if (rioStreamRead(&item, 1, rcb->inputStream) != 1) {
        return rioRecordStatus(rcb, kRioUnexpectedEof);
      }
    }
    // A run is cut at the row's end: with 8 of 10 bytes stored, a run of 5 adds 2. The next row
    // starts with a new item.
    count = std::min(count, reader->bytes - stored);
    std::memset(row + stored, std::uint8_t(~item), std::size_t(count));
    stored += count;
  }
  return 0;
}

int ReadRow(RCB* rcb) {
  if (rcb->rowsRead >= rcb->rows) return rioRecordStatus(rcb, kRioEndOfPage);
  PackedPageReader* reader = rioPackedPageReader(rcb);
  if (reader->compression == kGroup4) return rioG4DecodeRow(rcb);
  // This coding is refused here and not in ReadHeader, so the page size can still be read.
  if (reader->compression == kUnsupported) return rioRecordStatus(rcb, kRioNotImplemented);
  if (reader->compression != kByteRuns) {
    // Any other coding is not known: its rows read as white.
    rcb->row[0] = rcb->row[1] = kSlineEnd;
    return 0;
  }
  rioClearPackedRow(reader);
  int result = ReadByteRuns(rcb, reader);
  if (result != 0) return result;
  return rioDeliverPackedRow(rcb);
}

int WriteHeader(RCB* rcb) {
  std::uint8_t blocks[kWrittenBlocks * kBlockBytes] = {};
  // These two bytes are among those rioDetectFormat answers with 31.
  blocks[0] = 0x08;
  blocks[1] = 0x09;
  StoreLittleEndian16(blocks + kDataPositionAt, (sizeof blocks - 4) / 2);
  blocks[kCompressionAt] = kGroup4;
  blocks[6] = 3;
  StoreLittleEndian16(blocks + kColumnsAt, std::uint32_t(rcb->columns));
  StoreLittleEndian16(blocks + kRowsAt, std::uint32_t(rcb->rows));
  // The limit keeps the negated value within 16 signed bits: 300 is stored as FED4. A resolution
  // that is not positive is stored as 0, which ReadHeader ignores.
  double dotsPerInch = rcb->xResolution > 0 ? std::min(rcb->xResolution, 32767.0) : 0;
  std::int32_t resolution = std::int32_t(dotsPerInch);
  StoreLittleEndian16(blocks + kResolutionAt, std::uint32_t(-resolution) & 0xFFFF);
  blocks[2 * kBlockBytes - 1] = 3;
  if (rioStreamWrite(blocks, sizeof blocks, rcb->outputStream) != int(sizeof blocks)) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

// Group 4 rows, the only coding the writer selects; rows of any other coding are not written.
int WriteRow(RCB* rcb) {
  BlockWriter* writer = WriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  if (writer->compression == kGroup4) return rioG4EncodeRow(rcb);
  if (writer->compression != kByteRuns) return 0;
  FillBitmapString(writer->packed, writer->words, 0);
  SlineToBitmapString(writer->packed, rioOutputRow(rcb), 1);
  rioPackBitsRow(rcb->outputStream, reinterpret_cast<const std::uint8_t*>(writer->packed),
                 (rcb->columns + 7) / 8);
  // rioPackBitsRow returns nothing, so a failed write has to be looked up in the stream.
  return rioCheckOutputStream(rcb);
}

int Free(RCB* rcb) {
  // The two directions are tested apart, because one RCB can have different formats open for
  // reading and writing.
  if (rcb->readOpen != 0 && rcb->inputFormat == kBlockFormat) rioFreePackedPageReader(rcb);
  if (rcb->writeOpen != 0 && rcb->outputFormat == kBlockFormat) GiveWriter(rcb);
  return rioCheckCodedRowCount(rcb);
}

}  // namespace

void rioPackBitsLiterals(Stream* stream, const std::uint8_t* bytes, std::int32_t count) {
  while (count > 0) {
    // A header holds the length less one: 300 bytes become groups of 128, 128 and 44 with headers
    // 127, 127 and 43. A count of 0 writes nothing, which rioPackBitsRow relies on when no
    // literals are pending.
    const std::int32_t group = std::min(count, 128);
    const std::uint8_t header = std::uint8_t(group - 1);
    rioStreamWrite(&header, 1, stream);
    rioStreamWrite(bytes, group, stream);
    bytes += group;
    count -= group;
  }
}

void rioPackBitsRow(Stream* stream, const std::uint8_t* bytes, std::int32_t count) {
  std::int32_t literalStart = 0;
  std::int32_t at = 0;
  while (at < count) {
    std::int32_t repeat = 1;
    while (at + repeat < count && repeat < 128 && bytes[at + repeat] == bytes[at]) ++repeat;
    // A run costs two bytes, so one or two equal bytes gain nothing by it. They join the pending
    // literals, since literalStart stays where it is.
    if (repeat < 3) {
      at += repeat;
      continue;
    }
    // The pending literals precede the run in the row, so they must go out first. The bytes 01 02
    // 07 07 07 07 become 01 01 02 FD 07.
    rioPackBitsLiterals(stream, bytes + literalStart, at - literalStart);
    // The header is the negative number 1 - repeat as a byte. A run of 200 is split into 128
    // (header 81) and 72 (header B9).
    const std::uint8_t run[2] = {std::uint8_t(1 - repeat), bytes[at]};
    rioStreamWrite(run, 2, stream);
    at += repeat;
    literalStart = at;
  }
  // Puts out what follows the last run, or the whole row when it had none.
  rioPackBitsLiterals(stream, bytes + literalStart, count - literalStart);
}

// Rows and the end of the page go to the Group 4 coder, matching the coding WriteHeader stores.
const RasterFormatDriver rioBlockHeaderDriver = {
    Init,              ReadHeader,   WriteHeader,       rioG4AllocRows,
    ReadRow,           WriteRow,     rioNotImplemented, rioNotImplemented,
    rioNotImplemented, rioG4EndPage, Free,
};
