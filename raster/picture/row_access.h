// Row access to tiled pictures: run lists, slices and packed words. The writers here neither
// journal nor refuse while a picture records undo.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// Byte offsets 4 x k of the words of a word buffer that may be non-white, ascending, ended by -1.
// 32-bit entries: rows of the widest pictures have more words than 16-bit offsets can reach.
using ByteOffsetList = std::int32_t;

int PutSlineTPicture(TPicture* picture, std::uint32_t row, const std::int32_t* runs,
                     std::int32_t colour);
int PutSliceTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first, std::int32_t last,
                     std::int32_t colour);
void GetSlineTPicture(TPicture* picture, std::uint32_t row, std::int32_t* runs, std::uint32_t first,
                      std::uint32_t last, std::int32_t** lastEnd);
int PutColumnSlineTPicture(TPicture* picture, std::uint32_t column, const std::int32_t* runs,
                           std::int32_t colour);

int PutRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t firstTileColumn,
                        const std::uint32_t* words, std::int32_t count);
int OrRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t firstTileColumn,
                       const std::uint32_t* words, std::int32_t count);
const std::uint32_t* OrMaskedRowWordsTPicture(TPicture* picture, std::uint32_t row,
                                              std::uint32_t firstTileColumn,
                                              const std::uint32_t* masks, std::uint32_t* out);
std::uint32_t OrMaskedTileWordTPicture(TPicture* picture, std::uint32_t row,
                                       std::uint32_t tileColumn, std::uint32_t mask,
                                       std::uint32_t* accumulator);
void GetRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                         std::uint32_t last, ByteOffsetList* list, std::uint32_t* words);
void GetBandWordsTPicture(TPicture* picture, std::uint32_t firstRow, std::uint32_t lastRow,
                          std::uint32_t first, std::uint32_t last, ByteOffsetList* list,
                          std::uint32_t* words);
void GetShiftedRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                std::uint32_t last, ByteOffsetList* list, std::uint32_t* words,
                                std::int32_t shift);
void GetRowWordsRightShiftedTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                     std::uint32_t last, ByteOffsetList* list,
                                     std::uint32_t* words, std::uint32_t shift);
void GetRowWordsLeftShiftedTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                    std::uint32_t last, ByteOffsetList* list,
                                    std::uint32_t* words, std::uint32_t shift);
void ListNonZeroWords(const std::uint32_t* words, ByteOffsetList* out, std::int32_t count);

// The slot of the tile row and tile column.
inline TileSlot* TPictureSlot(TPicture* picture, std::uint32_t tileRow, std::uint32_t tileColumn) {
  return &picture->rowDirectory[tileRow][tileColumn];
}
