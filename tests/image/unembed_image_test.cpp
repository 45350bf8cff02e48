// Embedded images written to files of their own and attached in their place. The drawings the
// host stand-in reads hold no embedded image, so the commands are checked for their refusals
// and the writing, attaching and placing steps on a definition with a picture in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <iterator>
#include <vector>

#include "frame/command_functions.h"
#include "frame/image_record.h"

#include "image/definition_entities.h"
#include "image/definition_services.h"
#include "image/unembed_image.h"
#include "platform/host/editor/script_answers.h"
#include "tests/image/saved_image_fixtures.h"

namespace image_unembed_image_test {

namespace {

// Checks that an embedded picture can be written to a file and that the file's definition then
// takes the place of the embedded one. A definition named "Embedded" stands for the embedded
// image. The write comes first and leaves the file's name behind, and the replacement relies on
// it, erasing the old definition and placing new entities. In the refusals and failed writes the
// definition must survive, which two of the tests prove by opening it again.
class UnembedTest : public SavedImageTest {
 protected:
  ZcGePoint3d Origin(ZcDbObjectId entity) {
    ZcGePoint3d origin;
    EXPECT_EQ(IsmEntityOrigin(entity, origin), 1);
    return origin;
  }
};

TEST_F(UnembedTest, CommandsWithoutEmbeddedImagesSayNothingCanBeWritten) {
  AttachThreeImages();
  EXPECT_EQ(CmdJUNEMBED(), 0);
  EXPECT_NE(transcript.take().find("No embedded image that can be written to a file."),
            std::string::npos);
  EXPECT_EQ(CmdJUNEMBEDALL(), 0);
  // Taken once into a variable, because taking empties the transcript and two texts are looked for
  // in it.
  const std::string printed = transcript.take();
  EXPECT_NE(printed.find("No embedded image that can be written to a file.\n"), std::string::npos);
  EXPECT_NE(printed.find("An image outside model space is skipped.\n"), std::string::npos);
}

TEST_F(UnembedTest, TheWrittenFileReplacesTheDefinitionForEveryListedEntity) {
  SKIP_WITHOUT_TOOLS("tifftopnm");
  const ZcDbObjectId picture = AttachDefinition(L"Embedded", L"Embedded");
  const ZcDbObjectId first = PlaceEntity(picture, 10, 20);
  const ZcDbObjectId second = PlaceEntity(picture, 300, 40);
  ZcDbObjectIdArray entities(0, 8);
  entities.append(first);
  entities.append(second);
  // Read now, because the replacement erases this definition.
  const std::string expected = BitsOfDefinition(picture);
  ASSERT_EQ(IsmWriteEmbeddedImage(WidePath("written.tif").c_str(), picture, 0), 1);
  // IsmUnembedImage is given no file name, so the name kept by the last write is what links the
  // two calls.
  EXPECT_EQ(std::wstring(LastWrittenImageFile()), WidePath("written.tif"));
  ASSERT_EQ(IsmUnembedImage(entities, picture, 0), 1);

  ZcDbObject* old = nullptr;
  EXPECT_NE(zcdbOpenObject(old, picture, ZcDb::kForRead), Zcad::eOk) << "the old definition is erased";
  // Two new entities of the file's definition, where the listed ones were.
  ZcDbObjectIdArray made(0, 8);
  int outside = 0;
  ZcDbObjectId last;
  // The new definition's id is not handed back, so it is reached through the newest entity in the
  // drawing.
  ASSERT_EQ(GetLastEntityId(last), Zcad::eOk);
  ZcDbObjectId definition;
  ASSERT_EQ(IsmDefOfImageEntity(last, definition), 1);
  ASSERT_EQ(IsmCollectDefEntities(definition, made, outside), 2);
  ASSERT_EQ(made.length(), 2);
  std::vector<double> xs;
  for (int i = 0; i < made.length(); ++i) xs.push_back(Origin(made[i]).x);
  // Sorted so that the order in which the entities are collected does not matter; 10 and 300 are
  // the x values given to PlaceEntity above.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{10, 300}));
  EXPECT_EQ(BitsOfDefinition(definition), expected);
  EXPECT_EQ(BitsOfFile("tifftopnm", Path("written.tif")), expected);
}

TEST_F(UnembedTest, AnImageOutsideModelSpaceIsLeftAsItWas) {
  const ZcDbObjectId picture = AttachDefinition(L"Embedded", L"Embedded");
  PlaceEntity(picture);
  // The last argument puts this entity outside model space. One such entity is enough to keep the
  // whole definition from being replaced, although the other one lies in model space.
  PlaceEntity(picture, 0, 0, L"0", true);
  EXPECT_EQ(IsmUnembedDefEntities(picture, 0), 0);
  EXPECT_NE(transcript.take().find("An image outside model space is skipped."), std::string::npos);
  ZcDbObject* still = nullptr;
  ASSERT_EQ(zcdbOpenObject(still, picture, ZcDb::kForRead), Zcad::eOk);
  still->close();
}

TEST_F(UnembedTest, AnImageThatCannotBeWrittenStaysEmbeddedAndFailsTheCommand) {
  // A bitonal picture has no JPEG form: the write of the only embedded image fails.
  const ZcDbObjectId picture = AttachDefinition(L"Embedded", L"Embedded");
  PlaceEntity(picture);
  // This record is shared beyond the test, so its extension is saved here and put back right after
  // the command.
  ImageRecord* record = CurrentImageRecord;
  wchar_t extension[std::size(record->outputExtension)];
  std::wcscpy(extension, record->outputExtension);
  std::wcscpy(record->outputExtension, L".jpg");
  // Copied into a string, because the setenv below may invalidate the pointer getenv returns. An
  // empty text stands for a variable that was not set, which is then removed again.
  const std::string documents = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
  setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
  // An EXPECT and not an ASSERT, so that the extension and the environment are restored even when
  // this check fails.
  EXPECT_EQ(ModalCommand<CmdJUNEMBEDALL>(), RTERROR);
  std::wcscpy(record->outputExtension, extension);
  if (documents.empty()) unsetenv("XDG_DOCUMENTS_DIR"); else setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
  EXPECT_NE(transcript.take().find("could not be saved"), std::string::npos);
  ZcDbObject* still = nullptr;
  ASSERT_EQ(zcdbOpenObject(still, picture, ZcDb::kForRead), Zcad::eOk) << "the definition stays";
  still->close();
}

TEST_F(UnembedTest, AFailedWriteKeepsTheDefinition) {
  const ZcDbObjectId picture = AttachDefinition(L"Embedded", L"Embedded");
  // A null name and a folder that does not exist both answer 0; the last argument 0 means no
  // dialog is shown.
  EXPECT_EQ(IsmWriteEmbeddedImage(nullptr, picture, 0), 0);
  EXPECT_EQ(IsmWriteEmbeddedImage(WidePath("no/such/folder/x.tif").c_str(), picture, 0), 0);
  EXPECT_NE(transcript.take().find("could not be saved"), std::string::npos);
  jovhost::QueueAnswer("filedialog", L"cancel");
  // With 1 the name is asked for first, and cancelling the dialog must leave no file under the
  // proposed name.
  EXPECT_EQ(IsmWriteEmbeddedImage(WidePath("asked.tif").c_str(), picture, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("asked.tif")));
}

}  // namespace

}  // namespace image_unembed_image_test
