// The private record of the TIFF driver, one per direction of a control block: what the reader
// took from the chosen page's directory and how far it has read, or what the writer has put out
// and which directory entries it must still complete.
#pragma once

#include <cstdint>
#include <cstdio>

#include "raster/picture/sline.h"
#include "raster/picture/tpicture.h"
#include "raster/rio/coder_state.h"

constexpr std::uint32_t kTiffBigEndian = 0x4D4D;     // "MM"
constexpr std::uint32_t kTiffLittleEndian = 0x4949;  // "II"

constexpr std::int32_t kTiffNoCompression = 1;
constexpr std::int32_t kTiffModifiedHuffman = 2;
constexpr std::int32_t kTiffGroup3 = 3;
constexpr std::int32_t kTiffGroup4 = 4;
constexpr std::int32_t kTiffPackBits = 32773;

// The decoder of one coded segment (a strip, or one tile column's current tile): the bit-level
// state of the CCITT decoders and a PackBits run that carries on past the end of a row.
struct TiffSegment {
  CoderState coder;
  std::int32_t rowInSegment;  // rows decoded since the segment started
  std::int32_t segmentRows;   // rows the segment holds
  std::int64_t bytesLeft;     // raw data: bytes of the segment not yet read
  std::int32_t literalLeft;   // PackBits: bytes still to copy as they stand
  std::int32_t repeatLeft;    // PackBits: times repeatByte is still due
  std::uint8_t repeatByte;
};

// One column of segments being read: the whole page width for a page in strips, one tile column
// for a tiled page. Its rows are kept at the column's width, undone by nothing the page row needs
// (clipping, inversion), so that each stays the reference of the next.
struct TiffColumnReader {
  sline* row;
  sline* reference;
  TiffSegment segment;
};

struct TiffState {
  std::int32_t compression;
  std::uint32_t byteOrder;  // kTiffBigEndian, or anything else for little-endian
  std::uint32_t fillOrderReversed;
  std::int32_t photometric;        // 0 WhiteIsZero, 1 BlackIsZero
  std::uint32_t palette;           // reading: PhotometricInterpretation 3, a colour map
  std::uint32_t paletteDarkFirst;  // reading: the colour map's entry 0 is the darker one
  std::int32_t resolutionUnit;     // 2 inch, 3 centimetre

  std::int32_t stripCount;
  std::int32_t stripCapacity;  // writer: entries the two strip tables hold
  std::uint32_t* stripOffsets;
  std::uint32_t* stripByteCounts;
  std::int32_t rowsPerStrip;  // -1 while no RowsPerStrip was met
  std::int32_t stripIndex;    // the next strip to start (reading) or the strip written
  std::int32_t rowInStrip;
  std::uint32_t seenCompression;
  std::uint32_t seenImageLength;
  std::uint32_t seenImageWidth;
  std::uint32_t seenStripOffsets;
  std::uint32_t seenStripByteCounts;

  std::int64_t fileSize;  // reading: bytes of the input, the bound of every table and text
  TiffColumnReader* columnReaders;  // reading: one per tile column, or one for the strips
  std::int32_t columnCount;
  std::int32_t columnWidth;

  // Writer: file positions of the count fields of entries completed at the finish, and of the
  // directory's next-directory offset.
  std::uint32_t imageLengthEntry;
  std::uint32_t stripOffsetsEntry;
  std::uint32_t rowsPerStripEntry;
  std::uint32_t stripByteCountsEntry;
  std::uint32_t tileOffsetsEntry;
  std::uint32_t tileByteCountsEntry;
  std::uint32_t nextIfdPosition;
  std::uint32_t directoryWritten;

  std::uint32_t* rowBits;  // one packed row of raw data
  std::int32_t wordsPerRow;
  std::int32_t bytesPerRow;

  std::int32_t tileWidth;
  std::int32_t tileLength;
  std::int64_t tilesAcross;
  std::int64_t tilesDown;
  std::int32_t tileCount;  // reading: count of TileOffsets; writing: tiles of the page
  std::int32_t tileByteCountCount;
  std::uint32_t seenTileOffsets;
  std::int32_t band;
  std::uint32_t* tileOffsets;
  std::uint32_t* tileByteCounts;
  std::int32_t bandRows;  // writing: rows the current band must receive
  TPicture* bandPicture;  // writing: the band being collected
  sline* tileRow;         // writing: one tile row and its reference, 512 columns wide
  sline* tileReference;

  char* documentName;
  char* pageName;
  std::int16_t pageNumber;
  std::int16_t pageTotal;

  // Page replacement: the page of the existing file the new page replaces (0: a new file), and
  // that file while it is copied.
  std::int32_t replacedPage;
  std::FILE* existingFile;
  std::uint32_t* pageDirectories;  // directory offsets of the existing file's pages, in order
  std::int32_t pageCount;
  std::int64_t existingSize;
};
