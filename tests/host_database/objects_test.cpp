// Object access rules, reactor notifications, dictionaries, symbol names and draw order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/sortents_table.h"
#include "platform/host/database/symbol_tables.h"

namespace host_database_objects_test {

namespace {

ZcDbObjectId AddLine(ZcDbDatabase& db, double y = 0) {
  ZcDbBlockTableRecord* model = nullptr;
  EXPECT_EQ(zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
  auto* line = new ZcDbLine({0, y, 0}, {1, y, 0});
  ZcDbObjectId id;
  EXPECT_EQ(model->appendZcDbEntity(id, line), Zcad::eOk);
  line->close();
  model->close();
  return id;
}

TEST(Objects, OpenRules) {
  ZcDbDatabase db;
  ZcDbObjectId id = AddLine(db);
  ZcDbObject *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(zcdbOpenObject(a, id, ZcDb::kForRead), Zcad::eOk);
  ASSERT_EQ(zcdbOpenObject(b, id, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(zcdbOpenObject(c, id, ZcDb::kForWrite), Zcad::eWasOpenForRead);
  EXPECT_EQ(a->upgradeOpen(), Zcad::eWasOpenForRead);  // another reader holds it
  b->close();
  EXPECT_EQ(a->upgradeOpen(), Zcad::eOk);
  EXPECT_EQ(zcdbOpenObject(c, id, ZcDb::kForRead), Zcad::eWasOpenForWrite);
  EXPECT_EQ(a->erase(), Zcad::eOk);
  a->close();
  EXPECT_EQ(zcdbOpenObject(c, id, ZcDb::kForRead), Zcad::eWasErased);
  ASSERT_EQ(zcdbOpenObject(c, id, ZcDb::kForRead, true), Zcad::eOk);
  auto* line = ZcDbCast<ZcDbLine>(c);
  ASSERT_NE(line, nullptr);
  // Changing an object opened for read is refused.
  EXPECT_EQ(line->setStartPoint({5, 5, 0}), Zcad::eNotOpenForWrite);
  c->close();
  ZcDbCircle* circle = nullptr;
  EXPECT_EQ(zcdbOpenObject(circle, id, ZcDb::kForRead, true), Zcad::eWrongObjectType);
  EXPECT_EQ(zcdbOpenObject(c, ZcDbObjectId(), ZcDb::kForRead), Zcad::eNullObjectId);
}

// Records every notification; may remove itself inside one, as the plug-in's reactors do.
class Recorder : public ZcDbEntityReactor {
 public:
  std::vector<std::string> calls;
  ZcDbObject* removeFrom = nullptr;
  void openedForModify(const ZcDbObject*) override { calls.push_back("openedForModify"); }
  void modified(const ZcDbObject*) override { calls.push_back("modified"); }
  void modifiedGraphics(const ZcDbEntity*) override { calls.push_back("modifiedGraphics"); }
  void erased(const ZcDbObject*, bool erasing) override {
    calls.push_back(erasing ? "erased" : "unerased");
    if (removeFrom) removeFrom->removeReactor(this);
  }
  void objectClosed(const ZcDbObjectId) override { calls.push_back("objectClosed"); }
};

TEST(Objects, ReactorsHearChangesInOrderAndMayLeaveInsideANotification) {
  ZcDbDatabase db;
  ZcDbObjectId id = AddLine(db);
  Recorder recorder;
  ZcDbLine* line = nullptr;
  ASSERT_EQ(zcdbOpenObject(line, id, ZcDb::kForRead), Zcad::eOk);
  line->addReactor(&recorder);
  line->close();
  ASSERT_EQ(zcdbOpenObject(line, id, ZcDb::kForWrite), Zcad::eOk);
  line->setEndPoint({2, 0, 0});
  line->setEndPoint({3, 0, 0});
  line->close();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"openedForModify", "modifiedGraphics", "modified",
                                                      "objectClosed"}));
  recorder.calls.clear();
  ASSERT_EQ(zcdbOpenObject(line, id, ZcDb::kForWrite), Zcad::eOk);
  recorder.removeFrom = line;
  line->erase();
  line->close();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"openedForModify", "erased"}));
}

TEST(Objects, DictionariesKeepKeysWithoutCaseAndReplaceEntries) {
  ZcDbDatabase db;
  ZcDbDictionary* named = nullptr;
  ASSERT_EQ(db.getNamedObjectsDictionary(named, ZcDb::kForWrite), Zcad::eOk);
  auto* inner = new ZcDbDictionary;
  ZcDbObjectId innerId;
  ASSERT_EQ(named->setAt(L"JcImageDef_DICT", inner, innerId), Zcad::eOk);
  EXPECT_EQ(inner->ownerId(), named->objectId());
  auto* first = new ZcDbRasterImageDef;
  ZcDbObjectId firstId, secondId, found;
  ASSERT_EQ(inner->setAt(L"JcImage_KEY", first, firstId), Zcad::eOk);
  first->close();
  auto* second = new ZcDbRasterImageDef;
  ASSERT_EQ(inner->setAt(L"jcimage_key", second, secondId), Zcad::eOk);
  second->close();
  // The entry replaced its object, which was erased.
  EXPECT_EQ(inner->numEntries(), 1);
  EXPECT_TRUE(firstId.isErased());
  EXPECT_EQ(inner->getAt(L"JCIMAGE_KEY", found), Zcad::eOk);
  EXPECT_EQ(found, secondId);
  ZCHAR* key = nullptr;
  ASSERT_EQ(inner->nameAt(secondId, key), Zcad::eOk);
  EXPECT_STREQ(key, L"JcImage_KEY");
  delete[] key;
  EXPECT_EQ(inner->setName(L"JcImage_KEY", L"JcImage_KEY.bak"), Zcad::eOk);
  EXPECT_EQ(inner->remove(secondId), Zcad::eOk);
  EXPECT_EQ(inner->getAt(L"JcImage_KEY.bak", found), Zcad::eKeyNotFound);
  // A refused object stays the caller's.
  auto refused = std::make_unique<ZcDbDictionary>();
  EXPECT_EQ(inner->setAt(L"", refused.get(), found), Zcad::eInvalidKey);
  inner->close();
  named->close();
}

TEST(Objects, SymbolNames) {
  ZcDbDatabase db;
  ZcDbLayerTable* layers = nullptr;
  ASSERT_EQ(db.getLayerTable(layers, ZcDb::kForWrite), Zcad::eOk);
  for (const ZCHAR* bad : {L"", L"a<b", L"x:y", L"semi;", L"mid*star"}) {
    ZcDbLayerTableRecord record;
    EXPECT_EQ(record.setName(bad), Zcad::eInvalidInput) << bad;
  }
  auto* twin = new ZcDbLayerTableRecord;
  twin->setName(L"0");
  EXPECT_EQ(layers->add(twin), Zcad::eDuplicateKey);
  delete twin;
  EXPECT_TRUE(layers->has(L"0"));
  auto* wrongKind = new ZcDbLinetypeTableRecord;
  wrongKind->setName(L"DASH");
  EXPECT_EQ(layers->add(wrongKind), Zcad::eInvalidInput);
  delete wrongKind;
  layers->close();
}

TEST(Objects, DrawOrderTableIsMadeOnDemandAndReorders) {
  ZcDbDatabase db;
  ZcDbObjectId a = AddLine(db, 0), b = AddLine(db, 1), c = AddLine(db, 2);
  ZcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
  ZcDbSortentsTable* table = nullptr;
  EXPECT_EQ(model->getSortentsTable(table, ZcDb::kForWrite, false), Zcad::eKeyNotFound);
  // Made with the block's extension dictionary, though the block was open for read only.
  ASSERT_EQ(model->getSortentsTable(table, ZcDb::kForWrite, true), Zcad::eOk);
  EXPECT_FALSE(model->extensionDictionary().isNull());
  model->close();
  EXPECT_EQ(table->blockId(), db.modelSpaceId());
  ZcDbObjectIdArray ids, order;
  ids.append(c).append(a);
  ASSERT_EQ(table->setRelativeDrawOrder(ids), Zcad::eOk);
  table->getFullDrawOrder(order);
  EXPECT_EQ(order, (ZcDbObjectIdArray().append(c).append(b).append(a)));
  ASSERT_EQ(table->moveToTop(ZcDbObjectIdArray().append(c)), Zcad::eOk);
  table->getFullDrawOrder(order);
  EXPECT_EQ(order, (ZcDbObjectIdArray().append(b).append(a).append(c)));
  ASSERT_EQ(table->moveToBottom(ZcDbObjectIdArray().append(a)), Zcad::eOk);
  EXPECT_TRUE(table->firstEntityIsDrawnBeforeSecond(a, b));
  EXPECT_EQ(table->moveToTop(ZcDbObjectIdArray().append(db.modelSpaceId())), Zcad::eInvalidInput);
  table->close();
}

// A move to the top writes the order out whole (what a DXF save writes): moving the entity drawn
// last again changes nothing, but once an entity was added, erased or brought back since, the
// move writes the order as it is now.
TEST(Objects, DrawOrderMovesAgainAfterEntitiesChange) {
  ZcDbDatabase db;
  ZcDbObjectId a = AddLine(db, 0), b = AddLine(db, 1);
  ZcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
  ZcDbSortentsTable* table = nullptr;
  ASSERT_EQ(model->getSortentsTable(table, ZcDb::kForWrite, true), Zcad::eOk);
  model->close();
  auto saved = [&] {
    DxfGroupList groups;
    table->dxfOutFields(groups);
    ZcDbObjectIdArray listed;
    for (const DxfGroup& g : groups)
      if (g.code == 331) listed.append(g.id);
    return listed;
  };
  ASSERT_EQ(table->moveToTop(ZcDbObjectIdArray().append(a)), Zcad::eOk);
  EXPECT_EQ(saved(), (ZcDbObjectIdArray().append(b).append(a)));
  ASSERT_EQ(table->moveToTop(ZcDbObjectIdArray().append(a)), Zcad::eOk);
  EXPECT_EQ(saved(), (ZcDbObjectIdArray().append(b).append(a)));

  const ZcDbObjectId c = AddLine(db, 2);
  ASSERT_EQ(table->moveToTop(ZcDbObjectIdArray().append(a)), Zcad::eOk);
  EXPECT_EQ(saved(), (ZcDbObjectIdArray().append(b).append(c).append(a)));

  ZcDbEntity* erased = nullptr;
  ASSERT_EQ(zcdbOpenObject(erased, b, ZcDb::kForWrite), Zcad::eOk);
  ASSERT_EQ(erased->erase(), Zcad::eOk);
  erased->close();
  ASSERT_EQ(table->moveToTop(ZcDbObjectIdArray().append(a)), Zcad::eOk);
  EXPECT_EQ(saved(), (ZcDbObjectIdArray().append(c).append(a)));

  ASSERT_EQ(zcdbOpenObject(erased, b, ZcDb::kForWrite, true), Zcad::eOk);
  ASSERT_EQ(erased->erase(false), Zcad::eOk);
  erased->close();
  ASSERT_EQ(table->moveToTop(ZcDbObjectIdArray().append(a)), Zcad::eOk);
  EXPECT_EQ(saved(), (ZcDbObjectIdArray().append(c).append(b).append(a)));
  table->close();
}

TEST(Objects, ImageDefinitionCountsEntitiesThroughItsReactors) {
  ZcDbDatabase db;
  ZcDbObjectId dictionaryId;
  ASSERT_EQ(ZcDbRasterImageDef::createImageDictionary(&db, dictionaryId), Zcad::eOk);
  EXPECT_EQ(ZcDbRasterImageDef::imageDictionary(&db), dictionaryId);
  ZcDbDictionary* dictionary = nullptr;
  zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite);
  auto* definition = new ZcDbRasterImageDef;
  ZcDbObjectId definitionId;
  dictionary->setAt(L"scan", definition, definitionId);
  definition->setImageProperties({200, 100}, 1, 0, L"TIFF", true);
  EXPECT_EQ(definition->setResolutionMMPerPixel({0, 1}), Zcad::eInvalidInput);
  definition->close();
  dictionary->close();
  ZcDbBlockTableRecord* model = nullptr;
  zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForWrite);
  auto* image = new ZcDbRasterImage;
  ZcDbObjectId imageId;
  model->appendZcDbEntity(imageId, image);
  model->close();
  image->setImageDefId(definitionId);
  EXPECT_EQ(image->setOrientation({0, 0, 0}, {2, 0, 0}, {4, 0, 0}), Zcad::eInvalidInput);
  ASSERT_EQ(image->setOrientation({10, 20, 0}, {20, 0, 0}, {0, 10, 0}), Zcad::eOk);
  EXPECT_EQ(image->scale(), ZcGeVector2d(0.1, 0.1));
  ZcGeMatrix3d pixelToModel;
  image->getPixelToModelTransform(pixelToModel);
  // The centre of the first pixel is half a pixel inside the upper-left corner.
  ZcGePoint3d firstPixel = pixelToModel.transform({0, 0, 0});
  EXPECT_NEAR(firstPixel.x, 10.05, 1e-12);
  EXPECT_NEAR(firstPixel.y, 29.95, 1e-12);
  auto* reactor = new ZcDbRasterImageDefReactor;
  ZcDbObjectId reactorId;
  db.addZcDbObject(reactorId, reactor);
  reactor->setOwnerId(imageId);
  reactor->close();
  image->setReactorId(reactorId);
  image->close();
  zcdbOpenObject(definition, definitionId, ZcDb::kForWrite);
  definition->addPersistentReactor(reactorId);
  int persistent = 0;
  for (void* entry : *definition->reactors())
    if (zcdbIsPersistentReactor(entry) && zcdbPersistentReactorObjectId(entry) == reactorId) ++persistent;
  EXPECT_EQ(persistent, 1);
  EXPECT_EQ(definition->entityCount(), 1);
  definition->close();
  zcdbOpenObject(image, imageId, ZcDb::kForWrite);
  image->erase();
  image->close();
  zcdbOpenObject(definition, definitionId, ZcDb::kForRead);
  EXPECT_EQ(definition->entityCount(), 0);
  definition->close();
}

}  // namespace

}  // namespace host_database_objects_test
