// A working drawing for the colour tests: image definitions holding in-memory host images
// (palette, RGB or bitonal), each shown by one entity in model space.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "frame/database_utilities.h"
#include "image/colour_image.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/imaging/ztil.h"
#include "tests/frame/frame_fixtures.h"

// An RGB image whose pixel (x, y) is the colour the function gives.
inline std::unique_ptr<Ztil::Image> RgbImage(int width, int height,
                                             const std::function<Ztil::RgbColor(int, int)>& pixel) {
  Ztil::ImagePixel clear(Ztil::kPixelRgba32);
  auto image = std::make_unique<Ztil::Image>(Ztil::Size(width, height), Ztil::RgbModel(), clear);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Ztil::RgbColor c = pixel(x, y);
      std::memcpy(image->row(y) + 4 * x, &c, 4);
    }
  return image;
}

// A palette image of the entries whose pixel (x, y) is the index the function gives.
inline std::unique_ptr<Ztil::Image> PaletteImage(int width, int height,
                                                 std::vector<Ztil::RgbColor> entries,
                                                 const std::function<int(int, int)>& index) {
  Ztil::ImagePixel clear(Ztil::kPixelIndex8);
  auto image = std::make_unique<Ztil::Image>(Ztil::Size(width, height),
                                             Ztil::RgbPaletteModel(std::move(entries)), clear);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->row(y)[x] = std::uint8_t(index(x, y));
  return image;
}

inline Ztil::RgbColor RgbPixel(const Ztil::Image& image, int x, int y) {
  Ztil::RgbColor c;
  std::memcpy(&c, image.row(y) + 4 * x, 4);
  return c;
}

inline bool BitSet(const std::uint8_t* row, int x) { return (row[x / 8] & (0x80 >> (x % 8))) != 0; }

class ColourDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    previous_ = zcdbHostApplicationServices()->workingDatabase();
    database_ = std::make_unique<ZcDbDatabase>(true);
    zcdbHostApplicationServices()->setWorkingDatabase(database_.get());
  }
  void TearDown() override { zcdbHostApplicationServices()->setWorkingDatabase(previous_); }

  // A definition holding the image (or, with a null image, naming a file that does not exist),
  // at 200 dpi, and an entity showing it; answers the entity.
  ZcDbObjectId AddImage(std::unique_ptr<Ztil::Image> image, const wchar_t* file = L"C:\\maps\\plan.png") {
    ZcDbObjectId dictionaryId;
    EXPECT_EQ(ZcDbRasterImageDef::createImageDictionary(database_.get(), dictionaryId), Zcad::eOk);
    ZcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite), Zcad::eOk);
    auto* definition = new ZcDbRasterImageDef();
    const std::wstring key = L"image" + std::to_wstring(++count_);
    EXPECT_EQ(dictionary->setAt(key.c_str(), definition, definitionId), Zcad::eOk);
    dictionary->close();
    definition->setSourceFileName(file);
    definition->setActiveFileName(file);
    if (image) {
      EXPECT_EQ(definition->setImage(image.release(), nullptr), Zcad::eOk);
    }
    definition->setResolutionUnits(ZcDbRasterImageDef::kInch);
    definition->setResolutionMMPerPixel(ZcGeVector2d(25.4 / 200, 25.4 / 200));
    definition->close();
    auto* entity = new ZcDbRasterImage();
    EXPECT_EQ(entity->setImageDefId(definitionId), Zcad::eOk);
    ZcDbObjectId id;
    EXPECT_EQ(AppendToModelSpace(id, entity), Zcad::eOk);
    entity->close();
    return id;
  }

  // The definition of the last image added, open for write, and its image.
  struct OpenDefinition {
    ZcDbRasterImageDef* definition = nullptr;
    Ztil::Image* image = nullptr;
    ~OpenDefinition() {
      if (image) definition->closeImage();
      if (definition) definition->close();
    }
  };
  void Open(OpenDefinition& open) {
    ASSERT_EQ(zcdbOpenObject(open.definition, definitionId, ZcDb::kForWrite), Zcad::eOk);
    ASSERT_EQ(open.definition->openImage(open.image), Zcad::eOk);
  }

  // Reduces the entity's image to the target and opens the result.
  void ReduceAndOpen(ZcDbObjectId entity, int target, OpenDefinition& open) {
    CIsmColorImage image;
    ASSERT_EQ(image.Init(entity), 1);
    ASSERT_EQ(image.ReduceColors(target), 1);
    Open(open);
  }

  ZcDbObjectId definitionId;
  TranscriptCapture transcript;

 private:
  std::unique_ptr<ZcDbDatabase> database_;
  ZcDbDatabase* previous_ = nullptr;
  int count_ = 0;
};
