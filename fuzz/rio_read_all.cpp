#include "fuzz/rio_read_all.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "raster/rastedit/scratch_heap.h"
#include "raster/rio/formats.h"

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

int RioConvertAll(const std::uint8_t* data, std::size_t size, int inputFormat, int outputFormat,
                  std::vector<std::uint8_t>* written, int* closeResult) {
  if (closeResult != nullptr) *closeResult = -9;
  if (size == 0) return 0;
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes(data, data + size);
  std::FILE* inputFile = fmemopen(bytes.data(), bytes.size(), "rb");
  std::FILE* outputFile = std::tmpfile();
  if (inputFile == nullptr || outputFile == nullptr) {
    if (inputFile != nullptr) std::fclose(inputFile);
    if (outputFile != nullptr) std::fclose(outputFile);
    return 0;
  }
  int result = 0;
  Stream* input = rioOpenStream(inputFile, "r");
  Stream* output = rioOpenStream(outputFile, "w");
  int status = 0;
  RCB* rcb = rioOpenRasterConvert(input, inputFormat, output, outputFormat, &status);
  if (rcb != nullptr) {
    while (const sline* row = rioReadRasterSline(rcb)) {
      if (!RowIsWellFormed(row, rioGetColumns(rcb))) result = 1;
      if (rioWriteRasterSline(rcb) != 0) break;
      rioSwapRasterSline(rcb);
    }
    int closed = rioCloseRaster(rcb);
    if (closeResult != nullptr) *closeResult = closed;
  }
  rioCloseStream(input);
  rioCloseStream(output);
  if (written != nullptr) {
    written->clear();
    std::rewind(outputFile);
    std::uint8_t block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, outputFile)) > 0) {
      written->insert(written->end(), block, block + count);
    }
  }
  std::fclose(inputFile);
  std::fclose(outputFile);
  return result;
}

int RioConvertInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int output = 1 + data[0] % kRioLastFormat;
  const RioFormatInfo* info = rioFormatInfo(output);
  if (info == nullptr || !info->writable) return 0;
  return RioConvertAll(data + 1, size - 1, 0, output);
}
