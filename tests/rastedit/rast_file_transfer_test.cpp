// Images through the rast file transfer calls: every format the file library writes, read back
// by us where the library reads it and by libtiff, netpbm and Ghostscript where they do, and files
// those tools write read by us.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_file_transfer.h"
#include "raster/rastedit/rast_images.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rio/formats.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/picture_model.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rastedit_rast_file_transfer_test {

namespace {

class RastFileTransfer : public HeapCheckedTest {
 protected:
  void SetUp() override {
    HeapCheckedTest::SetUp();
    char pattern[] = "/tmp/jovrast-transfer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    stateDir_ = pattern;
    setenv("JOV_STATE_DIR", stateDir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("JOV_STATE_DIR");
    std::filesystem::remove_all(stateDir_);
    HeapCheckedTest::TearDown();
  }
  std::string stateDir_;
  RastScratchScope scratch_;
};

struct Imported {
  TPicture* image = nullptr;
  std::int32_t format = -1;
  char* annotation = nullptr;
  ~Imported() {
    if (image != nullptr) rastFreeImage(image);
    std::free(annotation);
  }
};

// rastExportImage into a file; the answer.
int ExportToFile(TPicture* image, int format, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  int answer = rastExportImage(file, image, format, nullptr, nullptr, nullptr);
  std::fclose(file);
  return answer;
}

void ImportFromFile(const std::string& path, int format, Imported& out, double rowDpi = 0,
                    double columnDpi = 0) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  out.image = rowDpi == 0 ? rastImportImage(file, format, nullptr, &out.format, &out.annotation,
                                            nullptr)
                          : rastImportScaleImage(file, format, nullptr, &out.format,
                                                 &out.annotation, rowDpi, columnDpi, nullptr);
  std::fclose(file);
}

// The top left rows x columns of an image: run-list pages (id 1) record no size and read back as
// a large page with the content in that corner.
BitPicture Corner(TPicture* image, std::uint32_t rows, std::uint32_t columns) {
  TPicture* corner = rastResizeImage(rastCopyImage(image), rows, columns);
  BitPicture out = ReadPixels(corner);
  rastFreeImage(corner);
  return out;
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

}  // namespace

TEST_F(RastFileTransfer, EveryWritableFormatIsWrittenAndReadBack) {
  std::mt19937 random(31);
  const BitPicture page = RandomBlockPicture(70, 100, random);
  TPicture* image = MakePicture(page);
  rastSetImageDPI(image, 200, 300);
  int written = 0, readBack = 0;
  for (int format = 1; format <= kRioLastFormat; ++format) {
    const RioFormatInfo* info = rioFormatInfo(format);
    if (info == nullptr || !info->writable) continue;
    SCOPED_TRACE("format " + std::to_string(format));
    TempFile file;
    rastClearLastError();
    ASSERT_EQ(ExportToFile(image, format, file.path()), 1) << RastLastError;
    ++written;
    if (!info->readable) {
      // Write-only formats: the same bytes as the file library's own writer makes of the page.
      RasterPageWrite direct = WriteRasterBytes(page, format, 300, 200);
      EXPECT_EQ(ReadFileBytes(file.path()), direct.bytes);
      continue;
    }
    Imported back;
    ImportFromFile(file.path(), info->detected ? 0 : format, back);
    ASSERT_NE(back.image, nullptr);
    EXPECT_EQ(RastLastError, 0);
    // Id 25 pages are written with the tagged header, which detection names 26.
    EXPECT_EQ(back.format, format == 25 && info->detected ? 26 : format);
    EXPECT_EQ(Corner(back.image, 70, 100), page);
    ++readBack;
  }
  EXPECT_GE(written, 30);
  EXPECT_GE(readBack, 20);
  rastFreeImage(image);
}

TEST_F(RastFileTransfer, IndependentToolsReadOurFiles) {
  struct Oracle {
    int format;
    std::string tool, command;  // %s is the file
  } oracles[] = {
      {10, "tifftopnm", "tifftopnm -quiet %s"},
      {22, "tifftopnm", "tifftopnm -quiet %s"},
      {23, "tifftopnm", "tifftopnm -quiet %s"},
      {27, "tifftopnm", "tifftopnm -quiet %s"},
      {20, "pcxtoppm", "pcxtoppm %s 2>/dev/null | ppmtopgm | pgmtopbm -threshold"},
      {4, "g3topbm", "tail -c +129 %s | g3topbm -reversebits"},
  };
  std::mt19937 random(32);
  const BitPicture page = RandomBlockPicture(64, 96, random);
  TPicture* image = MakePicture(page);
  rastSetImageDPI(image, 200, 200);
  int checked = 0;
  for (const Oracle& o : oracles) {
    if (!ToolAvailable(o.tool)) continue;
    SCOPED_TRACE("format " + std::to_string(o.format));
    TempFile file;
    ASSERT_EQ(ExportToFile(image, o.format, file.path()), 1);
    std::string command = o.command;
    command.replace(command.find("%s"), 2, Quote(file.path()));
    std::optional<BitPicture> seen = PbmFromCommand(command + " 2>/dev/null");
    ASSERT_TRUE(seen.has_value()) << command;
    EXPECT_EQ(*seen, page);
    ++checked;
  }
  rastFreeImage(image);
  if (checked == 0) GTEST_SKIP() << "neither libtiff-tools nor netpbm is installed";
}

TEST_F(RastFileTransfer, GhostscriptDrawsOurPostScript) {
  if (!ToolAvailable("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  std::mt19937 random(33);
  const BitPicture page = RandomBlockPicture(64, 80, random);
  TPicture* image = MakePicture(page);
  rastSetImageDPI(image, 300, 300);
  TempFile file(".ps");
  ASSERT_EQ(ExportToFile(image, 9, file.path()), 1);
  rastFreeImage(image);
  std::optional<BitPicture> sheet = PbmFromCommand(
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r300 -sPAPERSIZE=letter -sOutputFile=- "
      "-c '0 0 .setfilladjust2' -f " + Quote(file.path()) + " 2>/dev/null");
  ASSERT_TRUE(sheet.has_value());
  // A quarter inch from the left and bottom edges of a letter sheet at 300 dpi.
  const std::uint32_t left = 75, top = sheet->rows - 75 - page.rows - 1;
  BitPicture drawn(page.rows, page.columns);
  for (std::uint32_t y = 0; y < page.rows; ++y)
    for (std::uint32_t x = 0; x < page.columns; ++x) drawn.set(x, y, sheet->at(left + x, top + y));
  EXPECT_EQ(drawn, page);
  EXPECT_EQ(sheet->blackCount(), page.blackCount());
}

TEST_F(RastFileTransfer, WeReadWhatIndependentToolsWrite) {
  struct Writer {
    std::string tool, command;  // %in is a PBM file, %out the file to make
    int format;                 // 0: detected
  } writers[] = {
      {"pnmtotiff", "pnmtotiff -none %in > %out", 0},
      {"pnmtotiff", "pnmtotiff -g4 %in > %out", 0},
      {"pnmtotiff", "pnmtotiff -g3 %in > %out", 0},
      {"tiffcp", "pnmtotiff -packbits %in > %out.src && tiffcp -c g4 -r 16 %out.src %out", 0},
      {"ppmtopcx", "ppmtopcx %in > %out", 0},
  };
  std::mt19937 random(34);
  const BitPicture page = RandomBlockPicture(48, 72, random);
  TempFile pbm(".pbm");
  ASSERT_TRUE(WritePbmFile(pbm.path(), page));
  int checked = 0;
  for (const Writer& w : writers) {
    if (!ToolAvailable(w.tool) || !ToolAvailable("pnmtotiff")) continue;
    SCOPED_TRACE(w.command);
    TempFile out;
    std::string command = w.command;
    for (std::size_t at; (at = command.find("%in")) != std::string::npos;)
      command.replace(at, 3, Quote(pbm.path()));
    for (std::size_t at; (at = command.find("%out.src")) != std::string::npos;)
      command.replace(at, 8, Quote(out.path() + ".src"));
    for (std::size_t at; (at = command.find("%out")) != std::string::npos;)
      command.replace(at, 4, Quote(out.path()));
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0);
    std::filesystem::remove(out.path() + ".src");
    Imported back;
    ImportFromFile(out.path(), w.format, back);
    ASSERT_NE(back.image, nullptr);
    EXPECT_EQ(ReadPixels(back.image), page);
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "netpbm and libtiff-tools are not installed";
}

TEST_F(RastFileTransfer, WindowsResolutionsAndRefusals) {
  std::mt19937 random(35);
  const BitPicture page = RandomBlockPicture(64, 96, random);
  TPicture* image = MakePicture(page);
  rastSetImageDPI(image, 400, 200);
  // The last column and row are the image's last ones; x2 equal to the width is outside.
  TempFile file;
  std::FILE* out = std::fopen(file.path().c_str(), "wb");
  geoBox beyond{0, 0, 96, 63}, window{10.8, 20.2, 59.9, 43.5};
  ErrorCapture capture;
  EXPECT_EQ(rastExportImageWindow(out, image, 3, nullptr, nullptr, nullptr, &beyond, 0), 0);
  EXPECT_TRUE(capture.reported(8, "rastExportImageWindow"));
  EXPECT_EQ(rastExportImageWindow(nullptr, image, 3, nullptr, nullptr, nullptr, &window, 0), 0);
  EXPECT_TRUE(capture.reported(6, "rastExportImageWindow"));
  ASSERT_EQ(rastExportImageWindow(out, image, 3, nullptr, nullptr, nullptr, &window, 0), 1);
  std::fclose(out);
  Imported alone;
  ImportFromFile(file.path(), 0, alone);
  ASSERT_NE(alone.image, nullptr);
  BitPicture want(24, 50);
  for (std::uint32_t y = 0; y < 24; ++y)
    for (std::uint32_t x = 0; x < 50; ++x) want.set(x, y, page.at(10 + x, 20 + y));
  EXPECT_EQ(ReadPixels(alone.image), want);

  // Placed: the window where it lies, white above and left of it.
  out = std::fopen(file.path().c_str(), "wb");
  ASSERT_EQ(rastExportImageWindow(out, image, 3, nullptr, nullptr, nullptr, &window, 1), 1);
  std::fclose(out);
  Imported placed;
  ImportFromFile(file.path(), 0, placed);
  ASSERT_NE(placed.image, nullptr);
  EXPECT_EQ(placed.image->rows, 44u);
  EXPECT_EQ(placed.image->columns, 60u);
  EXPECT_EQ(Corner(placed.image, 44, 60).blackCount(), want.blackCount());

  // Read scaled to half the resolutions: half the size.
  ASSERT_EQ(ExportToFile(image, 3, file.path()), 1);
  Imported half;
  ImportFromFile(file.path(), 0, half, 200, 100);
  ASSERT_NE(half.image, nullptr);
  EXPECT_EQ(half.image->rows, 32u);
  EXPECT_EQ(half.image->columns, 48u);
  EXPECT_EQ(half.image->rowDpi, 200.0f);

  EXPECT_EQ(rastImportImage(nullptr, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(rastImportScaleImage(nullptr, 0, nullptr, nullptr, nullptr, 1, 1, nullptr), nullptr);
  EXPECT_EQ(capture.reports().back(), std::make_pair(6, std::string("rastImportImage")));
  EXPECT_EQ(rastExportImage(nullptr, nullptr, 3, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(capture.reported(7, "rastExportImage"));
  rastFreeImage(image);
}

}  // namespace rastedit_rast_file_transfer_test
