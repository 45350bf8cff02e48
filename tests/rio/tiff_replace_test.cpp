// TIFF page replacement: a page of a multi-page file laid out by our writer is replaced, the
// pages around it kept (checked with libtiff's tiffsplit and tiffcmp); other layouts are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/rio/tiff_test_pages.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rio_tiff_replace_test {

namespace {

using namespace tiff_test;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t Get16(const Bytes& b, std::size_t at) {
  return b[at] | std::uint32_t(b[at + 1]) << 8;
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// Chains single-page files of our writer into one multi-page file of the same layout: each
// page's directory, values and data follow the page before, every offset moved with them. An
// independent test-side relocation, checked against the originals with tiffcmp.
Bytes ChainPages(const std::vector<Bytes>& files) {
  static const std::uint32_t kSizes[6] = {0, 1, 1, 2, 4, 8};
  Bytes out = files[0];
  std::size_t previousNext = 8 + 2 + 12 * Get16(out, 8);
  for (std::size_t k = 1; k < files.size(); ++k) {
    const Bytes& page = files[k];
    if (out.size() % 2 != 0) out.push_back(0);
    std::uint32_t at = std::uint32_t(out.size());
    std::uint32_t delta = at - 8;
    out.insert(out.end(), page.begin() + 8, page.end());
    Put32(out, previousNext, at);
    std::uint32_t entries = Get16(page, 8);
    for (std::uint32_t i = 0; i < entries; ++i) {
      std::size_t entry = 10 + 12 * i;
      std::uint32_t tag = Get16(page, entry);
      std::uint32_t count = Get32(page, entry + 4);
      std::uint32_t value = Get32(page, entry + 8);
      std::uint32_t size = count * kSizes[Get16(page, entry + 2)];
      std::size_t field = entry - 8 + at + 8;
      if (size > 4) Put32(out, field, value + delta);
      if (tag == 273 || tag == 324) {
        if (size <= 4) {
          Put32(out, field, value + delta);
        } else {
          for (std::uint32_t j = 0; j < count; ++j) {
            std::size_t slot = value + delta + 4 * j;
            Put32(out, slot, Get32(out, slot) + delta);
          }
        }
      }
    }
    previousNext = at + 2 + 12 * entries;
  }
  return out;
}

std::string& ExistingFile() {
  static std::string path;
  return path;
}
int& ReplacedPage() {
  static int page = 0;
  return page;
}
int ReplaceCallback(int, char** text) {
  std::strncpy(*text, ExistingFile().c_str(), 1023);
  return ReplacedPage();
}

struct Replaced {
  int writeStatus = 0;
  int closeResult = 0;
  Bytes bytes;
};

// Writes the page in place of page `page` of the existing file.
Replaced ReplacePage(const std::string& existing, int page, const BitPicture& picture) {
  ExistingFile() = existing;
  ReplacedPage() = page;
  RastScratchScope scope;
  Replaced result;
  std::FILE* file = std::tmpfile();
  Stream* stream = rioOpenStream(file, "w");
  int status = 0;
  RCB* rcb = rioOpenRasterOutput(stream, int(picture.columns), int(picture.rows), 10, &status,
                                 ReplaceCallback);
  EXPECT_NE(rcb, nullptr);
  rioSetXResolution(rcb, 300);
  rioSetYResolution(rcb, 300);
  for (std::uint32_t y = 0; y < picture.rows; ++y) {
    std::vector<std::int32_t> runs = ModelRowRuns(picture, y);
    std::copy(runs.begin(), runs.end(), rioGetRasterSline(rcb));
    int written = rioWriteRasterSline(rcb);
    if (result.writeStatus == 0) result.writeStatus = written;
    rioSwapRasterSline(rcb);
  }
  result.closeResult = rioCloseRaster(rcb);
  rioCloseStream(stream);
  result.bytes = ccitt_test::FileBytes(file);
  std::fclose(file);
  return result;
}

bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// tiffcmp prints the differences it finds (its exit status does not always tell).
bool SameTiff(const std::string& a, const std::string& b) {
  std::FILE* pipe = popen(("tiffcmp '" + a + "' '" + b + "' 2>&1").c_str(), "r");
  std::string said;
  char block[256];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) said.append(block, count);
  return pclose(pipe) == 0 && said.empty();
}

// Splits a multi-page file with tiffsplit; answers the page files.
std::vector<std::string> Split(const Bytes& bytes, const std::string& folder) {
  WriteFileBytes(folder + "/multi.tif", bytes);
  Shell("cd '" + folder + "' && tiffsplit multi.tif page-");
  std::vector<std::string> pages;
  for (const char* name : {"page-aaa.tif", "page-aab.tif", "page-aac.tif", "page-aad.tif"}) {
    if (FileExists(folder + "/" + name)) pages.push_back(folder + "/" + name);
  }
  return pages;
}

class TiffReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolAvailable("tiffsplit") || !ToolAvailable("tiffcmp"))
      GTEST_SKIP() << "no libtiff tools";
    char pattern[] = "/tmp/jovtiff-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::mt19937 random(9);
    for (int k = 0; k < 3; ++k) {
      pages_.push_back(RandomBlockPicture(250 + 30 * k, 400 + 50 * k, random));
      // Ids 10 and 23: one strip, and several strips with their tables behind the data.
      files_.push_back(WriteRasterBytes(pages_.back(), k == 1 ? 23 : 10, 200, 200).bytes);
      WriteFileBytes(folder_ + "/single" + std::to_string(k) + ".tif", files_.back());
    }
  }
  void TearDown() override {
    if (!folder_.empty()) Shell("rm -rf '" + folder_ + "'");
  }
  std::string Single(int k) const { return folder_ + "/single" + std::to_string(k) + ".tif"; }

  std::string folder_;
  std::vector<BitPicture> pages_;
  std::vector<Bytes> files_;
};

TEST_F(TiffReplace, MiddlePageOfThree) {
  Bytes multi = ChainPages(files_);
  std::string existing = folder_ + "/existing.tif";
  WriteFileBytes(existing, multi);
  // The chained file itself holds the three pages as they were written.
  {
    std::string sub = folder_ + "/chained";
    Shell("mkdir -p '" + sub + "'");
    std::vector<std::string> parts = Split(multi, sub);
    ASSERT_EQ(parts.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(SameTiff(Single(k), parts[k]));
    EXPECT_FALSE(SameTiff(Single(0), parts[1]));
  }
  std::mt19937 random(4);
  BitPicture fresh = RandomBlockPicture(120, 333, random);
  Replaced replaced = ReplacePage(existing, 2, fresh);
  EXPECT_EQ(replaced.writeStatus, 0);
  EXPECT_EQ(replaced.closeResult, 0);
  // Page 1 is copied byte for byte, up to the old second page's directory.
  std::uint32_t secondDirectory = Get32(multi, 10 + 12 * Get16(multi, 8));
  ASSERT_GE(replaced.bytes.size(), secondDirectory);
  EXPECT_TRUE(std::equal(multi.begin(), multi.begin() + secondDirectory, replaced.bytes.begin()));

  std::string sub = folder_ + "/replaced";
  Shell("mkdir -p '" + sub + "'");
  std::vector<std::string> parts = Split(replaced.bytes, sub);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_TRUE(SameTiff(Single(0), parts[0]));
  EXPECT_TRUE(SameTiff(Single(2), parts[2]));
  std::optional<BitPicture> middle = PbmFromCommand("tifftopnm '" + parts[1] + "' 2>/dev/null");
  ASSERT_TRUE(middle.has_value());
  EXPECT_TRUE(*middle == fresh);
  // Our reader walks the new chain too.
  for (int page = 1; page <= 3; ++page) {
    RasterPageRead read = ReadTiffPage(replaced.bytes, page, 0, page == 3);
    ASSERT_EQ(read.openStatus, 0) << page;
    EXPECT_TRUE(read.picture == (page == 2 ? fresh : pages_[std::size_t(page - 1)])) << page;
  }
}

TEST_F(TiffReplace, OnlyAndMissingPages) {
  std::mt19937 random(8);
  BitPicture fresh = RandomBlockPicture(64, 90, random);
  // The only page of a file: its header is kept, the new page follows, nothing after it.
  Replaced only = ReplacePage(Single(0), 1, fresh);
  EXPECT_EQ(only.closeResult, 0);
  EXPECT_TRUE(std::equal(files_[0].begin(), files_[0].begin() + 8, only.bytes.begin()));
  RasterPageRead read = ReadTiffPage(only.bytes, 0);
  EXPECT_TRUE(read.picture == fresh);
  EXPECT_EQ(Get32(only.bytes, 10 + 12 * Get16(only.bytes, 8)), 0u);
  // Page 3 of a file of two pages.
  std::string two = folder_ + "/two.tif";
  WriteFileBytes(two, ChainPages({files_[0], files_[1]}));
  EXPECT_EQ(ReplacePage(two, 3, fresh).writeStatus, kRioEndOfPage);
  EXPECT_EQ(ReplacePage(folder_ + "/absent.tif", 1, fresh).writeStatus, kRioStreamNotOpen);
}

TEST_F(TiffReplace, ForeignLayoutIsRefused) {
  // libtiff puts each page's data before its directory.
  std::string foreign = folder_ + "/foreign.tif";
  ASSERT_TRUE(Shell("tiffcp '" + Single(0) + "' '" + Single(1) + "' '" + Single(2) + "' '" +
                    foreign + "'"));
  std::mt19937 random(2);
  BitPicture fresh = RandomBlockPicture(32, 32, random);
  Replaced replaced = ReplacePage(foreign, 2, fresh);
  EXPECT_EQ(replaced.writeStatus, kRioBadHeader);
  EXPECT_NE(replaced.closeResult, 0);
}

}  // namespace

}  // namespace rio_tiff_replace_test
