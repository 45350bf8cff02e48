// Object ids: stable references to the objects of one open drawing, and arrays of them.
#pragma once

#include <cstdint>
#include <vector>

class ZcDbDatabase;
class ZcDbObject;
struct ZcDbStub;

class ZcDbObjectId {
 public:
  ZcDbObjectId() = default;
  explicit ZcDbObjectId(ZcDbStub* stub) : stub_(stub) {}
  bool isNull() const { return stub_ == nullptr; }
  // Not null and naming an object that was added to its database.
  bool isValid() const;
  bool isErased() const;
  ZcDbDatabase* database() const;
  // The object's handle: unique and never reused within its drawing; 0 for the null id.
  std::uint64_t handle() const;
  ZcDbStub* stub() const { return stub_; }
  void setNull() { stub_ = nullptr; }
  bool operator==(const ZcDbObjectId& other) const { return stub_ == other.stub_; }
  bool operator!=(const ZcDbObjectId& other) const { return stub_ != other.stub_; }
  bool operator<(const ZcDbObjectId& other) const { return handle() < other.handle(); }

  static const ZcDbObjectId kNull;

 private:
  ZcDbStub* stub_ = nullptr;
};

class ZcDbObjectIdArray : public std::vector<ZcDbObjectId> {
 public:
  ZcDbObjectIdArray() = default;
  ZcDbObjectIdArray(int /*physicalLength*/, int /*growLength*/) {}
  int length() const { return int(size()); }
  bool isEmpty() const { return empty(); }
  ZcDbObjectIdArray& append(const ZcDbObjectId& id) {
    push_back(id);
    return *this;
  }
  const ZcDbObjectId& at(int i) const { return (*this)[std::size_t(i)]; }
  bool contains(const ZcDbObjectId& id) const;
  bool find(const ZcDbObjectId& id, int& index) const;
  // Removes the first occurrence; false when the id is absent.
  bool remove(const ZcDbObjectId& id);
  void removeAt(int i) { erase(begin() + i); }
  void setLogicalLength(int n) { resize(std::size_t(n)); }
};
