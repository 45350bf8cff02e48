// Test helpers for TIFF pages: reading a chosen page through the page callback, and the pages
// of a PBM reference file (several P4 images one after the other, possibly gzip-compressed).
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/rcb.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace tiff_test {

inline int& ChosenPage() {
  static int page = 0;
  return page;
}

// Answers the chosen page at once, or, while it is 0, asks to count and takes the count it is
// given (the last page).
inline int AnswerPage(std::uint32_t count) {
  if (ChosenPage() != 0) return ChosenPage();
  return int(count);
}

// Asks to count first, then answers the chosen page.
inline int CountingCallback(std::uint32_t count) { return count == 0 ? 0 : ChosenPage(); }

// Reads one page of the bytes as TIFF (format 0 detects); page 0 reads without a callback.
inline RasterPageRead ReadTiffPage(const std::vector<std::uint8_t>& bytes, int page, int format = 0,
                                   bool countFirst = false) {
  RastScratchScope scope;
  RasterPageRead result;
  std::FILE* file = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  Stream* stream = rioOpenStream(file, "r");
  ChosenPage() = page;
  RioInputPageCallback callback = nullptr;
  if (page != 0) callback = countFirst ? CountingCallback : AnswerPage;
  RCB* rcb = rioOpenRasterInput(stream, format, &result.openStatus, callback);
  if (rcb != nullptr) {
    result.format = rioGetInputFormat(rcb);
    result.rows = rioGetRows(rcb);
    result.xResolution = rioGetXResolution(rcb);
    result.yResolution = rioGetYResolution(rcb);
    result.picture.columns = std::uint32_t(rioGetColumns(rcb));
    while (const std::int32_t* row = rioReadRasterSline(rcb)) {
      std::uint32_t y = result.picture.rows++;
      result.picture.pixels.resize(std::size_t(result.picture.rows) * result.picture.columns);
      for (; row[0] != -1; row += 2) {
        for (std::int32_t x = row[0]; x < row[1]; ++x) result.picture.set(std::uint32_t(x), y, 1);
      }
      rioSwapRasterSline(rcb);
    }
    result.status = rioGetStatus(rcb);
    result.warning = rioGetWarningStatus(rcb);
    if (char* extension = rioGetExtension(rcb)) {
      result.hasExtension = true;
      result.extension.assign(extension, extension + rioGetExtensionSize(rcb));
      std::free(extension);
    }
    rioCloseRaster(rcb);
  }
  rioCloseStream(stream);
  std::fclose(file);
  return result;
}

// Every P4 image of a reference file, in order.
inline std::vector<BitPicture> ReadPbmPages(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
    std::FILE* pipe = popen(("gzip -dc '" + path + "'").c_str(), "r");
    if (pipe == nullptr) return {};
    std::uint8_t block[65536];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) {
      bytes.insert(bytes.end(), block, block + count);
    }
    pclose(pipe);
  } else {
    bytes = ReadFileBytes(path);
  }
  std::vector<BitPicture> pages;
  std::size_t at = 0;
  while (at + 2 < bytes.size() && bytes[at] == 'P' && bytes[at + 1] == '4') {
    // Header: P4, white space, columns, white space, rows, one white space byte.
    std::size_t p = at + 2;
    std::uint32_t numbers[2] = {};
    for (std::uint32_t& number : numbers) {
      while (p < bytes.size() && (std::isspace(bytes[p]) || bytes[p] == '#')) {
        if (bytes[p] == '#') {
          while (p < bytes.size() && bytes[p] != '\n') ++p;
        }
        ++p;
      }
      while (p < bytes.size() && std::isdigit(bytes[p])) number = number * 10 + (bytes[p++] - '0');
    }
    ++p;
    BitPicture page(numbers[1], numbers[0]);
    std::size_t rowBytes = (numbers[0] + 7) / 8;
    if (p + rowBytes * numbers[1] > bytes.size()) break;
    for (std::uint32_t y = 0; y < page.rows; ++y) {
      for (std::uint32_t x = 0; x < page.columns; ++x) {
        page.set(x, y, (bytes[p + y * rowBytes + x / 8] >> (7 - x % 8)) & 1);
      }
    }
    pages.push_back(std::move(page));
    at = p + rowBytes * numbers[1];
  }
  return pages;
}

// The folder of third-party raster files, or an empty text when it is absent.
inline std::string RasterDataFolder() {
  std::string folder = std::string(JOV_SHARED_DIR) + "/testdata/raster";
  return FileExists(folder + "/README.md") ? folder : std::string();
}

}  // namespace tiff_test
