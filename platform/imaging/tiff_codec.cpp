// TIFF through libtiff: bitonal, palette and grey pages are read strip by strip or tile by tile
// as they are stored; every other page through libtiff's RGBA reader. Written pages take the
// compression and data organisation the writer chose.
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/page_orientation.h"
#include "platform/imaging/tiff_buffered_output.h"
#include "platform/imaging/tiff_file.h"

namespace Ztil {
namespace {

using Type = TiffCompressionType;

// One row of the two-way table between the property's compression types and libtiff's scheme
// numbers.
struct CompressionPair {
  int ours;
  uint16_t scheme;
};
constexpr CompressionPair kCompressions[] = {
    {Type::kNone, COMPRESSION_NONE},         {Type::kCcittRle, COMPRESSION_CCITTRLE},
    {Type::kCcittRleWord, COMPRESSION_CCITTRLEW}, {Type::kGroup3, COMPRESSION_CCITTFAX3},
    {Type::kGroup4, COMPRESSION_CCITTFAX4},  {Type::kPackBits, COMPRESSION_PACKBITS},
    {Type::kLzw, COMPRESSION_LZW},           {Type::kDeflate, COMPRESSION_ADOBE_DEFLATE},
    {Type::kJpeg, COMPRESSION_JPEG},
};

int OurCompression(uint16_t scheme) {
  // Two schemes are met in reading alone: the older number for deflate and old-style JPEG. They
  // stay out of the table so that SchemeOf gives the current numbers for writing.
  if (scheme == COMPRESSION_DEFLATE) return Type::kDeflate;
  if (scheme == COMPRESSION_OJPEG) return Type::kJpeg;
  for (const auto& pair : kCompressions)
    if (pair.scheme == scheme) return pair.ours;
  // No type of ours matches; AddFileProperties hands the -1 on to the property as it is.
  return -1;
}

uint16_t SchemeOf(int ours) {
  for (const auto& pair : kCompressions)
    if (pair.ours == ours) return pair.scheme;
  // An unknown type is written uncompressed instead of failing.
  return COMPRESSION_NONE;
}


// Asks libtiff for the stored value or its own default for the tag; fallback serves where there is
// neither.
uint16_t Field16(TIFF* tif, uint32_t tag, uint16_t fallback) {
  uint16_t value = fallback;
  if (!TIFFGetFieldDefaulted(tif, tag, &value)) value = fallback;
  return value;
}

// How stored samples become the image's pixels.
struct Layout {
  // The model of the finished image, whose pixel size may differ from the stored sample: a 4-bit
  // palette sample becomes a whole byte.
  std::unique_ptr<DataModel> model;
  int bitsPerSample = 1;
  bool invert = false;  // bitonal pages whose 0 is black
};

// Puts one stored row of width samples into an image row.
void UnpackRow(const Layout& layout, const uint8_t* stored, uint8_t* pixels, int32_t width) {
  if (layout.model->bitsPerPixel() == 1) {
    const std::size_t bytes = (std::size_t(width) + 7) / 8;
    std::memcpy(pixels, stored, bytes);
    // Bitonal image rows have 1 for black, as min-is-white pages store them, so min-is-black pages
    // are flipped.
    if (layout.invert)
      for (std::size_t i = 0; i < bytes; ++i) pixels[i] = uint8_t(~pixels[i]);
    // Clears the bits after the last pixel, which the file may have set or the flip above turned
    // to 1. A width of 10 takes 2 bytes; the shift is 6 and the mask 0xC0, which keeps two pixels
    // of the second byte.
    if (width % 8) pixels[bytes - 1] &= uint8_t(0xFF << (8 - width % 8));
    return;
  }
  const int bits = layout.bitsPerSample;
  if (bits == 8) {
    std::memcpy(pixels, stored, std::size_t(width));
    return;
  }
  for (int32_t x = 0; x < width; ++x) {
    int64_t bit = int64_t(x) * bits;
    // Samples are packed from the high bit down. With 4 bits and x = 3, bit is 12: byte 1, shifted
    // by 8 - 4 - 4 = 0, gives the low half of that byte.
    unsigned value = (stored[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    pixels[x] = uint8_t(value);
  }
}

std::unique_ptr<RgbPaletteModel> PaletteOf(TIFF* tif, int bitsPerSample) {
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return nullptr;
  std::vector<RgbColor> entries;
  // The colour map has 16 bits a channel, and the high byte is kept. Its length is 2 to the power
  // of the sample's bits, so 4-bit pages have 16 entries; the arrays belong to libtiff and are
  // copied here.
  for (int i = 0; i < (1 << bitsPerSample); ++i)
    entries.emplace_back(uint8_t(red[i] >> 8), uint8_t(green[i] >> 8), uint8_t(blue[i] >> 8));
  return std::make_unique<RgbPaletteModel>(std::move(entries));
}

// Bitonal, palette and 8-bit grey pages of one contiguous sample keep their pixels; null for
// pages the RGBA reader must convert.
std::unique_ptr<Layout> StoredLayout(TIFF* tif) {
  const uint16_t samples = Field16(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  const uint16_t bits = Field16(tif, TIFFTAG_BITSPERSAMPLE, 1);
  uint16_t photometric = 0;
  // The photometric has no default, so a page without it goes to the RGBA reader, which decides
  // whether it can be shown.
  if (samples != 1 || !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return nullptr;
  auto layout = std::make_unique<Layout>();
  layout->bitsPerSample = bits;
  if (bits == 1 && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)) {
    layout->model = std::make_unique<BitonalModel>();
    layout->invert = photometric == PHOTOMETRIC_MINISBLACK;
  } else if (photometric == PHOTOMETRIC_PALETTE && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) {
    layout->model = PaletteOf(tif, bits);
    if (!layout->model) return nullptr;
  } else if (bits == 8 && photometric == PHOTOMETRIC_MINISBLACK) {
    layout->model = std::make_unique<RgbPaletteModel>(RgbPaletteModel::GreyRamp());
  } else if (bits == 8 && photometric == PHOTOMETRIC_MINISWHITE) {
    std::vector<RgbColor> greys;
    // Here 0 is white, so the palette runs backwards and the samples stay as stored: sample 10
    // finds entry 10, which is grey 245.
    for (int i = 255; i >= 0; --i) greys.emplace_back(uint8_t(i), uint8_t(i), uint8_t(i));
    layout->model = std::make_unique<RgbPaletteModel>(std::move(greys));
  } else {
    return nullptr;
  }
  return layout;
}

std::unique_ptr<Image> NewImage(const TiffFile& file, const Size& size, const DataModel& model) {
  auto image = std::make_unique<Image>(size, model, ImagePixel(model.pixelType()));
  // Since fail throws, callers get a valid image and need no check of their own.
  if (!image->isValid()) file.fail("the page is too large");
  return image;
}

void ReadStoredStrips(const TiffFile& file, const Layout& layout, Image& image) {
  TIFF* tif = file.get();
  const tmsize_t scanline = TIFFScanlineSize(tif);
  if (scanline <= 0) file.fail("bad row size");
  std::vector<uint8_t> stored(std::size_t(scanline) + 8);
  const int32_t width = image.size().width;
  // UnpackRow trusts the width it is given, so a row that cannot hold it is refused here. 1000
  // pixels of 4 bits need 4000 bits, that is a scanline of at least 500 bytes.
  if (int64_t(width) * layout.bitsPerSample > int64_t(scanline) * 8) file.fail("bad row size");
  for (int32_t y = 0; y < image.size().height; ++y) {
    // Rows are asked for from the top down, as libtiff needs for compressed strips, where a row
    // can be reached only by decoding those before it.
    if (TIFFReadScanline(tif, stored.data(), uint32_t(y), 0) < 0) file.fail("cannot read the rows");
    UnpackRow(layout, stored.data(), image.row(y), width);
  }
}

// The tile size of a tiled page. A tile may reach past the page's edge (a small page in one
// 256-pixel tile is common), but not by more than that: libtiff decodes a whole tile for any
// pixel of it, so a few hundred bytes could otherwise claim seconds and gigabytes. Each side may
// overhang, but not both at once beyond what a small page's tile covers: a tile as wide as a
// long one-row page and thousands of rows high would cost thousands of times the page.
struct TileSize {
  // A tag missing from the file leaves its side at 0, which TileSizeOf refuses; a zero step would
  // also keep the tile loops from ending.
  uint32_t width = 0, length = 0;
};
TileSize TileSizeOf(const TiffFile& file, const Size& page) {
  constexpr int64_t kLargestOverhang = 4096;
  TileSize tile;
  TIFFGetField(file.get(), TIFFTAG_TILEWIDTH, &tile.width);
  TIFFGetField(file.get(), TIFFTAG_TILELENGTH, &tile.length);
  if (tile.width == 0 || tile.length == 0) file.fail("bad tile size");
  // The 15 leaves room for sides rounded up to a multiple of 16, as TIFF asks of tiles. For a page
  // of 10000 by 1 the area limit is 4096 * 4096 = 16777216: a tile of 10000 by 1600 passes, one of
  // 10000 by 4096 does not, although each side alone would.
  const int64_t pageArea = (int64_t(page.width) + 15) * (int64_t(page.height) + 15);
  if (tile.width > std::max<int64_t>(page.width + 15, kLargestOverhang) ||
      tile.length > std::max<int64_t>(page.height + 15, kLargestOverhang) ||
      int64_t(tile.width) * tile.length > std::max(pageArea, kLargestOverhang * kLargestOverhang))
    file.fail("the tiles are far larger than the page");
  return tile;
}

void ReadStoredTiles(const TiffFile& file, const Layout& layout, Image& image) {
  TIFF* tif = file.get();
  const auto [tileWidth, tileLength] = TileSizeOf(file, image.size());
  const tmsize_t tileBytes = TIFFTileSize(tif);
  const tmsize_t tileRow = TIFFTileRowSize(tif);
  // These checks keep the loops below inside the tile buffer: tileLength rows of tileRow bytes
  // must fit into it, and each row must hold tileWidth samples.
  if (tileBytes <= 0 || tileRow <= 0 ||
      int64_t(tileRow) * tileLength > tileBytes ||
      int64_t(tileWidth) * layout.bitsPerSample > int64_t(tileRow) * 8)
    file.fail("bad tile size");
  std::vector<uint8_t> tile(static_cast<std::size_t>(tileBytes));
  std::vector<uint8_t> pixels(std::size_t(tileWidth) + 8);
  const Size size = image.size();
  const int pixelBits = layout.model->bitsPerPixel();
  for (uint32_t top = 0; top < uint32_t(size.height); top += tileLength) {
    for (uint32_t left = 0; left < uint32_t(size.width); left += tileWidth) {
      if (TIFFReadTile(tif, tile.data(), left, top, 0, 0) < 0) file.fail("cannot read a tile");
      // Tiles at the right and bottom edges are cut to the page. On a page 300 wide with 256-pixel
      // tiles, the second tile starts at 256 and gives 44 columns.
      const int32_t columns = int32_t(std::min<uint32_t>(tileWidth, uint32_t(size.width) - left));
      const uint32_t rows = std::min<uint32_t>(tileLength, uint32_t(size.height) - top);
      for (uint32_t r = 0; r < rows; ++r) {
        std::fill(pixels.begin(), pixels.end(), 0);
        // The row is unpacked into a buffer of its own because UnpackRow writes whole bytes from a
        // byte's start, while a tile's place in a bitonal row is a bit position. CopyBits then
        // moves just the pixels that lie on the page.
        UnpackRow(layout, tile.data() + std::size_t(r) * std::size_t(tileRow), pixels.data(), columns);
        CopyBits(pixels.data(), 0, image.row(int32_t(top + r)), int64_t(left) * pixelBits,
                 int64_t(columns) * pixelBits);
      }
    }
  }
}

// Any other page as 32-bit colour words: tile by tile, so that each tile is decoded once, or
// in bands of rows.
std::unique_ptr<Image> ReadThroughRgba(const TiffFile& file, const Size& size) {
  TIFF* tif = file.get();
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message)) file.fail(message);
  TileSize piece;
  if (TIFFIsTiled(tif)) {
    piece = TileSizeOf(file, size);
  } else {
    // Bands of up to 64 rows and 16 MiB.
    piece.width = uint32_t(size.width);
    // Four bytes go to a pixel. A width of 1000 would allow 4194 rows and is held to 64; a width
    // of 100000 gives 16777216 / 400000 = 41 rows. The lower bound of 1 keeps the loop moving for
    // still wider pages.
    piece.length = uint32_t(std::clamp<int64_t>((int64_t(16) << 20) / (4 * int64_t(size.width)), 1, 64));
  }
  TIFFRGBAImage reader;
  // The 1 makes libtiff stop at a decoding error, so a damaged page is reported instead of coming
  // back partly filled.
  if (!TIFFRGBAImageBegin(&reader, tif, 1, message)) file.fail(message);
  // The rows as stored: libtiff would mirror each tile or band on its own, and the whole page is
  // turned afterwards, as the other pages are.
  reader.orientation = ORIENTATION_TOPLEFT;
  reader.req_orientation = ORIENTATION_TOPLEFT;
  std::unique_ptr<Image> image;
  // From here on the reader holds memory of libtiff's. Both fail and the allocations throw, so
  // each way out has to pass TIFFRGBAImageEnd.
  try {
    image = NewImage(file, size, RgbModel());
    // Sized for the largest piece after cutting to the page, so a small page in a large tile takes
    // only its own pixels; later pieces reuse the buffer.
    std::vector<uint32_t> words(std::size_t(std::min<uint32_t>(piece.width, uint32_t(size.width))) *
                                std::min<uint32_t>(piece.length, uint32_t(size.height)));
    for (uint32_t top = 0; top < uint32_t(size.height); top += piece.length) {
      const uint32_t rows = std::min<uint32_t>(piece.length, uint32_t(size.height) - top);
      for (uint32_t left = 0; left < uint32_t(size.width); left += piece.width) {
        const uint32_t columns = std::min<uint32_t>(piece.width, uint32_t(size.width) - left);
        // The offsets choose the part of the page that the next call decodes, and they must be set
        // anew for each piece.
        reader.row_offset = int(top);
        reader.col_offset = int(left);
        if (!TIFFRGBAImageGet(&reader, words.data(), columns, rows)) file.fail("cannot read the rows");
        for (uint32_t r = 0; r < rows; ++r) {
          uint8_t* out = image->row(int32_t(top + r)) + 4 * std::size_t(left);
          // libtiff packs the raster to the columns asked for, so rows lie columns apart, not
          // piece.width: a last tile cut to 44 columns has its second row at word 44.
          const uint32_t* in = words.data() + std::size_t(r) * columns;
          for (uint32_t x = 0; x < columns; ++x) {
            // The macros take the channels out of the word by value, so the image gets the bytes
            // red, green, blue, alpha whatever the machine's byte order. writeFile relies on alpha
            // being the fourth.
            out[4 * x] = uint8_t(TIFFGetR(in[x]));
            out[4 * x + 1] = uint8_t(TIFFGetG(in[x]));
            out[4 * x + 2] = uint8_t(TIFFGetB(in[x]));
            out[4 * x + 3] = uint8_t(TIFFGetA(in[x]));
          }
        }
      }
    }
  } catch (...) {
    TIFFRGBAImageEnd(&reader);
    throw;
  }
  TIFFRGBAImageEnd(&reader);
  return image;
}

// Describes the file just read for the caller. It uses the handle's current page, so it must run
// while tif is still on the page that was decoded.
void AddFileProperties(TIFF* tif, const std::string& path, PropertySet& properties) {
  std::vector<int> all;
  for (const auto& pair : kCompressions) all.push_back(pair.ours);
  properties.add(std::make_unique<TiffCompression>(
      all, OurCompression(Field16(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE)), false));
  // Reading cuts large uncompressed strips into smaller ones; the layout as stored is asked
  // of a handle that does not.
  TiffFile stored(path, "rc");
  // Tiles are asked about first, because a strip count says nothing useful of a tiled page. The
  // second handle stands on the first page after opening, as the reader's does.
  int organization = TIFFIsTiled(stored.get()) ? FormatCodecDataOrganization::kTiles
                     : TIFFNumberOfStrips(stored.get()) == 1 ? FormatCodecDataOrganization::kSingleStrip
                                                             : FormatCodecDataOrganization::kStrips;
  properties.add(std::make_unique<FormatCodecDataOrganization>(organization));
  float x = 0, y = 0;
  // Density is reported only when both directions are present and setDensity accepts them;
  // otherwise the property is left out. A missing unit counts as inches, the TIFF default.
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) {
    const uint16_t unit = Field16(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    auto density = std::make_unique<FormatCodecDensity>();
    if (density->setDensity(x, y, unit == RESUNIT_CENTIMETER ? FormatCodecDensity::kCentimeter
                                  : unit == RESUNIT_INCH     ? FormatCodecDensity::kInch
                                                             : FormatCodecDensity::kNoUnit))
      properties.add(std::move(density));
  }
}

// The codec has no fields: each read or write keeps its state in locals and in its own TiffFile,
// so the one shared instance can serve many calls.
class Tiff : public FormatCodec {
 public:
  const wchar_t* name() const override { return L"TIFF"; }

  bool identify(const std::uint8_t* head, std::size_t length) const override {
    if (length < 4) return false;
    // The first two bytes give the byte order, and the number after them is stored in that order:
    // 42 for classic TIFF, 43 for BigTIFF. Little-endian files therefore have it in the third
    // byte, big-endian ones in the fourth.
    return (head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
           (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43));
  }

  // The model does not matter here, since writeFile has a branch for each kind; the sides keep to
  // the limit that readFile enforces.
  bool canWrite(const DataModel&, const Size& size) const override {
    return size.width > 0 && size.height > 0 && size.width <= kMaxImageSide &&
           size.height <= kMaxImageSide;
  }

  PropertySet writeProperties(const DataModel& model) const override {
    // The fax codings exist for one-bit pixels only. JPEG is left to RGB, because its losses would
    // turn palette indices into those of unrelated colours.
    std::vector<int> choices;
    if (model.dataModelType() == DataModel::kBitonal)
      // Word-aligned RLE is read but not written: libtiff's own reader does not read back
      // what its encoder makes of it.
      choices = {Type::kNone,   Type::kCcittRle, Type::kGroup3, Type::kGroup4,
                 Type::kPackBits, Type::kLzw,    Type::kDeflate};
    else if (model.dataModelType() == DataModel::kRgb)
      choices = {Type::kNone, Type::kPackBits, Type::kLzw, Type::kDeflate, Type::kJpeg};
    else
      choices = {Type::kNone, Type::kPackBits, Type::kLzw, Type::kDeflate};
    PropertySet properties;
    properties.add(std::make_unique<TiffCompression>(choices, Type::kNone, true));
    properties.add(std::make_unique<FormatCodecDensity>());
    properties.add(std::make_unique<FormatCodecDataOrganization>());
    return properties;
  }

  // Picks one of three ways to the pixels: stored tiles, stored strips or the RGBA reader. The
  // page is turned upright afterwards, so the readers work in the stored orientation. Failures
  // leave as exceptions, with the file closed by its destructor.
  std::unique_ptr<Image> readFile(const std::string& path, PropertySet& properties) const override {
    TiffFile file(path, "r");
    TIFF* tif = file.get();
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
      file.fail("no page size");
    // Checked while the sides are still unsigned, before they are narrowed to int32_t and
    // multiplied into buffer sizes.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
      file.fail("the page size is out of bounds");
    const Size size{int32_t(width), int32_t(height)};
    std::unique_ptr<Image> image;
    std::unique_ptr<Layout> layout = StoredLayout(tif);
    if (layout && Field16(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG) {
      image = NewImage(file, size, *layout->model);
      if (TIFFIsTiled(tif))
        ReadStoredTiles(file, *layout, *image);
      else
        ReadStoredStrips(file, *layout, *image);
    } else {
      image = ReadThroughRgba(file, size);
    }
    // An orientation can swap width and height, so the image may be replaced by a new one; null
    // means that one could not be made.
    image = PageAsSeen(std::move(image), Field16(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT));
    if (!image) file.fail("the page is too large");
    AddFileProperties(tif, path, properties);
    return image;
  }

  // Sets the tags first and the pixels after, since libtiff fixes the page's layout with the first
  // data written. Rows are pulled from the provider once, from the top down, and nothing is
  // complete until close succeeds.
  void writeFile(const std::string& path, RowProviderInterface& rows,
                 const PropertySet& properties) const override {
    TiffFile file(path, "w");
    TIFF* tif = file.get();
    const Size size = rows.size();
    const DataModel& model = rows.dataModel();
    const auto* compression = properties.get<TiffCompression>(kPropertyCompression);
    const auto* organization = properties.get<FormatCodecDataOrganization>(kPropertyDataOrganization);
    const auto* density = properties.get<FormatCodecDensity>(kPropertyDensity);
    const int kind = model.dataModelType();

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(size.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(size.height));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Bitonal pages take one sample of 1 bit, palette pages one of 8 and RGB pages three of 8. The
    // row sizes below follow from these two numbers.
    const int samples = kind == DataModel::kRgb ? 3 : 1;
    const int bits = kind == DataModel::kBitonal ? 1 : 8;
    // The colour map's length follows the bits per sample, so those come first.
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    if (kind == DataModel::kBitonal) {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    } else if (kind == DataModel::kRgbPalette) {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      const auto& palette = static_cast<const RgbPaletteModel&>(model);
      // libtiff reads 256 values from each array for 8-bit samples, so the arrays are full length
      // even for a shorter palette; the unused entries stay black.
      std::vector<uint16_t> red(256), green(256), blue(256);
      for (int i = 0; i < palette.numEntries(); ++i) {
        // 257 spreads a byte over the 16-bit range: 255 becomes 65535 and 128 becomes 32896, or
        // 0x8080, whose high byte PaletteOf reads back as 128.
        red[i] = uint16_t(palette.entries()[i].red * 257);
        green[i] = uint16_t(palette.entries()[i].green * 257);
        blue[i] = uint16_t(palette.entries()[i].blue * 257);
      }
      TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    } else {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    const int type = compression ? compression->getCompressionType() : int(Type::kNone);
    // A libtiff built without this codec refuses here. The JPEG quality has to come after, as the
    // tag is known only once the JPEG codec is set.
    if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, SchemeOf(type))) file.fail("compression not available");
    if (type == Type::kJpeg) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    if (density && density->unit() != FormatCodecDensity::kNoUnit) {
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(density->xDensity()));
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(density->yDensity()));
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT,
                   density->unit() == FormatCodecDensity::kInch ? RESUNIT_INCH : RESUNIT_CENTIMETER);
    }
    const int arrangement = organization ? organization->getOrganization() : int(FormatCodecDataOrganization::kStrips);
    // Rounded up to whole bytes: 10 bitonal pixels take (10 + 7) / 8 = 2 bytes, 10 RGB pixels take
    // 30. The provider's row can be longer, as its RGB pixels have 4 bytes, hence the separate
    // buffer.
    const std::size_t storedRow = (std::size_t(size.width) * samples * bits + 7) / 8;
    std::vector<uint8_t> stored(storedRow);
    DataBuffer buffer(std::size_t(rows.bytesPerRow()));
    // One row as stored: RGB words lose their alpha byte.
    auto nextStoredRow = [&](uint8_t* out) {
      // Each call moves the provider on by one row and there is no way back, so both arrangements
      // below must ask for the rows in page order, once each.
      rows.getNextRow(buffer);
      const uint8_t* in = buffer.dataPtr();
      if (samples == 3) {
        for (int32_t x = 0; x < size.width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
      } else {
        std::memcpy(out, in, storedRow);
      }
    };
    if (arrangement == FormatCodecDataOrganization::kTiles) {
      constexpr uint32_t kTile = 256;
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
      const std::size_t tileRow = (std::size_t(kTile) * samples * bits + 7) / 8;
      // Rows come whole but tiles need 256 of them at a time, so a band of that many rows is held
      // and then cut from left to right.
      std::vector<uint8_t> band(storedRow * kTile), tile(tileRow * kTile);
      for (uint32_t top = 0; top < uint32_t(size.height); top += kTile) {
        const uint32_t count = std::min<uint32_t>(kTile, uint32_t(size.height) - top);
        std::fill(band.begin(), band.end(), 0);
        for (uint32_t r = 0; r < count; ++r) nextStoredRow(band.data() + r * storedRow);
        for (uint32_t left = 0; left < uint32_t(size.width); left += kTile) {
          // Clears what the previous tile left, so the part past the page's edge is written as
          // zeros. On a page 300 wide the second tile has 44 columns of pixels and 212 of padding.
          std::fill(tile.begin(), tile.end(), 0);
          const int64_t columns = std::min<int64_t>(kTile, size.width - int64_t(left));
          const int64_t pixelBits = int64_t(samples) * bits;
          for (uint32_t r = 0; r < count; ++r)
            CopyBits(band.data() + r * storedRow, left * pixelBits, tile.data() + r * tileRow, 0,
                     columns * pixelBits);
          // The full tile is handed over even at the edges, since TIFF stores tiles at one size
          // and readers cut them to the page.
          if (TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, 0), tile.data(),
                                   tmsize_t(tile.size())) < 0)
            file.fail("cannot write a tile");
        }
      }
    } else {
      // A strip as high as the page makes a single one; otherwise libtiff picks the height from
      // the row size, which needs the size, sample and compression tags set above.
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                   arrangement == FormatCodecDataOrganization::kSingleStrip
                       ? uint32_t(size.height)
                       : TIFFDefaultStripSize(tif, 0));
      for (int32_t y = 0; y < size.height; ++y) {
        nextStoredRow(stored.data());
        if (TIFFWriteScanline(tif, stored.data(), uint32_t(y), 0) < 0) file.fail("cannot write the rows");
      }
    }
    // Closed here and not left to the destructor, which has no way to report that the last
    // gathered bytes or the directory failed to reach the disk.
    if (!file.close()) file.fail("cannot finish the file");
  }
};

}  // namespace

const FormatCodec& TiffCodec() {
  // Built at the first call and shared from then on; callers get a reference and do not own it.
  static const Tiff codec;
  return codec;
}

}  // namespace Ztil
