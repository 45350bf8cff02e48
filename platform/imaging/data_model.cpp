/*
 * Keeps a colour palette within 256 entries, as many as one index byte can address: the
 * constructor cuts a longer list short, and setEntries refuses a range that ends beyond that.
 */
#include "platform/imaging/data_model.h"

namespace Ztil {

RgbPaletteModel::RgbPaletteModel(std::vector<RgbColor> entries) : entries_(std::move(entries)) {
  if (entries_.size() > 256) entries_.resize(256);
}

bool RgbPaletteModel::getEntries(int first, int count, RgbColor* colors) const {
  if (first < 0 || count < 0 || first + count > numEntries() || (count > 0 && !colors)) return false;
  for (int i = 0; i < count; ++i) colors[i] = entries_[first + i];
  return true;
}

bool RgbPaletteModel::setEntries(int first, int count, const RgbColor* colors) {
  if (first < 0 || count < 0 || first + count > 256 || (count > 0 && !colors)) return false;
  // A range starting past the end leaves default-constructed colours in the gap: setting entry 9
  // of a 4-entry palette gives 10 entries, 4 to 8 being such fillers.
  if (first + count > numEntries()) entries_.resize(first + count);
  for (int i = 0; i < count; ++i) entries_[first + i] = colors[i];
  return true;
}

RgbPaletteModel RgbPaletteModel::GreyRamp() {
  std::vector<RgbColor> greys;
  for (int i = 0; i < 256; ++i) greys.emplace_back(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i));
  return RgbPaletteModel(std::move(greys));
}

}  // namespace Ztil
