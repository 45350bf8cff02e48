// Reading a page stored as a grid of separately coded tiles, one tile row at a time: every tile
// column has its own Stream channel, its own current and reference rows and its own decoder
// state, so each image row costs one decoded row per tile column and no tile is held whole.
// Shared by the tiled Group 4 formats.
#pragma once

#include <cstdint>

#include "raster/picture/sline.h"
#include "raster/rio/coder_state.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/stream.h"

struct TileColumn {
  sline* row;        // the row just decoded, as coded (empty runs kept)
  sline* reference;  // the row before it in the same tile
  CoderState coder;
  std::int32_t x0;     // image column of the tile's first pixel
  std::int32_t width;  // columns each tile of this column is coded with
};

// Smallest slice of the Stream's buffer a tile column reads through.
constexpr std::int32_t kTileChannelBytes = 512;

// `count` columns whose tiles are `width` wide and lie side by side from column 0; rows sized
// for `width`, zeroed decoder states. Null when memory runs out.
TileColumn* rioTakeTileColumns(std::int32_t count, std::int32_t width);
void rioGiveTileColumns(TileColumn* columns, std::int32_t count);

// A further coded segment starts: the reference row is white, the row empty and the decoder's
// bit window empty, so decoding begins at the channel's next byte.
void rioRestartTileColumn(TileColumn* column);
// One Group 4 row of the column's width into `row` against `reference`; the decoder's answer.
int rioDecodeTileColumnG4(TileColumn* column, Stream* stream);
// One row of `bytes` packed bytes (leftmost pixel in the top bit, 1 black) into `row`; -10 when
// the data end first. `packed` holds at least `bytes` bytes in whole words.
int rioReadPackedTileColumnRow(TileColumn* column, Stream* stream, std::uint32_t* packed,
                               std::int32_t bytes);
// A white row.
void rioClearTileColumnRow(TileColumn* column);
// The row just decoded becomes the reference for the tile's next row.
void rioSwapTileColumnRows(TileColumn* column);

// Bytes of a seekable input, found by reading one byte at probed offsets: the bound for tables
// and piece lists whose counts come from the file. The Stream must be positioned again after.
std::int64_t rioInputByteCount(Stream* stream);

// Appends the tile column's row at its place, cut at the tile's right edge and the image's.
void rioAppendTileColumnRow(AssembledRow* row, const TileColumn* column);
