// Small value types of the host imaging library: sizes and offsets in pixels, colours, pixels,
// row buffers and the library's exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ztil {

struct Size {
  Size() = default;
  Size(std::int32_t w, std::int32_t h) : width(w), height(h) {}
  bool operator==(const Size&) const = default;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct Offset {
  Offset() = default;
  Offset(std::int32_t px, std::int32_t py) : x(px), y(py) {}
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// One colour as four bytes in memory: red, green, blue, alpha. An RGB image row holds one of
// these per pixel.
struct RgbColor {
  RgbColor() = default;
  RgbColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
      : red(r), green(g), blue(b), alpha(a) {}
  bool operator==(const RgbColor&) const = default;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
};
static_assert(sizeof(RgbColor) == 4);

// What a pixel value is, by data model: a bit, a palette index or a colour word.
enum PixelType { kPixelRgba32 = 3, kPixelIndex8 = 5, kPixelBit1 = 6 };

// One pixel of an image, such as the clear pixel that an emptied image is filled with. The value
// is the pixel's bits: 0 or 1, a palette index, or the four bytes of an RgbColor.
class ImagePixel {
 public:
  explicit ImagePixel(PixelType type) : type_(type) {}
  PixelType pixelType() const { return type_; }
  void setToZero() { value_ = 0; }
  void setValue(std::uint32_t value) { value_ = value; }
  std::uint32_t value() const { return value_; }

 private:
  PixelType type_;
  std::uint32_t value_ = 0;
};

// The bytes of one row as a row provider hands it over. Providers grow it to their row size.
class DataBuffer {
 public:
  DataBuffer() = default;
  explicit DataBuffer(std::size_t bytes) : bytes_(bytes) {}
  std::uint8_t* dataPtr() { return bytes_.data(); }
  const std::uint8_t* dataPtr() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  void ensureSize(std::size_t bytes) {
    if (bytes_.size() < bytes) bytes_.resize(bytes);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Every failed imaging operation throws this; the message says what failed.
class ZTILException : public std::runtime_error {
 public:
  explicit ZTILException(const std::string& message) : std::runtime_error(message) {}
  const char* getMessage() const { return what(); }
};

// Pictures larger than this on a side, or than MaxImageBytes() in all, are refused before any
// memory is taken for them: sizes come from file headers.
inline constexpr std::int64_t kMaxImageSide = 1048576;
// 1 GiB unless set otherwise (a fuzzer sets less, so that a small file cannot keep it busy).
std::int64_t MaxImageBytes();
void SetMaxImageBytes(std::int64_t bytes);

// The last picture refused for the memory it needed: its size, those bytes and the bound then in
// force (all 0 when none was refused since the last ForgetRefusedSize), so that a reader's caller
// can say why a file it could decode was not read.
struct RefusedSize {
  Size size;
  std::int64_t bytes = 0;
  std::int64_t bound = 0;
};
const RefusedSize& LastRefusedSize();
void ForgetRefusedSize();

// Bytes of one row of width pixels of the given depth; rows are padded to whole 32-bit words.
inline std::int64_t RowBytes(int bitsPerPixel, std::int64_t width) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

}  // namespace Ztil
