// The host's growable array: value semantics, a growth step, index access.
#pragma once

#include <vector>

// Wraps a std::vector behind int lengths and indexes. Indexes are not checked, so callers keep
// them from 0 to length() - 1, and first() and last() need a non-empty array. Operations that add
// items may move the storage, which ends the life of references and of pointers from asArrayPtr().
template <typename T>
class ZcArray {
 public:
  explicit ZcArray(int initialPhysicalLength = 0, int growLength = 8) : growLength_(growLength) {
    items_.reserve(initialPhysicalLength > 0 ? initialPhysicalLength : 0);
  }
  int length() const { return static_cast<int>(items_.size()); }
  int logicalLength() const { return length(); }
  bool isEmpty() const { return items_.empty(); }
  int growLength() const { return growLength_; }
  int append(const T& value) {
    items_.push_back(value);
    // The index of the new item: 0 for the first one appended.
    return length() - 1;
  }
  ZcArray& removeAt(int index) {
    // Later items move down by one, so indexes held for them must be lowered.
    items_.erase(items_.begin() + index);
    return *this;
  }
  ZcArray& removeAll() {
    items_.clear();
    return *this;
  }
  ZcArray& setLogicalLength(int n) {
    // Growing adds value-initialised items (zero for numbers); shrinking drops items from the end.
    items_.resize(n);
    return *this;
  }
  bool contains(const T& value) const { return find(value) >= 0; }
  int find(const T& value) const {
    for (int i = 0; i < length(); ++i)
      if (items_[i] == value) return i;
    return -1;
  }
  T& operator[](int index) { return items_[index]; }
  const T& operator[](int index) const { return items_[index]; }
  T& at(int index) { return items_[index]; }
  const T& at(int index) const { return items_[index]; }
  T& first() { return items_.front(); }
  T& last() { return items_.back(); }
  T* asArrayPtr() { return items_.data(); }
  const T* asArrayPtr() const { return items_.data(); }

 private:
  std::vector<T> items_;
  int growLength_;
};
