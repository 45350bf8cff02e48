// A drawing for the image tests, built in memory as attachment would: definitions of the image
// files under tests/data/image in the image dictionary, and entities placed on them with their
// definition reactors. It is the working drawing while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "frame/database_utilities.h"
#include "image/ism_state.h"
#include "image/pick_image.h"
#include "image/release_startup.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/script_answers.h"
#include "platform/imaging/ztil.h"
#include "tests/frame/frame_fixtures.h"

inline std::wstring ImageFixturePath(const char* name) {
  const std::string path = std::string(JOV_TEST_DATA_DIR) + "/image/" + name;
  return std::wstring(path.begin(), path.end());
}

class ImageDrawingTest : public ::testing::Test {
 protected:
  // Answers a test queued and did not use would be taken by the next test of the program.
  void SetUp() override {
    jovhost::ClearAnswers();
    InstallShippedPrompts();
    previous_ = zcdbHostApplicationServices()->workingDatabase();
    database_ = std::make_unique<ZcDbDatabase>(true);
    zcdbHostApplicationServices()->setWorkingDatabase(database_.get());
    IsmForgetImageState();
  }

  void TearDown() override {
    ReleaseAllImages();
    zcdbHostApplicationServices()->setWorkingDatabase(previous_);
    jovhost::ClearAnswers();
  }

  // A definition of the file under the key, loaded; a definition given a picture of its own
  // (no file) when the name is "Embedded". The definition object may be given (of a class of
  // the test's own).
  ZcDbObjectId AttachDefinition(const wchar_t* key, const std::wstring& file,
                                ZcDbRasterImageDef* definition = new ZcDbRasterImageDef()) {
    ZcDbObjectId dictionaryId;
    EXPECT_EQ(ZcDbRasterImageDef::createImageDictionary(database_.get(), dictionaryId), Zcad::eOk);
    ZcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite), Zcad::eOk);
    definition->setSourceFileName(file.c_str());
    ZcDbObjectId id;
    EXPECT_EQ(dictionary->setAt(key, definition, id), Zcad::eOk);
    dictionary->close();
    if (file == L"Embedded") {
      Ztil::ImagePixel clear(Ztil::kPixelBit1);
      EXPECT_EQ(definition->setImage(new Ztil::Image(Ztil::Size(8, 8), Ztil::BitonalModel(), clear),
                                     nullptr),
                Zcad::eOk);
    } else {
      EXPECT_EQ(definition->searchForActivePath(), Zcad::eOk);
      EXPECT_EQ(definition->load(), Zcad::eOk) << "loading the fixture image";
    }
    definition->close();
    return id;
  }

  // An entity of the definition at the origin, one drawing unit per pixel, on the layer (made
  // when missing), in model space or, with paper set, in paper space.
  ZcDbObjectId PlaceEntity(ZcDbObjectId definition, double x = 0, double y = 0,
                           const wchar_t* layer = L"0", bool paper = false) {
    ZcDbObjectId entity;
    if (paper) {
      auto* image = new ZcDbRasterImage();
      EXPECT_EQ(image->setImageDefId(definition), Zcad::eOk);
      EXPECT_EQ(IsmAppendEntity(image, 1), Zcad::eOk);
      entity = image->objectId();
      image->close();
    } else {
      EXPECT_EQ(IsmCreateImageEntityOn(entity, definition), Zcad::eOk);
    }
    ZcDbObjectId reactor;
    EXPECT_EQ(IsmCreateDefReactor(reactor, definition, entity), Zcad::eOk);
    MakeLayer(layer, 7);
    ZcDbRasterImage* image = nullptr;
    EXPECT_EQ(zcdbOpenObject(image, entity, ZcDb::kForWrite), Zcad::eOk);
    const ZcGeVector2d size = image->imageSize();
    image->setOrientation(ZcGePoint3d(x, y, 0), ZcGeVector3d(size.x, 0, 0),
                          ZcGeVector3d(0, size.y, 0));
    image->setLayer(layer);
    image->close();
    return entity;
  }

  void SetLayerState(const wchar_t* name, bool frozen, bool locked) {
    ZcDbLayerTable* table = nullptr;
    ASSERT_EQ(database_->getLayerTable(table, ZcDb::kForRead), Zcad::eOk);
    ZcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(table->getAt(name, layer, ZcDb::kForWrite), Zcad::eOk);
    table->close();
    layer->setIsFrozen(frozen);
    layer->setIsLocked(locked);
    layer->close();
  }

  // The fixture drawing: two bitonal TIFFs and a colour PNG, one entity each.
  void AttachThreeImages() {
    planA = AttachDefinition(L"plan_a", ImageFixturePath("plan_a.tif"));
    planB = AttachDefinition(L"plan_b", ImageFixturePath("plan_b.tif"));
    photo = AttachDefinition(L"photo", ImageFixturePath("photo.png"));
    entityA = PlaceEntity(planA);
    entityB = PlaceEntity(planB, 100, 0);
    entityPhoto = PlaceEntity(photo, 200, 0);
  }

  ZcDbDatabase* database() { return database_.get(); }

  ZcDbObjectId planA, planB, photo, entityA, entityB, entityPhoto;
  TranscriptCapture transcript;

 private:
  std::unique_ptr<ZcDbDatabase> database_;
  ZcDbDatabase* previous_ = nullptr;
};
