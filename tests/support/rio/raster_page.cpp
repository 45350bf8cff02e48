#include "tests/support/rio/raster_page.h"

#include <cstdio>
#include <cstdlib>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/rcb.h"

std::vector<std::int32_t> ModelRowRuns(const BitPicture& picture, std::uint32_t row) {
  std::vector<std::int32_t> runs;
  for (std::uint32_t x = 0; x < picture.columns;) {
    if (!picture.at(x, row)) {
      ++x;
      continue;
    }
    std::uint32_t start = x;
    while (x < picture.columns && picture.at(x, row)) ++x;
    runs.push_back(std::int32_t(start));
    runs.push_back(std::int32_t(x));
  }
  runs.push_back(-1);
  runs.push_back(-1);
  return runs;
}

namespace {

std::vector<std::uint8_t> FileContents(std::FILE* file) {
  std::vector<std::uint8_t> bytes;
  std::rewind(file);
  std::uint8_t block[4096];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes.insert(bytes.end(), block, block + count);
  }
  return bytes;
}

// Adds a delivered row to the model; answers whether it was well formed.
bool AppendRow(BitPicture& picture, const std::int32_t* runs) {
  std::uint32_t y = picture.rows;
  picture.rows += 1;
  picture.pixels.resize(std::size_t(picture.rows) * picture.columns);
  std::int64_t previousEnd = 0;
  bool wellFormed = true;
  for (; runs[0] != -1; runs += 2) {
    if (runs[0] < previousEnd || runs[1] <= runs[0] || runs[1] > std::int64_t(picture.columns)) {
      wellFormed = false;
      continue;
    }
    for (std::int32_t x = runs[0]; x < runs[1]; ++x) picture.set(std::uint32_t(x), y, 1);
    previousEnd = runs[1];
  }
  return wellFormed;
}

}  // namespace

RasterPageRead ReadRasterBytes(const std::vector<std::uint8_t>& bytes, int format) {
  RastScratchScope scope;
  RasterPageRead result;
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    result.openStatus = -8;
    return result;
  }
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  Stream* stream = rioOpenStream(file, "r");
  RCB* rcb = rioOpenRasterInput(stream, format, &result.openStatus, nullptr);
  if (rcb != nullptr) {
    result.format = rioGetInputFormat(rcb);
    result.rows = rioGetRows(rcb);
    result.xResolution = rioGetXResolution(rcb);
    result.yResolution = rioGetYResolution(rcb);
    result.picture.columns = std::uint32_t(rioGetColumns(rcb));
    while (const std::int32_t* row = rioReadRasterSline(rcb)) {
      result.wellFormed = AppendRow(result.picture, row) && result.wellFormed;
      rioSwapRasterSline(rcb);
    }
    result.status = rioGetStatus(rcb);
    result.warning = rioGetWarningStatus(rcb);
    if (char* extension = rioGetExtension(rcb)) {
      result.hasExtension = true;
      result.extension.assign(extension, extension + rcb->extensionSize);
      std::free(extension);
    }
    rioCloseRaster(rcb);
  }
  rioCloseStream(stream);
  std::fclose(file);
  return result;
}

RasterPageWrite WriteRasterBytes(const BitPicture& picture, int format, double xResolution,
                                 double yResolution, int rowsToWrite) {
  RastScratchScope scope;
  RasterPageWrite result;
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    result.openStatus = -8;
    return result;
  }
  Stream* stream = rioOpenStream(file, "w");
  RCB* rcb = rioOpenRasterOutput(stream, int(picture.columns), int(picture.rows), format,
                                 &result.openStatus, nullptr);
  if (rcb != nullptr) {
    rioSetXResolution(rcb, xResolution);
    rioSetYResolution(rcb, yResolution);
    std::uint32_t rows = rowsToWrite < 0 ? picture.rows : std::uint32_t(rowsToWrite);
    for (std::uint32_t y = 0; y < rows; ++y) {
      std::vector<std::int32_t> runs = ModelRowRuns(picture, y);
      std::copy(runs.begin(), runs.end(), rioGetRasterSline(rcb));
      int status = rioWriteRasterSline(rcb);
      if (status != 0 && result.writeStatus == 0) result.writeStatus = status;
      rioSwapRasterSline(rcb);
    }
    result.xResolution = rioGetXResolution(rcb);
    result.yResolution = rioGetYResolution(rcb);
    result.warning = rioGetWarningStatus(rcb);
    result.closeResult = rioCloseRaster(rcb);
  }
  result.streamOk = rioCloseStream(stream);
  result.bytes = FileContents(file);
  std::fclose(file);
  return result;
}
