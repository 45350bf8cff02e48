/*
 * Holds the checked setters of the codec properties and the set that owns them. A setter tests its
 * arguments first and answers false with the old value intact. A set owns its properties and
 * copies them with clone(), so changing a copied set leaves the source alone.
 */
#include "platform/imaging/codec_properties.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Ztil {

bool FormatCodecIntProperty::setValue(int value) {
  if (value < minimum_ || value > maximum_) return false;
  value_ = value;
  return true;
}

bool CompressionChoice::selectCompression(int compression) {
  if (std::find(choices_.begin(), choices_.end(), compression) == choices_.end()) return false;
  selected_ = compression;
  return true;
}

bool FormatCodecDensity::setDensity(double x, double y, int unit) {
  // Written as !(x > 0) so that NaN, for which comparisons are false, is refused too.
  if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y) || unit < kNoUnit ||
      unit > kInch)
    return false;
  x_ = x;
  y_ = y;
  unit_ = unit;
  return true;
}

bool FormatCodecDataOrganization::setOrganization(int organization) {
  if (organization < kTiles || organization > kStrips) return false;
  organization_ = organization;
  return true;
}

PropertySet::PropertySet(const PropertySet& other) { *this = other; }

PropertySet& PropertySet::operator=(const PropertySet& other) {
  // Needed because clear() would otherwise destroy the properties about to be cloned.
  if (this == &other) return *this;
  properties_.clear();
  for (const auto& property : other.properties_) properties_.push_back(property->clone());
  return *this;
}

void PropertySet::add(std::unique_ptr<FormatCodecPropertyInterface> property) {
  properties_.push_back(std::move(property));
}

const FormatCodecPropertyInterface* PropertySet::find(int id) const {
  for (const auto& property : properties_)
    if (property->propertyId() == id) return property.get();
  return nullptr;
}

bool PropertySet::replace(const FormatCodecPropertyInterface& property) {
  for (auto& existing : properties_) {
    if (existing->propertyId() != property.propertyId()) continue;
    const FormatCodecPropertyInterface& current = *existing;
    // The id alone is not enough: TIFF and PNG compression share one, and their numbers mean
    // different things.
    if (typeid(current) != typeid(property)) return false;
    existing = property.clone();
    return true;
  }
  return false;
}

}  // namespace Ztil
