// The drawing for the editing command tests: a generated bilevel TIFF shown by one image entity
// at the origin, one drawing unit per pixel, made the active image by JACTIVE. The image holds a
// random block (the piece the tests select and edit) and a horizontal bar; everything else is
// white. Results are compared with a plain bit array the test edits itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "image/ism_state.h"
#include "image/jactive_command.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/script_session.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/picture_model.h"
#include "tests/support/temp_file.h"

class EditCommandTest : public ImageDrawingTest {
 protected:
  static constexpr int kWidth = 192;
  static constexpr int kHeight = 160;
  // The random block: columns 40..63, rows 30..53 (its four corner pixels black).
  static constexpr int kBlockLeft = 40;
  static constexpr int kBlockTop = 30;
  static constexpr int kBlockSize = 24;
  // The bar: rows 120..122, columns 10..181.
  static constexpr int kBarTop = 120;
  static constexpr int kBarRows = 3;
  static constexpr int kBarLeft = 10;
  static constexpr int kBarRight = 182;

  void SetUp() override {
    ImageDrawingTest::SetUp();
    if (!ToolAvailable("pnmtotiff")) GTEST_SKIP() << "pnmtotiff (netpbm) makes the fixture image";
    original = BitPicture(kHeight, kWidth);
    std::mt19937 random(25);
    for (int r = 0; r < kBlockSize; ++r)
      for (int c = 0; c < kBlockSize; ++c) original.set(kBlockLeft + c, kBlockTop + r, random() % 3 == 0);
    for (int r : {0, kBlockSize - 1})
      for (int c : {0, kBlockSize - 1}) original.set(kBlockLeft + c, kBlockTop + r, 1);
    for (int r = kBarTop; r < kBarTop + kBarRows; ++r)
      for (int c = kBarLeft; c < kBarRight; ++c) original.set(c, r, 1);
    ASSERT_TRUE(WritePbmFile(pbm_.path(), original));
    const std::string convert = "pnmtotiff -g4 '" + pbm_.path() + "' > '" + tiff_.path() + "' 2>/dev/null";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    // A drawing in inches, as the configuration's start gives it.
    DefaultImageRecord.unitsPerInch = 1;
    DefaultImageRecord.baseUnitsPerInch = 1;
    DefaultUnitsPerInch = 1;
    Reactivate();
  }

  // The fixture image as a new entity of a new definition, made the active image (the one
  // before, edited or not, is released and erased).
  void Reactivate() {
    if (!entity_.isNull()) {
      ReleaseAllImages();
      EraseObjectById(entity_);
    }
    const std::wstring key = L"fixture" + std::to_wstring(++generation_);
    entity_ = PlaceEntity(AttachDefinition(key.c_str(), std::wstring(tiff_.path().begin(), tiff_.path().end())));
    ASSERT_EQ(CmdJACTIVE(), 1) << transcript.take();
    CurrentImageRecord->selectionState = 0;
    transcript.take();
  }

  // The fixture image made active anew and placed at the size a file of dpiX x dpiY dots per inch
  // states, in a drawing in inches: its u vector from the X resolution, its v vector from the Y
  // resolution (pixels that are not square when the two differ).
  void PlaceAtResolution(double dpiX, double dpiY) {
    Reactivate();
    ZcDbRasterImage* image = nullptr;
    ASSERT_EQ(zcdbOpenObject(image, entity_, ZcDb::kForWrite), Zcad::eOk);
    image->setOrientation(ZcGePoint3d(0, 0, 0), ZcGeVector3d(kWidth / dpiX, 0, 0),
                          ZcGeVector3d(0, kHeight / dpiY, 0));
    image->close();
    ASSERT_EQ(IsmUpdateTransform(), 1);
    CurrentImageRecord->resolution = dpiX;
    CurrentImageRecord->unitsPerInch = 1;
  }

  // The engine's working picture, read row by row.
  static BitPicture EnginePixels() {
    BitPicture picture(kHeight, kWidth);
    std::vector<std::uint32_t> words((kWidth + 31) / 32);
    for (int r = 0; r < kHeight; ++r) {
      reditRowWords row{r, words.data()};
      EXPECT_EQ(RasterEdit(kReditReadRowWords, &row), 0);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
      for (int c = 0; c < kWidth; ++c) picture.set(c, r, (bytes[c / 8] >> (7 - c % 8)) & 1);
    }
    return picture;
  }

  // The drawing point of a pixel-grid point (x to the right, y down from the image's top edge).
  static std::wstring At(double x, double y) {
    return std::to_wstring(x) + L"," + std::to_wstring(kHeight - y);
  }

  // Answers that select the random block with a window around it in white margin, then end the
  // selection.
  static std::vector<std::wstring> SelectBlock() {
    return {At(kBlockLeft - 5, kBlockTop - 5), At(kBlockLeft + kBlockSize + 5, kBlockTop + kBlockSize + 5),
            L""};
  }

  static std::vector<std::wstring> Join(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // The block's pixels alone.
  BitPicture Block() const {
    BitPicture block(kHeight, kWidth);
    for (int r = kBlockTop; r < kBlockTop + kBlockSize; ++r)
      for (int c = kBlockLeft; c < kBlockLeft + kBlockSize; ++c) block.set(c, r, original.at(c, r));
    return block;
  }

  // The picture with the block's pixels ORed in, each grown into fx x fy pixels, the block's
  // top-left pixel at (left, top).
  BitPicture WithScaledBlock(const BitPicture& picture, int left, int top, int fx, int fy) const {
    BitPicture result = picture;
    for (int r = 0; r < kBlockSize; ++r)
      for (int c = 0; c < kBlockSize; ++c)
        if (original.at(kBlockLeft + c, kBlockTop + r))
          for (int k = 0; k < fx * fy; ++k) result.set(left + fx * c + k % fx, top + fy * r + k / fx, 1);
    return result;
  }

  // The picture with every pixel of `piece` moved through `map` (cell to cell) and ORed in.
  template <typename Map>
  static BitPicture Placed(const BitPicture& picture, const BitPicture& piece, Map map) {
    BitPicture result = picture;
    for (std::uint32_t r = 0; r < piece.rows; ++r)
      for (std::uint32_t c = 0; c < piece.columns; ++c) {
        if (!piece.at(c, r)) continue;
        auto [x, y] = map(int(c), int(r));
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) result.set(x, y, 1);
      }
    return result;
  }

  // Equal pictures, or a description of where they differ: the count and the box of the pixels
  // black only in the actual picture, and of those black only in the expected one.
  static ::testing::AssertionResult SamePixels(const BitPicture& actual, const BitPicture& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::string report;
    for (int pass = 0; pass < 2; ++pass) {
      const BitPicture& a = pass == 0 ? actual : expected;
      const BitPicture& b = pass == 0 ? expected : actual;
      int count = 0, x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
      for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c)
          if (a.at(c, r) && !b.at(c, r)) {
            ++count;
            x0 = std::min(x0, c), y0 = std::min(y0, r), x1 = std::max(x1, c), y1 = std::max(y1, r);
          }
      report += std::string(pass == 0 ? "black only in the result: " : "; black only in the expected: ") +
                std::to_string(count) + " in columns " + std::to_string(x0) + ".." + std::to_string(x1) +
                ", rows " + std::to_string(y0) + ".." + std::to_string(y1);
    }
    return ::testing::AssertionFailure() << report;
  }

  // The selection's bounds box of the engine: all zero when nothing is selected.
  static bool SelectionEmpty() {
    reditBounds bounds{};
    RasterEdit(REDIT_BOUNDS, &bounds);
    return bounds.SECOND.xmin == 0 && bounds.SECOND.xmax == 0 && bounds.SECOND.ymin == 0 &&
           bounds.SECOND.ymax == 0;
  }

  BitPicture original;

 private:
  TempFile pbm_{".pbm"};
  TempFile tiff_{".tif"};
  ZcDbObjectId entity_;
  int generation_ = 0;
};
