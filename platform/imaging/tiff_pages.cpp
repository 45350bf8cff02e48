#include "platform/imaging/tiff_pages.h"

#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/tiff_file.h"

namespace Ztil {
namespace {

void CopyShort(TIFF* in, TIFF* out, uint32_t tag) {
  uint16_t value = 0;
  if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
}

void CopyLong(TIFF* in, TIFF* out, uint32_t tag) {
  uint32_t value = 0;
  if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
}

void CopyFloat(TIFF* in, TIFF* out, uint32_t tag) {
  float value = 0;
  if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
}

void CopyShortPair(TIFF* in, TIFF* out, uint32_t tag) {
  uint16_t first = 0, second = 0;
  if (TIFFGetField(in, tag, &first, &second)) TIFFSetField(out, tag, first, second);
}

void CopyBlock(TIFF* in, TIFF* out, uint32_t tag) {
  uint32_t count = 0;
  const void* data = nullptr;
  if (TIFFGetField(in, tag, &count, &data) && data != nullptr) TIFFSetField(out, tag, count, data);
}

// The tags that say how a page's pixels are coded and laid out, with the values the page has: the
// page's size first (a codec works out its row size as the photometric is set), bits per sample
// before the colour map, whose length follows them, and the compression before the tags of its
// codec (the fax options, the predictor, the JPEG tables).
void CopyLayoutTags(TIFF* in, TIFF* out) {
  for (uint32_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP, TIFFTAG_TILEWIDTH,
                       TIFFTAG_TILELENGTH})
    CopyLong(in, out, tag);
  for (uint32_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC,
                       TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_PLANARCONFIG, TIFFTAG_PREDICTOR,
                       TIFFTAG_SAMPLEFORMAT, TIFFTAG_YCBCRPOSITIONING, TIFFTAG_MINSAMPLEVALUE,
                       TIFFTAG_MAXSAMPLEVALUE, TIFFTAG_CLEANFAXDATA})
    CopyShort(in, out, tag);
  for (uint32_t tag : {TIFFTAG_GROUP3OPTIONS, TIFFTAG_GROUP4OPTIONS}) CopyLong(in, out, tag);
  CopyShortPair(in, out, TIFFTAG_YCBCRSUBSAMPLING);
  CopyBlock(in, out, TIFFTAG_JPEGTABLES);
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue)) TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
  uint16_t extraCount = 0;
  const uint16_t* extra = nullptr;
  if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra)) TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
  const float* reference = nullptr;
  if (TIFFGetField(in, TIFFTAG_REFERENCEBLACKWHITE, &reference)) TIFFSetField(out, TIFFTAG_REFERENCEBLACKWHITE, reference);
}

// The fields libtiff keeps outside its list of other fields that say nothing of how the pixels
// are coded: the page's kind, where it sits, its number.
void CopyPageDescription(TIFF* in, TIFF* out) {
  CopyLong(in, out, TIFFTAG_SUBFILETYPE);
  CopyShort(in, out, TIFFTAG_THRESHHOLDING);
  for (uint32_t tag : {TIFFTAG_XPOSITION, TIFFTAG_YPOSITION}) CopyFloat(in, out, tag);
  for (uint32_t tag : {TIFFTAG_PAGENUMBER, TIFFTAG_HALFTONEHINTS}) CopyShortPair(in, out, tag);
}

void CopyResolution(TIFF* in, TIFF* out) {
  for (uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) CopyFloat(in, out, tag);
  CopyShort(in, out, TIFFTAG_RESOLUTIONUNIT);
}

// Tags a copied page cannot carry by value: offsets to further directories of the source file
// (the EXIF, GPS and interoperability ones, sub-images), and the old-style JPEG coding.
bool PointsIntoSourceFile(const TIFFField* field) {
  const uint32_t tag = TIFFFieldTag(field);
  return TIFFFieldDataType(field) == TIFF_IFD || TIFFFieldDataType(field) == TIFF_IFD8 ||
         tag == TIFFTAG_SUBIFD || tag == TIFFTAG_EXIFIFD || tag == TIFFTAG_GPSIFD ||
         tag == TIFFTAG_INTEROPERABILITYIFD || (tag >= TIFFTAG_JPEGPROC && tag <= TIFFTAG_JPEGACTABLES);
}

// The output learns a tag it does not know (a private one) as the source file declared it.
bool KnowField(TIFF* out, const TIFFField* field) {
  if (TIFFFindField(out, TIFFFieldTag(field), TIFF_ANY) != nullptr) return true;
  TIFFFieldInfo info{};
  info.field_tag = TIFFFieldTag(field);
  info.field_readcount = short(TIFFFieldReadCount(field));
  info.field_writecount = short(TIFFFieldWriteCount(field));
  info.field_type = TIFFFieldDataType(field);
  info.field_bit = FIELD_CUSTOM;
  info.field_oktochange = 1;
  info.field_passcount = static_cast<unsigned char>(TIFFFieldPassCount(field));
  info.field_name = const_cast<char*>(TIFFFieldName(field));
  return TIFFMergeFieldInfo(out, &info, 1) == 0;
}

// One scalar field's value handed on as the variable arguments take it.
void CopyScalar(TIFF* in, TIFF* out, const TIFFField* field) {
  const uint32_t tag = TIFFFieldTag(field);
  switch (TIFFFieldSetGetSize(field)) {
    case 1: {
      uint8_t value = 0;
      if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, int(value));
      break;
    }
    case 2: {
      uint16_t value = 0;
      if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, int(value));
      break;
    }
    case 4:
      if (TIFFFieldDataType(field) == TIFF_FLOAT || TIFFFieldDataType(field) == TIFF_RATIONAL ||
          TIFFFieldDataType(field) == TIFF_SRATIONAL) {
        float value = 0;
        if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, double(value));
      } else {
        uint32_t value = 0;
        if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
      }
      break;
    case 8:
      if (TIFFFieldDataType(field) == TIFF_LONG8 || TIFFFieldDataType(field) == TIFF_SLONG8) {
        uint64_t value = 0;
        if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
      } else {
        double value = 0;
        if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
      }
      break;
    default:
      break;
  }
}

// One field of libtiff's list of other fields (texts, colour descriptions, private tags), copied
// by the shape its definition gives: counted values, a text, a fixed array or a single value.
void CopyListedField(TIFF* in, TIFF* out, const TIFFField* field) {
  const uint32_t tag = TIFFFieldTag(field);
  if (!KnowField(out, field)) return;
  const int readCount = TIFFFieldReadCount(field);
  if (TIFFFieldPassCount(field)) {
    const void* data = nullptr;
    if (readCount == TIFF_VARIABLE2) {
      uint32_t count = 0;
      if (TIFFGetField(in, tag, &count, &data) && data != nullptr) TIFFSetField(out, tag, count, data);
    } else {
      uint16_t count = 0;
      if (TIFFGetField(in, tag, &count, &data) && data != nullptr) TIFFSetField(out, tag, int(count), data);
    }
  } else if (TIFFFieldDataType(field) == TIFF_ASCII || readCount > 1 || readCount == TIFF_SPP ||
             readCount == TIFF_VARIABLE || readCount == TIFF_VARIABLE2) {
    const void* data = nullptr;
    if (TIFFGetField(in, tag, &data) && data != nullptr) TIFFSetField(out, tag, data);
  } else {
    CopyScalar(in, out, field);
  }
}

// The fields that describe the colours of the samples: they hold only for samples of the kind
// they were written for (a colour page's profile says nothing of its black and white copy).
bool DescribesColours(uint32_t tag) {
  return tag == TIFFTAG_ICCPROFILE || tag == TIFFTAG_WHITEPOINT || tag == TIFFTAG_PRIMARYCHROMATICITIES ||
         tag == TIFFTAG_INKSET || tag == TIFFTAG_DOTRANGE || tag == TIFFTAG_NUMBEROFINKS;
}

// Whether the two pages' samples are of one kind: as many, of as many bits.
bool SameSamples(TIFF* in, TIFF* out) {
  uint16_t inSamples = 1, outSamples = 1, inBits = 1, outBits = 1;
  TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &inSamples);
  TIFFGetFieldDefaulted(out, TIFFTAG_SAMPLESPERPIXEL, &outSamples);
  TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &inBits);
  TIFFGetFieldDefaulted(out, TIFFTAG_BITSPERSAMPLE, &outBits);
  return inSamples == outSamples && inBits == outBits;
}

// Every field of the page that does not describe how its pixels are coded: the texts, the
// position, the colour descriptions (while the samples are of the kind they describe), private
// tags of other programs; with the resolution when asked.
void CopyKeptFields(TIFF* in, TIFF* out, bool withResolution) {
  CopyPageDescription(in, out);
  if (withResolution) CopyResolution(in, out);
  const bool sameSamples = SameSamples(in, out);
  const int listed = TIFFGetTagListCount(in);
  for (int index = 0; index < listed; ++index) {
    const TIFFField* field = TIFFFindField(in, TIFFGetTagListEntry(in, index), TIFF_ANY);
    if (field != nullptr && !PointsIntoSourceFile(field) && (sameSamples || !DescribesColours(TIFFFieldTag(field))))
      CopyListedField(in, out, field);
  }
}

// The page's strips or tiles, coded as they are, each in the place of the same number.
void CopyCodedBlocks(const TiffFile& source, const TiffFile& target) {
  TIFF* in = source.get();
  TIFF* out = target.get();
  const bool tiled = TIFFIsTiled(in);
  const uint32_t blocks = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
  uint64_t* counts = nullptr;
  if (!TIFFGetField(in, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || counts == nullptr)
    source.fail("a page has no sizes of its strips");
  std::vector<uint8_t> buffer;
  for (uint32_t block = 0; block < blocks; ++block) {
    // The limit the reader keeps to: no single block takes more than that of memory.
    if (counts[block] > (uint64_t(256) << 20)) source.fail("a strip of a page is too large");
    buffer.resize(counts[block]);
    const tmsize_t size = tmsize_t(buffer.size());
    const tmsize_t read = tiled ? TIFFReadRawTile(in, block, buffer.data(), size)
                                : TIFFReadRawStrip(in, block, buffer.data(), size);
    if (read != size) source.fail("cannot read a strip of a page");
    const tmsize_t written = tiled ? TIFFWriteRawTile(out, block, buffer.data(), size)
                                   : TIFFWriteRawStrip(out, block, buffer.data(), size);
    if (written != size) target.fail("cannot write a strip of a page");
  }
}

}  // namespace

int TiffPageCount(const std::string& path) {
  try {
    const TiffFile file(path, "r");
    return int(TIFFNumberOfDirectories(file.get()));
  } catch (const ZTILException&) {
    return 0;
  }
}

void AppendLaterTiffPages(const std::string& from, const std::string& to) {
  const TiffFile source(from, "r");
  TiffFile target(to, "a");
  const tdir_t pages = TIFFNumberOfDirectories(source.get());
  for (tdir_t page = 1; page < pages; ++page) {
    if (!TIFFSetDirectory(source.get(), page)) source.fail("cannot read a page");
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(source.get(), TIFFTAG_COMPRESSION, &compression);
    // Old-style JPEG keeps its tables outside the strips in ways a copy cannot carry.
    if (compression == COMPRESSION_OJPEG) source.fail("a page in old-style JPEG cannot be kept");
    CopyLayoutTags(source.get(), target.get());
    CopyKeptFields(source.get(), target.get(), true);
    CopyCodedBlocks(source, target);
    if (!TIFFWriteDirectory(target.get())) target.fail("cannot write a page");
  }
  if (!target.close()) target.fail("cannot finish the file");
}

void KeepTiffPageFields(const std::string& from, int page, const std::string& to) {
  const TiffFile source(from, "r");
  if (!TIFFSetDirectory(source.get(), tdir_t(page))) source.fail("cannot read the page");
  TiffFile target(to, "r+");
  CopyKeptFields(source.get(), target.get(), false);
  if (!TIFFRewriteDirectory(target.get())) target.fail("cannot write the page's fields");
  if (!target.close()) target.fail("cannot finish the file");
}

}  // namespace Ztil
