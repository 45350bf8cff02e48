// Removing image definitions from the drawing, by id, by key and with the command JDETACH.
#include <gtest/gtest.h>

#include "frame/image_slots.h"
#include "image/detach_command.h"
#include "image/detach_image.h"
#include "platform/host/editor/script_answers.h"
#include "tests/image/saved_image_fixtures.h"

namespace image_detach_image_test {

namespace {

class DetachTest : public ImageDrawingTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(jovhost::PendingAnswers().empty()) << "every answer was taken";
    jovhost::ClearAnswers();
    ImageDrawingTest::TearDown();
  }

  bool InDictionary(const wchar_t* key) {
    ZcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(zcdbOpenObject(dictionary, ZcDbRasterImageDef::imageDictionary(database()), ZcDb::kForRead),
              Zcad::eOk);
    ZcDbObjectId id;
    const bool found = dictionary->getAt(key, id) == Zcad::eOk;
    dictionary->close();
    return found;
  }

  bool Erased(ZcDbObjectId id) {
    ZcDbObject* object = nullptr;
    if (zcdbOpenObject(object, id, ZcDb::kForRead, true) != Zcad::eOk) return true;
    const bool erased = object->isErased();
    object->close();
    return erased;
  }
};

TEST_F(DetachTest, ByIdAndByKeyTheDefinitionLeavesTheDictionaryErased) {
  AttachThreeImages();
  EXPECT_EQ(IsmDetachImageDef(planA), 1);
  EXPECT_FALSE(InDictionary(L"plan_a"));
  EXPECT_TRUE(Erased(planA));
  EXPECT_EQ(IsmRemoveImageDefByName(L"plan_b"), 1);
  EXPECT_FALSE(InDictionary(L"plan_b"));
  EXPECT_TRUE(Erased(planB));
  EXPECT_TRUE(InDictionary(L"photo"));
  transcript.take();
  // Gone already, or never there: reported, nothing else changes.
  EXPECT_EQ(IsmDetachImageDef(planA), 0);
  EXPECT_EQ(IsmRemoveImageDefByName(L"nothing"), 0);
  EXPECT_FALSE(transcript.take().empty());
  EXPECT_TRUE(InDictionary(L"photo"));
}

TEST_F(DetachTest, TheActiveImageIsReleasedBeforeItsDefinitionGoes) {
  AttachThreeImages();
  ASSERT_EQ(IsmSetActiveImage(entityA), 1);
  ASSERT_EQ(GetIsmState().imageDefId(), planA);
  jovhost::QueueAnswer("dialog", L"plan_a");
  EXPECT_EQ(CmdJDETACH(), 1);
  EXPECT_TRUE(GetIsmState().imageDefId().isNull());
  EXPECT_EQ(AnyImageOpen(), 0);
  EXPECT_FALSE(InDictionary(L"plan_a"));
  // Another image: the active one stays.
  ASSERT_EQ(IsmSetActiveImage(entityB), 1);
  jovhost::QueueAnswer("dialog", L"photo");
  EXPECT_EQ(CmdJDETACH(), 1);
  EXPECT_EQ(GetIsmState().imageDefId(), planB);
  EXPECT_TRUE(InDictionary(L"plan_b"));
  EXPECT_FALSE(InDictionary(L"photo"));
}

TEST_F(DetachTest, CancellingTheChoiceDetachesNothing) {
  AttachThreeImages();
  jovhost::QueueAnswer("dialog", L"cancel");
  EXPECT_EQ(CmdJDETACH(), 0);
  EXPECT_TRUE(InDictionary(L"plan_a") && InDictionary(L"plan_b") && InDictionary(L"photo"));
}

}  // namespace

namespace {

class DetachModifiedTest : public SavedImageTest {};

TEST_F(DetachModifiedTest, AModifiedImageIsWrittenFirstWhenTheUserSaysSo) {
  SKIP_WITHOUT_TOOLS("tifftopnm");
  const ZcDbObjectId plan = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  PlaceEntity(plan);
  Edit(plan);
  const std::string edited = BitsOfDefinition(plan);
  // Yes, then the file dialog cancelled: nothing is written and the image stays.
  jovhost::QueueAnswer("msgbox", L"yes");
  jovhost::QueueAnswer("filedialog", L"cancel");
  EXPECT_EQ(CmdJDETACH(), 0);
  ZcDbObject* still = nullptr;
  ASSERT_EQ(zcdbOpenObject(still, plan, ZcDb::kForRead), Zcad::eOk);
  still->close();
  // Yes with a file: the edited picture is in it, and the definition is gone.
  jovhost::QueueAnswer("msgbox", L"yes");
  jovhost::QueueAnswer("filedialog", WidePath("kept.tif"));
  EXPECT_EQ(CmdJDETACH(), 1);
  EXPECT_EQ(BitsOfFile("tifftopnm", Path("kept.tif")), edited);
  EXPECT_NE(zcdbOpenObject(still, plan, ZcDb::kForRead), Zcad::eOk);
  jovhost::ClearAnswers();
}

}  // namespace

}  // namespace image_detach_image_test
