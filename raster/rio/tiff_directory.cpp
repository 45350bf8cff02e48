/*
 * Decodes TIFF numbers, follows the chain of directories and turns the entries of one directory
 * into reader state and page values in the control block. TiffReadDirectoryEntries finds each
 * entry by its computed position, decodes it and hands it to ReadEntry, which acts on the tag and
 * goes through SeekToValues for values too large for the entry. The loads need state->byteOrder
 * and the bounds checks need state->fileSize, so both have to be set first. Entries are taken in
 * file order and some depend on earlier ones: the fill order on the compression, the strip byte
 * counts on the strip offsets, the resolutions on the unit. The first nonzero result ends the
 * read, and what earlier entries stored stays in place.
 */
#include "raster/rio/tiff_directory.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

// Tags of the TIFF fields the reader knows.
enum TiffTag : std::int32_t {
  kNewSubfileType = 254,
  kSubfileType = 255,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kCellWidth = 264,
  kCellLength = 265,
  kFillOrder = 266,
  kDocumentName = 269,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kMinSampleValue = 280,
  kXResolution = 282,
  kYResolution = 283,
  kPlanarConfiguration = 284,
  kPageName = 285,
  kXPosition = 286,
  kYPosition = 287,
  kGrayResponseUnit = 290,
  kGrayResponseCurve = 291,
  kT4Options = 292,
  kT6Options = 293,
  kResolutionUnit = 296,
  kPageNumber = 297,
  kTransferFunction = 301,
  kWhitePoint = 318,
  kPrimaryChromaticities = 319,
  kTileWidth = 322,
  kTileLength = 323,
  kTileOffsets = 324,
  kTileByteCounts = 325,
  kColorMap = 320,
};

// Tag, type and count are already decoded, while field keeps the four raw bytes. How those are
// read depends on the type and count: two SHORTs, one LONG, up to four text bytes, or the offset
// of values kept elsewhere.
struct Entry {
  std::int32_t tag;
  std::uint32_t type;
  std::uint32_t count;
  std::uint8_t field[4];
};

bool IsShortOrLong(std::uint32_t type) { return type == kTiffShort || type == kTiffLong; }

// The single SHORT or LONG value standing in the entry.
std::uint32_t FieldValue(const TiffState* state, const Entry& entry) {
  // A SHORT stands in the first two bytes of the field in both byte orders, so the width must
  // follow the type. Loaded as 32 bits, a big-endian SHORT 5 (bytes 0, 5, 0, 0) would come out as
  // 327680.
  return entry.type == kTiffShort ? TiffLoad16(state, entry.field) : TiffLoad32(state, entry.field);
}

// A single SHORT value, or -11.
int SingleShort(const TiffState* state, const Entry& entry, std::uint32_t* value) {
  // On failure *value is left untouched, so callers look at the result before they use it.
  if (entry.count != 1 || entry.type != kTiffShort) return kRioBadHeader;
  *value = TiffLoad16(state, entry.field);
  return 0;
}

// A single SHORT or LONG value, or -11.
int SingleNumber(const TiffState* state, const Entry& entry, std::uint32_t* value) {
  if (entry.count != 1 || !IsShortOrLong(entry.type)) return kRioBadHeader;
  *value = FieldValue(state, entry);
  return 0;
}

// The bytes of an entry's values: inside the entry when they fit its 4 bytes, else at the offset
// it holds, which must lie inside the file with all the bytes.
int SeekToValues(const TiffState* state, Stream* stream, const Entry& entry, std::int64_t bytes) {
  // Held in 64 bits so that adding the length cannot wrap: offset 4294967295 plus 8 bytes is
  // compared as 4294967303, not as 7.
  std::int64_t offset = TiffLoad32(state, entry.field);
  // The Stream's seek takes a signed 32-bit position, so an offset above that range is refused
  // even in a file large enough to hold it.
  if (offset + bytes > state->fileSize || offset > INT32_MAX) return kRioBadHeader;
  if (rioStreamSeek(stream, std::int32_t(offset)) != 0) return kRioBadHeader;
  return 0;
}

// Copies the bytes in file order without decoding them. The caller provides room for all of them
// and applies TiffLoad16 or TiffLoad32 afterwards.
int ReadValueBytes(const TiffState* state, Stream* stream, const Entry& entry, std::uint8_t* out,
                   std::int64_t bytes) {
  // The length passed in decides, not the entry's own count and type, so both must describe the
  // same values. ReadRational always passes 8 and so always follows the offset.
  if (bytes <= 4) {
    std::memcpy(out, entry.field, std::size_t(bytes));
    return 0;
  }
  int result = SeekToValues(state, stream, entry, bytes);
  if (result != 0) return result;
  if (rioStreamRead(out, std::int32_t(bytes), stream) != bytes) return kRioStreamError;
  return 0;
}

// A table of SHORT or LONG values, replacing any earlier one. Its size is bounded by the file.
int ReadTable(const TiffState* state, Stream* stream, const Entry& entry, std::uint32_t** table) {
  // The callers let only SHORT and LONG through, so size is 2 or 4 here and the choices below need
  // no third case.
  std::int64_t size = TiffTypeSize(entry.type);
  std::int64_t bytes = std::int64_t(entry.count) * size;
  // Tested before the allocation, so that a small file claiming 4294967295 values is refused
  // instead of asking for gigabytes.
  if (bytes > state->fileSize) return kRioBadHeader;
  std::uint32_t* values =
      static_cast<std::uint32_t*>(rioTake(std::size_t(entry.count) * sizeof(std::uint32_t)));
  if (values == nullptr) return kRioNoMemory;
  // The old table goes only once the new one exists. From here the state owns the new block, so
  // the error returns below do not release it, and it may then be only partly filled.
  rioGive(*table);
  *table = values;
  // Four bytes hold at most two SHORTs or one LONG, which is why the LONG load needs no index.
  if (bytes <= 4) {
    for (std::uint32_t i = 0; i < entry.count; ++i) {
      values[i] =
          size == 2 ? TiffLoad16(state, entry.field + 2 * i) : TiffLoad32(state, entry.field);
    }
    return 0;
  }
  int result = SeekToValues(state, stream, entry, bytes);
  if (result != 0) return result;
  std::uint8_t block[4096];
  std::uint32_t done = 0;
  while (done < entry.count) {
    // A round handles at most 1024 values, which fill the block as LONGs and half of it as SHORTs.
    // A table of 5000 values takes four rounds of 1024 and one of 904.
    std::uint32_t take = std::min<std::uint32_t>(entry.count - done, sizeof block / 4);
    std::int32_t wanted = std::int32_t(take * size);
    if (rioStreamRead(block, wanted, stream) != wanted) return kRioStreamError;
    for (std::uint32_t i = 0; i < take; ++i) {
      values[done + i] =
          size == 2 ? TiffLoad16(state, block + 2 * i) : TiffLoad32(state, block + 4 * i);
    }
    done += take;
  }
  return 0;
}

// An ASCII text with a terminating zero of its own, replacing any earlier one. A text that cannot
// be allocated is left out; an entry of another type is ignored.
int ReadText(const TiffState* state, Stream* stream, const Entry& entry, char** text) {
  if (entry.type != kTiffAscii) return 0;
  std::int64_t bytes = entry.count;
  // The count sizes the allocation, so it is held against the file size first.
  if (bytes > state->fileSize) return kRioBadHeader;
  // The extra byte takes the terminator written below. A stored text without its own zero still
  // ends properly, and a count of 0 gives an empty string.
  char* value = static_cast<char*>(rioTake(std::size_t(bytes) + 1));
  if (value == nullptr) return 0;
  int result = ReadValueBytes(state, stream, entry, reinterpret_cast<std::uint8_t*>(value), bytes);
  // *text has not been touched yet, so after a failed read an earlier text is still valid and
  // still owned by the state.
  if (result != 0) {
    rioGive(value);
    return result;
  }
  value[bytes] = '\0';
  rioGive(*text);
  *text = value;
  return 0;
}

// A RATIONAL as a double; a zero denominator is bad header data.
int ReadRational(const TiffState* state, Stream* stream, const Entry& entry, double* value) {
  if (entry.type != kTiffRational) return kRioBadHeader;
  // An entry without values is accepted and leaves *value as it was.
  if (entry.count == 0) return 0;
  std::uint8_t bytes[8];
  int result = ReadValueBytes(state, stream, entry, bytes, 8);
  if (result != 0) return result;
  std::uint32_t numerator = TiffLoad32(state, bytes);
  std::uint32_t denominator = TiffLoad32(state, bytes + 4);
  if (denominator == 0) return kRioBadHeader;
  // Under unit 3, pixels per centimetre, a resolution of 100/1 is stored as 254 per inch. This
  // applies only when the unit was read before the resolution; in the other order the
  // ResolutionUnit case of ReadEntry does the conversion.
  double number = double(numerator) / double(denominator);
  *value = state->resolutionUnit == 3 ? number * 2.54 : number;
  return 0;
}

// Only a code the reader accepts reaches the state; a refused one leaves state->compression
// unchanged. Code 5 is LZW, a valid TIFF scheme, and so gets a different answer from a code that
// is simply unknown here.
int SetCompression(TiffState* state, std::uint32_t value) {
  switch (value) {
    case kTiffNoCompression:
    case kTiffPackBits:
    case kTiffModifiedHuffman:
    case kTiffGroup3:
    case kTiffGroup4:
      state->compression = std::int32_t(value);
      return 0;
    case 5:
      return kRioNotImplemented;
    default:
      return kRioBadHeader;
  }
}

// A page side from ImageWidth or ImageLength: the smaller of the one known and the value.
void TakeSmaller(std::int32_t* side, std::uint32_t value) {
  // Compared in 64 bits because value may exceed the signed range. A side of 1728 stays 1728 for
  // 4294967295 and becomes 1000 for 1000. The side can only shrink, so it must hold its upper
  // limit beforehand; one that starts at 0 stays 0.
  std::int64_t smaller = std::min<std::int64_t>(*side, value);
  *side = std::int32_t(std::min<std::int64_t>(smaller, INT_MAX));
}

// Answers 0 to go on with the next entry or a code that ends the directory. Warnings are recorded
// without stopping. For the page size, compression and strip tags the seen flag is set before the
// value is checked, so it says that the tag was present, not that it was valid.
int ReadEntry(RCB* rcb, TiffState* state, Stream* stream, const Entry& entry) {
  std::uint32_t value = 0;
  int result = 0;
  switch (entry.tag) {
    case kNewSubfileType:
      result = SingleNumber(state, entry, &value);
      // Any of the three low bits is enough for the warning. A value of 2, one page of a
      // multi-page document, therefore warns and is still read.
      if (result == 0 && (value & 7) != 0) rioRecordWarning(rcb, kRioPartialImage);
      return result;
    case kSubfileType:
      result = SingleShort(state, entry, &value);
      if (result != 0) return result;
      // Types 2 and 3 are read with a warning and 1 silently; 0 and everything above 3 end the
      // read.
      if (value == 2 || value == 3) {
        rioRecordWarning(rcb, kRioPartialImage);
        return 0;
      }
      return value == 1 ? 0 : kRioBadHeader;
    case kImageWidth:
      state->seenImageWidth = 1;
      result = SingleNumber(state, entry, &value);
      if (result == 0) TakeSmaller(&rcb->columns, value);
      return result;
    case kImageLength:
      state->seenImageLength = 1;
      result = SingleNumber(state, entry, &value);
      if (result == 0) TakeSmaller(&rcb->rows, value);
      return result;
    case kBitsPerSample:
    case kSamplesPerPixel:
    case kPlanarConfiguration:
      result = SingleShort(state, entry, &value);
      // The condition groups as (result != 0 || value == 1), so a failed read keeps its own code
      // and a value of 1 answers 0. That admits one bit per sample, one sample per pixel and
      // contiguous planes.
      return result != 0 || value == 1 ? result : kRioBadHeader;
    case kMinSampleValue:
      result = SingleShort(state, entry, &value);
      return result != 0 || value == 0 ? result : kRioBadHeader;
    case kCompression:
      state->seenCompression = 1;
      result = SingleShort(state, entry, &value);
      return result != 0 ? result : SetCompression(state, value);
    case kPhotometric:
      result = SingleShort(state, entry, &value);
      if (result != 0) return result;
      // RGB (2) and transparency masks (4) are valid TIFF but not handled. A palette page (3) sets
      // only the palette flag and leaves photometric as it was, because its black and white come
      // from the colour map.
      if (value == 2 || value == 4) return kRioNotImplemented;
      if (value <= 1) state->photometric = std::int32_t(value);
      state->palette = value == 3 ? 1 : 0;
      return 0;
    case kColorMap: {
      // A bilevel colour map has two entries of red, green and blue: all reds, then all greens,
      // then all blues. Which entry is darker says which sample value is black.
      if (entry.type != kTiffShort || entry.count != 6) return 0;
      std::uint8_t bytes[12];
      result = ReadValueBytes(state, stream, entry, bytes, sizeof bytes);
      if (result != 0) return result;
      std::uint32_t brightness[2] = {};
      // i % 2 picks the map entry, as each colour lists entry 0 and then entry 1. The values 0,
      // 65535, 0, 65535, 0, 65535 add up to 0 and 196605, so entry 0 is the darker one and the
      // flag becomes 1. Equal sums give 0.
      for (int i = 0; i < 6; ++i) brightness[i % 2] += TiffLoad16(state, bytes + 2 * i);
      state->paletteDarkFirst = brightness[0] < brightness[1] ? 1 : 0;
      return 0;
    }
    case kCellWidth:
    case kCellLength:
    case kGrayResponseUnit:
    case kGrayResponseCurve:
    case kTransferFunction:
    case kWhitePoint:
    case kPrimaryChromaticities:
      // How grey and colour samples look on a device: a one-bit page reads the same without.
      // Other programs write them on every page they made from a colour picture.
      return 0;
    case kFillOrder:
      // TIFF sorts entries by tag, so Compression (259) comes before FillOrder (266) in a
      // well-formed directory. One without it, or with the two out of order, is refused.
      if (state->seenCompression == 0) return kRioBadHeader;
      result = SingleShort(state, entry, &value);
      if (result != 0) return result;
      if (value != 1 && value != 2) return kRioBadHeader;
      state->fillOrderReversed = value == 2 ? 1 : 0;
      return 0;
    case kDocumentName:
      return ReadText(state, stream, entry, &state->documentName);
    case kPageName:
      return ReadText(state, stream, entry, &state->pageName);
    case kStripOffsets:
      state->seenStripOffsets = 1;
      if (entry.count < 1 || !IsShortOrLong(entry.type)) return kRioBadHeader;
      // ReadTable may replace the table and then fail, so the count stays 0 until the new values
      // are complete.
      state->stripCount = 0;
      result = ReadTable(state, stream, entry, &state->stripOffsets);
      if (result == 0)
        state->stripCount = std::int32_t(std::min<std::uint32_t>(entry.count, INT_MAX));
      return result;
    case kStripByteCounts:
      state->seenStripByteCounts = 1;
      // Each strip needs its own length, so the offsets must have been read already and both
      // tables must have the same number of values. Tag order (273 before 279) provides for the
      // first.
      if (state->seenStripOffsets == 0 || entry.count != std::uint32_t(state->stripCount) ||
          !IsShortOrLong(entry.type)) {
        return kRioBadHeader;
      }
      return ReadTable(state, stream, entry, &state->stripByteCounts);
    case kRowsPerStrip:
      result = SingleNumber(state, entry, &value);
      if (result != 0) return result;
      // Rows per strip beyond any page mean one strip, as when the tag is absent.
      state->rowsPerStrip = value > std::uint32_t(kRioMaxPageSide) ? -1 : std::int32_t(value);
      return 0;
    case kXResolution:
      return ReadRational(state, stream, entry, &rcb->xResolution);
    case kYResolution:
      return ReadRational(state, stream, entry, &rcb->yResolution);
    case kXPosition:
      return ReadRational(state, stream, entry, &rcb->xPosition);
    case kYPosition:
      return ReadRational(state, stream, entry, &rcb->yPosition);
    case kT4Options:
      if (entry.count != 1 || entry.type != kTiffLong) return kRioBadHeader;
      // The options matter only to Group 3 data, and the compression is known by now if the tags
      // are sorted. Of the three defined bits only fill bits (4) is accepted: 4 passes, 5 asks for
      // two-dimensional coding and is not implemented, 8 is bad header data.
      if (state->compression != kTiffGroup3) return 0;
      value = TiffLoad32(state, entry.field);
      if (value > 7) return kRioBadHeader;
      return (value & 3) != 0 ? kRioNotImplemented : 0;
    case kT6Options:
      if (entry.count != 1 || entry.type != kTiffLong) return kRioBadHeader;
      if (state->compression != kTiffGroup4) return 0;
      // Values 0 to 3 pass and are not stored, so they do not influence the decoding through the
      // state.
      return TiffLoad32(state, entry.field) > 3 ? kRioBadHeader : 0;
    case kResolutionUnit:
      result = SingleShort(state, entry, &value);
      if (result != 0) return result;
      // Unit 1 means no absolute unit; it is treated like inches, so resolutions are taken as they
      // stand.
      if (value == 1 || value == 2) {
        state->resolutionUnit = 2;
        return 0;
      }
      if (value != 3) return kRioBadHeader;
      // The resolutions (282, 283) sort before the unit (296), so they have normally been stored
      // unscaled: 100 per centimetre becomes 254 per inch here. If the unit was already 3,
      // ReadRational has scaled them, and the test keeps that from happening twice.
      if (state->resolutionUnit != 3) {
        rcb->xResolution *= 2.54;
        rcb->yResolution *= 2.54;
      }
      state->resolutionUnit = 3;
      return 0;
    case kPageNumber:
      if (entry.type != kTiffShort) return kRioBadHeader;
      if (entry.count >= 2) {
        // Both numbers are kept as signed 16-bit values, so 65535 is stored as -1.
        state->pageNumber = std::int16_t(TiffLoad16(state, entry.field));
        state->pageTotal = std::int16_t(TiffLoad16(state, entry.field + 2));
      } else if (entry.count == 1) {
        // A single value is taken as the total; pageNumber keeps what it had.
        state->pageTotal = std::int16_t(TiffLoad16(state, entry.field));
      }
      return 0;
    case kTileWidth:
    case kTileLength:
      result = SingleNumber(state, entry, &value);
      if (result != 0) return result;
      // Both sides must lie between 1 and kRioMaxPageSide. A refused value leaves the stored side
      // unchanged.
      if (value == 0 || value > std::uint32_t(kRioMaxPageSide)) return kRioBadHeader;
      (entry.tag == kTileWidth ? state->tileWidth : state->tileLength) = std::int32_t(value);
      return 0;
    case kTileOffsets:
      if (entry.count < 1 || entry.type != kTiffLong) return kRioBadHeader;
      state->seenTileOffsets = 1;
      state->tileCount = 0;
      result = ReadTable(state, stream, entry, &state->tileOffsets);
      if (result == 0)
        state->tileCount = std::int32_t(std::min<std::uint32_t>(entry.count, INT_MAX));
      return result;
    case kTileByteCounts:
      // TIFF 6.0 lets the byte counts be SHORT as well, and writers use that.
      if (entry.count < 1 || !IsShortOrLong(entry.type)) return kRioBadHeader;
      // Unlike the strip tables, the tile tables are not compared here. Each keeps its own count,
      // so the two tags may come in either order.
      state->tileByteCountCount = 0;
      result = ReadTable(state, stream, entry, &state->tileByteCounts);
      if (result == 0) {
        state->tileByteCountCount = std::int32_t(std::min<std::uint32_t>(entry.count, INT_MAX));
      }
      return result;
    // Unknown and private tags are skipped, so they cannot make a page unreadable.
    default:
      return 0;
  }
}

}  // namespace

std::int64_t TiffTypeSize(std::uint32_t type) {
  switch (type) {
    case kTiffByte:
    case kTiffAscii:
      return 1;
    case kTiffShort:
      return 2;
    case kTiffLong:
      return 4;
    case kTiffRational:
      return 8;
    // An unknown type answers 0 rather than an error code, so callers have to test for it where
    // any type may arrive.
    default:
      return 0;
  }
}

// Any byte order other than kTiffBigEndian reads as little-endian. Working byte by byte, the loads
// need no alignment and do not depend on the host's own order.
std::uint32_t TiffLoad16(const TiffState* state, const std::uint8_t* bytes) {
  if (state->byteOrder == kTiffBigEndian) return std::uint32_t(bytes[0]) << 8 | bytes[1];
  return std::uint32_t(bytes[1]) << 8 | bytes[0];
}

// Each shifted byte is widened to unsigned first, because a byte of 128 or more shifted by 24
// would not fit a signed int. The bytes 0, 0, 1, 0 give 256 in big-endian and 65536 in
// little-endian order.
std::uint32_t TiffLoad32(const TiffState* state, const std::uint8_t* bytes) {
  if (state->byteOrder == kTiffBigEndian) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
  }
  return std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[1]) << 8 | bytes[0];
}

// Only the low 16 bits are stored. The value 42 becomes the bytes 0, 42 in big-endian and 42, 0 in
// little-endian order.
void TiffStore16(const TiffState* state, std::uint8_t* bytes, std::uint32_t value) {
  bool big = state->byteOrder == kTiffBigEndian;
  bytes[big ? 0 : 1] = std::uint8_t(value >> 8);
  bytes[big ? 1 : 0] = std::uint8_t(value);
}

void TiffStore32(const TiffState* state, std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    // Big-endian shifts run 24, 16, 8, 0, highest byte first; little-endian shifts run 0, 8, 16,
    // 24.
    int shift = state->byteOrder == kTiffBigEndian ? 24 - 8 * i : 8 * i;
    bytes[i] = std::uint8_t(value >> shift);
  }
}

int TiffReadValue16(const TiffState* state, Stream* stream, std::uint32_t* value) {
  std::uint8_t bytes[2];
  if (rioStreamRead(bytes, 2, stream) != 2) return kRioStreamError;
  *value = TiffLoad16(state, bytes);
  return 0;
}

int TiffReadValue32(const TiffState* state, Stream* stream, std::uint32_t* value) {
  std::uint8_t bytes[4];
  if (rioStreamRead(bytes, 4, stream) != 4) return kRioStreamError;
  *value = TiffLoad32(state, bytes);
  return 0;
}

std::int64_t TiffInputSize(Stream* stream) {
  // The size is measured on the FILE beneath the Stream, which is the temporary copy when the
  // Stream works through one.
  std::FILE* file = stream->viaTemp != 0 ? stream->tempFile : stream->file;
  long here = std::ftell(file);
  // 0 stands for a failure as well as for an empty file, so callers cannot tell the two apart.
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  long size = std::ftell(file);
  // The Stream refills from where the file stood, so put it back there.
  if (std::fseek(file, here, SEEK_SET) != 0) return 0;
  return size < 0 ? 0 : std::int64_t(size);
}

int TiffNextDirectory(const TiffState* state, Stream* stream, std::uint32_t directory,
                      std::uint32_t* next) {
  if (directory > INT32_MAX) return kRioBadHeader;
  int result = rioStreamSeek(stream, std::int32_t(directory));
  if (result != 0) return result;
  std::uint32_t entries;
  result = TiffReadValue16(state, stream, &entries);
  if (result != 0) return result;
  // The link stands behind the 2-byte entry count and the 12-byte entries: for a directory at 8
  // with 10 entries that is 8 + 2 + 120 = 130. The sum is made in 64 bits so that it can be tested
  // before it is narrowed for the seek.
  std::int64_t position = std::int64_t(directory) + 2 + kTiffEntryBytes * std::int64_t(entries);
  if (position > INT32_MAX) return kRioBadHeader;
  result = rioStreamSeek(stream, std::int32_t(position));
  if (result != 0) return result;
  return TiffReadValue32(state, stream, next);
}

int TiffCountDirectories(const TiffState* state, Stream* stream, std::uint32_t first,
                         std::int64_t* count) {
  // Brent's cycle search over the chain: no memory of the offsets passed, and a chain that loops
  // is counted up to the directory where it comes back.
  *count = 0;
  if (first == 0) return 0;
  std::uint32_t tortoise = first;
  std::uint32_t hare;
  int result = TiffNextDirectory(state, stream, first, &hare);
  if (result != 0) return result;
  // steps counts the directories reached so far. With a single directory hare is 0 at once and the
  // answer is 1. Errors return before *count is set again, so it stays 0 then.
  std::int64_t steps = 1;
  std::int64_t power = 1;
  std::int64_t cycle = 1;
  while (hare != tortoise) {
    if (hare == 0) {
      *count = steps;
      return 0;
    }
    // When the hare has used up its allowance without meeting the tortoise, the tortoise jumps to
    // it and the allowance doubles. Sooner or later the tortoise stands inside the loop with an
    // allowance as long as the loop, and cycle is then the loop's exact length.
    if (power == cycle) {
      tortoise = hare;
      power *= 2;
      cycle = 0;
    }
    result = TiffNextDirectory(state, stream, hare, &hare);
    if (result != 0) return result;
    ++cycle;
    ++steps;
  }
  // The chain loops with period `cycle`; the directories before the loop are found by walking
  // two cursors `cycle` apart until they meet.
  std::uint32_t behind = first;
  std::uint32_t ahead = first;
  // Take A, B, C with C linking back to B, so that cycle is 2. ahead moves from A to C, then one
  // step of both cursors brings them to B together. lead is 1 and the count is 1 + 2 = 3.
  for (std::int64_t i = 0; i < cycle; ++i) {
    result = TiffNextDirectory(state, stream, ahead, &ahead);
    if (result != 0) return result;
  }
  std::int64_t lead = 0;
  while (behind != ahead) {
    result = TiffNextDirectory(state, stream, behind, &behind);
    if (result == 0) result = TiffNextDirectory(state, stream, ahead, &ahead);
    if (result != 0) return result;
    ++lead;
  }
  *count = lead + cycle;
  return 0;
}

int TiffReadDirectoryEntries(RCB* rcb, TiffState* state, std::uint32_t directory) {
  Stream* stream = rcb->inputStream;
  int result = rioStreamSeek(stream, std::int32_t(directory));
  if (result != 0) return result;
  std::uint32_t entries;
  result = TiffReadValue16(state, stream, &entries);
  if (result != 0) return result;
  // A count beyond the signed 16-bit range is answered like an empty directory: no entry is read
  // and the state stays as it was.
  if (entries > 32767) return 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::int64_t position = std::int64_t(directory) + 2 + kTiffEntryBytes * std::int64_t(i);
    if (position > INT32_MAX) return kRioBadHeader;
    // ReadEntry may have moved the Stream to values elsewhere in the file, so every entry gets its
    // own seek instead of relying on the previous read.
    result = rioStreamSeek(stream, std::int32_t(position));
    if (result != 0) return result;
    std::uint8_t bytes[kTiffEntryBytes];
    if (rioStreamRead(bytes, kTiffEntryBytes, stream) != kTiffEntryBytes) return kRioStreamError;
    Entry entry;
    // Tags are kept as signed 16-bit numbers. Those from 32768 up turn negative, 33432 into -32104
    // for example, match no known tag and are ignored.
    entry.tag = std::int16_t(TiffLoad16(state, bytes));
    entry.type = TiffLoad16(state, bytes + 2);
    entry.count = TiffLoad32(state, bytes + 4);
    std::memcpy(entry.field, bytes + 8, 4);
    result = ReadEntry(rcb, state, stream, entry);
    if (result != 0) return result;
  }
  return 0;
}
