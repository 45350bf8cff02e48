// Fuzz entries for the readers of the run-length plotter files and of PCX, opened under their
// named format. Shared by the libFuzzer targets and the test that replays their corpora.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/rio_read_all.h"

// The first byte picks RLC (7), OCE (18) or Graphtec (24); the rest is the file.
inline int RioReadPlotterRunsInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr int kFormats[] = {7, 18, 24};
  return RioReadAllAs(data + 1, size - 1, kFormats[data[0] % 3]);
}

inline int RioReadPcxInput(const std::uint8_t* data, std::size_t size) {
  return RioReadAllAs(data, size, 20);
}
