/*
 * Passes rows from an input on to a reader under a size, and optionally a data model, of the
 * filter's own; connectInput and init have to come first, and without its own model a filter
 * answers with its input's.
 */
#include "platform/imaging/row_provider.h"

namespace Ztil {

void ImageFilter::init(const Size& size) {
  size_ = size;
  model_.reset();
}

void ImageFilter::init(const Size& size, const DataModel& model) {
  size_ = size;
  model_ = model.clone();
}

void ImageFilter::getNextRow(DataBuffer& row) {
  if (!input_) throw ZTILException("image filter without input");
  input_->getNextRow(row);
}

std::int32_t ImageFilter::rowsRemaining() const { return input_ ? input_->rowsRemaining() : 0; }

const DataModel& ImageFilter::dataModel() const {
  if (model_) return *model_;
  if (!input_) throw ZTILException("image filter without input or data model");
  return input_->dataModel();
}

std::int32_t ImageFilter::bytesPerRow() const {
  if (!model_ && !input_) return 0;
  return std::int32_t(RowBytes(dataModel().bitsPerPixel(), size_.width));
}

// The input's rows must be at least as long as the ones promised, since getNextRow passes them on
// as they are.
bool ImageFilter::isValid() const {
  return input_ && input_->isValid() && size_.width > 0 && size_.height > 0 &&
         RowBytes(dataModel().bitsPerPixel(), size_.width) <= input_->bytesPerRow();
}

}  // namespace Ztil
