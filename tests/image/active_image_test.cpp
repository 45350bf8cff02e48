#include <cmath>

#include "frame/command_prologue.h"
#include "frame/image_record.h"
#include "frame/save_watch.h"
#include "image/def_dictionary.h"
#include "image/image_edit_response.h"
#include "image/image_reactor.h"
#include "image/pick_image.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "tests/image/image_fixtures.h"

namespace image_active_image_test {

namespace {

class ActiveImageTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    AttachThreeImages();
  }

  // Activates the entity the way activation does: state, reactor and pick definition.
  void Activate(ZcDbObjectId entity) {
    ASSERT_EQ(IsmSetActiveImage(entity), 1);
    ASSERT_EQ(AttachImageReactor(entity), 1);
    ASSERT_EQ(IsmCreatePickDef(), 1);
  }

  // The definition under "JcImage_KEY"; null when there is none.
  ZcDbObjectId PickEntryId() {
    ZcDbDictionary* named = nullptr;
    EXPECT_EQ(database()->getNamedObjectsDictionary(named, ZcDb::kForRead), Zcad::eOk);
    ZcDbDictionary* dictionary = nullptr;
    named->getAt(kPickDictionaryName, dictionary, ZcDb::kForRead);
    named->close();
    ZcDbObjectId id;
    if (dictionary != nullptr) {
      dictionary->getAt(kPickDefinitionKey, id);
      dictionary->close();
    }
    return id;
  }

  static void MoveEntity(ZcDbObjectId entity, double dx) {
    ZcDbRasterImage* image = nullptr;
    ASSERT_EQ(zcdbOpenObject(image, entity, ZcDb::kForWrite), Zcad::eOk);
    ZcGePoint3d origin;
    ZcGeVector3d u, v;
    image->getOrientation(origin, u, v);
    image->setOrientation(ZcGePoint3d(origin.x + dx, origin.y, 0), u, v);
    image->close();
  }

  static void SetErased(ZcDbObjectId entity, bool erased) {
    ZcDbObject* object = nullptr;
    ASSERT_EQ(zcdbOpenObject(object, entity, ZcDb::kForWrite, true), Zcad::eOk);
    object->erase(erased);
    object->close();
  }

  static bool Released() {
    const CIsmState& state = GetIsmState();
    return state.imageId().isNull() && state.imageDefId().isNull() && state.pickDefId().isNull() &&
           ImageReactor() == nullptr;
  }
};

TEST_F(ActiveImageTest, SettingTheActiveImage) {
  EXPECT_EQ(IsmSetActiveImage(ZcDbObjectId()), 0);
  EXPECT_EQ(IsmCheckActive(), 0);
  EXPECT_EQ(transcript.take(), "\nNo image is active.");
  EXPECT_EQ(IsmImageDefIsLoaded(), 0);

  ASSERT_EQ(IsmSetActiveImage(entityA), 1);
  const CIsmState& state = GetIsmState();
  EXPECT_EQ(state.imageDefId(), planA);
  EXPECT_EQ(state.imageCopyId(), entityA);
  EXPECT_EQ(state.drawTargetId(), entityA);
  EXPECT_EQ(state.targetKind(), 1);
  EXPECT_EQ(IsmCheckActive(), 1);
  EXPECT_EQ(IsmImageDefIsLoaded(), 1);

  // An entity that cannot be opened leaves the active image as it was.
  SetErased(entityB, true);
  EXPECT_EQ(IsmSetActiveImage(entityB), 0);
  EXPECT_EQ(state.imageId(), entityA);
  EXPECT_EQ(state.imageDefId(), planA);
}

TEST_F(ActiveImageTest, PickDefinitionIsCreatedAndReplaced) {
  Activate(entityA);
  const ZcDbObjectId first = GetIsmState().pickDefId();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(PickEntryId(), first);
  {
    ZcDbRasterImageDef* pick = nullptr;
    ASSERT_EQ(zcdbOpenObject(pick, first, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(pick->size().x, 40);
    EXPECT_EQ(pick->size().y, 30);
    EXPECT_EQ(pick->organization(), 0);
    EXPECT_EQ(pick->resolutionUnits(), ZcDbRasterImageDef::kInch);
    EXPECT_NEAR(pick->resolutionMMPerPixel().x, 25.4 / 200, 1e-12);
    EXPECT_STREQ(pick->sourceFileName(), L"");
    pick->close();
  }

  // A second activation replaces the pick definition; the first is erased.
  ASSERT_EQ(IsmCreatePickDef(), 1);
  const ZcDbObjectId second = GetIsmState().pickDefId();
  EXPECT_NE(second, first);
  EXPECT_EQ(PickEntryId(), second);
  EXPECT_TRUE(first.isErased());

  // An entry left from an earlier editing (the state forgotten, the drawing kept) is replaced.
  IsmForgetImageState();
  Activate(entityB);
  const ZcDbObjectId third = GetIsmState().pickDefId();
  EXPECT_EQ(PickEntryId(), third);
  EXPECT_TRUE(second.isErased());
  ZcDbRasterImageDef* pick = nullptr;
  ASSERT_EQ(zcdbOpenObject(pick, third, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(pick->size().x, 64);
  pick->close();
}

TEST_F(ActiveImageTest, PickDefinitionProbeAndEntityReactorRemoval) {
  TranscriptCapture transcript;
  EXPECT_EQ(IsmProbePickDef(), 0) << "no pick definition yet";
  EXPECT_NE(transcript.take().find(" Can't open pick image def\n"), std::string::npos);
  Activate(entityA);
  EXPECT_EQ(IsmProbePickDef(), 1);

  ZcDbRasterImage* image = nullptr;
  ASSERT_EQ(zcdbOpenObject(image, entityB, ZcDb::kForWrite), Zcad::eOk);
  image->addPersistentReactor(planA);
  image->close();
  EXPECT_EQ(IsmRemoveEntityReactor(entityB, planA), 1);
  ASSERT_EQ(zcdbOpenObject(image, entityB, ZcDb::kForRead), Zcad::eOk);
  EXPECT_FALSE(image->hasPersistentReactor(planA));
  image->close();
  EXPECT_EQ(IsmRemoveEntityReactor(entityB, planA), 0) << "no longer there";
  transcript.take();
  EXPECT_EQ(IsmRemoveEntityReactor(ZcDbObjectId(), planA), 0);
  EXPECT_NE(transcript.take().find(" Can't open image to remove reactor\n"), std::string::npos);
}

TEST_F(ActiveImageTest, DraggingThePickImageMovesItByThePickedOffset) {
  TranscriptCapture transcript;
  EXPECT_EQ(IsmDragPickImage(), RTERROR) << "no pick image yet";
  Activate(entityA);
  ASSERT_EQ(IsmCreatePickImage(1), 1);
  const ZcDbObjectId pick = GetIsmState().pickImageId();
  const auto originOf = [](ZcDbObjectId entity) {
    ZcDbRasterImage* image = nullptr;
    EXPECT_EQ(zcdbOpenObject(image, entity, ZcDb::kForRead), Zcad::eOk);
    ZcGePoint3d origin;
    ZcGeVector3d u, v;
    image->getOrientation(origin, u, v);
    image->close();
    return origin;
  };
  const ZcGePoint3d start = originOf(pick);
  {
    // Escape and Enter leave the pick image where it was, whatever the cursor went through.
    jovhost::ScopedAnswers answers({L"^C", L""});
    jovhost::QueueAnswer("drag", L"50,50");
    EXPECT_EQ(IsmDragPickImage(), RTCAN);
    EXPECT_EQ(IsmDragPickImage(), RTNONE);
    EXPECT_EQ(originOf(pick).x, start.x);
    EXPECT_EQ(originOf(pick).y, start.y);
  }
  transcript.take();
  {
    jovhost::ScopedAnswers answers({L"7,-3"});
    jovhost::QueueAnswer("drag", L"1,1");
    jovhost::QueueAnswer("drag", L"2,2");
    EXPECT_EQ(IsmDragPickImage(), RTNORM);
    EXPECT_TRUE(jovhost::PendingAnswers().empty()) << "every cursor position was taken";
  }
  EXPECT_NE(transcript.take().find("Test drag: "), std::string::npos);
  EXPECT_EQ(originOf(pick).x, start.x + 7);
  EXPECT_EQ(originOf(pick).y, start.y - 3);
  const ZcGePoint3d main = originOf(entityA);
  EXPECT_EQ(main.x, start.x) << "the image under the pick image stays";
  EXPECT_EQ(main.y, start.y);
}

TEST_F(ActiveImageTest, PickImageLiesOverTheImageAndGoesAgain) {
  Activate(entityA);
  ASSERT_EQ(IsmCreatePickImage(1), 1);
  const CIsmState& state = GetIsmState();
  const ZcDbObjectId pickImage = state.pickImageId();
  ASSERT_FALSE(pickImage.isNull());
  EXPECT_EQ(state.targetKind(), 2);
  EXPECT_EQ(state.drawTargetId(), pickImage);
  EXPECT_EQ(state.pickImageCopyId(), pickImage);
  {
    ZcDbRasterImage* main = nullptr;
    ZcDbRasterImage* pick = nullptr;
    ASSERT_EQ(zcdbOpenObject(main, entityA, ZcDb::kForRead), Zcad::eOk);
    ASSERT_EQ(zcdbOpenObject(pick, pickImage, ZcDb::kForRead), Zcad::eOk);
    ZcGePoint3d o1, o2;
    ZcGeVector3d u1, v1, u2, v2;
    main->getOrientation(o1, u1, v1);
    pick->getOrientation(o2, u2, v2);
    EXPECT_EQ(o1.x, o2.x);
    EXPECT_EQ(u1.x, u2.x);
    EXPECT_EQ(v1.y, v2.y);
    EXPECT_EQ(pick->colorIndex(), 1);
    EXPECT_TRUE(pick->isSetDisplayOpt(ZcDbRasterImage::kTransparent));
    EXPECT_EQ(pick->imageDefId(), state.pickDefId());
    main->close();
    pick->close();
  }
  const ZcDbObjectId reactor = PickDefReactorId();
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, state.pickDefId(), ZcDb::kForRead), Zcad::eOk);
  EXPECT_TRUE(definition->hasPersistentReactor(reactor));
  EXPECT_EQ(definition->entityCount(), 1);
  definition->close();

  IsmRemovePickImage();
  EXPECT_EQ(state.targetKind(), 1);
  EXPECT_EQ(state.drawTargetId(), entityA);
  EXPECT_TRUE(state.pickImageId().isNull());
  EXPECT_TRUE(pickImage.isErased());
  EXPECT_TRUE(reactor.isErased());
  ASSERT_EQ(zcdbOpenObject(definition, state.pickDefId(), ZcDb::kForRead), Zcad::eOk);
  EXPECT_FALSE(definition->hasPersistentReactor(reactor));
  definition->close();

  // Without a pick image the drawing target still goes back to the image entity.
  GetIsmState().setDrawTargetId(ZcDbObjectId());
  IsmRemovePickImage();
  EXPECT_EQ(state.drawTargetId(), entityA);
  EXPECT_FALSE(state.pickDefId().isNull()) << "the pick definition stays for the next pick";
}

TEST_F(ActiveImageTest, OneReactorFollowsTheActiveImage) {
  Activate(entityA);
  JcImageReactor* reactor = ImageReactor();
  ASSERT_NE(reactor, nullptr);
  Activate(entityB);
  EXPECT_EQ(ImageReactor(), reactor);
  EXPECT_EQ(reactor->watchedId(), entityB);
  // Only the new entity tells it of changes.
  MoveEntity(entityA, 5);
  EXPECT_FALSE(GetIsmState().imageId().isNull());
  EXPECT_EQ(ReleasePendingAtCommandEnd(), 0);
}

TEST_F(ActiveImageTest, ErasingTheActiveImageReleasesEverything) {
  Activate(entityA);
  ASSERT_EQ(IsmCreatePickImage(1), 1);
  const ZcDbObjectId pickDef = GetIsmState().pickDefId();
  SetErased(entityA, true);
  EXPECT_TRUE(Released());
  EXPECT_TRUE(PickEntryId().isNull());
  EXPECT_TRUE(pickDef.isErased());
  // Undoing the erase changes nothing more.
  SetErased(entityA, false);
  EXPECT_TRUE(Released());
}

TEST_F(ActiveImageTest, UnerasingTheActiveImageDoesNothing) {
  SetErased(entityA, true);
  ASSERT_EQ(IsmSetActiveImage(entityB), 1);
  GetIsmState().setImageId(entityA);
  ASSERT_EQ(AttachImageReactor(entityA), 1);
  SetErased(entityA, false);
  EXPECT_EQ(GetIsmState().imageId(), entityA);
  EXPECT_NE(ImageReactor(), nullptr);
}

TEST_F(ActiveImageTest, CancelledModificationLeavesNothingPending) {
  Activate(entityA);
  ZcDbRasterImage* image = nullptr;
  ASSERT_EQ(zcdbOpenObject(image, entityA, ZcDb::kForRead), Zcad::eOk);
  ImageReactor()->modifiedGraphics(image);
  ImageReactor()->cancelled(image);
  image->close();
  ImageReactor()->objectClosed(entityA);
  EXPECT_EQ(ReleasePendingAtCommandEnd(), 0);
  EXPECT_FALSE(Released());
}

// The host's MOVE, ERASE and a plain command, as the host runs them: announced to the editor
// reactors, where the plug-in's save watch runs the command-end steps.
class HostEditTest : public ActiveImageTest {
 protected:
  void SetUp() override {
    ActiveImageTest::SetUp();
    InstallSaveWatch();
    jovhost::RegisterHostCommand(L"MOVE", [this] {
      MoveEntity(entityA, 10);
      duringCommand = Released();
      pendingDuringCommand = ReleasePendingAtCommandEnd();
      return RTNORM;
    });
    jovhost::RegisterHostCommand(L"ERASE", [this] {
      SetErased(entityA, true);
      duringCommand = Released();
      return RTNORM;
    });
    savedKey61 = CurrentImageRecord->releaseOnImageEdit;
  }
  void TearDown() override {
    CurrentImageRecord->releaseOnImageEdit = savedKey61;
    ModalCommandRunning = 0;
    ActiveImageTest::TearDown();
  }

  bool duringCommand = false;
  int pendingDuringCommand = -1;
  int savedKey61 = 0;
};

TEST_F(HostEditTest, MovingWithKey61SetReleasesAtOnce) {
  CurrentImageRecord->releaseOnImageEdit = 1;
  Activate(entityA);
  EXPECT_EQ(jovhost::RunCommand(L"MOVE", false), RTNORM);
  EXPECT_TRUE(duringCommand);
  EXPECT_TRUE(Released());
}

TEST_F(HostEditTest, MovingWithKey61UnsetReleasesAtTheCommandEnd) {
  CurrentImageRecord->releaseOnImageEdit = 0;
  Activate(entityA);
  EXPECT_EQ(jovhost::RunCommand(L"MOVE", false), RTNORM);
  EXPECT_FALSE(duringCommand);
  EXPECT_EQ(pendingDuringCommand, 1);
  EXPECT_TRUE(Released());
  EXPECT_EQ(ReleasePendingAtCommandEnd(), 0);
}

TEST_F(HostEditTest, DuringAModuleCommandTheReleaseWaitsForTheEnd) {
  CurrentImageRecord->releaseOnImageEdit = 1;
  Activate(entityA);
  ModalCommandRunning = 1;
  EXPECT_EQ(jovhost::RunCommand(L"MOVE", false), RTNORM);
  EXPECT_FALSE(duringCommand);
  EXPECT_TRUE(Released());
}

TEST_F(HostEditTest, ErasingThroughTheHostReleasesWhenTheEntityCloses) {
  Activate(entityA);
  ASSERT_EQ(IsmCreatePickImage(1), 1);
  EXPECT_EQ(jovhost::RunCommand(L"ERASE", false), RTNORM);
  EXPECT_TRUE(duringCommand);
  EXPECT_TRUE(Released());
  EXPECT_TRUE(PickEntryId().isNull());
}

}  // namespace

}  // namespace image_active_image_test
