// Data models of host images: how the bits of a pixel are read. A bitonal pixel is one bit,
// most significant bit leftmost, 1 the foreground (black); a palette pixel is one byte indexing
// the palette; an RGB pixel is one 32-bit colour word with bytes red, green, blue, alpha.
#pragma once

#include <memory>
#include <vector>

#include "platform/imaging/ztil_types.h"

namespace Ztil {

class DataModel {
 public:
  enum DataModelType { kBitonal = 0, kRgbPalette = 2, kRgb = 3 };

  virtual ~DataModel() = default;
  virtual DataModelType dataModelType() const = 0;
  virtual int bitsPerPixel() const = 0;
  virtual PixelType pixelType() const = 0;
  virtual std::unique_ptr<DataModel> clone() const = 0;
};

class BitonalModel : public DataModel {
 public:
  DataModelType dataModelType() const override { return kBitonal; }
  int bitsPerPixel() const override { return 1; }
  PixelType pixelType() const override { return kPixelBit1; }
  std::unique_ptr<DataModel> clone() const override { return std::make_unique<BitonalModel>(*this); }
};

class RgbModel : public DataModel {
 public:
  DataModelType dataModelType() const override { return kRgb; }
  int bitsPerPixel() const override { return 32; }
  PixelType pixelType() const override { return kPixelRgba32; }
  std::unique_ptr<DataModel> clone() const override { return std::make_unique<RgbModel>(*this); }
};

// At most 256 entries; indices beyond the last entry read as black.
class RgbPaletteModel : public DataModel {
 public:
  RgbPaletteModel() = default;
  explicit RgbPaletteModel(std::vector<RgbColor> entries);
  DataModelType dataModelType() const override { return kRgbPalette; }
  int bitsPerPixel() const override { return 8; }
  PixelType pixelType() const override { return kPixelIndex8; }
  std::unique_ptr<DataModel> clone() const override {
    return std::make_unique<RgbPaletteModel>(*this);
  }

  int numEntries() const { return int(entries_.size()); }
  // Copies count entries from the first given into colors; false when they do not all exist.
  bool getEntries(int first, int count, RgbColor* colors) const;
  // Sets count entries from the first given, growing the palette up to 256 entries.
  bool setEntries(int first, int count, const RgbColor* colors);
  const std::vector<RgbColor>& entries() const { return entries_; }

  // 256 greys from black to white: how grey files are shown.
  static RgbPaletteModel GreyRamp();

 private:
  std::vector<RgbColor> entries_;
};

}  // namespace Ztil
