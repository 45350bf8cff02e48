/*
 * Reads and writes pages cut into tiles, and tiles into pieces, while the caller sees whole rows.
 * Reading first loads the place of each piece; ReadRow then keeps a cursor and a decoder for each
 * tile column, takes one row from each and joins them into rcb->row. Writing goes the other way:
 * WriteRow gathers a band of rows as high as a tile, and CodeBand cuts it into tiles and pieces.
 * Tile places are known only after coding, so Finish goes back to fill in the table. The state
 * hangs on rcb->inputState and rcb->outputState until Free.
 */
#include "raster/rio/driver_filenet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "raster/picture/bitmap_string.h"
#include "raster/picture/row_access.h"
#include "raster/picture/tpicture.h"
#include "raster/rio/byte_order.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g3.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/coded_stage.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "raster/rio/tile_columns.h"
#include "raster/rio/tile_grid.h"

namespace {

constexpr std::uint32_t kDescriptorMarker = 0x12345678;
constexpr std::uint32_t kTileMarker = 0x33323349;  // "323I"
constexpr std::int32_t kDescriptorAt = 1024;
constexpr std::int32_t kDescriptorBytes = 40;
constexpr std::int32_t kWrittenTileSide = 1024;
constexpr std::int32_t kPieceRows = 64;
constexpr std::int32_t kLargestPiece = 32767;  // the descriptor's signed 16-bit length
constexpr double kDefaultResolution = 300;

// Pieces with coding 3, 4 or 5 are also read, through IsPacked and IsGroup3, while the writer
// stores only kGroup4 and kPacked.
enum Coding : std::uint8_t { kBlank = 0, kPacked = 1, kGroup3 = 2, kGroup4 = 6 };

bool IsPacked(std::uint8_t coding) { return coding == 1 || coding == 3 || coding == 4; }
bool IsGroup3(std::uint8_t coding) { return coding == 2 || coding == 5; }

// Rounds a division up for values of zero or more: Ceil(1025, 1024) is 2, Ceil(0, 8) is 0. The sum
// is made in 64 bits, so adding by - 1 cannot overflow a 32-bit value.
std::int32_t Ceil(std::int64_t value, std::int64_t by) { return std::int32_t((value + by - 1) / by); }

// ---- Reading -------------------------------------------------------------------------------

struct Piece {
  std::int32_t offset;
  std::int32_t length;  // no read passes it
  std::uint8_t coding;
  std::uint8_t rows;
};

// The fewest bytes a piece of `rows` rows of `width` pixels can hold its rows in: every packed
// row whole, at least one bit per coded row.
std::int64_t SmallestPiece(std::uint8_t coding, std::int32_t rows, std::int32_t width) {
  // For 64 rows of 1000 pixels this asks 64 * 125 = 8000 bytes of a packed piece and 8 bytes of a
  // coded one. A blank piece needs none, since its rows are made without reading.
  if (coding == kBlank) return 0;
  if (IsPacked(coding)) return std::int64_t(rows) * Ceil(width, 8);
  return Ceil(rows, 8);
}

struct TilePieces {
  std::int32_t count;
  Piece* pieces;
};

// Tiles side by side may be cut into pieces at different rows, so each tile column keeps its own
// place.
struct ColumnCursor {
  std::int32_t piece;     // index of the current piece; -1 before the first
  std::int32_t rowsDone;  // rows of the current piece read
  bool pieceStart;        // the next row is the current piece's first
};

struct FilenetReader {
  std::int32_t tileWidth;
  std::int32_t tileHeight;
  std::int32_t tileColumns;
  std::int32_t tileRows;
  std::int32_t tileCount;
  std::int32_t heightRemainder;
  bool partialFirst;  // the narrow column and the short row come first
  TilePieces* tiles;
  TileColumn* columns;
  ColumnCursor* cursors;
  std::uint32_t* packed;
  std::int32_t bandHeight;
  std::int32_t bandRowsDone;
  std::int32_t tileRow;
};

FilenetReader* ReaderOf(RCB* rcb) { return static_cast<FilenetReader*>(rcb->inputState); }

// Also takes a reader that ReadGeometry or ReadTiles left half built: the struct and the tile
// array start zeroed, so tiles not reached have null pieces.
void GiveReader(FilenetReader* reader) {
  if (reader == nullptr) return;
  if (reader->tiles != nullptr) {
    for (std::int32_t t = 0; t < reader->tileCount; ++t) rioGive(reader->tiles[t].pieces);
  }
  rioGive(reader->tiles);
  rioGiveTileColumns(reader->columns, reader->tileColumns);
  rioGive(reader->cursors);
  if (reader->packed != nullptr) FreeBitmapString(reader->packed);
  rioGive(reader);
}

// Whole big-endian fields; false on a short read.
bool ReadBytes(Stream* stream, std::uint8_t* bytes, std::int32_t count) {
  return rioStreamRead(bytes, count, stream) == count;
}
bool ReadWord(Stream* stream, std::uint32_t* value) {
  std::uint8_t bytes[4];
  if (!ReadBytes(stream, bytes, 4)) return false;
  *value = LoadBigEndian32(bytes);
  return true;
}
bool Seek(Stream* stream, std::int64_t offset) {
  return offset >= 0 && offset <= INT32_MAX && rioStreamSeek(stream, std::int32_t(offset)) == 0;
}

std::int32_t ResolutionOfIndex(std::int32_t index) {
  static constexpr std::int32_t kDotsPerInch[8] = {200, 200, 300, 400, 100, 300, 300, 300};
  return kDotsPerInch[index & 7];
}

// The pieces of one tile of `width` pixels from its descriptors at `at`; pieces of no rows are
// passed over, since they hold no row, and a piece too short for its rows is refused. `budget` is
// what is left of the file's bytes for descriptors.
int ReadPieces(Stream* stream, std::int64_t at, std::uint32_t count, std::int32_t width,
               std::int64_t* budget, TilePieces* tile) {
  // The budget is shared by the tiles of the page, so tiles that point at the same descriptors
  // still use it up, and the piece arrays stay in proportion to the file size.
  if (std::int64_t(count) * 4 > *budget) return kRioBadHeader;
  *budget -= std::int64_t(count) * 4;
  if (!Seek(stream, at)) return kRioStreamError;
  tile->pieces = static_cast<Piece*>(rioTake(sizeof(Piece) * std::max<std::size_t>(count, 1)));
  if (tile->pieces == nullptr) return kRioNoMemory;
  // The pieces' data follow the descriptors back to back, so places are found by adding lengths:
  // with at = 1100 and two descriptors, the first piece is at 1108, and if it has 50 bytes the
  // second is at 1158. A piece without rows still moves the offset on.
  std::int64_t offset = at + 4 * std::int64_t(count);
  for (std::uint32_t p = 0; p < count; ++p) {
    std::uint8_t field[4];
    if (!ReadBytes(stream, field, 4)) return kRioStreamError;
    const std::int32_t length = std::int16_t(LoadBigEndian16(field + 2));
    if (length < 0 || offset > INT32_MAX) return kRioBadHeader;
    if (field[1] != 0) {
      if (length < SmallestPiece(field[0], field[1], width)) return kRioBadHeader;
      tile->pieces[tile->count++] = {std::int32_t(offset), length, field[0], field[1]};
    }
    offset += length;
  }
  return 0;
}

// Reads either header and sets the page size, resolution and tile layout. For kind 2 it gives back
// where the piece descriptors start and how many there are; for kind 3 it sets descriptorAt, which
// the caller has at -1, and that sign tells ReadTiles which way to go.
int ReadGeometry(RCB* rcb, FilenetReader* reader, std::int64_t* firstPieces,
                 std::uint32_t* shortPieceCount, std::int64_t* descriptorAt) {
  Stream* stream = rcb->inputStream;
  std::uint8_t kind;
  if (!ReadBytes(stream, &kind, 1)) return kRioStreamError;
  if (kind != 2 && kind != 3) return kRioBadHeader;
  std::int64_t columns;
  std::int64_t rows;
  std::int32_t layout;
  std::int32_t resolution;
  if (kind == 2) {
    std::uint8_t header[7];
    if (!ReadBytes(stream, header, 7)) return kRioStreamError;
    const std::int32_t pieces = std::int16_t(LoadBigEndian16(header + 1));
    columns = std::int16_t(LoadBigEndian16(header + 3));
    rows = std::int16_t(LoadBigEndian16(header + 5));
    if (pieces < 0) return kRioBadHeader;
    // The byte holds the layout in its low two bits and the resolution index in its high four:
    // 0x31 gives layout 1 and index 3, which is 400 dots per inch.
    layout = header[0] & 3;
    resolution = ResolutionOfIndex(header[0] >> 4);
    // At least 1, because the tile sizes are divisors below and an empty page would otherwise
    // divide by zero. A negative size passes here and is refused by the range check that follows.
    reader->tileWidth = std::int32_t(std::max<std::int64_t>(columns, 1));
    reader->tileHeight = std::int32_t(std::max<std::int64_t>(rows, 1));
    *shortPieceCount = std::uint32_t(pieces);
    *firstPieces = 8;
  } else {
    std::uint32_t records;
    if (!Seek(stream, 4)) return kRioStreamError;
    if (!ReadWord(stream, &records)) return kRioStreamError;
    std::uint32_t descriptor = 0;
    // The records are triples of words, and the last one of type 1 wins. With none, descriptor
    // stays 0 and the marker test fails, since byte 0 of such a file is 3 and not 0x12.
    for (std::uint32_t r = 0; r < records; ++r) {
      std::uint32_t type, first, second;
      if (!ReadWord(stream, &type) || !ReadWord(stream, &first) || !ReadWord(stream, &second)) {
        return kRioStreamError;
      }
      if (type == 1) descriptor = first;
    }
    if (!Seek(stream, descriptor)) return kRioStreamError;
    std::uint8_t field[kDescriptorBytes];
    if (!ReadBytes(stream, field, kDescriptorBytes)) return kRioStreamError;
    if (LoadBigEndian32(field) != kDescriptorMarker) return kRioBadHeader;
    layout = std::int32_t(LoadBigEndian16(field + 14));
    resolution = std::int32_t(LoadBigEndian32(field + 16));
    columns = LoadBigEndian32(field + 24);
    rows = LoadBigEndian32(field + 28);
    const std::uint32_t tileWidth = LoadBigEndian32(field + 32);
    const std::uint32_t tileHeight = LoadBigEndian32(field + 36);
    if (tileWidth == 0 || tileHeight == 0 || tileWidth > std::uint32_t(kRioMaxPageSide) ||
        tileHeight > std::uint32_t(kRioMaxPageSide)) {
      return kRioBadHeader;
    }
    reader->tileWidth = std::int32_t(tileWidth);
    reader->tileHeight = std::int32_t(tileHeight);
    *descriptorAt = descriptor;
  }
  // Checked before the casts: kind 3 sizes are unsigned 32-bit values held in 64 bits, so a large
  // one is refused here rather than turning negative.
  if (columns < 0 || columns > kRioMaxPageSide) return kRioBadColumns;
  if (rows < 0 || rows > kRioMaxPageSide) return kRioBadRows;
  rcb->columns = std::int32_t(columns);
  rcb->rows = std::int32_t(rows);
  const double dotsPerInch = resolution < 1 ? kDefaultResolution : resolution;
  rcb->xResolution = rcb->yResolution = dotsPerInch;
  reader->partialFirst = layout == 1 || layout == 3;
  const std::int32_t widthRemainder = std::int32_t(columns % reader->tileWidth);
  reader->heightRemainder = std::int32_t(rows % reader->tileHeight);
  reader->tileColumns = std::int32_t(columns / reader->tileWidth) + (widthRemainder > 0 ? 1 : 0);
  reader->tileRows = std::int32_t(rows / reader->tileHeight) + (reader->heightRemainder > 0 ? 1 : 0);
  // Kind 2 has one tile even on a page of no columns or rows, so its piece descriptors have a
  // place to go.
  if (kind == 2) reader->tileColumns = reader->tileRows = 1;
  const std::int64_t count = std::int64_t(reader->tileColumns) * reader->tileRows;
  // Keeps the table size of 8 * count bytes, worked out in ReadTiles, within 32 bits.
  if (count > INT32_MAX / 8) return kRioBadHeader;
  reader->tileCount = std::int32_t(count);
  // Column widths and places; the narrow column is the first or the last.
  reader->columns = rioTakeTileColumns(std::max(reader->tileColumns, 1), reader->tileWidth);
  reader->cursors = static_cast<ColumnCursor*>(
      rioTakeZeroed(sizeof(ColumnCursor) * std::size_t(std::max(reader->tileColumns, 1))));
  reader->packed = AllocBitmapString(std::uint32_t(BitmapStringWords(reader->tileWidth)));
  if (reader->columns == nullptr || reader->cursors == nullptr || reader->packed == nullptr) {
    return kRioNoMemory;
  }
  // A page 2500 wide in tiles of 1024 has columns of 1024, 1024 and 452 pixels starting at 0, 1024
  // and 2048; with partialFirst they are 452, 1024 and 1024 pixels starting at 0, 452 and 1476.
  std::int32_t x = 0;
  for (std::int32_t c = 0; c < reader->tileColumns; ++c) {
    const bool narrow = widthRemainder > 0 && kind == 3 &&
                        c == (reader->partialFirst ? 0 : reader->tileColumns - 1);
    reader->columns[c].x0 = x;
    reader->columns[c].width = narrow ? widthRemainder : reader->tileWidth;
    x += reader->columns[c].width;
  }
  if (kind == 2) reader->columns[0].width = reader->tileWidth;
  return 0;
}

int ReadTiles(RCB* rcb, FilenetReader* reader, std::int64_t firstPieces,
              std::uint32_t shortPieceCount, std::int64_t descriptorAt) {
  Stream* stream = rcb->inputStream;
  std::int64_t budget = rioInputByteCount(stream);
  const std::int32_t count = reader->tileCount;
  // A table larger than the whole file is refused before memory is taken for it.
  if (std::int64_t(count) * 8 > budget) return kRioBadHeader;
  reader->tiles =
      static_cast<TilePieces*>(rioTakeZeroed(sizeof(TilePieces) * std::size_t(std::max(count, 1))));
  if (reader->tiles == nullptr) return kRioNoMemory;
  if (descriptorAt < 0) {
    return ReadPieces(stream, firstPieces, shortPieceCount, reader->columns[0].width, &budget,
                      reader->tiles);
  }
  auto* table = static_cast<std::uint8_t*>(rioTake(std::size_t(std::max(count, 1)) * 8));
  if (table == nullptr) return kRioNoMemory;
  int result = 0;
  if (!Seek(stream, descriptorAt + kDescriptorBytes) || !ReadBytes(stream, table, 8 * count)) {
    result = kRioStreamError;
  }
  for (std::int32_t t = 0; t < count && result == 0; ++t) {
    // Tile places count from the descriptor, not from the start of the file. The second word of
    // each entry, a length, is not used.
    const std::int64_t at = descriptorAt + LoadBigEndian32(table + 8 * t);
    std::uint32_t marker, pieces;
    if (!Seek(stream, at) || !ReadWord(stream, &marker)) {
      result = kRioStreamError;
    } else if (marker != kTileMarker) {
      result = kRioBadHeader;
    } else if (!ReadWord(stream, &pieces)) {
      result = kRioStreamError;
    } else {
      const std::int32_t width = reader->columns[t % reader->tileColumns].width;
      result = ReadPieces(stream, at + 8, pieces, width, &budget, &reader->tiles[t]);
    }
  }
  rioGive(table);
  return result;
}

int ReadHeader(RCB* rcb) {
  Stream* stream = rcb->inputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  auto* reader = static_cast<FilenetReader*>(rioTakeZeroed(sizeof(FilenetReader)));
  if (reader == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  std::int64_t firstPieces = 0;
  std::uint32_t shortPieceCount = 0;
  std::int64_t descriptorAt = -1;
  int result = ReadGeometry(rcb, reader, &firstPieces, &shortPieceCount, &descriptorAt);
  if (result == 0) result = ReadTiles(rcb, reader, firstPieces, shortPieceCount, descriptorAt);
  // One channel for each tile column lets ReadRow move between columns while each keeps its place
  // in its own piece.
  if (result == 0 && reader->tileColumns > 0 &&
      rioStreamOpenChannels(stream, reader->tileColumns, kTileChannelBytes) == 0) {
    result = kRioStreamError;
  }
  if (result == 0) result = rioAllocRowBuffer(rcb);
  // The reader is attached to rcb only on success, so a failed one is released here and not again
  // by Free.
  if (result != 0) {
    GiveReader(reader);
    return rioRecordStatus(rcb, result);
  }
  // Equal to bandRowsDone, which is also 0, so the first ReadRow starts a band.
  reader->bandHeight = 0;
  rcb->inputState = reader;
  return 0;
}

// With 2500 rows in tiles of 1024 the short tile row has 452 rows; it is the last one, or the
// first with partialFirst.
std::int32_t TileRowHeight(const FilenetReader* reader, std::int32_t tileRow) {
  const bool shortRow = reader->heightRemainder > 0 &&
                        tileRow == (reader->partialFirst ? 0 : reader->tileRows - 1);
  return shortRow ? reader->heightRemainder : reader->tileHeight;
}

// Moves the column on to the next piece that holds a row; -10 when the tile has none.
int NextPiece(RCB* rcb, const TilePieces& tile, ColumnCursor* cursor, std::int32_t c,
              TileColumn* column) {
  if (++cursor->piece >= tile.count) return kRioUnexpectedEof;
  const Piece& piece = tile.pieces[cursor->piece];
  // An unknown coding is refused only when its piece is reached, so the rows above it can still be
  // read.
  if (piece.coding > kGroup4) return kRioInternalError;
  cursor->rowsDone = 0;
  cursor->pieceStart = true;
  if (rioStreamSetChannelRange(rcb->inputStream, c, piece.offset, piece.length) == 0) {
    return kRioStreamError;
  }
  // Pieces are coded by themselves, so the decoder state and the row above must not carry over
  // from the piece before.
  rioRestartTileColumn(column);
  return 0;
}

// A Group 3 piece may begin with an end-of-line code, as a Group 3 page does; it is passed over.
void SkipLeadingEndOfLine(CoderState* coder, Stream* stream) {
  CcittBitReader bits(coder, stream);
  bits.Fill();
  // The code is eleven zeros and a one, so twelve bits must be at hand. More than eleven zeros may
  // stand before the one, and skipping through it covers them too. Save then hands the new
  // position to the coder, from which the row decoder goes on.
  if (bits.Valid() >= 12 && bits.Peek(11) == 0) bits.SkipThroughNextOne();
  bits.Save(coder);
}

int DecodePieceRow(RCB* rcb, FilenetReader* reader, const Piece& piece, ColumnCursor* cursor,
                   TileColumn* column) {
  Stream* stream = rcb->inputStream;
  if (piece.coding == kBlank) {
    rioClearTileColumnRow(column);
    return 0;
  }
  if (IsPacked(piece.coding)) {
    return rioReadPackedTileColumnRow(column, stream, reader->packed, Ceil(column->width, 8));
  }
  if (IsGroup3(piece.coding)) {
    if (cursor->pieceStart) SkipLeadingEndOfLine(&column->coder, stream);
    return ccittG3DecodeRow(&column->coder, stream, column->row, column->width, false);
  }
  return rioDecodeTileColumnG4(column, stream);
}

// Builds one page row from one row of each tile column, left to right. It does not advance
// rcb->rowsRead itself but relies on it to see the end of the page and to tell the first band from
// later ones.
int ReadRow(RCB* rcb) {
  FilenetReader* reader = ReaderOf(rcb);
  if (reader == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  if (rcb->rowsRead >= rcb->rows) return rioRecordStatus(rcb, kRioEndOfPage);
  if (reader->bandRowsDone == reader->bandHeight) {
    // On the first row there is no earlier band, so tileRow stays 0; later it moves on by one. The
    // cursors go back to -1, before the first piece of the new tiles.
    if (rcb->rowsRead > 0) ++reader->tileRow;
    reader->bandRowsDone = 0;
    reader->bandHeight = TileRowHeight(reader, reader->tileRow);
    for (std::int32_t c = 0; c < reader->tileColumns; ++c) reader->cursors[c] = {-1, 0, false};
  }
  AssembledRow image;
  rioStartAssembledRow(&image, rcb->row, rcb->columns);
  for (std::int32_t c = 0; c < reader->tileColumns; ++c) {
    const TilePieces& tile = reader->tiles[reader->tileRow * reader->tileColumns + c];
    ColumnCursor* cursor = &reader->cursors[c];
    TileColumn* column = &reader->columns[c];
    int result = 0;
    // The test for -1 comes first because there is no current piece to index yet. Kept pieces have
    // at least one row, so a single step finds the next row.
    while (result == 0 && (cursor->piece < 0 || cursor->rowsDone >= tile.pieces[cursor->piece].rows)) {
      result = NextPiece(rcb, tile, cursor, c, column);
    }
    if (result == 0 && rioStreamSelectChannel(rcb->inputStream, c) == 0) result = kRioStreamError;
    if (result == 0) result = DecodePieceRow(rcb, reader, tile.pieces[cursor->piece], cursor, column);
    if (result != 0) return rioRecordStatus(rcb, result);
    cursor->pieceStart = false;
    ++cursor->rowsDone;
    rioAppendTileColumnRow(&image, column);
    // Group 4 codes a row against the one above, so the row just decoded becomes the reference for
    // the next. The swap has to follow the append, which still needs the row.
    rioSwapTileColumnRows(column);
  }
  rioFinishAssembledRow(&image);
  ++reader->bandRowsDone;
  return 0;
}

// ---- Writing -------------------------------------------------------------------------------

struct FilenetWriter {
  std::int32_t tileHeight;
  std::int32_t tileColumns;
  std::int32_t tileRows;
  std::int32_t tileCount;
  std::uint32_t* tileStart;   // per tile, from the descriptor
  std::uint32_t* tileLength;  // per tile, its header included
  std::uint8_t* pieces;       // the descriptors of the tile being written
  TPicture* band;
  sline* row;
  sline* reference;
  std::uint32_t* packed;
  CodedStage* stage;  // each piece is coded here before it goes to the file
  std::int32_t bandHeight;
  std::int32_t bandRowsDone;
  std::int32_t tileRow;
  std::int32_t nextTile;  // where the next tile starts
};

FilenetWriter* WriterOf(RCB* rcb) { return static_cast<FilenetWriter*>(rcb->outputState); }

void GiveWriter(FilenetWriter* writer) {
  if (writer == nullptr) return;
  if (writer->band != nullptr) FreeTPicture(writer->band);
  if (writer->packed != nullptr) FreeBitmapString(writer->packed);
  rioCloseCodedStage(writer->stage);
  rioGive(writer->tileStart);
  rioGive(writer->tileLength);
  rioGive(writer->pieces);
  rioGive(writer->row);
  rioGive(writer->reference);
  rioGive(writer);
}

int TakeWriter(RCB* rcb) {
  auto* writer = static_cast<FilenetWriter*>(rioTakeZeroed(sizeof(FilenetWriter)));
  if (writer == nullptr) return kRioNoMemory;
  // A page of fewer than 1024 rows gets tiles of its own height: 300 rows give one tile row of
  // 300. With 2500 rows the tiles are 1024 high and there are 3 tile rows. The tile width is 1024
  // whatever the page.
  writer->tileHeight = std::min(rcb->rows, kWrittenTileSide);
  writer->tileColumns = Ceil(rcb->columns, kWrittenTileSide);
  writer->tileRows = writer->tileHeight > 0 ? Ceil(rcb->rows, writer->tileHeight) : 0;
  writer->tileCount = writer->tileColumns * writer->tileRows;
  writer->bandHeight = writer->tileHeight;
  const std::size_t count = std::size_t(std::max(writer->tileCount, 1));
  writer->tileStart = static_cast<std::uint32_t*>(rioTakeZeroed(count * 4));
  writer->tileLength = static_cast<std::uint32_t*>(rioTakeZeroed(count * 4));
  // A band has at most 1024 / 64 = 16 pieces, with 4 descriptor bytes each.
  writer->pieces = static_cast<std::uint8_t*>(rioTakeZeroed(4 * std::size_t(kWrittenTileSide / kPieceRows)));
  writer->row = rioTakeTileCodingRow(kWrittenTileSide);
  writer->reference = rioTakeTileCodingRow(kWrittenTileSide);
  writer->packed = AllocBitmapString(kWrittenTileSide / 32);
  writer->stage = rioOpenCodedStage(rcb->outputStream->file);
  if (writer->tileCount > 0) {
    writer->band = AllocTPicture(std::uint32_t(writer->tileHeight), std::uint32_t(rcb->columns));
  }
  // Attached before the check, so that when an allocation failed Init can find the writer and
  // release what was taken.
  rcb->outputState = writer;
  if (writer->tileStart == nullptr || writer->tileLength == nullptr || writer->pieces == nullptr ||
      writer->row == nullptr || writer->reference == nullptr || writer->packed == nullptr ||
      writer->stage == nullptr || (writer->tileCount > 0 && writer->band == nullptr)) {
    return kRioNoMemory;
  }
  return 0;
}

// Reading needs no state before the header: every tile column decodes with a coder of its own.
int Init(RCB* rcb) {
  if (rcb->writeOpen == 0 || (rcb->outputFormat != 25 && rcb->outputFormat != 26) ||
      rcb->outputState != nullptr) {
    return 0;
  }
  // A page without pixels has no tile for its rows to go to.
  if (rcb->columns < 1) return rioRecordStatus(rcb, kRioBadColumns);
  if (rcb->rows < 1) return rioRecordStatus(rcb, kRioBadRows);
  int result = rioTakeCodedPageCoders(rcb, rcb->outputFormat);
  if (result == 0) result = TakeWriter(rcb);
  // The open fails without a free when the rows cannot be had: nothing may stay behind.
  if (result == 0) result = rioAllocRowBufferPair(rcb);
  if (result != 0) {
    GiveWriter(WriterOf(rcb));
    rcb->outputState = nullptr;
    return rioRecordStatus(rcb, result);
  }
  return 0;
}

bool WriteWords(Stream* stream, std::initializer_list<std::uint32_t> words) {
  for (std::uint32_t word : words) {
    std::uint8_t bytes[4];
    StoreBigEndian32(bytes, word);
    if (rioStreamWrite(bytes, 4, stream) != 4) return false;
  }
  return true;
}

bool WriteZeros(Stream* stream, std::int64_t count) {
  const std::uint8_t zeros[64] = {};
  while (count > 0) {
    const std::int32_t step = std::int32_t(std::min<std::int64_t>(count, sizeof zeros));
    if (rioStreamWrite(zeros, step, stream) != step) return false;
    count -= step;
  }
  return true;
}

int WriteHeader(RCB* rcb) {
  FilenetWriter* writer = WriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  Stream* stream = rcb->outputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  const std::uint32_t columns = std::uint32_t(rcb->columns);
  const std::uint32_t rows = std::uint32_t(rcb->rows);
  const double resolution = std::clamp(std::trunc(rcb->xResolution), 0.0, double(INT32_MAX));
  // The header announces two records, one of type 2 with the page size and one of type 1 with the
  // place of the descriptor. The last word of the type 1 record, at byte 28, is left to the zeros
  // and filled in by Finish. Layout 0 in the descriptor puts the narrow column and the short row
  // last. The tile table goes out as zeros to hold its place.
  bool written =
      WriteWords(stream, {0x03000000u, 2, 2, columns, rows, 1, std::uint32_t(kDescriptorAt)}) &&
      WriteZeros(stream, kDescriptorAt - 28) &&
      WriteWords(stream, {kDescriptorMarker, 3, 2, 0, std::uint32_t(resolution), 0, columns, rows,
                          std::uint32_t(kWrittenTileSide), std::uint32_t(writer->tileHeight)}) &&
      WriteZeros(stream, 8 * std::int64_t(writer->tileCount));
  if (!written) return rioRecordStatus(rcb, kRioStreamError);
  // The first tile follows the table: 9 tiles give 1024 + 40 + 72 = 1136.
  writer->nextTile = rioStreamTell(stream);
  return rioCheckOutputStream(rcb);
}

// Codes rows first .. first + rows - 1 as one Group 4 piece, in memory first: a piece too long
// for its descriptor goes out as packed rows instead. Fills the descriptor.
int WritePiece(RCB* rcb, FilenetWriter* writer, std::int32_t x0, std::int32_t x1,
               std::int32_t first, std::int32_t rows, std::uint8_t* descriptor) {
  Stream* out = rcb->outputStream;
  CodedStage* stage = writer->stage;
  const std::int32_t width = x1 - x0 + 1;
  if (!rioStageTileG4(rcb->outputCoder, stage, writer->band, &writer->row, &writer->reference, x0,
                      x1, first, rows, width)) {
    return kRioNoMemory;
  }
  std::int32_t length = std::int32_t(stage->size);
  std::uint8_t coding = kGroup4;
  // Packed rows fit where the Group 4 code did not: 64 rows of 1024 pixels take 64 * 128 = 8192
  // bytes.
  if (length > kLargestPiece) {
    const std::int32_t bytes = Ceil(width, 8);
    int result = rioWriteTilePacked(out, writer->band, writer->row, writer->packed,
                                    kWrittenTileSide / 32, x0, x1, first, rows, bytes);
    if (result != 0) return result;
    coding = kPacked;
    length = bytes * rows;
  } else if (rioStreamWrite(stage->bytes, length, out) != length) {
    return kRioStreamError;
  }
  descriptor[0] = coding;
  descriptor[1] = std::uint8_t(rows);
  StoreBigEndian16(descriptor + 2, std::uint32_t(length));
  return 0;
}

int CodeBand(RCB* rcb, FilenetWriter* writer) {
  Stream* out = rcb->outputStream;
  const std::int32_t pieceCount = Ceil(writer->bandHeight, kPieceRows);
  for (std::int32_t c = 0; c < writer->tileColumns; ++c) {
    const std::int32_t tile = writer->tileRow * writer->tileColumns + c;
    const std::int32_t x0 = c * kWrittenTileSide;
    // x1 is the last pixel itself, not one past it: on a page 2500 wide the third tile runs from
    // 2048 to 2499, which is 452 pixels.
    const std::int32_t x1 = std::min(x0 + kWrittenTileSide - 1, rcb->columns - 1);
    const std::int32_t start = writer->nextTile;
    // Room for the tile's header, written once its pieces' lengths are known.
    if (rioStreamSeek(out, start) != 0 || !WriteZeros(out, 8 + 4 * std::int64_t(pieceCount))) {
      return kRioStreamError;
    }
    for (std::int32_t p = 0; p < pieceCount; ++p) {
      const std::int32_t first = p * kPieceRows;
      // A band of 452 rows has 8 pieces, the last with 4 rows.
      const std::int32_t rows = std::min(kPieceRows, writer->bandHeight - first);
      int result = WritePiece(rcb, writer, x0, x1, first, rows, writer->pieces + 4 * p);
      if (result != 0) return result;
    }
    const std::int32_t end = rioStreamTell(out);
    if (rioStreamSeek(out, start) != 0 ||
        !WriteWords(out, {kTileMarker, std::uint32_t(pieceCount)}) ||
        rioStreamWrite(writer->pieces, 4 * pieceCount, out) != 4 * pieceCount ||
        rioStreamSeek(out, end) != 0 || out->ok == 0) {
      return kRioStreamError;
    }
    // Counted from the descriptor, as ReadTiles expects: a tile starting at 1136 is entered as
    // 112.
    writer->tileStart[tile] = std::uint32_t(start - kDescriptorAt);
    writer->tileLength[tile] = std::uint32_t(end - start);
    writer->nextTile = end;
  }
  ++writer->tileRow;
  writer->bandRowsDone = 0;
  // Tested after tileRow has moved on, so it is the coming band that gets the shorter height, such
  // as 452 for a page of 2500 rows, and WriteRow then codes it after that many rows.
  if (writer->tileRow == writer->tileRows - 1 && rcb->rows % writer->tileHeight != 0) {
    writer->bandHeight = rcb->rows % writer->tileHeight;
  }
  // Finish codes bandHeight rows even when fewer came, so rows left from this band would otherwise
  // show up in the next.
  ClearTPicture(writer->band);
  return 0;
}

int WriteRow(RCB* rcb) {
  FilenetWriter* writer = WriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  // Rows beyond the announced page have no tile to go to.
  if (writer->tileRow >= writer->tileRows) return rioRecordStatus(rcb, kRioBadRows);
  if (PutSlineTPicture(writer->band, std::uint32_t(writer->bandRowsDone), rcb->row, 1) == 0) {
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  if (++writer->bandRowsDone < writer->bandHeight) return 0;
  int result = CodeBand(rcb, writer);
  return result != 0 ? rioRecordStatus(rcb, result) : 0;
}

int Finish(RCB* rcb) {
  FilenetWriter* writer = WriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  // Comes first because a page closed without rows may have no header yet, and nextTile gets its
  // value in WriteHeader.
  int result = rioEnsureHeaderWritten(rcb);
  if (result != 0) return result;
  // A page closed early keeps the rows it was given: the last band is coded as it stands.
  if (writer->bandRowsDone > 0 && writer->tileRow < writer->tileRows) {
    result = CodeBand(rcb, writer);
    if (result != 0) return rioRecordStatus(rcb, result);
  }
  Stream* out = rcb->outputStream;
  // The word at byte 28 takes the count of bytes from the descriptor to the end of the last tile.
  bool written = rioStreamSeek(out, 28) == 0 &&
                 WriteWords(out, {std::uint32_t(writer->nextTile - kDescriptorAt)}) &&
                 rioStreamSeek(out, kDescriptorAt + kDescriptorBytes) == 0;
  for (std::int32_t t = 0; written && t < writer->tileCount; ++t) {
    written = WriteWords(out, {writer->tileStart[t], writer->tileLength[t]});
  }
  if (!written) return rioRecordStatus(rcb, kRioStreamError);
  return rioCheckOutputStream(rcb);
}

int Free(RCB* rcb) {
  int result = rioG4Free(rcb);
  GiveReader(ReaderOf(rcb));
  // Both state pointers are cleared so that a second call finds no reader or writer to release,
  // and so that Init can take a new writer.
  rcb->inputState = nullptr;
  GiveWriter(WriterOf(rcb));
  rcb->outputState = nullptr;
  return result;
}

}  // namespace

const RasterFormatDriver rioFilenetDriver = {
    Init,
    ReadHeader,
    WriteHeader,
    rioAllocRowBuffer,
    ReadRow,
    WriteRow,
    rioNotImplemented,
    rioNotImplemented,
    rioNothingToDo,
    Finish,
    Free,
};
