// The members of the drawing database's image definition that reach into the imaging library:
// the definition's image, loaded from its file when first needed.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/host/database/raster_image.h"
#include "platform/imaging/ztil.h"

namespace {

// The images the definitions of the open drawings hold, each once: a definition copied for undo
// shares its image. The imaging library's byte bound holds for them together, so that a few
// small files of huge pages cannot take many times the memory one page may.
std::vector<std::weak_ptr<Ztil::Image>>& HeldImages() {
  static std::vector<std::weak_ptr<Ztil::Image>> held;
  return held;
}

std::int64_t HeldImageBytes() {
  std::vector<std::weak_ptr<Ztil::Image>>& held = HeldImages();
  std::erase_if(held, [](const std::weak_ptr<Ztil::Image>& image) { return image.expired(); });
  std::int64_t total = 0;
  for (const std::weak_ptr<Ztil::Image>& weak : held)
    if (const std::shared_ptr<Ztil::Image> image = weak.lock(); image && image->isValid())
      total += std::int64_t(image->bytesPerRow()) * image->size().height;
  return total;
}

// While it lives, an image file is read only into what the held images leave of the bound.
class BoundLeftByHeldImages {
 public:
  BoundLeftByHeldImages() { Ztil::SetMaxImageBytes(std::max<std::int64_t>(0, whole_ - HeldImageBytes())); }
  ~BoundLeftByHeldImages() { Ztil::SetMaxImageBytes(whole_); }
  BoundLeftByHeldImages(const BoundLeftByHeldImages&) = delete;
  BoundLeftByHeldImages& operator=(const BoundLeftByHeldImages&) = delete;

 private:
  const std::int64_t whole_ = Ztil::MaxImageBytes();
};

}  // namespace

void ZcDbRasterImageDef::takeImageProperties() {
  const Ztil::DataModel& model = *image_->dataModel();
  size_ = ZcGeVector2d(image_->size().width, image_->size().height);
  switch (model.dataModelType()) {
    case Ztil::DataModel::kBitonal: colorDepth_ = 1; organization_ = 0; break;
    case Ztil::DataModel::kRgbPalette: colorDepth_ = 8; organization_ = 1; break;
    default: colorDepth_ = 24; organization_ = 7; break;
  }
  loaded_ = true;
}

Zcad::ErrorStatus ZcDbRasterImageDef::loadFromFile() {
  const std::wstring& name = active_.empty() ? source_ : active_;
  if (name.empty()) return image_ ? Zcad::eOk : Zcad::eFileNotFound;
  const std::string path = Ztil::WideToUtf8Path(name);
  if (access(path.c_str(), R_OK) != 0) return Zcad::eFileNotFound;
  refusal_.reset();
  Ztil::ForgetRefusedSize();
  try {
    Ztil::FileReadDescriptor descriptor{
        Ztil::FileSpecifier(Ztil::StringBuffer(path.size(), path.c_str(), Ztil::StringBuffer::kUtf8))};
    {
      const BoundLeftByHeldImages bound;
      image_ = descriptor.readImage();
    }
    HeldImages().push_back(image_);
    takeImageProperties();
    fileType_ = descriptor.formatCodec()->name();
    // The file's own resolution, when it tells one, replaces the definition's.
    auto density = descriptor.getProperty(Ztil::kPropertyDensity);
    if (auto* d = dynamic_cast<Ztil::FormatCodecDensity*>(density.get());
        d && d->unit() != Ztil::FormatCodecDensity::kNoUnit) {
      const bool inch = d->unit() == Ztil::FormatCodecDensity::kInch;
      const double mmPerUnit = inch ? 25.4 : 10.0;
      mmPerPixel_ = ZcGeVector2d(mmPerUnit / d->xDensity(), mmPerUnit / d->yDensity());
      units_ = inch ? kInch : kCentimeter;
    }
    return Zcad::eOk;
  } catch (const Ztil::ZTILException&) {
    if (Ztil::LastRefusedSize().bytes > 0)
      refusal_ = std::make_shared<const Ztil::RefusedSize>(Ztil::LastRefusedSize());
    return Zcad::eInvalidInput;
  } catch (const std::bad_alloc&) {
    return Zcad::eOutOfMemory;
  }
}

const Ztil::RefusedSize& ZcDbRasterImageDef::sizeRefusal() const {
  static const Ztil::RefusedSize none;
  return refusal_ ? *refusal_ : none;
}

Zcad::ErrorStatus ZcDbRasterImageDef::load(bool) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (image_ && loaded_) return Zcad::eOk;
  return loadFromFile();
}

Zcad::ErrorStatus ZcDbRasterImageDef::unload(bool) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (imageOpens_ > 0) return Zcad::eNotApplicable;
  image_.reset();
  loaded_ = false;
  return Zcad::eOk;
}

void ZcDbRasterImageDef::releaseErasedData() {
  if (imageOpens_ > 0) return;
  image_.reset();
  loaded_ = false;
}

Zcad::ErrorStatus ZcDbRasterImageDef::openImage(Ztil::Image*& image) {
  image = nullptr;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (!image_) {
    if (Zcad::ErrorStatus status = loadFromFile(); status != Zcad::eOk) return status;
    if (!image_) return Zcad::eFileNotFound;
  }
  ++imageOpens_;
  image = image_.get();
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbRasterImageDef::closeImage() {
  if (imageOpens_ > 0) --imageOpens_;
  // The definition reports its image's size, also after a caller replaced the open image by one
  // of another size.
  if (image_) size_ = ZcGeVector2d(image_->size().width, image_->size().height);
  return Zcad::eOk;
}

Ztil::Image* ZcDbRasterImageDef::imageCopy(bool forceLoad) {
  if (!image_ && (!forceLoad || loadFromFile() != Zcad::eOk || !image_)) return nullptr;
  try {
    return new Ztil::Image(*image_);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Zcad::ErrorStatus ZcDbRasterImageDef::setImage(Ztil::Image* image, void*, bool) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (!image) return Zcad::eNullObjectPointer;
  if (!image->isValid()) return Zcad::eInvalidInput;
  if (image == image_.get()) return Zcad::eOk;
  if (imageOpens_ > 0) return Zcad::eNotApplicable;
  image_.reset(image);
  HeldImages().push_back(image_);
  takeImageProperties();
  return Zcad::eOk;
}
