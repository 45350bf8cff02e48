// The members of the drawing database's image definition that reach into the imaging library:
// the definition's image, loaded from its file when first needed.
#include <unistd.h>

#include <new>

#include "platform/host/database/raster_image.h"
#include "platform/imaging/ztil.h"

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
  try {
    Ztil::FileReadDescriptor descriptor{
        Ztil::FileSpecifier(Ztil::StringBuffer(path.size(), path.c_str(), Ztil::StringBuffer::kUtf8))};
    image_ = descriptor.readImage();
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
    return Zcad::eInvalidInput;
  } catch (const std::bad_alloc&) {
    return Zcad::eOutOfMemory;
  }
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
  takeImageProperties();
  return Zcad::eOk;
}
