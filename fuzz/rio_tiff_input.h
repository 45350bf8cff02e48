// Fuzz entry for the TIFF reader: the first byte says how the page is chosen (no callback, the
// first page, the last page after counting, or a page number of its own), the rest is the file,
// read with format id 10 so that any header reaches the reader. Shared by the libFuzzer target
// and the tests that replay its corpus and the hostile files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/rio_read_all.h"

namespace rio_tiff_fuzz {

inline int& PageAnswer() {
  static int answer = 0;
  return answer;
}

// The first answer is the chosen one; when it is 0 the reader counts, and the count (the last
// page) is taken.
inline int ChoosePage(std::uint32_t count) { return count == 0 ? PageAnswer() : int(count); }

// Reads every row of the chosen page; 0 when each delivered row was well formed, else 1.
inline int ReadTiffPage(const std::uint8_t* data, std::size_t size, int mode, int page) {
  PageAnswer() = mode == 1 ? 1 : mode == 2 ? 0 : page;
  return RioReadAllAs(data, size, 10, mode == 0 ? nullptr : ChoosePage);
}

}  // namespace rio_tiff_fuzz

inline int RioReadTiffInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int mode = data[0] & 3;
  int page = 1 + (data[0] >> 2);
  return rio_tiff_fuzz::ReadTiffPage(data + 1, size - 1, mode, page);
}
