// Along and across one direction of the page, for any record with an inclusive box x0, y0, x1,
// y1: axis 0 runs along x, axis 1 along y.
#pragma once

#include <cstdint>

struct PageAxis {
  int axis;
  template <typename Box> std::int32_t AlongMin(const Box& b) const { return axis == 0 ? b.x0 : b.y0; }
  template <typename Box> std::int32_t AlongMax(const Box& b) const { return axis == 0 ? b.x1 : b.y1; }
  template <typename Box> std::int32_t AcrossMin(const Box& b) const { return axis == 0 ? b.y0 : b.x0; }
  template <typename Box> std::int32_t AcrossMax(const Box& b) const { return axis == 0 ? b.y1 : b.x1; }
  template <typename Box> std::int32_t Length(const Box& b) const { return AlongMax(b) - AlongMin(b) + 1; }
  template <typename Box> std::int32_t Thickness(const Box& b) const { return AcrossMax(b) - AcrossMin(b) + 1; }
  // Twice the centre across, so that half pixels stay whole.
  template <typename Box> std::int32_t Across2(const Box& b) const { return AcrossMin(b) + AcrossMax(b); }
};
