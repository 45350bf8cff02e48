// Versatec block format (id 16), write-only: records byte for byte, the plotter model from
// JOV_VBF (a known model, none, and an unknown one), and rows decoded again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_versatec_test {

namespace {

constexpr int kVersatec = 16;

// Sets JOV_VBF (or removes it) for one test and puts the old value back.
class PlotterModel {
 public:
  explicit PlotterModel(std::optional<std::string> model) {
    if (const char* old = std::getenv("JOV_VBF")) old_ = old;
    if (model) {
      setenv("JOV_VBF", model->c_str(), 1);
    } else {
      unsetenv("JOV_VBF");
    }
  }
  ~PlotterModel() {
    if (old_) {
      setenv("JOV_VBF", old_->c_str(), 1);
    } else {
      unsetenv("JOV_VBF");
    }
  }

 private:
  std::optional<std::string> old_;
};

Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes bytes;
  for (std::uint32_t word : words) {
    bytes.push_back(std::uint8_t(word >> 8));
    bytes.push_back(std::uint8_t(word));
  }
  return bytes;
}

const Bytes kEnd = Words({0x1802, 0x0002, 0xFFFF, 0x1803, 0x0000});

TEST(Versatec, DefaultModelHeaderAndEnd) {
  PlotterModel model(std::nullopt);
  RasterPageWrite written = WriteRasterBytes(BitPicture(1, 100), kVersatec, 300, 200);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  const Bytes header = {0x18, 0x01, 0x00, 0x00, 0x18, 0x02, 0x00, 0x00, 0x18,
                        0x02, 0x00, 0x06, 0x82, 0x00, 0x00, 0xFA, 0x06, 0xE0};
  ASSERT_EQ(written.bytes.size(), header.size() + 6 + 1760 + kEnd.size());
  EXPECT_EQ(Bytes(written.bytes.begin(), written.bytes.begin() + 18), header);
  EXPECT_EQ(Bytes(written.bytes.begin() + 18, written.bytes.begin() + 24), Words({0x1802, 1762, 1760}));
  EXPECT_EQ(Bytes(written.bytes.end() - 10, written.bytes.end()), kEnd);
  // Written again, the same bytes.
  EXPECT_EQ(WriteRasterBytes(BitPicture(1, 100), kVersatec, 300, 200).bytes, written.bytes);
}

TEST(Versatec, NamedModelCutsAndPadsRows) {
  PlotterModel model(std::string("V8810A"));  // 264 bytes a line: 2112 columns
  std::mt19937 random(16);
  for (std::uint32_t columns : {3000u, 100u}) {
    BitPicture page = RandomBlockPicture(20, columns, random);
    RasterPageWrite written = WriteRasterBytes(page, kVersatec, 0, 0);
    ASSERT_EQ(written.openStatus, 0);
    // Without resolutions the header gives 200 dots per inch.
    EXPECT_EQ(Bytes(written.bytes.begin() + 12, written.bytes.begin() + 18), Words({0x8200, 200, 264}));
    ASSERT_EQ(written.bytes.size(), 18 + 20 * 270 + kEnd.size());
    BitPicture decoded(20, 2112);
    for (std::uint32_t y = 0; y < 20; ++y) {
      const std::uint8_t* record = written.bytes.data() + 18 + y * 270;
      ASSERT_EQ(Bytes(record, record + 6), Words({0x1802, 0x010A, 0x0108}));
      SetRowFromPacked(decoded, y, Bytes(record + 6, record + 270));
    }
    BitPicture expected(20, 2112);
    for (std::uint32_t y = 0; y < 20; ++y) {
      for (std::uint32_t x = 0; x < std::min(columns, 2112u); ++x) expected.set(x, y, page.at(x, y));
    }
    EXPECT_EQ(decoded, expected) << columns;
  }
}

TEST(Versatec, EveryModelNameAndUnknownNames) {
  struct Case {
    const char* name;
    std::uint32_t lineBytes;
  };
  for (const Case& c : std::vector<Case>{{"V8510", 1320}, {"V8624HR", 1152}, {"V8836", 880},
                                         {"V8944HR", 2152}, {"V8770E", 1760}, {"V8925HRC", 1152}}) {
    PlotterModel model{std::string(c.name)};
    RasterPageWrite written = WriteRasterBytes(BitPicture(1, 8), kVersatec, 200, 200);
    ASSERT_EQ(written.openStatus, 0) << c.name;
    EXPECT_EQ(Bytes(written.bytes.begin() + 16, written.bytes.begin() + 18), Words({c.lineBytes}))
        << c.name;
  }
  for (const char* name : {"v8510", "V85", "V8510 ", ""}) {
    PlotterModel model{std::string(name)};
    EXPECT_EQ(WriteRasterBytes(BitPicture(1, 8), kVersatec, 200, 200).openStatus, -16) << name;
  }
}

TEST(Versatec, Refusals) {
  PlotterModel model(std::nullopt);
  EXPECT_EQ(ReadRasterBytes({0x18, 0x01}, kVersatec).openStatus, -16);
  EXPECT_EQ(WriteRasterBytes(BitPicture(0, 8), kVersatec, 0, 0).openStatus, -15);
  EXPECT_EQ(WriteRasterBytes(BitPicture(8, 0), kVersatec, 0, 0).openStatus, -14);
}

}  // namespace

}  // namespace rio_driver_versatec_test
