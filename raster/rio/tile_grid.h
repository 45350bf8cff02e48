// The page machinery shared by the formats that cut a bilevel page into 512 x 512 tiles, each
// tile a Group 4 page of its own or 64 packed bytes a row: a reader that hands out image rows
// from top to bottom with one channel per tile column, and a writer that gathers one band of 512
// rows in a picture and codes it tile by tile when the band is full. The formats differ only in
// their headers and tile tables.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"
#include "raster/rio/coded_stage.h"
#include "raster/rio/rcb.h"
#include "raster/rio/tile_columns.h"

constexpr std::int32_t kTileGridSide = 512;
constexpr std::int32_t kTileGridRowBytes = kTileGridSide / 8;
constexpr std::int32_t kTileGridRawBytes = kTileGridSide * kTileGridRowBytes;

struct TileGridReader {
  std::int32_t tileColumns;
  std::int32_t tileRows;
  std::int32_t tileCount;
  std::uint8_t* raw;       // per tile: 1 when stored as packed rows
  std::int32_t* offset;    // per tile: where its data begin
  std::int32_t* size;      // per tile: its bytes; no read passes them
  TileColumn* columns;     // per tile column
  std::uint32_t* packed;   // one packed tile row
  std::int32_t bandRowsDone;
  std::int32_t tileRow;
};

// The grid of a page of `columns` x `rows` with every tile Group 4 at offset 0; null when memory
// runs out. Channels and tile columns come with rioStartTileGridReader.
TileGridReader* rioTakeTileGridReader(std::int32_t columns, std::int32_t rows);
// Opens one channel per tile column and makes the columns' rows and the control block's own
// rows; 0, -3 or -8 (recorded).
int rioStartTileGridReader(RCB* rcb, TileGridReader* reader);
// The read-row operation: the next image row into the control block's `row`.
int rioReadTileGridRow(RCB* rcb, TileGridReader* reader);
void rioGiveTileGridReader(TileGridReader* reader);

struct TileGridWriter {
  std::int32_t tileColumns;
  std::int32_t tileRows;
  std::int32_t tileCount;
  std::uint32_t* size;  // per tile: bytes of its data
  std::uint8_t* raw;    // per tile: 1 when stored as packed rows
  std::uint32_t largestCoded;  // larger coded tiles are stored raw: the table could not say
  TPicture* band;
  sline* row;
  sline* reference;
  std::uint32_t* packed;
  CodedStage* stage;  // each tile is coded here before it goes to the file
  std::int32_t bandHeight;
  std::int32_t bandRowsDone;
  std::int32_t tileRow;
};

// The writer of the control block's page; 0 or -3, -14, -15 (recorded). The page must fit the
// 16-bit header fields of these formats.
int rioTakeTileGridWriter(RCB* rcb, std::uint32_t largestCoded, TileGridWriter** writer);
// The write-row operation: the control block's `row` into the band, the band coded when full.
int rioWriteTileGridRow(RCB* rcb, TileGridWriter* writer);
// Codes a band that never filled because the page ended early, so no written row is lost.
int rioFlushTileGridBand(RCB* rcb, TileGridWriter* writer);
void rioGiveTileGridWriter(TileGridWriter* writer);

// The band coding the tiled writers share: the band picture's rows cut to one tile, coded as a
// Group 4 page or written as packed rows.
// A coding row for tiles of up to `width` columns, empty; null when memory runs out.
sline* rioTakeTileCodingRow(std::int32_t width);
// Rows first .. first + count - 1 of the band between columns x0 and x1 (inclusive), each moved
// to the tile's own columns, coded as one Group 4 page of `width` columns into the emptied
// stage, with the output coder restarted. `row` and `reference` are the writer's coding rows,
// swapped as they are used. False when memory ran out while staging.
bool rioStageTileG4(CoderState* coder, CodedStage* stage, TPicture* band, sline** row,
                    sline** reference, std::int32_t x0, std::int32_t x1, std::int32_t first,
                    std::int32_t count, std::int32_t width);
// The same rows written as `bytes` packed bytes each (leftmost pixel in the top bit, 1 black)
// through `packed`, a row of `words` words. 0 or -8.
int rioWriteTilePacked(Stream* out, TPicture* band, sline* row, std::uint32_t* packed,
                       std::int32_t words, std::int32_t x0, std::int32_t x1, std::int32_t first,
                       std::int32_t count, std::int32_t bytes);

// Driver operations the formats on this grid share. The reader lives in the input side's driver
// slot and the writer in the output side's, so any number of pages can be open at once.
TileGridReader* rioTileGridReaderOf(RCB* rcb);
TileGridWriter* rioTileGridWriterOf(RCB* rcb);
// Init: for a page written in `format`, the writer and the output coder; 0 or a recorded code.
int rioInitTileGrid(RCB* rcb, int format, std::uint32_t largestCoded);
int rioReadTileGridRowOperation(RCB* rcb);
int rioWriteTileGridRowOperation(RCB* rcb);
// Free: the row-count check of coded pages, then the states of the sides in `format`.
int rioFreeTileGrid(RCB* rcb, int format);

// The header's first steps: the 128 header bytes from offset 0 of a seekable input; 0 or -8.
constexpr std::int32_t kTileGridHeaderBytes = 128;
constexpr std::int32_t kTileGridTextBytes = 80;
constexpr std::int32_t kTileGridTextAt = 41;
int rioReadTileGridHeader(RCB* rcb, std::uint8_t* header);
// Hands the header's annotation text to the caller as an extension block: `tag`, a zero byte and
// the 80 bytes as they stand; -3 when memory runs out.
int rioTakeTileGridExtension(RCB* rcb, const char* tag, const std::uint8_t* text);
// The 80 annotation bytes to write: those after the tag of the caller's extension block when its
// tag is `tag`, zeros for the rest or for any other block.
void rioTileGridAnnotation(const RCB* rcb, const char* tag, std::uint8_t* text);
// Sets up the page of a header just read: the grid for `columns` x `rows` (kept in the input
// slot), the tile table of `count` 4-byte entries read from `tableOffset` into `entries`
// (rioTake; the caller gives it back). 0 or a recorded code; on failure nothing is left.
int rioStartTileGridPage(RCB* rcb, std::int32_t columns, std::int32_t rows,
                         std::int64_t tableOffset, std::uint8_t** entries);
// Ends the header: channels, columns and rows. On failure the reader is given back.
int rioFinishTileGridPage(RCB* rcb);
// Writes the 128 header bytes followed by zeros where the tile table goes; 0 or -8.
int rioWriteTileGridHeader(RCB* rcb, const std::uint8_t* header);
// Fills the 4-byte table entry of tile k of `count`.
using TileGridEntryFormat = void (*)(std::uint8_t* entry, std::int32_t k, std::int32_t count,
                                     bool raw, std::uint32_t size);
// The finish: a page closed early still gets its header and its last band; then the table of
// entries in `format` goes in from offset 128. 0 or a recorded code.
int rioFinishTileGrid(RCB* rcb, TileGridEntryFormat format);
