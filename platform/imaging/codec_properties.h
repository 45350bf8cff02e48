// Properties of the image file codecs: what a writer is told before it writes (compression,
// density, how the data is organised in the file) and what a reader found in a file.
#pragma once

#include <memory>
#include <vector>

namespace Ztil {

enum FormatCodecPropertyId {
  kPropertyCompression = 2,
  kPropertyDensity = 3,
  kPropertyDataOrganization = 4,
};

class FormatCodecPropertyInterface {
 public:
  FormatCodecPropertyInterface(int id, bool required) : id_(id), required_(required) {}
  virtual ~FormatCodecPropertyInterface() = default;
  int propertyId() const { return id_; }
  bool isRequired() const { return required_; }
  virtual std::unique_ptr<FormatCodecPropertyInterface> clone() const = 0;

 private:
  int id_;
  bool required_;
};

// A whole number between two limits, such as the quality of a JPEG file.
class FormatCodecIntProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecIntProperty(int id, int minimum, int maximum, int value, bool required = false)
      : FormatCodecPropertyInterface(id, required), minimum_(minimum), maximum_(maximum), value_(value) {}
  std::unique_ptr<FormatCodecPropertyInterface> clone() const override {
    return std::make_unique<FormatCodecIntProperty>(*this);
  }
  void getPropertyLimits(int& minimum, int& maximum) const {
    minimum = minimum_;
    maximum = maximum_;
  }
  int getValue() const { return value_; }
  // False (value unchanged) outside the limits.
  bool setValue(int value);

 private:
  int minimum_, maximum_, value_;
};

struct TiffCompressionType {
  // The codings of TIFF files. The CCITT codings hold bitonal images only, JPEG colour only.
  enum Compression {
    kNone = 0,
    kCcittRle = 1,
    kCcittRleWord = 2,
    kGroup3 = 3,
    kGroup4 = 4,
    kPackBits = 5,
    kLzw = 6,
    kDeflate = 7,
    kJpeg = 8,
  };
};

// A choice among the compressions a codec offers for the frame being written (or, read from a
// file, the one the file uses).
class CompressionChoice : public FormatCodecPropertyInterface {
 public:
  CompressionChoice(std::vector<int> choices, int selected, bool required)
      : FormatCodecPropertyInterface(kPropertyCompression, required), choices_(std::move(choices)),
        selected_(selected) {}
  // False (selection unchanged) for a compression not offered.
  bool selectCompression(int compression);
  int getCompressionType() const { return selected_; }
  const std::vector<int>& choices() const { return choices_; }

 private:
  std::vector<int> choices_;
  int selected_;
};

class TiffCompression : public CompressionChoice {
 public:
  using CompressionChoice::CompressionChoice;
  std::unique_ptr<FormatCodecPropertyInterface> clone() const override {
    return std::make_unique<TiffCompression>(*this);
  }
};

class PngCompression : public CompressionChoice {
 public:
  // zlib levels 0 (stored), 6 (its default) and 9 (smallest).
  enum Level { kStored = 0, kDefault = 1, kBest = 2 };
  using CompressionChoice::CompressionChoice;
  std::unique_ptr<FormatCodecPropertyInterface> clone() const override {
    return std::make_unique<PngCompression>(*this);
  }
};

// Pixels per unit along x and y.
class FormatCodecDensity : public FormatCodecPropertyInterface {
 public:
  enum Unit { kNoUnit = 0, kCentimeter = 1, kInch = 2 };
  explicit FormatCodecDensity(bool required = false)
      : FormatCodecPropertyInterface(kPropertyDensity, required) {}
  std::unique_ptr<FormatCodecPropertyInterface> clone() const override {
    return std::make_unique<FormatCodecDensity>(*this);
  }
  // False (nothing changed) for a density that is not positive and finite or an unknown unit.
  bool setDensity(double x, double y, int unit);
  double xDensity() const { return x_; }
  double yDensity() const { return y_; }
  int unit() const { return unit_; }

 private:
  double x_ = 0, y_ = 0;
  int unit_ = kNoUnit;
};

// How a TIFF file holds its rows: in tiles, in one strip, or in strips of several rows.
class FormatCodecDataOrganization : public FormatCodecPropertyInterface {
 public:
  enum Organization { kTiles = 0, kSingleStrip = 1, kStrips = 2 };
  explicit FormatCodecDataOrganization(int organization = kStrips, bool required = false)
      : FormatCodecPropertyInterface(kPropertyDataOrganization, required), organization_(organization) {}
  std::unique_ptr<FormatCodecPropertyInterface> clone() const override {
    return std::make_unique<FormatCodecDataOrganization>(*this);
  }
  bool setOrganization(int organization);
  int getOrganization() const { return organization_; }

 private:
  int organization_;
};

// The properties of one descriptor, by id.
class PropertySet {
 public:
  PropertySet() = default;
  PropertySet(const PropertySet& other);
  PropertySet& operator=(const PropertySet& other);
  PropertySet(PropertySet&&) = default;
  PropertySet& operator=(PropertySet&&) = default;

  void add(std::unique_ptr<FormatCodecPropertyInterface> property);
  const FormatCodecPropertyInterface* find(int id) const;
  // A copy of the property of the id, cast to T; null when there is none or it is not a T.
  template <class T>
  const T* get(int id) const {
    return dynamic_cast<const T*>(find(id));
  }
  // Replaces the property of the same id; false when there is none of that kind.
  bool replace(const FormatCodecPropertyInterface& property);
  std::size_t count() const { return properties_.size(); }
  const FormatCodecPropertyInterface& at(std::size_t i) const { return *properties_[i]; }

 private:
  std::vector<std::unique_ptr<FormatCodecPropertyInterface>> properties_;
};

class PropertySetIterator {
 public:
  explicit PropertySetIterator(const PropertySet& set) : set_(set) {}
  bool done() const { return next_ >= set_.count(); }
  void step() { ++next_; }
  const FormatCodecPropertyInterface& property() const { return set_.at(next_); }

 private:
  const PropertySet& set_;
  std::size_t next_ = 0;
};

}  // namespace Ztil
