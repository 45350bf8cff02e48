// The host's growable array of 2D points, as dialogs and commands exchange point lists.
#pragma once

#include <vector>

#include "platform/host/database/geometry_types.h"

class ZcGePoint2dArray : public std::vector<ZcGePoint2d> {
 public:
  ZcGePoint2dArray() = default;
  ZcGePoint2dArray(int /*physicalLength*/, int /*growLength*/) {}
  int length() const { return int(size()); }
  bool isEmpty() const { return empty(); }
  ZcGePoint2dArray& append(const ZcGePoint2d& point) {
    push_back(point);
    return *this;
  }
  const ZcGePoint2d& at(int i) const { return (*this)[std::size_t(i)]; }
  ZcGePoint2d& at(int i) { return (*this)[std::size_t(i)]; }
  ZcGePoint2dArray& setAt(int i, const ZcGePoint2d& point) {
    (*this)[std::size_t(i)] = point;
    return *this;
  }
  void removeAt(int i) { erase(begin() + i); }
  void setLogicalLength(int n) { resize(std::size_t(n)); }
};
