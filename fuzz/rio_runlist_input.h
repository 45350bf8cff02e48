// Fuzz entry for the run-list record reader (id 1), which detection never picks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/rio_read_all.h"

inline int RioReadRunListInput(const std::uint8_t* data, std::size_t size) {
  return RioReadAllAs(data, size, 1);
}
