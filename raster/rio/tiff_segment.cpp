#include "raster/rio/tiff_segment.h"

#include <algorithm>
#include <cstring>

#include "raster/picture/bitmap_string.h"
#include "raster/picture/mask_tables.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g3.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_row_builder.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

// The reference row before the first row of every coded segment: all white.
const sline kEmptyRow[2] = {kSlineEnd, kSlineEnd};

// Room for a Group 4 row as coded, which is also enough for every other row of `width` pixels.
sline* NewColumnRow(std::int32_t width) {
  sline* row = static_cast<sline*>(rioTake(std::size_t(ccittCodedRowValues(width)) * sizeof(sline)));
  if (row != nullptr) row[0] = row[1] = kSlineEnd;
  return row;
}

// Bytes of a raw segment, never past its end; with FillOrder 2 each is mirrored once, as it
// arrives.
bool ReadDataBytes(const TiffState* state, TiffSegment* segment, Stream* stream, std::uint8_t* out,
                   std::int32_t count) {
  if (count > segment->bytesLeft) return false;
  segment->bytesLeft -= count;
  if (rioStreamRead(out, count, stream) != count) return false;
  if (state->fillOrderReversed != 0) {
    for (std::int32_t i = 0; i < count; ++i) out[i] = BitReverseTable[out[i]];
  }
  return true;
}

// PackBits into the row's bytes. A run that passes the end of the row goes on into the next row
// of the segment, as the data is one byte string per segment.
int UnpackBitsRow(const TiffState* state, TiffSegment* segment, Stream* stream, std::uint8_t* out,
                  std::int32_t bytes) {
  std::int32_t produced = 0;
  while (produced < bytes) {
    std::int32_t room = bytes - produced;
    if (segment->literalLeft > 0) {
      std::int32_t take = std::min(segment->literalLeft, room);
      if (!ReadDataBytes(state, segment, stream, out + produced, take)) return kRioUnexpectedEof;
      segment->literalLeft -= take;
      produced += take;
      continue;
    }
    if (segment->repeatLeft > 0) {
      std::int32_t take = std::min(segment->repeatLeft, room);
      std::memset(out + produced, segment->repeatByte, std::size_t(take));
      segment->repeatLeft -= take;
      produced += take;
      continue;
    }
    std::uint8_t control;
    if (!ReadDataBytes(state, segment, stream, &control, 1)) return kRioUnexpectedEof;
    if (control < 128) {
      segment->literalLeft = control + 1;
    } else if (control > 128) {
      if (!ReadDataBytes(state, segment, stream, &segment->repeatByte, 1)) return kRioUnexpectedEof;
      segment->repeatLeft = 257 - control;
    }
  }
  return 0;
}

int ReadRawRow(TiffState* state, TiffColumnReader* column, Stream* stream, std::int32_t width) {
  std::int32_t bytes = (width + 7) / 8;
  FillBitmapString(state->rowBits, BitmapStringWords(width), 0);
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(state->rowBits);
  if (state->compression == kTiffNoCompression) {
    if (!ReadDataBytes(state, &column->segment, stream, out, bytes)) return kRioUnexpectedEof;
  } else {
    int result = UnpackBitsRow(state, &column->segment, stream, out, bytes);
    if (result != 0) return result;
  }
  BitmapStringToSline(state->rowBits, column->row, 0, std::uint32_t(width - 1));
  return 0;
}

// Group 3 segments: other writers put an end-of-line code before every row, the first row of a
// segment included, and none after the last; so a leading one is skipped at the segment start,
// and the segment's last row ends as soon as its runs reach the edge, without looking past it.
int ReadGroup3Row(TiffColumnReader* column, Stream* stream, std::int32_t width, bool lastRow) {
  TiffSegment& segment = column->segment;
  CoderState& coder = segment.coder;
  if (segment.rowInSegment == 0 && coder.noEol == 0) {
    CcittBitReader bits(&coder, stream);
    bits.Fill();
    // Eleven 0 bits begin no run code: they are an end-of-line code, maybe behind fill.
    if (bits.Valid() >= 12 && bits.Peek(11) == 0 && !bits.SkipThroughNextOne()) {
      return kRioUnexpectedEof;
    }
    bits.Save(&coder);
  }
  std::uint32_t noEol = coder.noEol;
  if (lastRow) coder.noEol = 1;
  int result = ccittG3DecodeRow(&coder, stream, column->row, width, false);
  coder.noEol = noEol;
  return result;
}

}  // namespace

int TiffMakeColumnReaders(TiffState* state, std::int32_t count, std::int32_t width) {
  TiffFreeColumnReaders(state);
  state->columnReaders =
      static_cast<TiffColumnReader*>(rioTakeZeroed(std::size_t(count) * sizeof(TiffColumnReader)));
  if (state->columnReaders == nullptr) return kRioNoMemory;
  state->columnCount = count;
  state->columnWidth = width;
  for (std::int32_t i = 0; i < count; ++i) {
    TiffColumnReader& column = state->columnReaders[i];
    column.row = NewColumnRow(width);
    column.reference = NewColumnRow(width);
    if (column.row == nullptr || column.reference == nullptr) return kRioNoMemory;
  }
  return 0;
}

void TiffFreeColumnReaders(TiffState* state) {
  if (state->columnReaders == nullptr) return;
  for (std::int32_t i = 0; i < state->columnCount; ++i) {
    rioGive(state->columnReaders[i].row);
    rioGive(state->columnReaders[i].reference);
  }
  rioGive(state->columnReaders);
  state->columnReaders = nullptr;
  state->columnCount = 0;
}

void TiffStartSegment(const TiffState* state, TiffColumnReader* column, std::int32_t rows,
                      std::uint32_t bytes) {
  TiffSegment& segment = column->segment;
  segment = TiffSegment{};
  segment.segmentRows = rows;
  segment.bytesLeft = bytes;
  CoderState& coder = segment.coder;
  coder.kValue = 1;
  coder.noEol = state->compression == kTiffModifiedHuffman ? 1 : 0;
  coder.byteAligned = state->compression == kTiffModifiedHuffman ? 1 : 0;
  coder.reverseBits = state->fillOrderReversed;
  ccittRestartReader(&coder);
}

int TiffDecodeColumnRow(TiffState* state, TiffColumnReader* column, Stream* stream) {
  TiffSegment& segment = column->segment;
  std::int32_t width = state->columnWidth;
  int result;
  switch (state->compression) {
    case kTiffNoCompression:
    case kTiffPackBits:
      result = ReadRawRow(state, column, stream, width);
      break;
    case kTiffModifiedHuffman:
    case kTiffGroup3:
      result =
          ReadGroup3Row(column, stream, width, segment.rowInSegment + 1 >= segment.segmentRows);
      break;
    case kTiffGroup4: {
      const sline* reference = segment.rowInSegment == 0 ? kEmptyRow : column->reference;
      result = ccittG4DecodeRow(&segment.coder, stream, reference, column->row, width);
      break;
    }
    default:
      return kRioNotImplemented;
  }
  if (result == 0) ++segment.rowInSegment;
  return result;
}

void TiffSwapColumnRows(TiffColumnReader* column) { std::swap(column->row, column->reference); }
