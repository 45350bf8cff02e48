#include "image/definition_entities.h"

#include <unistd.h>

#include <cstdio>

#include "platform/host/database/drawing_file.h"
#include "tests/image/image_fixtures.h"

namespace image_definition_entities_test {

namespace {

using DefinitionEntitiesTest = ImageDrawingTest;

TEST_F(DefinitionEntitiesTest, CountsUsableEntitiesByKind) {
  AttachThreeImages();
  ZcDbObjectId bitonal, other;
  int bitonalCount = -1, otherCount = -1;
  ASSERT_EQ(IsmCountImageDefs(bitonal, other, bitonalCount, otherCount), 1);
  EXPECT_EQ(bitonalCount, 2);
  EXPECT_EQ(otherCount, 1);
  EXPECT_EQ(bitonal, entityB) << "a later definition of a kind replaces the remembered entity";
  EXPECT_EQ(other, entityPhoto);

  // Bitonal first: two bitonal images answer at once without choosing one.
  ZcDbObjectId only;
  ASSERT_EQ(IsmCountImagesByKind(only, 1, bitonalCount, otherCount), 1);
  EXPECT_TRUE(only.isNull());
  // Without the flag, the only colour image is the one of its kind.
  ASSERT_EQ(IsmCountImagesByKind(only, 0, bitonalCount, otherCount), 1);
  EXPECT_EQ(only, entityPhoto);

  int total = 0;
  ASSERT_EQ(IsmCountAllUsableEntities(total), 1);
  EXPECT_EQ(total, 3);
}

TEST_F(DefinitionEntitiesTest, EmptyDrawingCountsNothing) {
  ZcDbObjectId bitonal, other, only;
  int bitonalCount = 0, otherCount = 0, total = -1;
  EXPECT_EQ(IsmCountImageDefs(bitonal, other, bitonalCount, otherCount), 0);
  EXPECT_EQ(IsmCountImagesByKind(only, 1, bitonalCount, otherCount), 0);
  EXPECT_EQ(IsmCountAllUsableEntities(total), 1);
  EXPECT_EQ(total, 0);
}

TEST_F(DefinitionEntitiesTest, FrozenLayerCountsButLockedLayerDoesNot) {
  planA = AttachDefinition(L"plan_a", ImageFixturePath("plan_a.tif"));
  entityA = PlaceEntity(planA);
  const ZcDbObjectId frozen = PlaceEntity(planA, 50, 0, L"Frozen");
  SetLayerState(L"Frozen", true, false);

  ZcDbObjectId last;
  EXPECT_EQ(IsmCountUsableEntities(planA, last), 2);
  EXPECT_EQ(last, frozen);

  ZcDbObjectIdArray gathered;
  int outside = -1;
  EXPECT_EQ(IsmCollectDefEntities(planA, gathered, outside), 2) << "collecting skips the layer test";
  EXPECT_EQ(outside, 0);

  // The gatherer with its layer test refuses the frozen one and says why.
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, planA, ZcDb::kForRead), Zcad::eOk);
  CImageEntityArrs arrays;
  EXPECT_EQ(IsmGatherDefEntities(definition, arrays), 1);
  EXPECT_EQ(arrays.frozenCount, 1);
  EXPECT_EQ(arrays.lockedCount, 0);
  EXPECT_EQ(arrays.refused.length(), 1);
  EXPECT_TRUE(arrays.refused.contains(frozen));

  SetLayerState(L"Frozen", false, true);
  last = ZcDbObjectId();
  EXPECT_EQ(IsmCountUsableEntities(definition, last), 1);
  EXPECT_EQ(last, entityA);
  ZcDbObjectIdArray usable;
  EXPECT_TRUE(IsmUsableEntitiesOfDef(definition, usable));
  EXPECT_EQ(usable.length(), 1);
  definition->close();
}

TEST_F(DefinitionEntitiesTest, PaperSpaceAndErasedEntitiesAreNotCounted) {
  planA = AttachDefinition(L"plan_a", ImageFixturePath("plan_a.tif"));
  entityA = PlaceEntity(planA);
  const ZcDbObjectId inLayout = PlaceEntity(planA, 0, 0, L"0", true);
  const ZcDbObjectId erased = PlaceEntity(planA, 80, 0);
  EraseObjectById(erased);
  transcript.take();

  ZcDbObjectId last;
  EXPECT_EQ(IsmCountUsableEntities(planA, last), 1);
  EXPECT_EQ(last, entityA);
  EXPECT_EQ(transcript.take(), "An image outside model space is skipped.\n");

  ZcDbObjectIdArray gathered;
  int outside = 0;
  EXPECT_EQ(IsmCollectDefEntities(planA, gathered, outside), 1);
  EXPECT_EQ(outside, 1);
  EXPECT_FALSE(gathered.contains(inLayout));
  EXPECT_FALSE(gathered.contains(erased));
}

TEST_F(DefinitionEntitiesTest, DefinitionWithoutUsableEntityKeepsTheRememberedOne) {
  planA = AttachDefinition(L"plan_a", ImageFixturePath("plan_a.tif"));
  entityA = PlaceEntity(planA);
  planB = AttachDefinition(L"plan_b", ImageFixturePath("plan_b.tif"));
  EraseObjectById(PlaceEntity(planB));
  ZcDbObjectId bitonal, other;
  int bitonalCount = 0, otherCount = 0;
  ASSERT_EQ(IsmCountImageDefs(bitonal, other, bitonalCount, otherCount), 1);
  EXPECT_EQ(bitonalCount, 1);
  EXPECT_EQ(bitonal, entityA);
}

}  // namespace

namespace {

// The links from definitions to their entities are drawing objects: a drawing saved and opened
// again counts the same, the frozen layer included.
TEST_F(DefinitionEntitiesTest, DrawingSavedAndOpenedAgainCountsTheSame) {
  AttachThreeImages();
  const ZcDbObjectId frozen = PlaceEntity(planA, 50, 0, L"Frozen");
  SetLayerState(L"Frozen", true, false);
  char folder[] = "/tmp/jov-image-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (const char* extension : {".json", ".dxf"}) {
    SCOPED_TRACE(extension);
    const std::string path = std::string(folder) + "/three" + extension;
    std::string error;
    ASSERT_TRUE(SaveDrawingFile(*database(), path, error)) << error;
    std::unique_ptr<ZcDbDatabase> reopened = OpenDrawingFile(path, error);
    ASSERT_NE(reopened, nullptr) << error;
    ZcDbDatabase* previous = zcdbHostApplicationServices()->workingDatabase();
    zcdbHostApplicationServices()->setWorkingDatabase(reopened.get());
    ZcDbObjectId bitonal, other;
    int bitonalCount = 0, otherCount = 0;
    EXPECT_EQ(IsmCountImageDefs(bitonal, other, bitonalCount, otherCount), 1);
    EXPECT_EQ(bitonalCount, 3);
    EXPECT_EQ(otherCount, 1);
    // The drawing's own form keeps every handle; DXF is free to number objects anew.
    if (std::string(extension) == ".json") {
      EXPECT_EQ(bitonal.handle(), entityB.handle());
    }
    zcdbHostApplicationServices()->setWorkingDatabase(previous);
    std::remove(path.c_str());
  }
  EXPECT_FALSE(frozen.isNull());
  rmdir(folder);
}

}  // namespace

}  // namespace image_definition_entities_test
