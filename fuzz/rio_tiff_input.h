// Fuzz entry for the TIFF reader: the first byte says how the page is chosen (no callback, the
// first page, the last page after counting, or a page number of its own), the rest is the file,
// read with format id 10 so that any header reaches the reader. Shared by the libFuzzer target
// and the tests that replay its corpus and the hostile files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "raster/rastedit/scratch_heap.h"
#include "raster/rio/rcb.h"

namespace rio_tiff_fuzz {

inline int& PageAnswer() {
  static int answer = 0;
  return answer;
}

// The first answer is the chosen one; when it is 0 the reader counts, and the count (the last
// page) is taken.
inline int ChoosePage(std::uint32_t count) { return count == 0 ? PageAnswer() : int(count); }

inline bool RowIsWellFormed(const std::int32_t* row, std::int32_t columns) {
  std::int64_t previousEnd = 0;
  for (; row[0] != -1; row += 2) {
    if (row[0] < previousEnd || row[1] <= row[0] || row[1] > columns) return false;
    previousEnd = row[1];
  }
  return row[1] == -1;
}

// Reads every row of the chosen page; 0 when each delivered row was well formed, else 1.
inline int ReadTiffPage(const std::uint8_t* data, std::size_t size, int mode, int page) {
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.empty()) return 0;
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) return 0;
  int result = 0;
  Stream* stream = rioOpenStream(file, "r");
  PageAnswer() = mode == 1 ? 1 : mode == 2 ? 0 : page;
  int status = 0;
  RCB* rcb = rioOpenRasterInput(stream, 10, &status, mode == 0 ? nullptr : ChoosePage);
  if (rcb != nullptr) {
    while (const std::int32_t* row = rioReadRasterSline(rcb)) {
      if (!RowIsWellFormed(row, rioGetColumns(rcb))) result = 1;
      rioSwapRasterSline(rcb);
    }
    std::free(rioGetExtension(rcb));
    rioCloseRaster(rcb);
  }
  rioCloseStream(stream);
  std::fclose(file);
  return result;
}

}  // namespace rio_tiff_fuzz

inline int RioReadTiffInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int mode = data[0] & 3;
  int page = 1 + (data[0] >> 2);
  return rio_tiff_fuzz::ReadTiffPage(data + 1, size - 1, mode, page);
}
