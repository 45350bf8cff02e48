// A set of pixel keys for flood fills that look at every pixel they meet: open addressing in one
// table, so a look-up touches one or two slots and an insert allocates only when the table grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class R2vPixelSet {
 public:
  bool Contains(std::int64_t key) const {
    if (slots_.empty()) return false;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return true;
      if (slots_[i] == kEmpty) return false;
    }
  }

  // False when the key was in the set already.
  bool Insert(std::int64_t key) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return false;
      if (slots_[i] == kEmpty) {
        slots_[i] = key;
        ++count_;
        return true;
      }
    }
  }

 private:
  // No pixel's key: keys are row * 2^32 + column for pixels within a column or row of a picture.
  static constexpr std::int64_t kEmpty = INT64_MIN;

  std::size_t Home(std::int64_t key) const {
    return std::size_t((std::uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }

  void Grow() {
    std::vector<std::int64_t> old(slots_.empty() ? 64 : 2 * slots_.size(), kEmpty);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    count_ = 0;
    for (const std::int64_t key : old) {
      if (key != kEmpty) Insert(key);
    }
  }

  std::vector<std::int64_t> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};
