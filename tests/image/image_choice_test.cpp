/*
 * Tests of choosing one image entity from a drawing, by kind, from a list dialog or by a pick on
 * the screen. Dialog answers and picks are queued beforehand, IsmSelectImage or a pick function
 * uses them, and the transcript shows whether a list was offered. A sole candidate is taken at
 * once, several bring up the list, and a list closed without a row leads on to the pick. The row
 * filling behind the list and the splitting of file paths are tested on their own.
 */
#include "image/image_choice.h"

#include <cwchar>

#include "platform/companions/image_list_dialog.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "tests/image/image_fixtures.h"

namespace image_image_choice_test {

namespace {

// Writes a scripted pick as "#" and the entity's handle in hexadecimal. A 64-bit handle has at
// most 16 digits, so the text fits the buffer with room to spare.
std::wstring Pick(ZcDbObjectId entity) {
  wchar_t text[32];
  std::swprintf(text, 32, L"#%llX", static_cast<unsigned long long>(entity.handle()));
  return text;
}

class ImageChoiceTest : public ImageDrawingTest {
 protected:
  void TearDown() override {
    // Unused answers are reported before they are thrown away. One left over means that an
    // expected dialog never came up, and it would otherwise answer a dialog of the next test.
    EXPECT_TRUE(jovhost::PendingAnswers().empty()) << "every dialog answer was taken";
    jovhost::ClearAnswers();
    // The selection made beforehand is dropped too, since it would be taken in place of a pick.
    zcedSSSetFirst(nullptr, nullptr);
    ImageDrawingTest::TearDown();
  }

  // Runs the choice in the mode with the list's answer (none: no list may be offered).
  int Choose(int mode, const wchar_t* listAnswer, ZcDbObjectId& chosen,
             std::vector<std::wstring> picks = {}) {
    if (listAnswer != nullptr) jovhost::QueueAnswer("dialog", listAnswer);
    // The scripted picks last for this one choice, so unused ones do not reach the next call.
    jovhost::ScopedAnswers answers(std::move(picks));
    CIsmSelectObject select;
    select.mode = mode;
    const int result = IsmSelectImage(select);
    chosen = select.chosen;
    return result;
  }
};

TEST_F(ImageChoiceTest, ModesWithTwoBitonalImagesAndOneColourImage) {
  AttachThreeImages();
  struct Case {
    int mode;
    const wchar_t* listAnswer;
    int result;
    ZcDbObjectId expected;
    bool listShown;
  };
  // Bitonal has two candidates and needs the list, where "2" takes the second row. The other kind
  // has just the photo and shows no list. A row can also be named by its text, as "photo" does.
  // Mode 9 stands for a value outside the known modes and must choose nothing.
  const Case cases[] = {
      {CIsmSelectObject::kBitonal, L"2", 1, entityB, true},
      {CIsmSelectObject::kOther, nullptr, 1, entityPhoto, false},
      {CIsmSelectObject::kEither, L"photo", 1, entityPhoto, true},
      {CIsmSelectObject::kEmbedded, nullptr, 0, ZcDbObjectId(), false},
      {CIsmSelectObject::kBitonal, L"cancel", 0, ZcDbObjectId(), true},
      {9, nullptr, 0, ZcDbObjectId(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ZcDbObjectId chosen;
    EXPECT_EQ(Choose(c.mode, c.listAnswer, chosen), c.result);
    EXPECT_EQ(chosen, c.expected);
    // Taking the transcript empties it, so a list shown in one case is not counted for the next.
    EXPECT_EQ(transcript.take().find("[image list]") != std::string::npos, c.listShown);
  }
}

TEST_F(ImageChoiceTest, OneImageOfAKindIsTakenWithoutAsking) {
  planA = AttachDefinition(L"plan_a", ImageFixturePath("plan_a.tif"));
  photo = AttachDefinition(L"photo", ImageFixturePath("photo.png"));
  entityA = PlaceEntity(planA);
  entityPhoto = PlaceEntity(photo, 100, 0);
  ZcDbObjectId chosen;
  EXPECT_EQ(Choose(CIsmSelectObject::kBitonal, nullptr, chosen), 1);
  EXPECT_EQ(chosen, entityA);
  // Either kind: two candidates, so the list is offered.
  EXPECT_EQ(Choose(CIsmSelectObject::kEither, L"1", chosen), 1);
  EXPECT_EQ(chosen, entityA);
  EXPECT_NE(transcript.take().find("[image list]\n  1 plan_a | plan_a.tif | Y | "),
            std::string::npos);
}

TEST_F(ImageChoiceTest, EmbeddedImageIsChosenWithoutAsking) {
  AttachThreeImages();
  // An embedded image is told by the text "Embedded" in place of a file path, so no picture file
  // is needed here.
  const ZcDbObjectId embedded = PlaceEntity(AttachDefinition(L"inside", L"Embedded"), 300, 0);
  ZcDbObjectId chosen;
  EXPECT_EQ(Choose(CIsmSelectObject::kEmbedded, nullptr, chosen), 1);
  EXPECT_EQ(chosen, embedded);
}

TEST_F(ImageChoiceTest, ListClosedWithoutARowGoesOnToAPick) {
  AttachThreeImages();
  ZcDbObjectId chosen;
  // The colour image is not taken in the bitonal mode: the pick is asked again, silently.
  EXPECT_EQ(Choose(CIsmSelectObject::kBitonal, L"ok", chosen, {Pick(entityPhoto), Pick(entityB)}),
            1);
  EXPECT_EQ(chosen, entityB);
  // A pick cancelled ends the choice.
  EXPECT_EQ(Choose(CIsmSelectObject::kBitonal, L"ok", chosen, {L"^C"}), 0);
}

TEST_F(ImageChoiceTest, TakeAllAnswersWithoutChoosing) {
  AttachThreeImages();
  CIsmSelectObject select;
  select.mode = CIsmSelectObject::kEither;
  // With this set, the call reports success and fills in the counts, but asks nothing and leaves
  // the chosen entity null. Without a chosen entity there is no definition to look up either.
  select.takeAll = 1;
  EXPECT_EQ(IsmSelectImage(select), 1);
  EXPECT_TRUE(select.chosen.isNull());
  EXPECT_EQ(select.bitonalCount, 2);
  EXPECT_EQ(select.otherCount, 1);
  EXPECT_EQ(IsmSelectedImageDef(select), ZcDbObjectId());
  // The entity is filled in by hand to show that the definition is found from it alone.
  select.chosen = entityB;
  EXPECT_EQ(IsmSelectedImageDef(select), planB);
}

TEST_F(ImageChoiceTest, NoImageAtAll) {
  ZcDbObjectId chosen;
  EXPECT_EQ(Choose(CIsmSelectObject::kEither, nullptr, chosen), 0);
  EXPECT_EQ(transcript.take(), "\nThe drawing holds no usable image.");
}

TEST_F(ImageChoiceTest, ListRowsPerDefinitionOrPerEntity) {
  AttachThreeImages();
  // A second entity of plan_a makes the two ways of listing differ: one row per definition gives
  // two bitonal rows, one per entity gives three.
  const ZcDbObjectId secondA = PlaceEntity(planA, 0, 100);
  struct Case {
    int kind, allEntities;
    std::vector<std::wstring> keys;
  };
  // Kind 1 lists the bitonal images, 2 the others and 3 both. Kind 4 finds nothing among these
  // images, yet filling the list still succeeds.
  const Case cases[] = {
      {1, 0, {L"plan_a", L"plan_b"}},
      {1, 1, {L"plan_a", L"plan_a", L"plan_b"}},
      {2, 0, {L"photo"}},
      {3, 0, {L"plan_a", L"plan_b", L"photo"}},
      {4, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.allEntities);
    ImageListChoiceParams params{};
    params.kind = c.kind;
    params.allEntities = c.allEntities;
    CompanionListView list;
    ASSERT_EQ(IsmFillImageList(&params, &list), 1);
    ASSERT_EQ(params.rowCount, int(c.keys.size()));
    // The counts are asserted, not just expected, because the loop below uses the row number as an
    // index into the expected keys.
    ASSERT_EQ(list.itemCount(), int(c.keys.size()));
    for (int row = 0; row < list.itemCount(); ++row) EXPECT_EQ(list.itemText(row, 0), c.keys[row]);
  }
  ImageListChoiceParams params{};
  params.kind = 1;
  params.allEntities = 1;
  CompanionListView list;
  IsmFillImageList(&params, &list);
  EXPECT_EQ(list.itemText(0, 1), L"plan_a.tif");
  EXPECT_EQ(list.itemText(0, 2), L"Y");
  EXPECT_EQ(list.itemText(0, 3), ImageFixturePath("plan_a.tif"));
  EXPECT_EQ(list.itemText(0, 4), L"N");
  // Each of these rows carries its entity's stub pointer as item data, which tells apart two rows
  // that show the same name.
  EXPECT_EQ(list.itemData(0), reinterpret_cast<std::intptr_t>(entityA.stub()));
  EXPECT_EQ(list.itemData(1), reinterpret_cast<std::intptr_t>(secondA.stub()));
}

TEST_F(ImageChoiceTest, PreselectedImageIsTakenWhateverItsKind) {
  AttachThreeImages();
  zds_name photoName, set;
  ASSERT_EQ(zcdbGetZdsName(photoName, entityPhoto), Zcad::eOk);
  // Adding to no set makes a new one, which the test owns and has to free at the end.
  ASSERT_EQ(zcedSSAdd(photoName, nullptr, set), RTNORM);
  ASSERT_EQ(zcedSSSetFirst(set, nullptr), RTNORM);
  // No answers are queued, so success can come only from the selection made beforehand. The photo
  // is accepted even though kind 1 is asked for.
  jovhost::ScopedAnswers none({});
  ZcDbObjectId picked;
  EXPECT_EQ(PickImageEntityOfKind(picked, L"Bitonal image: ", 1), 1);
  EXPECT_EQ(picked, entityPhoto);
  // The id is emptied so that the second function cannot pass on the first one's result.
  picked = ZcDbObjectId();
  EXPECT_EQ(PickEntityOfClass(picked, L"Image: ", IsObjectOf<ZcDbRasterImage>), 1);
  EXPECT_EQ(picked, entityPhoto);
  zcedSSFree(set);
}

TEST_F(ImageChoiceTest, PickOfTheWrongKindIsAskedAgain) {
  AttachThreeImages();
  // The first pick has the wrong kind and the second the right one. Unlike the choice that starts
  // from the list, this function says why it asks again.
  jovhost::ScopedAnswers answers({Pick(entityPhoto), Pick(entityA)});
  ZcDbObjectId picked;
  EXPECT_EQ(PickImageEntityOfKind(picked, L"Bitonal image: ", 1), 1);
  EXPECT_EQ(picked, entityA);
  EXPECT_NE(transcript.take().find("\nThat is not an image of the kind asked for; pick again.\n"),
            std::string::npos);
}

// Both slash directions count as separators, even mixed in one path. A path ending in a separator
// gives an empty part, whereas a null path gives no value at all.
TEST(FileNamePartTest, LastComponentOfAPath) {
  struct Case {
    const wchar_t* path;
    const wchar_t* part;
  };
  const Case cases[] = {
      {L"c:\\scans\\plan.tif", L"plan.tif"}, {L"/home/u/plan.tif", L"plan.tif"},
      {L"a/b\\c.tif", L"c.tif"},             {L"plan.tif", L"plan.tif"},
      {L"folder\\", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNamePart(c.path).value(), c.part) << c.path;
  EXPECT_FALSE(FileNamePart(nullptr).has_value());
}

}  // namespace

}  // namespace image_image_choice_test
