// A drawing whose one image entity shows a picture the test makes: the picture goes through a
// Group 4 TIFF written by netpbm (with the resolution the test asks for), is attached at the
// origin with one drawing unit per pixel and made the active image by JACTIVE. The engine's
// working picture can be read back and compared with models the test builds itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/life_cycle.h"
#include "image/jactive_command.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "tests/image/host_variables_kept.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/picture_model.h"
#include "tests/support/temp_file.h"

class ImageCommandTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    if (!ToolAvailable("pnmtotiff") || !ToolAvailable("tifftopnm"))
      GTEST_SKIP() << "netpbm (pnmtotiff, tifftopnm) makes and reads the fixture images";
    jovhost::ClearAnswers();
    HostVersion = 0;  // parameters on the command line
    variables.Set(L"CMDDIA", L"0");
    variables.Set(L"FILEDIA", L"0");
    DefaultImageRecord.unitsPerInch = 1;
    DefaultImageRecord.baseUnitsPerInch = 1;
    DefaultUnitsPerInch = 1;
    // Images are written as Group 4 TIFF, as the shipped configuration has it.
    DefaultImageRecord.outputFormat = 10;
    std::swprintf(DefaultImageRecord.outputExtension, std::size(DefaultImageRecord.outputExtension), L".tif");
  }

  void TearDown() override {
    jovhost::ClearAnswers();
    ImageDrawingTest::TearDown();
  }

  // The picture as the active image, `turns` quarter turns counter-clockwise in the drawing.
  void Activate(const BitPicture& picture, int dpi, int turns = 0) {
    ASSERT_TRUE(WritePbmFile(pbm_.path(), picture));
    const std::string convert = "pnmtotiff -g4 -xresolution " + std::to_string(dpi) + " -yresolution " +
                                std::to_string(dpi) + " '" + pbm_.path() + "' > '" + tiff_.path() + "' 2>/dev/null";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    if (!entity_.isNull()) {
      ReleaseAllImages();
      EraseObjectById(entity_);
    }
    const std::wstring key = L"page" + std::to_wstring(++generation_);
    entity_ = PlaceEntity(AttachDefinition(key.c_str(), std::wstring(tiff_.path().begin(), tiff_.path().end())));
    if (turns != 0) {
      ZcDbRasterImage* image = nullptr;
      ASSERT_EQ(zcdbOpenObject(image, entity_, ZcDb::kForWrite), Zcad::eOk);
      const ZcGeVector3d u(0, double(picture.columns), 0), v(-double(picture.rows), 0, 0);
      // A quarter turn about the origin: the image's lower-left corner goes to (rows, 0).
      image->setOrientation(ZcGePoint3d(double(picture.rows), 0, 0), u, v);
      image->close();
    }
    rows_ = picture.rows;
    columns_ = picture.columns;
    ASSERT_EQ(CmdJACTIVE(), 1) << transcript.take();
    CurrentImageRecord->selectionState = 0;
    transcript.take();
  }

  // The engine's working picture, of the activated picture's size or the one given.
  BitPicture EnginePixels() const { return EnginePixels(rows_, columns_); }
  static BitPicture EnginePixels(std::uint32_t rows, std::uint32_t columns) {
    BitPicture picture(rows, columns);
    std::vector<std::uint32_t> words((columns + 31) / 32);
    for (std::uint32_t r = 0; r < rows; ++r) {
      reditRowWords row{std::int32_t(r), words.data()};
      EXPECT_EQ(RasterEdit(kReditReadRowWords, &row), 0);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
      for (std::uint32_t c = 0; c < columns; ++c) picture.set(c, r, (bytes[c / 8] >> (7 - c % 8)) & 1);
    }
    return picture;
  }

  // Equal pictures, or where they differ: the count and box of the pixels black only in the
  // actual picture, and of those black only in the expected one.
  static ::testing::AssertionResult SamePixels(const BitPicture& actual, const BitPicture& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    if (actual.rows != expected.rows || actual.columns != expected.columns)
      return ::testing::AssertionFailure() << "sizes differ";
    std::string report;
    for (int pass = 0; pass < 2; ++pass) {
      const BitPicture& a = pass == 0 ? actual : expected;
      const BitPicture& b = pass == 0 ? expected : actual;
      long count = 0;
      std::uint32_t x0 = a.columns, y0 = a.rows, x1 = 0, y1 = 0;
      for (std::uint32_t y = 0; y < a.rows; ++y)
        for (std::uint32_t x = 0; x < a.columns; ++x)
          if (a.at(x, y) && !b.at(x, y)) {
            ++count;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
          }
      report += std::string(pass == 0 ? "black only in the result: " : "; black only in the expected: ") +
                std::to_string(count) + " in columns " + std::to_string(x0) + ".." + std::to_string(x1) + ", rows " +
                std::to_string(y0) + ".." + std::to_string(y1);
    }
    return ::testing::AssertionFailure() << report;
  }

  // Runs the handler with the answers; its answer.
  int Run(int (*handler)(), std::vector<std::wstring> answers) {
    jovhost::ScopedAnswers scoped(std::move(answers));
    return handler();
  }

  // The drawing point of a pixel-grid point (x to the right, y down from the image's top edge)
  // of an image that is not turned.
  std::wstring At(double x, double y) const {
    return std::to_wstring(x) + L"," + std::to_wstring(double(rows_) - y);
  }

  ZcDbObjectId entity() const { return entity_; }
  const std::string& tiffPath() const { return tiff_.path(); }

  VariablesKept variables;

 private:
  TempFile pbm_{".pbm"};
  TempFile tiff_{".tif"};
  ZcDbObjectId entity_;
  int generation_ = 0;
  std::uint32_t rows_ = 0;
  std::uint32_t columns_ = 0;
};
