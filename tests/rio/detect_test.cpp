#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/formats.h"
#include "raster/rio/status.h"

namespace rio_detect_test {

namespace {

struct Detection {
  int format;
  int status;
  std::vector<std::uint8_t> lookAhead;
};

Detection Detect(const std::vector<std::uint8_t>& bytes) {
  RastScratchScope scope;
  std::FILE* file = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  Stream* stream = rioOpenStream(file, "r");
  RCB* rcb = rioAllocRCB(nullptr);
  rcb->inputStream = stream;
  Detection result;
  result.format = rioDetectFormat(rcb, &result.status);
  EXPECT_EQ(rcb->status, result.status);
  EXPECT_EQ(rcb->lookAheadCount, 5u);
  result.lookAhead.assign(rcb->lookAhead, rcb->lookAhead + 5);
  rioFreeRCB(rcb);
  rioCloseStream(stream);
  std::fclose(file);
  return result;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(std::uint8_t(v));
  return out;
}

std::vector<std::uint8_t> Text(const char* text, std::vector<std::uint8_t> tail = {}) {
  std::vector<std::uint8_t> out(text, text + std::strlen(text));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

TEST(Detect, RecognisesEachDetectedIdFromItsFirstBytes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    int format;
  } cases[] = {
      {Text("II*", {0, 8}), 10},
      {Text("MM", {0, '*', 0}), 10},
      {Text("DI\x01\x02\x03"), 13},
      {Text("srcdocid: "), 6},
      {Text("JOV ", {0}), 3},
      {Text("JOV ", {1}), 4},
      {Text("JOV", {0, 2}), 5},
      {Text("ZUV ", {0}), 3},
      {Text("ZUV", {0, 1}), 4},
      {Bytes({0x9B, 0x4E, 0, 2, 0x30}), 34},
      {Bytes({0x9B, 0x52, 0, 2, 0}), 34},
      {Bytes({0x9B, 0x5C, 0, 0, 0}), 34},
      {Bytes({0x9B, 0x5F, 0, 0, 0}), 34},
      {Bytes({0x01, 'H', 'M', '_', 0}), 35},
      {Bytes({0, 0, 0, 0, 7}), 32},
      {Bytes({0x80, 0, 0, 0, 7}), 32},
      {Bytes({0x0A, 0x05, 0x01, 0x08, 0}), 20},
      {Bytes({2, 0, 0, 0, 0}), 25},
      {Bytes({3, 1, 0, 0, 0}), 26},
      {Bytes({18, 0, 0, 0, 0}), 30},
      {Bytes({8, 0, 1, 0, 0}), 31},
      {Bytes({8, 9, 1, 0, 0}), 31},
      // "JOVX": the fourth byte is neither a blank nor 0, so later tests decide.
      {Text("JOVX", {0}), 0},
  };
  for (const Case& c : cases) {
    Detection d = Detect(c.bytes);
    int expected = c.format;
    EXPECT_EQ(d.format, expected) << std::string(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(d.status, expected == 0 ? kRioUnknownFormat : 0);
    EXPECT_EQ(d.lookAhead, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.begin() + 5));
  }
}

TEST(Detect, RefusesTheNegativeCases) {
  const std::vector<std::uint8_t> refused[] = {
      Text("JOV ", {7}),  // native magic, unknown kind: no further test is tried
      Text("JOV", {0, 3}),
      Bytes({8, 5, 0, 0, 0}),
      Bytes({0x9B, 0x5B, 1, 1, 1}),  // below the control-sequence range
      Bytes({0x9B, 0x60, 1, 1, 1}),
      Bytes({0x55, 0x55, 0x55, 0x55, 0x55}),
      Bytes({0x81, 0, 0, 0, 0}),
  };
  for (const auto& bytes : refused) {
    Detection d = Detect(bytes);
    EXPECT_EQ(d.format, 0);
    EXPECT_EQ(d.status, kRioUnknownFormat);
  }
}

TEST(Detect, ShortInputIsAStreamError) {
  for (std::size_t length = 0; length < 5; ++length) {
    Detection d = Detect(std::vector<std::uint8_t>(length, 'I'));
    EXPECT_EQ(d.format, 0);
    EXPECT_EQ(d.status, kRioStreamError) << length;
  }
}

TEST(Detect, OpenFailsWithTheDetectionCode) {
  RastScratchScope scope;
  std::FILE* file = std::tmpfile();
  std::fwrite("JOV \x07", 1, 5, file);
  std::rewind(file);
  Stream* stream = rioOpenStream(file, "r");
  int status = 0;
  EXPECT_EQ(rioOpenRasterInput(stream, 0, &status, nullptr), nullptr);
  EXPECT_EQ(status, kRioUnknownFormat);
  rioCloseStream(stream);
  std::fclose(file);
}

TEST(FormatTable, NamesKeywordsAndExtensions) {
  EXPECT_STREQ(rioFormatInfo(3)->name, "JOV Runlength (RNL) L");
  EXPECT_STREQ(rioFormatInfo(8)->name, "HP RasterTransferLanguage (RTL)");
  EXPECT_STREQ(rioFormatInfo(27)->name, "Tiled Tiff Version 6.0 (TI6) L");
  EXPECT_EQ(rioFormatInfo(13)->name, nullptr);
  EXPECT_EQ(rioFormatInfo(0), nullptr);
  EXPECT_EQ(rioFormatInfo(36), nullptr);
  EXPECT_FALSE(rioFormatInfo(9)->readable);
  EXPECT_FALSE(rioFormatInfo(30)->writable);
  int detected = 0;
  for (int id = 1; id <= 35; ++id) detected += rioFormatInfo(id)->detected ? 1 : 0;
  EXPECT_EQ(detected, 14);
  const std::pair<const char*, int> keywords[] = {
      {"rnl", 3},     {"RNL", 3},    {"calsg4", 6}, {"CAL", 6}, {"tiff", 10},
      {"hpaims", 17}, {"tiffu", 22}, {"TI6", 27},   {"b4", 33}, {"Tif", 0},
      {"ops", 0},     {"oce", 0},    {"", 0}};
  for (auto [word, id] : keywords) EXPECT_EQ(rioFormatForKeyword(word), id) << word;
  const std::pair<const char*, int> extensions[] = {{"ops", 15}, {"OPS", 15}, {"opt", 0},
                                                    {"cal", 6},  {"nkk", 21}, {"tif", 10},
                                                    {"tiff", 0}, {"bmp", 0},  {"c4", 32}};
  for (auto [extension, id] : extensions)
    EXPECT_EQ(rioFormatForExtension(extension), id) << extension;
}

}  // namespace

}  // namespace rio_detect_test
