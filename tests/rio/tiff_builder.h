// A one-page TIFF file put together field by field: header, image data, values, directory. For
// tests that need a layout or a coding no writer at hand produces.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tiff_test {

// Setters store encoded values in a map keyed by tag, and Build lays them out with offsets counted
// from the start of the file. The byte order is fixed at construction because the setters encode
// at once. Page and Segments are shorthands over the same map, and setters may be called in any
// order before Build.
class TiffBuilder {
 public:
  explicit TiffBuilder(bool bigEndian = false) : big_(bigEndian) {}

  // Each value keeps only its low 16 bits; the count is the number of values, not of bytes.
  TiffBuilder& Short(std::uint16_t tag, std::vector<std::uint32_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : values) Append(bytes, v, 2);
    return Field(tag, 3, std::uint32_t(values.size()), bytes);
  }
  TiffBuilder& Long(std::uint16_t tag, std::vector<std::uint32_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : values) Append(bytes, v, 4);
    return Field(tag, 4, std::uint32_t(values.size()), bytes);
  }
  TiffBuilder& Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    std::vector<std::uint8_t> bytes;
    Append(bytes, numerator, 4);
    Append(bytes, denominator, 4);
    return Field(tag, 5, 1, bytes);
  }
  // The count includes the closing zero: "Plan" is stored as 5 bytes.
  TiffBuilder& Ascii(std::uint16_t tag, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return Field(tag, 2, std::uint32_t(bytes.size()), bytes);
  }
  // A second call for a tag replaces the first, so a test can override what Page set. The bytes
  // must already be in the file's byte order, and type and count are not checked against them.
  TiffBuilder& Field(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> bytes) {
    fields_[tag] = {type, count, std::move(bytes)};
    return *this;
  }
  // The page's data in strips (tag 273) or tiles (tag 324), with their byte counts.
  TiffBuilder& Segments(std::vector<std::vector<std::uint8_t>> segments, bool tiles = false) {
    segments_ = std::move(segments);
    tiles_ = tiles;
    return *this;
  }
  // A bilevel page: width, length, one bit per sample, and the compression.
  TiffBuilder& Page(std::uint32_t columns, std::uint32_t rows, std::uint32_t compression) {
    return Long(256, {columns}).Long(257, {rows}).Short(258, {1}).Short(259, {compression});
  }

  std::vector<std::uint8_t> Build() {
    std::vector<std::uint8_t> out = big_ ? std::vector<std::uint8_t>{'M', 'M'} : std::vector<std::uint8_t>{'I', 'I'};
    Append(out, 42, 2);
    Append(out, 0, 4);  // the directory offset, set below
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> counts;
    for (const std::vector<std::uint8_t>& segment : segments_) {
      offsets.push_back(std::uint32_t(out.size()));
      counts.push_back(std::uint32_t(segment.size()));
      out.insert(out.end(), segment.begin(), segment.end());
    }
    if (!segments_.empty()) {
      // These must join the map before the value loop and the entry count below. One segment's
      // offset fits in its entry; three take 12 bytes and are written out of line.
      Long(tiles_ ? 324 : 273, offsets);
      Long(tiles_ ? 325 : 279, counts);
    }
    std::map<std::uint16_t, std::uint32_t> valueAt;
    for (auto& [tag, field] : fields_) {
      if (field.bytes.size() <= 4) continue;
      // Padding keeps each value on an even offset, as TIFF asks.
      if (out.size() % 2 != 0) out.push_back(0);
      valueAt[tag] = std::uint32_t(out.size());
      out.insert(out.end(), field.bytes.begin(), field.bytes.end());
    }
    if (out.size() % 2 != 0) out.push_back(0);
    std::uint32_t directory = std::uint32_t(out.size());
    std::vector<std::uint8_t> header;
    Append(header, directory, 4);
    std::copy(header.begin(), header.end(), out.begin() + 4);
    Append(out, std::uint32_t(fields_.size()), 2);
    // The map iterates in ascending tag order, the order TIFF requires of directory entries.
    for (auto& [tag, field] : fields_) {
      Append(out, tag, 2);
      Append(out, field.type, 2);
      Append(out, field.count, 4);
      if (field.bytes.size() > 4) {
        Append(out, valueAt[tag], 4);
      } else {
        std::vector<std::uint8_t> value = field.bytes;
        // Short values sit at the front of the four-byte slot in either byte order: a big-endian
        // SHORT 1 becomes 00 01 00 00.
        value.resize(4, 0);
        out.insert(out.end(), value.begin(), value.end());
      }
    }
    // A zero link ends the chain of directories.
    Append(out, next_, 4);
    return out;
  }

  void Append(std::vector<std::uint8_t>& out, std::uint32_t value, int size) const {
    for (int i = 0; i < size; ++i) {
      // For 42 in two bytes, big-endian shifts by 8 then 0, giving 00 2A; little-endian gives 2A
      // 00.
      int shift = big_ ? 8 * (size - 1 - i) : 8 * i;
      out.push_back(std::uint8_t(value >> shift));
    }
  }

 private:
  struct Entry {
    std::uint16_t type;
    std::uint32_t count;
    std::vector<std::uint8_t> bytes;
  };
  bool big_;
  std::map<std::uint16_t, Entry> fields_;
  std::vector<std::vector<std::uint8_t>> segments_;
  bool tiles_ = false;
  std::uint32_t next_ = 0;
};

}  // namespace tiff_test
