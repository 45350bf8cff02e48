#include "fuzz/rio_read_all.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "raster/rastedit/scratch_heap.h"

namespace {

bool RowIsWellFormed(const sline* row, std::int32_t columns) {
  std::int64_t previousEnd = 0;
  for (; row[0] != -1; row += 2) {
    if (row[0] < previousEnd || row[1] <= row[0] || row[1] > columns) return false;
    previousEnd = row[1];
  }
  return row[1] == -1;
}

}  // namespace

int RioReadAll(const std::uint8_t* data, std::size_t size) { return RioReadAllAs(data, size, 0); }

int RioReadAllAs(const std::uint8_t* data, std::size_t size, int format,
                 RioInputPageCallback pageCallback) {
  if (size == 0) return 0;
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes(data, data + size);
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) return 0;
  int result = 0;
  Stream* stream = rioOpenStream(file, "r");
  int status = 0;
  RCB* rcb = rioOpenRasterInput(stream, format, &status, pageCallback);
  if (rcb != nullptr) {
    while (const sline* row = rioReadRasterSline(rcb)) {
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
