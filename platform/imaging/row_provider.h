// Row providers hand over an image's rows one at a time, top to bottom; an image filter is a
// provider that takes its rows from another provider (its input) and may change them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/imaging/data_model.h"
#include "platform/imaging/ztil_types.h"

namespace Ztil {

class RowProviderInterface {
 public:
  virtual ~RowProviderInterface() = default;
  // Puts the next row into the buffer (grown to bytesPerRow when smaller). Throws
  // ZTILException when no row remains.
  virtual void getNextRow(DataBuffer& row) = 0;
  virtual std::int32_t rowsRemaining() const = 0;
  virtual Size size() const = 0;
  virtual const DataModel& dataModel() const = 0;
  virtual std::int32_t bytesPerRow() const = 0;
  virtual bool isValid() const = 0;
};

// A filter does not own its input; whoever made both keeps the input alive while the filter is
// read. Without an override, rows pass through unchanged.
class ImageFilter : public RowProviderInterface {
 public:
  void connectInput(RowProviderInterface* input) { input_ = input; }
  RowProviderInterface* input(int index = 0) const { return index == 0 ? input_ : nullptr; }
  // The size of the rows handed over, in the input's data model or the one given.
  void init(const Size& size);
  void init(const Size& size, const DataModel& model);

  void getNextRow(DataBuffer& row) override;
  std::int32_t rowsRemaining() const override;
  Size size() const override { return size_; }
  const DataModel& dataModel() const override;
  std::int32_t bytesPerRow() const override;
  bool isValid() const override;

 private:
  RowProviderInterface* input_ = nullptr;
  Size size_;
  std::unique_ptr<DataModel> model_;
};

}  // namespace Ztil
