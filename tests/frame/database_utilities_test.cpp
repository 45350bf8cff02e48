// Drawing-database utilities on a drawing of the host stand-in: layers, the last entity, draw
// order under a paired document lock, isolation and its restore, system variables and units.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/database_utilities.h"
#include "frame/draw_order.h"
#include "frame/entity_isolation.h"
#include "frame/image_slots.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/sortents_table.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_database_utilities_test {

namespace {

class DatabaseUtilities : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    zcdbHostApplicationServices()->setWorkingDatabase(&db_);
    document_ = zcDocManagerPtr()->createDocument(L"Utilities.dwg", &db_);
  }
  void TearDown() override {
    zcDocManagerPtr()->destroyDocument(document_);
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    jovhost::ResetSysVars();
  }

  ZcDbObjectId AddLine(double y) {
    auto* line = new ZcDbLine(ZcGePoint3d(0, y, 0), ZcGePoint3d(10, y, 0));
    ZcDbObjectId id;
    EXPECT_EQ(AppendToModelSpace(id, line), 0);
    line->close();
    return id;
  }

  static bool Visible(ZcDbObjectId id) {
    ZcDbEntity* entity = nullptr;
    EXPECT_EQ(zcdbOpenObject(entity, id, ZcDb::kForRead), Zcad::eOk);
    const bool visible = entity->visibility() == ZcDb::kVisible;
    entity->close();
    return visible;
  }

  static void SetVisible(ZcDbObjectId id, bool visible) {
    ZcDbEntity* entity = nullptr;
    ASSERT_EQ(zcdbOpenObject(entity, id, ZcDb::kForWrite), Zcad::eOk);
    entity->setVisibility(visible ? ZcDb::kVisible : ZcDb::kInvisible);
    entity->close();
  }

  // Every object of the drawing can be opened for write again: none was left open.
  void ExpectNothingOpen() {
    for (ZcDbObjectId id : db_.allObjectIds()) {
      ZcDbObject* object = nullptr;
      ASSERT_EQ(zcdbOpenObject(object, id, ZcDb::kForWrite, true), Zcad::eOk)
          << "handle " << id.handle();
      object->close();
    }
  }

  std::vector<ZcDbObjectId> DrawOrder() {
    ZcDbBlockTableRecord* modelSpace = OpenModelSpace(ZcDb::kForRead);
    ZcDbSortentsTable* table = nullptr;
    EXPECT_EQ(modelSpace->getSortentsTable(table, ZcDb::kForRead, false), Zcad::eOk);
    modelSpace->close();
    ZcDbObjectIdArray ids;
    if (table != nullptr) {
      table->getFullDrawOrder(ids);
      table->close();
    }
    return {ids.begin(), ids.end()};
  }

  ZcDbDatabase db_;
  ZcApDocument* document_ = nullptr;
  TranscriptCapture transcript_;
};

TEST_F(DatabaseUtilities, LayersAreMadeOnceAndKeepTheirColour) {
  ASSERT_EQ(MakeLayer(L"Scans", 3), 1);
  ASSERT_EQ(MakeLayer(L"Scans", 5), 1) << "an existing layer answers 1";
  ZcDbLayerTable* layers = nullptr;
  ASSERT_EQ(db_.getLayerTable(layers, ZcDb::kForRead), Zcad::eOk);
  ZcDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(layers->getAt(L"Scans", layer, ZcDb::kForRead), Zcad::eOk);
  layers->close();
  EXPECT_EQ(layer->color().colorIndex(), 3) << "the existing layer keeps its colour";
  EXPECT_EQ(layer->linetypeObjectId(), db_.continuousLinetype());
  EXPECT_FALSE(layer->isFrozen() || layer->isOff() || layer->isLocked());
  layer->close();

  EXPECT_EQ(MakeLayer(L"", 1), 0);
  EXPECT_EQ(MakeLayer(nullptr, 1), 0);
  EXPECT_EQ(transcript_.take(), "") << "no message for an empty name";
  EXPECT_EQ(MakeLayer(L"bad<name>", 1), 0);
  EXPECT_NE(transcript_.take().find("Unable to set layer name: bad<name>"), std::string::npos);
  ExpectNothingOpen();
}

TEST_F(DatabaseUtilities, LastEntityAppendEraseAndExtents) {
  ZcDbObjectId last;
  EXPECT_EQ(GetLastEntityId(last), kNoLastEntity);
  EXPECT_TRUE(last.isNull());

  const ZcDbObjectId line = AddLine(2);
  ASSERT_EQ(GetLastEntityId(last), 0);
  EXPECT_EQ(last, line);
  ZcDbObjectId modelSpace, byName;
  ASSERT_EQ(GetModelSpaceId(modelSpace), 0);
  ASSERT_EQ(GetModelSpaceIdByName(byName), 0);
  EXPECT_EQ(modelSpace, byName);
  EXPECT_TRUE(IsEntityOwnedBy(modelSpace, line));
  EXPECT_NE(GetBlockRecordId(L"NoSuchBlock", byName), 0);
  EXPECT_NE(transcript_.take().find("Cannot access blocktable record: NoSuchBlock"), std::string::npos);

  ZcDbExtents extents;
  ASSERT_EQ(GetEntityExtents(line, extents), 1);
  EXPECT_EQ(extents.maxPoint.x, 10);
  EXPECT_EQ(extents.minPoint.y, 2);
  EXPECT_EQ(EraseObject(line), 0);
  EXPECT_FALSE(IsEntityOwnedBy(modelSpace, line)) << "an erased entity does not open";
  EXPECT_EQ(GetEntityExtents(line, extents), 0);
  ExpectNothingOpen();
}

TEST_F(DatabaseUtilities, DrawOrderChangesUnderAPairedLock) {
  const ZcDbObjectId a = AddLine(0), b = AddLine(1), c = AddLine(2);
  SetRelativeDrawOrder(c, a);
  EXPECT_EQ(DrawOrder(), (std::vector<ZcDbObjectId>{c, b, a}));
  EXPECT_EQ(zcDocManagerPtr()->totalLockCount(), 0);
  for (int refresh = 0; refresh < 3; ++refresh) MoveEntityToTop(b);
  EXPECT_EQ(DrawOrder(), (std::vector<ZcDbObjectId>{c, a, b}));
  EXPECT_EQ(zcDocManagerPtr()->totalLockCount(), 0) << "every lock is paired with its unlock";

  // A refused change leaves the order and releases the lock.
  EraseObject(a);
  SetRelativeDrawOrder(a, c);
  EXPECT_NE(transcript_.take().find(" Cannot set relative draw order: "), std::string::npos);
  EXPECT_EQ(DrawOrder(), (std::vector<ZcDbObjectId>{c, b}));
  EXPECT_EQ(zcDocManagerPtr()->totalLockCount(), 0);
  ExpectNothingOpen();
}

TEST_F(DatabaseUtilities, BottomOfItsOwnBlockMakesTheTableAndSetsSorting) {
  const ZcDbObjectId a = AddLine(0), b = AddLine(1), c = AddLine(2);
  ZcDbBlockTableRecord* modelSpace = OpenModelSpace(ZcDb::kForRead);
  ASSERT_NE(modelSpace, nullptr);
  EXPECT_TRUE(modelSpace->extensionDictionary().isNull()) << "a fresh drawing has no table yet";
  modelSpace->close();
  resbuf sorting{};
  sorting.restype = RTSHORT;
  sorting.resval.rint = 0x80 | 3;
  ASSERT_EQ(zcedSetVar(L"SORTENTS", &sorting), RTNORM);

  EXPECT_EQ(MoveEntityToBottom(c), 1);
  EXPECT_EQ(DrawOrder(), (std::vector<ZcDbObjectId>{c, a, b}));
  ASSERT_EQ(zcedGetVar(L"SORTENTS", &sorting), RTNORM);
  EXPECT_EQ(sorting.resval.rint, 0x80 | 127) << "the other bits stay";
  EXPECT_EQ(MoveEntityToBottom(b), 1);
  EXPECT_EQ(DrawOrder(), (std::vector<ZcDbObjectId>{b, c, a}));

  EraseObject(a);
  EXPECT_EQ(MoveEntityToBottom(a), 0) << "an erased entity does not open";
  EXPECT_EQ(MoveEntityToBottom(ZcDbObjectId()), 0);
  EXPECT_EQ(DrawOrder(), (std::vector<ZcDbObjectId>{b, c}));
  EXPECT_EQ(transcript_.take(), "") << "nothing is printed";
  ExpectNothingOpen();
}

TEST_F(DatabaseUtilities, LastAttachedImageDefinitionIsRemovedAndErased) {
  LastAttachedImageDefKey.clear();
  EXPECT_EQ(RemoveLastAttachedImageDef(), 0) << "nothing attached yet";
  EXPECT_EQ(transcript_.take(), "");

  ZcDbObjectId dictionaryId;
  ASSERT_EQ(ZcDbRasterImageDef::createImageDictionary(&db_, dictionaryId), Zcad::eOk);
  ZcDbDictionary* dictionary = nullptr;
  ASSERT_EQ(zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite), Zcad::eOk);
  ZcDbObjectId kept, attached;
  for (const auto& [key, id] : {std::pair{L"kept", &kept}, std::pair{L"plan", &attached}}) {
    auto* definition = new ZcDbRasterImageDef();
    ASSERT_EQ(dictionary->setAt(key, definition, *id), Zcad::eOk);
    definition->close();
  }
  dictionary->close();

  LastAttachedImageDefKey = L"plan";
  EXPECT_EQ(RemoveLastAttachedImageDef(), 1);
  EXPECT_TRUE(attached.isErased());
  EXPECT_FALSE(kept.isErased());
  ASSERT_EQ(zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForRead), Zcad::eOk);
  ZcDbObjectId found;
  EXPECT_NE(dictionary->getAt(L"plan", found), Zcad::eOk);
  EXPECT_EQ(dictionary->getAt(L"kept", found), Zcad::eOk);
  dictionary->close();
  EXPECT_EQ(RemoveLastAttachedImageDef(), 0) << "already gone";
  EXPECT_NE(transcript_.take(), "") << "the host's refusal is printed";
  LastAttachedImageDefKey.clear();
  ExpectNothingOpen();
}

TEST_F(DatabaseUtilities, IsolationShowsOneEntityAndRestoresTheOthers) {
  const ZcDbObjectId a = AddLine(0), b = AddLine(1), c = AddLine(2), hidden = AddLine(3);
  SetVisible(hidden, false);
  {
    ZcDbObjectIdArray list;
    ASSERT_EQ(IsolateEntity(b, list, 0), 1);
    EXPECT_FALSE(Visible(a));
    EXPECT_TRUE(Visible(b));
    EXPECT_FALSE(Visible(c));
    ASSERT_EQ(IsolateEntity(b, list, 1), 1);
    EXPECT_TRUE(Visible(a) && Visible(b) && Visible(c));
    EXPECT_FALSE(Visible(hidden)) << "what was hidden before stays hidden";
  }
  // The guard restores on an early way out of the work, here an exception.
  try {
    EntityIsolation isolation(c);
    ASSERT_TRUE(isolation.isolated());
    EXPECT_FALSE(Visible(a));
    throw std::runtime_error("work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(Visible(a) && Visible(b) && Visible(c));
  EXPECT_FALSE(Visible(hidden));
  ExpectNothingOpen();
}

TEST_F(DatabaseUtilities, SystemVariablesAndUnits) {
  EXPECT_EQ(IsDrawingWritable(), 1);
  // The variable named by main prompt 1074 is unknown to this host: nothing changes.
  EXPECT_EQ(ExchangeRasterizeSysVar(5), 0);
  jovhost::DefineSysVar(PromptText(1074), jovhost::SysVarType::kShort, L"1");
  EXPECT_EQ(ExchangeRasterizeSysVar(0), 1);
  EXPECT_EQ(ExchangeRasterizeSysVar(1), 0);
  EXPECT_EQ(jovhost::SysVarAsText(PromptText(1074)), L"1");

  struct Name {
    int code;
    const wchar_t* name;
  };
  for (const Name& n : {Name{0, L"Inch"}, Name{21, L"Inch"}, Name{-1, L"Inch"}, Name{1, L"Inch"},
                        Name{4, L"Millimeter"}, Name{10, L"Yard"}, Name{20, L"Parsec"}}) {
    EXPECT_STREQ(UnitName(n.code), n.name) << n.code;
  }
  double factor = 0;
  ASSERT_EQ(ConvertUnits(1, 4, &factor), 1);
  EXPECT_DOUBLE_EQ(factor, 25.4);
  ASSERT_EQ(ConvertUnits(2, 1, &factor), 1);
  EXPECT_DOUBLE_EQ(factor, 12);
  EXPECT_EQ(DocumentCount(), zcDocManagerPtr()->documentCount());
}

}  // namespace

}  // namespace frame_database_utilities_test
