// Row access to tiled pictures: run lists, slices and packed words. The writers here neither
// journal nor refuse while a picture records undo. Rows beyond the tile grid are read as
// nothing and written nowhere. A writer answers 1, or 0 with error 1 when a marker slot needs a
// tile and none can be had: the runs or words before it are written, the rest not. Buffers
// belong to the caller; none is kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/picture/tpicture.h"

// Byte offsets 4 x k of the words of a word buffer that may be non-white, ascending, ended by -1.
// 32-bit entries: rows of the widest pictures have more words than 16-bit offsets can reach.
using ByteOffsetList = std::int32_t;

// Sets (colour 1) or clears (any other colour) the runs {first, end exclusive} of a run list
// ended by -1 in the row, each clipped to the picture's columns. The list ends early at a first
// column that is negative or beyond the picture; empty and reversed runs write nothing.
int PutSlineTPicture(TPicture* picture, std::uint32_t row, const std::int32_t* runs,
                     std::int32_t colour);
// Sets (colour 1) or clears columns first .. last (inclusive) of the row; callers clip to the
// picture, the tile grid bounds it. last < first writes nothing.
int PutSliceTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first, std::int32_t last,
                     std::int32_t colour);
// Writes the black runs of the row between columns first and last (inclusive, last clipped to
// the grid) into runs as {first, end exclusive} pairs in ascending order, ended by -1, -1; a run
// cut by last ends at last + 1. runs needs room for every run of the span and the end pair
// (alloc_sline of the span's width). When lastEnd is not null it receives the address of the last
// run's end, or of runs[1] when there is no run.
void GetSlineTPicture(TPicture* picture, std::uint32_t row, std::int32_t* runs, std::uint32_t first,
                      std::uint32_t last, std::int32_t** lastEnd);
// Sets (colour 1) or clears (colour 0) rows {first, end exclusive} of a run list ended by -1 in
// one column, each clipped to the picture's rows; other colours and columns beyond the grid
// write nothing and answer 1.
int PutColumnSlineTPicture(TPicture* picture, std::uint32_t column, const std::int32_t* runs,
                           std::int32_t colour);

// Packed words hold 32 pixels of one tile column in tile-word order (pixel x is byte x / 8, bit
// 7 - x mod 8; a set bit is black). Word k of a buffer belongs to the k-th tile column from the
// first one named.

// Replaces the row's words of count tile columns from firstTileColumn (words beyond the grid are
// ignored). A marker whose colour the word repeats stays a marker.
int PutRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t firstTileColumn,
                        const std::uint32_t* words, std::int32_t count);
// Writes rows firstRow .. firstRow + rowCount - 1 of one tile row at once, each as count words
// from tile column 0, row r's words at words[r * stride] (rows past the tile row or the picture
// are ignored). The pixels are those PutRowWordsTPicture would write row by row; a marker slot whose
// 32 rows are all written with one colour becomes that colour's marker and takes no tile, and a
// tile taken for a slot whose 32 rows are all written is not cleared first.
int PutBandWordsTPicture(TPicture* picture, std::uint32_t firstRow, std::uint32_t rowCount,
                         const std::uint32_t* words, std::size_t stride, std::int32_t count);
// ORs count words into the row from firstTileColumn; zero words and words beyond the grid change
// nothing.
int OrRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t firstTileColumn,
                       const std::uint32_t* words, std::int32_t count);
// For each mask of a list ended by a zero mask: out[k] |= masks[k] AND the row's word of tile
// column firstTileColumn + k (nothing for columns or rows beyond the grid). Answers the address
// of the ending zero mask. Only reads the picture.
const std::uint32_t* OrMaskedRowWordsTPicture(TPicture* picture, std::uint32_t row,
                                              std::uint32_t firstTileColumn,
                                              const std::uint32_t* masks, std::uint32_t* out);
// When the row's word of the tile column holds a black pixel, ORs mask AND that word into the
// accumulator and answers the accumulator's new value; otherwise (also beyond the grid) answers
// 0 and leaves the accumulator alone. Only reads the picture.
std::uint32_t OrMaskedTileWordTPicture(TPicture* picture, std::uint32_t row,
                                       std::uint32_t tileColumn, std::uint32_t mask,
                                       std::uint32_t* accumulator);
// Reads columns first .. last of the row into words, word 0 being the tile column of first.
// Words of white tiles are not written: the caller zeroes the buffer. Pixels outside the span are
// cleared from the first and last word. When list is not null it gets the byte offsets of the
// words of non-white slots, ended by -1. Nothing is read (and list is just ended) when the row
// or the span lies beyond the grid or first > last; last is clipped to the grid.
void GetRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                         std::uint32_t last, ByteOffsetList* list, std::uint32_t* words);
// ORs rows firstRow .. lastRow of columns first .. last into words, laid out as for
// GetRowWordsTPicture (the caller zeroes the buffer; lastRow is clipped to the grid). With
// list: within one tile row, the offset of every non-white slot whose word was still zero (the
// caller's words count); over several tile rows, the offsets of the finished non-zero words;
// ended by -1 either way.
void GetBandWordsTPicture(TPicture* picture, std::uint32_t firstRow, std::uint32_t lastRow,
                          std::uint32_t first, std::uint32_t last, ByteOffsetList* list,
                          std::uint32_t* words);
// Reads columns first .. last of the row as they stand after moving the row by shift pixels
// (positive away from column 0, negative towards it): negative shifts as the left-shifted read,
// 0 as GetRowWordsTPicture, positive as the right-shifted read.
void GetShiftedRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                std::uint32_t last, ByteOffsetList* list, std::uint32_t* words,
                                std::int32_t shift);
// The row's columns first .. last moved shift pixels away from column 0 (right) or towards it
// (left); word 0 is the tile column that holds first moved by the shift, and every word of the
// moved span is written. Pixels moved before column 0 are dropped. With list: the offsets of
// the non-zero words, ended by -1. A shift of 0 reads as GetRowWordsTPicture.
void GetRowWordsRightShiftedTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                     std::uint32_t last, ByteOffsetList* list,
                                     std::uint32_t* words, std::uint32_t shift);
void GetRowWordsLeftShiftedTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                    std::uint32_t last, ByteOffsetList* list,
                                    std::uint32_t* words, std::uint32_t shift);
// Writes the byte offsets 4 x k of the non-zero words among count words into out, ended by -1.
void ListNonZeroWords(const std::uint32_t* words, ByteOffsetList* out, std::int32_t count);

// The slot of the tile row and tile column.
inline TileSlot* TPictureSlot(TPicture* picture, std::uint32_t tileRow, std::uint32_t tileColumn) {
  return &picture->rowDirectory[tileRow][tileColumn];
}
