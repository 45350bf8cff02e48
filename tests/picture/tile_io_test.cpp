#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/tile_export.h"
#include "raster/picture/tile_import.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rio/formats.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/picture_model.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace picture_tile_io_test {

namespace {

// Each test runs inside a counted engine call, with the failure log in a folder of its own.
class TileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/jovrast-tileio-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    stateDir_ = pattern;
    setenv("JOV_STATE_DIR", stateDir_.c_str(), 1);
    rastClearLastError();
    heapsBefore_ = heapfault::LiveHeaps();
  }
  void TearDown() override {
    heapfault::FailNthAllocation(0);
    unsetenv("JOV_STATE_DIR");
    std::filesystem::remove_all(stateDir_);
    rastClearLastError();
  }
  std::string Log() const {
    std::ifstream in(stateDir_ + "/debug.out");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::uint64_t heapsBefore_ = 0;
  std::string stateDir_;
  RastScratchScope scope_;
};

struct Imported {
  TPicture* picture = nullptr;
  std::int32_t format = -1;
  char* annotation = nullptr;
  ~Imported() {
    if (picture != nullptr) FreeTPicture(picture);
    std::free(annotation);
  }
};

void ImportBytes(const std::vector<std::uint8_t>& bytes, int format, Imported& out,
                 TileProgressCallback progress = nullptr) {
  TempFile temp;
  ASSERT_TRUE(WriteFileBytes(temp.path(), bytes));
  std::FILE* file = std::fopen(temp.path().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  out.picture = ImportTPicture(file, format, progress, &out.format, &out.annotation, nullptr);
  std::fclose(file);
}

void ImportScaledBytes(const std::vector<std::uint8_t>& bytes, double rowDpi, double columnDpi,
                       Imported& out, std::int32_t option = 0, int format = 0) {
  TempFile temp;
  ASSERT_TRUE(WriteFileBytes(temp.path(), bytes));
  std::FILE* file = std::fopen(temp.path().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  out.picture = ImportScaleTPicture(file, format, nullptr, &out.format, &out.annotation, option, rowDpi,
                                    columnDpi, 0, 0, nullptr);
  std::fclose(file);
}

// The bytes ExportTPictureWindow writes, with its answer.
std::vector<std::uint8_t> ExportBytes(TPicture* picture, int format, int& answer,
                                      std::uint32_t firstRow = 0, std::uint32_t firstColumn = 0,
                                      std::uint32_t lastRow = ~0u, std::uint32_t lastColumn = ~0u,
                                      int placed = 1, TileProgressCallback progress = nullptr) {
  TempFile temp;
  std::FILE* file = std::fopen(temp.path().c_str(), "wb");
  if (lastRow == ~0u && lastColumn == ~0u) {
    answer = ExportTPicture(file, picture, format, nullptr, progress, nullptr);
  } else {
    answer = ExportTPictureWindow(file, picture, format, nullptr, progress, nullptr, firstRow,
                                  firstColumn, lastRow, lastColumn, placed);
  }
  std::fclose(file);
  return ReadFileBytes(temp.path());
}

BitPicture RandomPage(std::uint32_t rows, std::uint32_t columns, unsigned seed) {
  std::mt19937 random(seed);
  return RandomBlockPicture(rows, columns, random);
}

// The top left rows x columns of a page: the run-list format (id 1) records no page size, so its
// pages read back as 32767 x 32767 with the content in that corner.
BitPicture Corner(const BitPicture& page, std::uint32_t rows, std::uint32_t columns) {
  BitPicture out(rows, columns);
  for (std::uint32_t y = 0; y < rows && y < page.rows; ++y)
    for (std::uint32_t x = 0; x < columns && x < page.columns; ++x) out.set(x, y, page.at(x, y));
  return out;
}

BitPicture PictureCorner(TPicture* picture, std::uint32_t rows, std::uint32_t columns) {
  BitPicture out(rows, columns);
  for (std::uint32_t y = 0; y < rows && y < picture->rows; ++y)
    for (std::uint32_t x = 0; x < columns && x < picture->columns; ++x) {
      TileSlot slot = picture->rowDirectory[y / 32][x / 32];
      int v = SlotIsTile(slot) ? TileWordPixel(SlotTile(slot)->words[y % 32], x % 32)
                               : SlotIsBlack(slot) ? 1 : 0;
      out.set(x, y, v);
    }
  return out;
}

int cancelAfter = 0;
int CancelAfterRows(int, int done) { return done < cancelAfter ? 1 : 0; }

}  // namespace

TEST_F(TileIoTest, RoundTripsThroughEveryReadableAndWritableFormat) {
  BitPicture page = RandomPage(70, 100, 1);
  TPicture* picture = MakePicture(page);
  picture->columnDpi = 300.0f;
  picture->rowDpi = 200.0f;
  std::vector<int> tried;
  for (int format = 1; format <= kRioLastFormat; ++format) {
    const RioFormatInfo* info = rioFormatInfo(format);
    if (info == nullptr || !info->readable || !info->writable) continue;
    SCOPED_TRACE("format " + std::to_string(format));
    rastClearLastError();
    int answer = 0;
    std::vector<std::uint8_t> bytes = ExportBytes(picture, format, answer);
    ASSERT_EQ(answer, 1) << "error " << RastLastError;
    tried.push_back(format);
    // The file as the library reads it, without the picture's own row code.
    RasterPageRead read = ReadRasterBytes(bytes, format);
    EXPECT_EQ(Corner(read.picture, 70, 100), page);
    Imported back;
    ImportBytes(bytes, info->detected ? 0 : format, back);
    ASSERT_NE(back.picture, nullptr);
    // Id 25 files are written with the tagged header, which detection names 26.
    EXPECT_EQ(back.format, format == 25 && info->detected ? 26 : format);
    EXPECT_EQ(PictureCorner(back.picture, 70, 100), page);
    EXPECT_EQ(RastLastError, 0);
    if (read.xResolution != 0) {
      EXPECT_EQ(back.picture->columnDpi, float(read.xResolution));
      EXPECT_EQ(back.picture->rowDpi, float(read.yResolution));
    }
  }
  EXPECT_NE(std::find(tried.begin(), tried.end(), kRioFormatRunList), tried.end());
  EXPECT_NE(std::find(tried.begin(), tried.end(), kRioFormatNativeRunLength), tried.end());
  FreeTPicture(picture);
}

TEST_F(TileIoTest, ImportsWhatTheLibraryWrote) {
  for (int format : {kRioFormatRunList, kRioFormatNativeRunLength}) {
    BitPicture page = RandomPage(45, 77, unsigned(format));
    RasterPageWrite written = WriteRasterBytes(page, format, 300, 300);
    ASSERT_EQ(written.openStatus, 0);
    Imported back;
    ImportBytes(written.bytes, format, back);
    ASSERT_NE(back.picture, nullptr) << format;
    EXPECT_EQ(PictureCorner(back.picture, 45, 77), page) << format;
  }
  // The native format records the page's size.
  RasterPageWrite written = WriteRasterBytes(RandomPage(45, 77, 3), kRioFormatNativeRunLength, 0, 0);
  Imported back;
  ImportBytes(written.bytes, kRioFormatNativeRunLength, back);
  ASSERT_NE(back.picture, nullptr);
  EXPECT_EQ(back.picture->rows, 45u);
  EXPECT_EQ(back.picture->columns, 77u);
}

TEST_F(TileIoTest, TiffExportsDecodeWithLibtiff) {
  struct Oracle {
    int format;
    std::string tool, command;  // the command's %s is the file
  } oracles[] = {{10, "tifftopnm", "tifftopnm -quiet %s"},
                 {22, "tifftopnm", "tifftopnm -quiet %s"},
                 {23, "tifftopnm", "tifftopnm -quiet %s"},
                 {27, "tifftopnm", "tifftopnm -quiet %s"}};
  for (const Oracle& oracle : oracles) {
    if (!ToolAvailable(oracle.tool)) GTEST_SKIP() << oracle.tool << " is not installed";
  }
  BitPicture page = RandomPage(64, 90, 5);
  TPicture* picture = MakePicture(page);
  picture->columnDpi = picture->rowDpi = 200.0f;
  for (const Oracle& oracle : oracles) {
    SCOPED_TRACE("format " + std::to_string(oracle.format));
    TempFile temp;
    std::FILE* file = std::fopen(temp.path().c_str(), "wb");
    rastClearLastError();
    int answer = ExportTPicture(file, picture, oracle.format, nullptr, nullptr, nullptr);
    std::fclose(file);
    ASSERT_EQ(answer, 1) << "error " << RastLastError;
    std::string command = oracle.command;
    command.replace(command.find("%s"), 2, "'" + temp.path() + "'");
    std::optional<BitPicture> decoded = PbmFromCommand(command);
    ASSERT_TRUE(decoded.has_value()) << command;
    EXPECT_EQ(*decoded, page);
  }
  FreeTPicture(picture);
}

TEST_F(TileIoTest, DetectionAnswersTheFormatRead) {
  BitPicture page = RandomPage(40, 64, 7);
  RasterPageWrite written = WriteRasterBytes(page, kRioFormatNativeRunLength, 200, 200);
  Imported back;
  ImportBytes(written.bytes, 0, back);
  ASSERT_NE(back.picture, nullptr);
  EXPECT_EQ(back.format, kRioFormatNativeRunLength);
  EXPECT_EQ(back.picture->columnDpi, 200.0f);
}

TEST_F(TileIoTest, TruncatedFileAnswersTheRowsRead) {
  BitPicture page = RandomPage(96, 128, 9);
  RasterPageWrite written = WriteRasterBytes(page, kRioFormatNativeRunLength, 200, 200);
  std::vector<std::uint8_t> bytes = written.bytes;
  bytes.resize(bytes.size() * 2 / 3);
  RasterPageRead read = ReadRasterBytes(bytes, kRioFormatNativeRunLength);
  ASSERT_GT(read.picture.rows, 0u);
  ASSERT_LT(read.picture.rows, 96u);

  Imported back;
  ImportBytes(bytes, kRioFormatNativeRunLength, back);
  ASSERT_NE(back.picture, nullptr);
  EXPECT_EQ(back.picture->rows, 96u);  // the size the header announced
  EXPECT_NE(RastLastError, 0);
  EXPECT_EQ(RastLastError, RioStatusErrorCode(read.status));
  BitPicture got = ReadPixels(back.picture);
  for (std::uint32_t y = 0; y < 96; ++y)
    for (std::uint32_t x = 0; x < 128; ++x)
      ASSERT_EQ(got.at(x, y), y < read.picture.rows ? read.picture.at(x, y) : 0) << x << "," << y;
}

TEST_F(TileIoTest, CancelledImportKeepsTheRowsRead) {
  BitPicture page = RandomPage(50, 60, 11);
  RasterPageWrite written = WriteRasterBytes(page, kRioFormatNativeRunLength, 200, 200);
  cancelAfter = 3;
  ErrorCapture capture;
  Imported back;
  ImportBytes(written.bytes, 0, back, CancelAfterRows);
  ASSERT_NE(back.picture, nullptr);
  EXPECT_EQ(back.picture->rows, 50u);
  EXPECT_EQ(RastLastError, 20);
  EXPECT_TRUE(capture.reported(20, "ImportTPicture"));
  BitPicture got = ReadPixels(back.picture);
  for (std::uint32_t y = 0; y < 50; ++y)
    for (std::uint32_t x = 0; x < 60; ++x)
      ASSERT_EQ(got.at(x, y), y < 3 ? page.at(x, y) : 0);
}

TEST_F(TileIoTest, UnreadableFilesGiveNoPicture) {
  ErrorCapture capture;
  Imported garbage;
  ImportBytes({'n', 'o', 't', ' ', 'a', ' ', 'r', 'a', 's', 't', 'e', 'r'}, 0, garbage);
  EXPECT_EQ(garbage.picture, nullptr);
  EXPECT_EQ(RastLastError, 11);
  EXPECT_TRUE(capture.reported(11, "ImportTPicture"));

  // A header announcing more columns than any picture may have is refused before allocating.
  RasterPageWrite written = WriteRasterBytes(RandomPage(8, 8, 2), kRioFormatNativeRunLength, 0, 0);
  std::vector<std::uint8_t> bytes = written.bytes;
  bytes[30] = 0x7f;  // the header's column count, big-endian at offset 30
  rastClearLastError();
  Imported huge;
  ImportBytes(bytes, kRioFormatNativeRunLength, huge);
  EXPECT_EQ(huge.picture, nullptr);
  EXPECT_EQ(RastLastError, 9);

  EXPECT_EQ(ImportRotateTPicture(nullptr, 0), nullptr);
  EXPECT_TRUE(capture.reported(10, "ImportRotateTPicture"));
}

TEST_F(TileIoTest, StatusTranslation) {
  struct Case { int status, code; } cases[] = {
      {-2, 11}, {-3, 1}, {-4, 18}, {-5, 18}, {-7, 18}, {-8, 17}, {-9, 18}, {-10, 17},
      {-11, 11}, {-12, 13}, {-13, 18}, {-14, 9}, {-15, 9}, {-16, 10}, {-18, 18}, {-99, 18}};
  for (const Case& c : cases) {
    ErrorCapture capture;
    rastClearLastError();
    ReportRioStatus(c.status, "caller");
    EXPECT_EQ(RastLastError, c.code) << c.status;
    EXPECT_TRUE(capture.reported(c.code, "caller")) << c.status;
  }
  for (int quiet : {0, -1}) {
    ErrorCapture capture;
    RastLastError = 13;
    ReportRioStatus(quiet, "caller");
    EXPECT_EQ(RastLastError, 13);
    EXPECT_TRUE(capture.reports().empty());
  }
}

TEST_F(TileIoTest, ScaledImportOrsRowsInPairs) {
  // Which output row each single black source row lands on: the first output row takes source
  // rows 0 to 2, the others two each, the last only the last source row.
  struct Case { std::uint32_t source, output; } cases[] = {
      {0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {297, 148}, {298, 148}, {299, 149}};
  for (const Case& c : cases) {
    BitPicture page(300, 300);
    for (std::uint32_t x = 0; x < 300; ++x) page.set(x, c.source, 1);
    RasterPageWrite written = WriteRasterBytes(page, kRioFormatNativeRunLength, 300, 300);
    Imported back;
    ImportScaledBytes(written.bytes, 150, 150, back);
    ASSERT_NE(back.picture, nullptr);
    EXPECT_EQ(back.picture->rows, 150u);
    EXPECT_EQ(back.picture->columns, 150u);
    EXPECT_EQ(back.picture->rowDpi, 150.0f);
    EXPECT_EQ(back.picture->columnDpi, 150.0f);
    BitPicture expected(150, 150);
    for (std::uint32_t x = 0; x < 150; ++x) expected.set(x, c.output, 1);
    EXPECT_EQ(ReadPixels(back.picture), expected) << "source row " << c.source;
  }
}

TEST_F(TileIoTest, ScaledImportAtDoubleResolution) {
  BitPicture page = RandomPage(40, 50, 13);
  RasterPageWrite written = WriteRasterBytes(page, kRioFormatNativeRunLength, 100, 100);
  Imported back;
  ImportScaledBytes(written.bytes, 200, 200, back);
  ASSERT_NE(back.picture, nullptr);
  ASSERT_EQ(back.picture->rows, 80u);
  ASSERT_EQ(back.picture->columns, 100u);
  BitPicture expected(80, 100);
  for (std::uint32_t y = 0; y < 80; ++y)
    for (std::uint32_t x = 0; x < 100; ++x) expected.set(x, y, page.at(x / 2, y / 2));
  EXPECT_EQ(ReadPixels(back.picture), expected);
}

TEST_F(TileIoTest, ScaledImportWithoutResolutionKeepsTheSize) {
  BitPicture page = RandomPage(30, 40, 15);
  RasterPageWrite written = WriteRasterBytes(page, kRioFormatRunList, 0, 0);
  RasterPageRead read = ReadRasterBytes(written.bytes, kRioFormatRunList);
  ASSERT_EQ(read.xResolution, 0.0) << "the run-list format records no resolution";
  Imported back;
  ImportScaledBytes(written.bytes, 150, 120, back, 0, kRioFormatRunList);
  ASSERT_NE(back.picture, nullptr);
  EXPECT_EQ(back.picture->rows, 32767u);  // the run-list format's page size
  EXPECT_EQ(PictureCorner(back.picture, 30, 40), page);
  EXPECT_EQ(back.picture->rowDpi, 150.0f);
  EXPECT_EQ(back.picture->columnDpi, 120.0f);
}

TEST_F(TileIoTest, ScaledImportOfASingleRowAtAHighResolution) {
  // Shrinking one row still leaves one row: the factor that is then not used stays in range.
  BitPicture page = RandomPage(1, 64, 27);
  RasterPageWrite written = WriteRasterBytes(page, kRioFormatNativeRunLength, 200, 60000);
  RasterPageRead read = ReadRasterBytes(written.bytes, kRioFormatNativeRunLength);
  ASSERT_EQ(read.yResolution, 60000.0);
  Imported back;
  ImportScaledBytes(written.bytes, 0.01, 200, back);
  ASSERT_NE(back.picture, nullptr);
  EXPECT_EQ(ReadPixels(back.picture), page);
}

TEST_F(TileIoTest, ScaledImportRefusals) {
  RasterPageWrite written = WriteRasterBytes(RandomPage(20, 20, 3), kRioFormatNativeRunLength, 100, 100);
  ErrorCapture capture;
  Imported option;
  ImportScaledBytes(written.bytes, 100, 100, option, 1);
  EXPECT_EQ(option.picture, nullptr);
  EXPECT_TRUE(capture.reported(10, "ImportScaleTPicture"));
  for (double dpi : {0.0, -50.0}) {
    rastClearLastError();
    Imported bad;
    ImportScaledBytes(written.bytes, dpi, 100, bad);
    EXPECT_EQ(bad.picture, nullptr);
    EXPECT_EQ(RastLastError, 9);
  }
}

TEST_F(TileIoTest, WindowExportPlacedAndNotPlaced) {
  BitPicture page = RandomPage(64, 96, 17);
  TPicture* picture = MakePicture(page);
  int answer = 0;
  std::vector<std::uint8_t> placed =
      ExportBytes(picture, kRioFormatNativeRunLength, answer, 10, 32, 19, 63, 1);
  ASSERT_EQ(answer, 1);
  RasterPageRead read = ReadRasterBytes(placed, kRioFormatNativeRunLength);
  ASSERT_EQ(read.picture.rows, 20u);
  ASSERT_EQ(read.picture.columns, 64u);
  for (std::uint32_t y = 0; y < 20; ++y)
    for (std::uint32_t x = 0; x < 64; ++x)
      ASSERT_EQ(read.picture.at(x, y), y >= 10 && x >= 32 ? page.at(x, y) : 0) << x << "," << y;

  std::vector<std::uint8_t> alone =
      ExportBytes(picture, kRioFormatNativeRunLength, answer, 10, 32, 19, 63, 0);
  ASSERT_EQ(answer, 1);
  read = ReadRasterBytes(alone, kRioFormatNativeRunLength);
  ASSERT_EQ(read.picture.rows, 10u);
  ASSERT_EQ(read.picture.columns, 32u);
  for (std::uint32_t y = 0; y < 10; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) ASSERT_EQ(read.picture.at(x, y), page.at(x + 32, y + 10));

  // A window outside the picture is refused.
  ErrorCapture capture;
  ExportBytes(picture, kRioFormatNativeRunLength, answer, 0, 0, 64, 10, 1);
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(capture.reported(8, "ExportTPictureWindow"));
  FreeTPicture(picture);
}

TEST_F(TileIoTest, CancelledExportIsLogged) {
  TPicture* picture = MakePicture(RandomPage(20, 20, 19));
  cancelAfter = 2;
  int answer = 1;
  ExportBytes(picture, kRioFormatNativeRunLength, answer, 0, 0, 19, 19, 1, CancelAfterRows);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(RastLastError, 20);
  EXPECT_EQ(Log(), "Failed in tileio line 677\n");
  FreeTPicture(picture);
}

TEST_F(TileIoTest, OutputThatCannotBeOpenedIsLogged) {
  TPicture* picture = MakePicture(RandomPage(20, 20, 21));
  ErrorCapture capture;
  int answer = 1;
  ExportBytes(picture, kRioLastFormat + 5, answer);
  EXPECT_EQ(answer, 0);
  EXPECT_NE(RastLastError, 0);
  EXPECT_EQ(Log(), "Failed in tileio line 609\n");
  FreeTPicture(picture);
}

TEST_F(TileIoTest, ErrorWhenTheOutputIsFlushedFailsTheExport) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "/dev/full is not available";
  TPicture* picture = MakePicture(RandomPage(20, 30, 23));
  ErrorCapture capture;
  EXPECT_EQ(ExportTPicture(full, picture, kRioFormatNativeRunLength, nullptr, nullptr, nullptr), 0);
  std::fclose(full);
  EXPECT_EQ(RastLastError, 15);
  EXPECT_TRUE(capture.reported(15, "ExportTPictureWindow"));
  EXPECT_EQ(Log(), "Failed in tileio line 674\n");
  FreeTPicture(picture);
}

TEST_F(TileIoTest, RunningOutOfMemoryNeverLeavesAHalfPicture) {
  BitPicture page = RandomPage(64, 64, 25);
  RasterPageWrite written = WriteRasterBytes(page, kRioFormatNativeRunLength, 200, 200);
  TempFile temp;
  ASSERT_TRUE(WriteFileBytes(temp.path(), written.bytes));
  int failures = 0;
  for (std::uint64_t n = 1; n < 200; ++n) {
    std::FILE* file = std::fopen(temp.path().c_str(), "rb");
    rastClearLastError();
    heapfault::FailNthAllocation(n);
    TPicture* picture = ImportTPicture(file, 0, nullptr, nullptr, nullptr, nullptr);
    heapfault::FailNthAllocation(0);
    std::fclose(file);
    if (picture == nullptr) {
      ++failures;
      EXPECT_EQ(RastLastError, 1) << n;
      continue;
    }
    EXPECT_EQ(RastLastError, 0) << n;
    EXPECT_EQ(ReadPixels(picture), page) << n;
    FreeTPicture(picture);
  }
  EXPECT_GT(failures, 3);
  EXPECT_EQ(heapfault::LiveHeaps(), heapsBefore_);
}

}  // namespace picture_tile_io_test
