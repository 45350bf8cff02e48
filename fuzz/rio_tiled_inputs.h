// Fuzz entries for the readers of the tiled Group 4 formats, opened under their named format.
// Shared by the libFuzzer targets and the test that replays their corpora.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/rio_read_all.h"

inline int RioReadC4Input(const std::uint8_t* data, std::size_t size) {
  return RioReadAllAs(data, size, 32);
}

inline int RioReadB4Input(const std::uint8_t* data, std::size_t size) {
  return RioReadAllAs(data, size, 33);
}

// Either header kind, whichever of the two ids is named.
inline int RioReadFilenetInput(const std::uint8_t* data, std::size_t size) {
  return RioReadAllAs(data, size, 26);
}

inline int RioReadChunkedTilesInput(const std::uint8_t* data, std::size_t size) {
  return RioReadAllAs(data, size, 35);
}
