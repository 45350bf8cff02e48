// Windows bitmaps, uncompressed: 1-bit files are bitonal (whichever palette entry is darker is
// black), 4- and 8-bit files keep their palette, 24- and 32-bit files become colour words.
// Bitonal images are written with 1 bit, palette images with 8 and colour images with 24.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/imaging/codecs.h"

namespace Ztil {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr double kMetresPerInch = 0.0254;

// Builds the number from its bytes, lowest first, so the result does not depend on the byte order
// of the machine. Each byte is widened to unsigned before the shift, which keeps a top byte of
// 0x80 or more out of the sign bit of an int.
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
// Lowest byte first, the reverse of Get32: 54 is stored as 36 00 00 00 in hexadecimal.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

// Brightness in thousandths, from 0 for black to 255000 for white. Integer weights are enough
// because the result is only compared with another one.
int Luminance(const RgbColor& c) { return 299 * c.red + 587 * c.green + 114 * c.blue; }

// Owns one open stream and turns failed calls into exceptions. The destructor closes the stream
// when an exception unwinds but cannot report an error, so a writer ends with close(), where a
// failed final flush still throws.
class File {
 public:
  File(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {
    if (!file_) throw ZTILException("BMP: cannot open the file");
  }
  ~File() {
    if (file_) std::fclose(file_);
  }
  void read(void* data, std::size_t bytes) {
    if (std::fread(data, 1, bytes, file_) != bytes) throw ZTILException("BMP: the file is truncated");
  }
  // The file's length in bytes.
  long size() {
    // The position is saved and put back, so asking for the size does not disturb the reading.
    const long here = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_END) != 0) throw ZTILException("BMP: cannot read the file");
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end;
  }
  void seek(long offset) {
    if (std::fseek(file_, offset, SEEK_SET) != 0) throw ZTILException("BMP: the file is truncated");
  }
  void write(const void* data, std::size_t bytes) {
    if (std::fwrite(data, 1, bytes, file_) != bytes) throw ZTILException("BMP: cannot write the file");
  }
  void close() {
    std::FILE* file = file_;
    // Cleared before the result is tested: if the throw below happens, the destructor must not
    // close the stream a second time.
    file_ = nullptr;
    if (std::fclose(file) != 0) throw ZTILException("BMP: cannot write the file");
  }

 private:
  std::FILE* file_;
};

class Bmp : public FormatCodec {
 public:
  const wchar_t* name() const override { return L"BMP"; }

  bool identify(const std::uint8_t* head, std::size_t length) const override {
    return length >= 2 && head[0] == 'B' && head[1] == 'M';
  }

  bool canWrite(const DataModel&, const Size& size) const override {
    // The file's sizes are 32-bit: a row of 24-bit pixels times the rows must fit.
    const std::int64_t rowBytes = (std::int64_t(size.width) * 24 + 31) / 32 * 4;
    // Rows are padded to 4 bytes: a width of 5 needs 120 bits, and (120 + 31) / 32 * 4 gives 16
    // bytes. The test assumes 24 bits, the widest depth written, so 1- and 8-bit images fit as
    // well. Staying below 2^31 leaves room in the unsigned 32-bit file size for the headers and
    // palette, at most 54 + 1024 bytes.
    return size.width > 0 && size.height > 0 && size.width <= kMaxImageSide &&
           size.height <= kMaxImageSide && rowBytes * size.height < (std::int64_t(1) << 31);
  }

  PropertySet writeProperties(const DataModel&) const override {
    PropertySet properties;
    // The density offered starts without a unit, which writeFile stores as 0 in both resolution
    // fields.
    properties.add(std::make_unique<FormatCodecDensity>());
    return properties;
  }

  std::unique_ptr<Image> readFile(const std::string& path, PropertySet& properties) const override {
    File file(path, "rb");
    std::uint8_t header[kFileHeaderBytes + kInfoHeaderBytes];
    file.read(header, sizeof header);
    const std::uint8_t* info = header + kFileHeaderBytes;
    const std::uint32_t dataOffset = Get32(header + 10);
    const std::uint32_t infoBytes = Get32(info);
    // Both sides are signed in the file. They are widened to 64 bits so that negating the smallest
    // 32-bit height cannot overflow.
    const std::int64_t width = std::int32_t(Get32(info + 4));
    const std::int64_t signedHeight = std::int32_t(Get32(info + 8));
    const int bits = Get16(info + 14);
    const std::uint32_t compression = Get32(info + 16);
    // Info headers longer than 40 bytes are accepted; only their first 40 bytes are read.
    if (header[0] != 'B' || header[1] != 'M' || infoBytes < kInfoHeaderBytes || Get16(info + 12) != 1)
      throw ZTILException("BMP: bad header");
    // Value 3 passes here with 16 or 32 bits, but the depth test that follows refuses 16.
    if (compression != 0 && !(compression == 3 && (bits == 32 || bits == 16)))
      throw ZTILException("BMP: compressed bitmaps are not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
      throw ZTILException("BMP: unsupported pixel depth");
    // A negative height marks a file whose first stored row is the top one.
    const bool topDown = signedHeight < 0;
    const std::int64_t height = topDown ? -signedHeight : signedHeight;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
      throw ZTILException("BMP: the page size is out of bounds");

    std::vector<RgbColor> palette;
    if (bits <= 8) {
      std::uint32_t count = Get32(info + 32);
      // A count of 0 stands for the full palette, and a larger count is cut to it: 16 entries for
      // 4 bits. This also bounds the memory taken for the entries.
      if (count == 0 || count > (1u << bits)) count = 1u << bits;
      // The palette follows the info header, which may be longer than the 40 bytes already read,
      // so the position is set from the stated size.
      file.seek(long(kFileHeaderBytes + infoBytes));
      std::vector<std::uint8_t> entries(std::size_t(count) * 4);
      file.read(entries.data(), entries.size());
      // Entries are stored as blue, green, red and an unused byte.
      for (std::uint32_t i = 0; i < count; ++i)
        palette.emplace_back(entries[4 * i + 2], entries[4 * i + 1], entries[4 * i]);
    }
    const std::uint32_t xPerMetre = Get32(info + 24), yPerMetre = Get32(info + 28);
    // Zero means the file states no resolution, and then no density is added. Otherwise 2835
    // pixels per metre times 0.0254 gives about 72 per inch.
    if (xPerMetre > 0 && yPerMetre > 0) {
      auto density = std::make_unique<FormatCodecDensity>();
      if (density->setDensity(xPerMetre * kMetresPerInch, yPerMetre * kMetresPerInch,
                              FormatCodecDensity::kInch))
        properties.add(std::move(density));
    }

    // Rows the file cannot hold are refused before any memory is taken for them.
    const std::int64_t fileRowBytes = (width * bits + 31) / 32 * 4;
    // A 1-bit row of 33 pixels takes (33 + 31) / 32 * 4 = 8 bytes. The sum is made in 64 bits, so
    // a large offset from the header cannot wrap around and pass.
    if (std::int64_t(dataOffset) + fileRowBytes * height > file.size())
      throw ZTILException("BMP: the file is truncated");

    const bool bitonal = bits == 1;
    std::unique_ptr<DataModel> model;
    if (bitonal) model = std::make_unique<BitonalModel>();
    else if (bits <= 8) model = std::make_unique<RgbPaletteModel>(palette);
    else model = std::make_unique<RgbModel>();
    auto image = std::make_unique<Image>(Size(std::int32_t(width), std::int32_t(height)), *model,
                                         ImagePixel(model->pixelType()));
    if (!image->isValid()) throw ZTILException("BMP: the image is too large");
    // A 1-bit file whose entry 1 is the lighter one has its black pixels as 0 bits.
    const bool invert = bitonal && palette.size() == 2 && Luminance(palette[1]) > Luminance(palette[0]);

    std::vector<std::uint8_t> row(static_cast<std::size_t>(fileRowBytes));
    file.seek(long(dataOffset));
    for (std::int64_t i = 0; i < height; ++i) {
      file.read(row.data(), row.size());
      // Bottom-up files start with the last image row: with a height of 3, file rows 0, 1, 2 go to
      // image rows 2, 1, 0.
      std::uint8_t* target = image->row(std::int32_t(topDown ? i : height - 1 - i));
      if (bitonal) {
        const std::size_t bytes = std::size_t((width + 7) / 8);
        for (std::size_t b = 0; b < bytes; ++b) target[b] = invert ? std::uint8_t(~row[b]) : row[b];
        // Clears the bits past the last pixel, which inversion may have set to black. A width of
        // 10 uses 2 bits of the last byte, so the mask is 0xC0.
        if (width % 8) target[bytes - 1] &= std::uint8_t(0xFF << (8 - width % 8));
      } else if (bits == 4) {
        // Two pixels share a byte, the left one in the high half: 0x5A gives 5, then 10. The image
        // keeps one byte per pixel.
        for (std::int64_t x = 0; x < width; ++x)
          target[x] = std::uint8_t(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
      } else if (bits == 8) {
        std::memcpy(target, row.data(), std::size_t(width));
      } else {
        // 3 or 4 bytes per pixel; the fourth byte of a 32-bit pixel is ignored.
        const int step = bits / 8;
        auto* colours = reinterpret_cast<RgbColor*>(target);
        for (std::int64_t x = 0; x < width; ++x) {
          const std::uint8_t* p = row.data() + x * step;
          colours[x] = RgbColor(p[2], p[1], p[0]);
        }
      }
    }
    return image;
  }

  void writeFile(const std::string& path, RowProviderInterface& rows,
                 const PropertySet& properties) const override {
    const Size size = rows.size();
    const DataModel& model = rows.dataModel();
    const int kind = model.dataModelType();
    const int bits = kind == DataModel::kBitonal ? 1 : kind == DataModel::kRgbPalette ? 8 : 24;
    std::vector<RgbColor> palette;
    if (kind == DataModel::kBitonal) {
      palette = {RgbColor(255, 255, 255), RgbColor(0, 0, 0)};  // bit 1 is black, as in the image
    } else if (kind == DataModel::kRgbPalette) {
      palette = static_cast<const RgbPaletteModel&>(model).entries();
      // Filled up to 256 entries so that each possible 8-bit index has one. This fixes the pixel
      // data at offset 54 + 1024 = 1078.
      palette.resize(256);
    }
    const std::uint32_t fileRowBytes = std::uint32_t((std::int64_t(size.width) * bits + 31) / 32 * 4);
    const std::uint32_t paletteBytes = std::uint32_t(palette.size() * 4);
    const std::uint32_t dataOffset = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes;
    // The 32-bit product relies on the size having passed canWrite.
    const std::uint32_t imageBytes = fileRowBytes * std::uint32_t(size.height);
    std::uint32_t xPerMetre = 0, yPerMetre = 0;
    if (const auto* density = properties.get<FormatCodecDensity>(kPropertyDensity);
        density && density->unit() != FormatCodecDensity::kNoUnit) {
      // Converts to pixels per metre: 72 per inch times 39.37 is 2834.6, which the added half
      // rounds to 2835.
      const double perMetre = density->unit() == FormatCodecDensity::kInch ? 1 / kMetresPerInch : 100.0;
      xPerMetre = std::uint32_t(density->xDensity() * perMetre + 0.5);
      yPerMetre = std::uint32_t(density->yDensity() * perMetre + 0.5);
    }

    std::vector<std::uint8_t> head;
    head.push_back('B');
    head.push_back('M');
    Put32(head, dataOffset + imageBytes);
    Put32(head, 0);
    Put32(head, dataOffset);
    Put32(head, kInfoHeaderBytes);
    Put32(head, std::uint32_t(size.width));
    Put32(head, std::uint32_t(-size.height));  // top-down: rows in the order they come
    Put16(head, 1);
    Put16(head, std::uint16_t(bits));
    Put32(head, 0);
    Put32(head, imageBytes);
    Put32(head, xPerMetre);
    Put32(head, yPerMetre);
    Put32(head, std::uint32_t(palette.size()));
    Put32(head, 0);
    for (const RgbColor& c : palette) {
      head.push_back(c.blue);
      head.push_back(c.green);
      head.push_back(c.red);
      head.push_back(0);
    }
    File file(path, "wb");
    file.write(head.data(), head.size());
    DataBuffer buffer(std::size_t(rows.bytesPerRow()));
    // Starts as zeros and is reused; the 24-bit branch writes only the pixels, so the padding at
    // the end stays 0.
    std::vector<std::uint8_t> row(fileRowBytes);
    for (std::int32_t y = 0; y < size.height; ++y) {
      // Rows are taken once each, from the top down, which matches the negative height in the
      // header.
      rows.getNextRow(buffer);
      const std::uint8_t* source = buffer.dataPtr();
      if (bits == 24) {
        const auto* colours = reinterpret_cast<const RgbColor*>(source);
        for (std::int32_t x = 0; x < size.width; ++x) {
          row[3 * std::size_t(x)] = colours[x].blue;
          row[3 * std::size_t(x) + 1] = colours[x].green;
          row[3 * std::size_t(x) + 2] = colours[x].red;
        }
      } else {
        // The provider's row and the padded file row may differ in length, so only the shorter of
        // the two is copied.
        std::memcpy(row.data(), source, std::min<std::size_t>(row.size(), std::size_t(rows.bytesPerRow())));
      }
      file.write(row.data(), row.size());
    }
    file.close();
  }
};

}  // namespace

const FormatCodec& BmpCodec() {
  // One shared instance is enough, since the codec has no fields and its methods are const.
  static const Bmp codec;
  return codec;
}

}  // namespace Ztil
