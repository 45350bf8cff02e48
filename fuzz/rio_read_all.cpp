#include "fuzz/rio_read_all.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/picture/scratch_heap.h"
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

namespace {

std::string& ReplacedFile() {
  static std::string path;
  return path;
}
int& ReplacedPage() {
  static int page = 0;
  return page;
}
int NameReplacedPage(int, char** text) {
  std::snprintf(*text, 1024, "%s", ReplacedFile().c_str());
  return ReplacedPage();
}
int& ChosenPage() {
  static int page = 0;
  return page;
}
int ChooseWrittenPage(std::uint32_t) { return ChosenPage(); }

}  // namespace

int RioReplaceTiffPageInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr int kColumns = 40, kRows = 12;
  char path[] = "/tmp/jov-fuzz-replace-XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0) return 0;
  const bool stored = write(descriptor, data + 1, size - 1) == static_cast<ssize_t>(size - 1);
  close(descriptor);
  int result = 0;
  std::vector<std::uint8_t> written;
  if (stored) {
    RastScratchScope scope;
    ReplacedFile() = path;
    ReplacedPage() = 1 + data[0] % 8;
    std::FILE* file = std::tmpfile();
    Stream* stream = file != nullptr ? rioOpenStream(file, "w") : nullptr;
    int status = 0;
    RCB* rcb = stream != nullptr
                   ? rioOpenRasterOutput(stream, kColumns, kRows, 10, &status, NameReplacedPage)
                   : nullptr;
    bool complete = rcb != nullptr;
    if (rcb != nullptr) {
      rioSetXResolution(rcb, 300);
      rioSetYResolution(rcb, 300);
      for (int y = 0; y < kRows; ++y) {
        // A black run that moves along the rows.
        sline* row = rioGetRasterSline(rcb);
        row[0] = y;
        row[1] = y + 5;
        row[2] = -1;
        row[3] = -1;
        if (rioWriteRasterSline(rcb) != 0) complete = false;
        rioSwapRasterSline(rcb);
      }
      if (rioCloseRaster(rcb) != 0) complete = false;
    }
    if (stream != nullptr) rioCloseStream(stream);
    if (file != nullptr) {
      if (complete) {
        std::fflush(file);
        std::rewind(file);
        std::uint8_t block[4096];
        std::size_t count;
        while ((count = std::fread(block, 1, sizeof block, file)) > 0)
          written.insert(written.end(), block, block + count);
      }
      std::fclose(file);
    }
  }
  std::remove(path);
  // What was written reads back at the replaced page.
  if (!written.empty()) {
    ChosenPage() = ReplacedPage();
    result = RioReadAllAs(written.data(), written.size(), 10, ChooseWrittenPage);
  }
  return result;
}
