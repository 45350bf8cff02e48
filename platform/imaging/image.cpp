/*
 * Holds an image's pixels as rows of packed bits and moves rectangles in and out one row at a
 * time. The constructors get memory through allocate, which leaves pixels_ null when the size is
 * refused or memory runs out; read, paste and clear check for that first. A reader from read is
 * itself a row provider, so one image can be pasted into another. Large images live in a private
 * mapping whose unwritten pages cost no memory, and copying, clear and paste avoid writing pages
 * needlessly. The byte bound and the last refusal are shared by all images.
 */
#include "platform/imaging/image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Ztil {
namespace {

// Rows of a rectangle of an image, read as they are when each is asked for.
class ImageRowReader : public RowProviderInterface {
 public:
  // Keeps a reference to the image, which therefore has to outlive the reader. The model is
  // cloned, so a later setDataModel does not change what the reader reports.
  ImageRowReader(const Image& image, const Size& size, const Offset& offset)
      : image_(image), size_(size), offset_(offset), model_(image.dataModel()->clone()),
        bytesPerRow_(std::int32_t(RowBytes(model_->bitsPerPixel(), size.width))) {}

  void getNextRow(DataBuffer& row) override {
    if (next_ >= size_.height) throw ZTILException("image read past its last row");
    row.ensureSize(std::size_t(bytesPerRow_));
    const int bits = model_->bitsPerPixel();
    const std::uint8_t* source = image_.row(offset_.y + next_);
    if (offset_.x == 0 && size_.width == image_.size().width) {
      std::memcpy(row.dataPtr(), source, std::size_t(bytesPerRow_));
    } else {
      // CopyBits writes only the pixels' own bits; without this the padding would keep what the
      // buffer held before, such as the last 6 bits of the second byte in a bitonal row of 10
      // pixels.
      std::memset(row.dataPtr(), 0, std::size_t(bytesPerRow_));
      CopyBits(source, std::int64_t(offset_.x) * bits, row.dataPtr(), 0,
               std::int64_t(size_.width) * bits);
    }
    ++next_;
  }
  std::int32_t rowsRemaining() const override { return size_.height - next_; }
  Size size() const override { return size_; }
  const DataModel& dataModel() const override { return *model_; }
  std::int32_t bytesPerRow() const override { return bytesPerRow_; }
  bool isValid() const override { return image_.isValid(); }

 private:
  const Image& image_;
  Size size_;
  Offset offset_;
  std::unique_ptr<DataModel> model_;
  std::int32_t bytesPerRow_;
  std::int32_t next_ = 0;
};

// 1073741824 bytes; an image of exactly that many is still allowed.
std::int64_t g_maxImageBytes = std::int64_t(1) << 30;
RefusedSize g_refusedSize;

// Only a size over the byte bound is recorded. A side out of range returns false without touching
// g_refusedSize, so an older refusal stays there until ForgetRefusedSize.
bool SizeIsAllowed(const Size& size, int bitsPerPixel) {
  if (size.width <= 0 || size.height <= 0 || size.width > kMaxImageSide ||
      size.height > kMaxImageSide)
    return false;
  const std::int64_t bytes = RowBytes(bitsPerPixel, size.width) * size.height;
  if (bytes <= g_maxImageBytes) return true;
  g_refusedSize = {size, bytes, g_maxImageBytes};
  return false;
}

}  // namespace

std::int64_t MaxImageBytes() { return g_maxImageBytes; }
// Takes effect at the next allocation: existing images keep their pixels, but copying one is
// checked against the bound of that moment.
void SetMaxImageBytes(std::int64_t bytes) { g_maxImageBytes = bytes; }
const RefusedSize& LastRefusedSize() { return g_refusedSize; }
void ForgetRefusedSize() { g_refusedSize = {}; }

// Positions and count are in bits, the most significant bit of a byte first. Target bits outside
// the range keep their values, which lets paste write into the middle of a byte.
void CopyBits(const std::uint8_t* source, std::int64_t from, std::uint8_t* target, std::int64_t to,
              std::int64_t count) {
  if (count <= 0) return;
  // Copies whole bytes when both ends start on one, leaving the rest to the loop: of 10 bits, 8 go
  // here and 2 below. Otherwise every bit takes the loop.
  if (from % 8 == 0 && to % 8 == 0) {
    std::int64_t whole = count / 8;
    std::memcpy(target + to / 8, source + from / 8, std::size_t(whole));
    from += whole * 8;
    to += whole * 8;
    count -= whole * 8;
  }
  for (std::int64_t i = 0; i < count; ++i) {
    std::int64_t s = from + i, t = to + i;
    // Target bit 10 lies in byte 1 under mask 0x20.
    std::uint8_t mask = std::uint8_t(0x80 >> (t % 8));
    if (source[s / 8] & (0x80 >> (s % 8)))
      target[t / 8] |= mask;
    else
      target[t / 8] &= std::uint8_t(~mask);
  }
}

// From this size on the pixels get a mapping of their own.
constexpr std::size_t kMappedImageBytes = std::size_t(1) << 20;

// mappedBytes tells where the pixels came from as well as how much to unmap; zero means the heap.
void Image::FreeBytes::operator()(std::uint8_t* bytes) const {
  if (mappedBytes != 0)
    munmap(bytes, mappedBytes);
  else
    std::free(bytes);
}

Image::Image(const Size& size, const DataModel& model, const ImagePixel& clearPixel, int)
    : size_(size), model_(model.clone()), clearPixel_(clearPixel) {
  allocate();
  // Fresh memory from allocate is already zero, so a zero clear value needs no pass over the
  // pixels.
  if (clearPixel_.value() != 0) clear();
}

Image::Image(const Image& other)
    : size_(other.size_), model_(other.model_->clone()), clearPixel_(other.clearPixel_),
      readDescriptor_(other.readDescriptor_) {
  if (!other.isValid()) return;
  allocate();
  if (!pixels_) return;
  const std::size_t total = std::size_t(bytesPerRow_) * size_.height;
  if (pixels_.get_deleter().mappedBytes == 0) {
    std::memcpy(pixels_.get(), other.pixels_.get(), total);
    return;
  }
  // The fresh mapping reads as zero already: white stretches are not written, so that a copy of
  // a blank image costs no memory.
  constexpr std::size_t kStretch = 4096;
  // The last stretch may be shorter: 1050000 bytes make 256 full stretches and one of 1424.
  for (std::size_t at = 0; at < total; at += kStretch) {
    const std::size_t length = std::min(kStretch, total - at);
    const std::uint8_t* from = other.pixels_.get() + at;
    if (std::any_of(from, from + length, [](std::uint8_t byte) { return byte != 0; }))
      std::memcpy(pixels_.get() + at, from, length);
  }
}

Image& Image::operator=(const Image& other) {
  if (this == &other) return *this;
  // The copy is complete before a member changes, so a failure leaves this image as it was. Unlike
  // the copy constructor, which leaves an image without pixels when memory runs out, assignment
  // throws.
  Image copy(other);
  if (other.isValid() && !copy.isValid()) throw ZTILException("out of memory copying an image");
  size_ = copy.size_;
  model_ = std::move(copy.model_);
  clearPixel_ = copy.clearPixel_;
  bytesPerRow_ = copy.bytesPerRow_;
  pixels_ = std::move(copy.pixels_);
  readDescriptor_ = std::move(copy.readDescriptor_);
  return *this;
}

Image::~Image() = default;

void Image::allocate() {
  const int bits = model_->bitsPerPixel();
  if (!SizeIsAllowed(size_, bits)) return;
  bytesPerRow_ = std::int32_t(RowBytes(bits, size_.width));
  const std::size_t total = std::size_t(size_.height) * std::size_t(bytesPerRow_);
  // A fresh anonymous mapping reads as zero and takes memory only for the pages written; a
  // heap block of the same size may come back recycled and have to be cleared in full.
  if (total >= kMappedImageBytes) {
    // mmap reports failure as MAP_FAILED, which is not null, so it is turned into null for the
    // check at the end.
    void* mapped = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    pixels_ = std::unique_ptr<std::uint8_t[], FreeBytes>(
        mapped == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(mapped), FreeBytes{total});
  } else {
    pixels_ = std::unique_ptr<std::uint8_t[], FreeBytes>(
        static_cast<std::uint8_t*>(std::calloc(total, 1)), FreeBytes{});
  }
  if (!pixels_) bytesPerRow_ = 0;
}

void Image::setDataModel(const DataModel& model) {
  // Equal depth is enough because the pixels stay as they are and are only read differently, as
  // when one palette replaces another.
  if (model.bitsPerPixel() != model_->bitsPerPixel())
    throw ZTILException("a data model of another pixel depth cannot replace the image's");
  model_ = model.clone();
}

void Image::clear() {
  if (!pixels_) return;
  const std::uint32_t value = clearPixel_.value();
  const int bits = model_->bitsPerPixel();
  // Only the bits the depth uses count: a value of 0x100 is zero for an 8-bit image.
  const bool zero = bits == 1 ? (value & 1) == 0 : bits == 8 ? (value & 0xFF) == 0 : value == 0;
  // Dropped pages of a private anonymous mapping read as zero again.
  const std::size_t mapped = pixels_.get_deleter().mappedBytes;
  // If the pages cannot be dropped, the rows are written out below as for other values.
  if (zero && mapped != 0 && madvise(pixels_.get(), mapped, MADV_DONTNEED) == 0) return;
  std::uint8_t* first = row(0);
  if (bits == 1) {
    std::memset(first, (value & 1) ? 0xFF : 0x00, std::size_t(bytesPerRow_));
  } else if (bits == 8) {
    std::memset(first, int(value & 0xFF), std::size_t(bytesPerRow_));
  } else {
    for (std::int32_t x = 0; x < size_.width; ++x) std::memcpy(first + 4 * x, &value, 4);
  }
  // The first row serves as the pattern for all the others.
  for (std::int32_t y = 1; y < size_.height; ++y) std::memcpy(row(y), first, std::size_t(bytesPerRow_));
}

// The caller owns the reader. A rectangle not wholly inside the image gives null rather than being
// clipped: 50 columns from offset 60 do not fit a width of 100. The sums are made in 64 bits so
// that they cannot overflow.
RowProviderInterface* Image::read(const Size& size, const Offset& offset) const {
  if (!isValid() || size.width <= 0 || size.height <= 0 || offset.x < 0 || offset.y < 0 ||
      std::int64_t(offset.x) + size.width > size_.width ||
      std::int64_t(offset.y) + size.height > size_.height)
    return nullptr;
  return new (std::nothrow) ImageRowReader(*this, size, offset);
}

// Clips where read refuses: parts of the provider outside the image are dropped without an error.
// The checks come before the first row is taken, so a mismatch leaves both sides untouched.
void Image::paste(RowProviderInterface& provider, const Offset& offset) {
  if (!isValid()) throw ZTILException("paste into an image that is not valid");
  if (!provider.isValid()) throw ZTILException("paste of a row provider that is not valid");
  const int bits = model_->bitsPerPixel();
  if (provider.dataModel().bitsPerPixel() != bits)
    throw ZTILException("paste of rows of another pixel depth");
  const Size from = provider.size();
  // Columns of the provider's rows that land inside the image.
  const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t(offset.x));
  // For 50 provider columns and an image 100 wide, offset -10 keeps columns 10 to 49 and offset 70
  // keeps 0 to 29. An end not above firstColumn means nothing lands.
  const std::int64_t endColumn =
      std::min<std::int64_t>(from.width, std::int64_t(size_.width) - offset.x);
  DataBuffer buffer(std::size_t(provider.bytesPerRow()));
  for (std::int32_t r = 0; r < from.height; ++r) {
    // Taken even for a row that falls outside, since the provider only moves forward and skipping
    // the call would shift the later rows.
    provider.getNextRow(buffer);
    const std::int64_t y = std::int64_t(offset.y) + r;
    if (y < 0 || y >= size_.height || endColumn <= firstColumn) continue;
    // Bit positions from here on, with from hiding the provider's size of that name. At offset -10
    // and 8 bits, from is 80 and to is 0.
    const std::int64_t from = firstColumn * bits, to = (offset.x + firstColumn) * bits;
    const std::int64_t count = (endColumn - firstColumn) * bits;
    std::uint8_t* target = row(std::int32_t(y));
    // A row that comes back as it was is not written: pages of a large image that stayed white
    // then take no memory.
    if (from % 8 == 0 && to % 8 == 0 && count % 8 == 0 &&
        std::memcmp(target + to / 8, buffer.dataPtr() + from / 8, std::size_t(count / 8)) == 0)
      continue;
    CopyBits(buffer.dataPtr(), from, target, to, count);
  }
}

}  // namespace Ztil
