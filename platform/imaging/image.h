// The in-memory image of the host imaging library: a size, a data model, a clear pixel and the
// rows, each padded to whole 32-bit words. An image read from a file keeps what the file's
// codec reported (its read descriptor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/imaging/data_model.h"
#include "platform/imaging/row_provider.h"
#include "platform/imaging/ztil_types.h"

namespace Ztil {

class FileReadDescriptor;

class Image {
 public:
  // An image of the size, cleared to the pixel. The tile size code is accepted for the host's
  // callers and does not change how rows are kept. A size out of bounds or memory that cannot
  // be had make an image that is not valid.
  Image(const Size& size, const DataModel& model, const ImagePixel& clearPixel, int tileSize = 5);
  Image(const Image& other);
  Image& operator=(const Image& other);
  ~Image();

  bool isValid() const { return pixels_ != nullptr; }
  Size size() const { return size_; }
  const DataModel* dataModel() const { return model_.get(); }
  // Takes another model of the same pixel depth (such as a palette with new entries); throws
  // ZTILException for a model of another depth.
  void setDataModel(const DataModel& model);
  // Every pixel becomes the clear pixel. Clearing a large image to zero gives its memory back.
  void clear();

  // A provider of the rows of the rectangle of the given size at the offset, top to bottom;
  // the caller deletes it. It reads the image as it is when each row is asked for, so an
  // image can be read and pasted over in one pass. Null when the rectangle leaves the image or
  // the image is not valid.
  RowProviderInterface* read(const Size& size, const Offset& offset) const;
  // Pulls every row of the provider, in order, and writes it at the offset (clipped to the
  // image). Throws ZTILException when the provider is not valid or its pixels are of another
  // depth.
  void paste(RowProviderInterface& provider, const Offset& offset);

  // What the codec reported of the file the image was read from; null for other images.
  const FileReadDescriptor* fileReadDescriptor() const { return readDescriptor_.get(); }
  void setFileReadDescriptor(std::shared_ptr<const FileReadDescriptor> descriptor) {
    readDescriptor_ = std::move(descriptor);
  }

  std::int32_t bytesPerRow() const { return bytesPerRow_; }
  std::uint8_t* row(std::int32_t y) { return pixels_.get() + std::int64_t(y) * bytesPerRow_; }
  const std::uint8_t* row(std::int32_t y) const {
    return pixels_.get() + std::int64_t(y) * bytesPerRow_;
  }
  const ImagePixel& clearPixel() const { return clearPixel_; }

 private:
  // Large images live in a mapping of their own, so that rows nobody wrote cost no memory and
  // clearing to zero hands the pages back; small ones come from the heap.
  struct FreeBytes {
    std::size_t mappedBytes;  // 0 for heap blocks (value-initialised)
    void operator()(std::uint8_t* bytes) const;
  };
  void allocate();

  Size size_;
  std::unique_ptr<DataModel> model_;
  ImagePixel clearPixel_;
  std::int32_t bytesPerRow_ = 0;
  std::unique_ptr<std::uint8_t[], FreeBytes> pixels_;
  std::shared_ptr<const FileReadDescriptor> readDescriptor_;
};

// Copies count bits from bit position `from` of source to bit position `to` of target (bit 0
// is the most significant bit of the first byte); other bits of target stay.
void CopyBits(const std::uint8_t* source, std::int64_t from, std::uint8_t* target, std::int64_t to,
              std::int64_t count);

}  // namespace Ztil
