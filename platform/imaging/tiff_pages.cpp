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

void CopyText(TIFF* in, TIFF* out, uint32_t tag) {
  const char* value = nullptr;
  if (TIFFGetField(in, tag, &value) && value != nullptr) TIFFSetField(out, tag, value);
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

// Every tag a page's pixels depend on, and the descriptive ones the tools show, with the
// values the page has.
void CopyTags(TIFF* in, TIFF* out) {
  // The page's size first (a codec works out its row size as the photometric is set), bits per
  // sample before the colour map, whose length follows them, and the compression before the
  // tags of its codec (the fax options, the predictor, the JPEG tables).
  for (uint32_t tag : {TIFFTAG_SUBFILETYPE, TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP,
                       TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH})
    CopyLong(in, out, tag);
  for (uint32_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC,
                       TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_PLANARCONFIG, TIFFTAG_RESOLUTIONUNIT,
                       TIFFTAG_PREDICTOR, TIFFTAG_SAMPLEFORMAT, TIFFTAG_THRESHHOLDING, TIFFTAG_INKSET,
                       TIFFTAG_YCBCRPOSITIONING, TIFFTAG_MINSAMPLEVALUE, TIFFTAG_MAXSAMPLEVALUE,
                       TIFFTAG_CLEANFAXDATA})
    CopyShort(in, out, tag);
  for (uint32_t tag : {TIFFTAG_GROUP3OPTIONS, TIFFTAG_GROUP4OPTIONS}) CopyLong(in, out, tag);
  for (uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_XPOSITION, TIFFTAG_YPOSITION})
    CopyFloat(in, out, tag);
  for (uint32_t tag : {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL,
                       TIFFTAG_PAGENAME, TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_ARTIST,
                       TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT})
    CopyText(in, out, tag);
  for (uint32_t tag : {TIFFTAG_PAGENUMBER, TIFFTAG_YCBCRSUBSAMPLING}) CopyShortPair(in, out, tag);
  for (uint32_t tag : {TIFFTAG_JPEGTABLES, TIFFTAG_ICCPROFILE, TIFFTAG_XMLPACKET, TIFFTAG_PHOTOSHOP})
    CopyBlock(in, out, tag);
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue)) TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
  uint16_t extraCount = 0;
  const uint16_t* extra = nullptr;
  if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra)) TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
  const float* reference = nullptr;
  if (TIFFGetField(in, TIFFTAG_REFERENCEBLACKWHITE, &reference)) TIFFSetField(out, TIFFTAG_REFERENCEBLACKWHITE, reference);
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
    CopyTags(source.get(), target.get());
    CopyCodedBlocks(source, target);
    if (!TIFFWriteDirectory(target.get())) target.fail("cannot write a page");
  }
  if (!target.close()) target.fail("cannot finish the file");
}

}  // namespace Ztil
