// Modified images written back at a drawing save and, after asking, at a document close; the
// missing-file report; the definition that JSAVE writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/database_utilities.h"
#include "frame/image_record.h"
#include "frame/save_watch.h"
#include "image/definition_services.h"
#include "image/ism_state.h"
#include "image/modified_image_save.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "tests/image/saved_image_fixtures.h"

namespace image_modified_image_save_test {

namespace {

class ModifiedImageSaveTest : public SavedImageTest {
 protected:
  void SetUp() override {
    SavedImageTest::SetUp();
    planA = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
    planB = AttachDefinition(L"plan_b", WidePath("plan_b.tif"));
    entityA = PlaceEntity(planA);
    entityB = PlaceEntity(planB, 100, 0);
    beforeA = FileBytes(Path("plan_a.tif"));
    beforeB = FileBytes(Path("plan_b.tif"));
    jovhost::ClearAnswers();
    // Messages from attaching the images are dropped, so a test reads only what its own calls
    // said.
    transcript.take();
  }
  void TearDown() override {
    jovhost::ClearAnswers();
    SavedImageTest::TearDown();
  }
  bool Modified(ZcDbObjectId definition) {
    int modified = 0;
    // The answer of the call is not looked at: if it fails without setting the value, the
    // definition counts as not modified.
    IsmDefIsModified(definition, modified);
    return modified != 0;
  }
  std::string beforeA, beforeB;
};

// The walk covers definitions that have entities. It writes the modified ones, names the
// unmodified ones in the transcript, and passes over the rest without a word.
TEST_F(ModifiedImageSaveTest, ADrawingSaveWritesEveryModifiedImageInUse) {
  SKIP_WITHOUT_TOOLS("tifftopnm", "pngtopnm", "tiffinfo");
  const ZcDbObjectId photo = AttachDefinition(L"photo", WidePath("photo.png"));
  PlaceEntity(photo, 200, 0);
  // This definition shares plan_b.tif with planB but has no entity. It is edited too, so only the
  // missing entity can explain why it stays unsaved.
  const ZcDbObjectId unused = AttachDefinition(L"unused", WidePath("plan_b.tif"));
  Edit(planB);
  Edit(photo);
  Edit(unused);
  const std::string editedB = BitsOfDefinition(planB);
  const std::string photoBefore = FileBytes(Path("photo.png"));
  // The setting belongs to the whole program, so it is put back right after the save.
  const int configured = CurrentImageRecord->tiffCompression;
  CurrentImageRecord->tiffCompression = 2;
  EXPECT_EQ(IsmSaveModifiedImages(), 1);
  CurrentImageRecord->tiffCompression = configured;
  const std::string text = transcript.take();
  EXPECT_EQ(FileBytes(Path("plan_a.tif")), beforeA);
  EXPECT_NE(FileBytes(Path("plan_b.tif")), beforeB);
  EXPECT_EQ(BitsOfFile("tifftopnm", Path("plan_b.tif")), editedB);
  EXPECT_FALSE(Modified(planB));
  EXPECT_FALSE(Modified(photo)) << "a changed colour image is written in its own format";
  EXPECT_NE(FileBytes(Path("photo.png")), photoBefore);
  // P6 opens a binary colour pixmap, so the saved photo is still a colour image and was not
  // reduced to bitonal.
  EXPECT_EQ(CommandOutput("pngtopnm '" + Path("photo.png") + "' 2>/dev/null | head -c 2"), "P6");
  EXPECT_TRUE(Modified(unused)) << "a definition without entities is passed over";
  EXPECT_NE(text.find("Image " + Path("plan_a.tif") + " is not modified."), std::string::npos) << text;
  EXPECT_NE(text.find("Image saved to " + Path("photo.png")), std::string::npos) << text;
  EXPECT_NE(text.find("Image saved to " + Path("plan_b.tif")), std::string::npos) << text;
  EXPECT_EQ(text.find("unused"), std::string::npos) << text;
  // The configured TIFF compression 2 writes G4 strips.
  EXPECT_NE(CommandOutput("tiffinfo '" + Path("plan_b.tif") + "'").find("CCITT Group 4"), std::string::npos);
}

TEST_F(ModifiedImageSaveTest, AFailedSaveIsReportedTheWalkGoesOnAndTheFileStays) {
  Edit(planA);
  Edit(planB);
  // Every temporary name beside plan_a is taken: its save fails, plan_b's still happens.
  for (int n = 1; n <= 9998; ++n) std::ofstream(Path("jov" + std::to_string(n) + ".tif"));
  // One failure makes the answer 0 for the whole walk, yet plan_b is still tried, as its own
  // message below shows.
  EXPECT_EQ(IsmSaveModifiedImages(), 0);
  const std::string text = transcript.take();
  EXPECT_EQ(FileBytes(Path("plan_a.tif")), beforeA);
  EXPECT_EQ(FileBytes(Path("plan_b.tif")), beforeB) << "the same folder, so no name either";
  EXPECT_NE(text.find("could not be saved to " + Path("plan_a.tif")), std::string::npos) << text;
  EXPECT_NE(text.find("could not be saved to " + Path("plan_b.tif")), std::string::npos) << text;
  // A failed save keeps the modified mark, so the edit can still be saved later.
  EXPECT_TRUE(Modified(planA));
}

// A drawing save writes the images before the drawing: they take their files' places only when
// the drawing was written, so a save that fails loses neither the files nor the edits.
TEST_F(ModifiedImageSaveTest, ImagesReplaceTheirFilesOnlyWhenTheDrawingSaveCompletes) {
  SKIP_WITHOUT_TOOLS("tifftopnm");
  const int noImageSave = CurrentImageRecord->noImageSave;
  // The setting is set to 0 so that the watch stages images whatever was configured, and the old
  // value is put back at the end.
  CurrentImageRecord->noImageSave = 0;
  SaveWatch watch;
  // Counts the temporary files waiting in the folder; rfind with position 0 matches only names
  // that start with jov.
  auto leftovers = [this] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind("jov", 0) == 0) ++count;
    return count;
  };
  Edit(planA);
  const std::string editedA = BitsOfDefinition(planA);
  // The second round shows that an aborted save leaves nothing behind that would stop the next one
  // from staging the same image.
  for (int round = 0; round < 2; ++round) {
    watch.beginSave(WorkingDatabase(), L"plan.json");
    EXPECT_EQ(FileBytes(Path("plan_a.tif")), beforeA) << "nothing replaced before the drawing is written";
    EXPECT_EQ(leftovers(), 1) << "plan_a waits beside its file; plan_b is not modified";
    watch.abortSave(WorkingDatabase());
    EXPECT_EQ(FileBytes(Path("plan_a.tif")), beforeA);
    EXPECT_EQ(leftovers(), 0);
    EXPECT_TRUE(Modified(planA)) << "the edits stay to be saved again";
  }
  // A new save drops what an earlier one staged without an answer.
  watch.beginSave(WorkingDatabase(), L"plan.json");
  watch.beginSave(WorkingDatabase(), L"plan.json");
  // One file and not two: the second beginSave removed what the first had staged.
  EXPECT_EQ(leftovers(), 1);
  transcript.take();
  watch.saveComplete(WorkingDatabase(), L"plan.json");
  EXPECT_EQ(leftovers(), 0);
  EXPECT_EQ(FileBytes(Path("plan_b.tif")), beforeB);
  EXPECT_EQ(BitsOfFile("tifftopnm", Path("plan_a.tif")), editedA);
  EXPECT_FALSE(Modified(planA));
  EXPECT_EQ(BitsOfDefinition(planA), editedA) << "the definition reads its replaced file";
  EXPECT_NE(transcript.take().find("Image saved to " + Path("plan_a.tif")), std::string::npos);
  std::wstring fileName;
  // The definition must still name plan_a.tif and not the temporary file that its pixels were
  // written to.
  ASSERT_EQ(IsmEntityFileName(entityA, fileName), 1);
  EXPECT_EQ(fileName, WidePath("plan_a.tif"));
  CurrentImageRecord->noImageSave = noImageSave;
}

TEST(ModifiedImageSaveEmpty, ADrawingWithoutImagesSavesNothing) {
  InstallShippedPrompts();
  TranscriptCapture transcript;
  // The empty database is local, so the previous working database is set again before this one is
  // destroyed.
  ZcDbDatabase database(true);
  ZcDbDatabase* previous = zcdbHostApplicationServices()->workingDatabase();
  zcdbHostApplicationServices()->setWorkingDatabase(&database);
  // Without an image dictionary, and with an empty one, the answer is 0 because nothing was there
  // to save.
  EXPECT_EQ(IsmSaveModifiedImages(), 0) << "no image dictionary";
  ZcDbObjectId dictionary;
  ASSERT_EQ(ZcDbRasterImageDef::createImageDictionary(&database, dictionary), Zcad::eOk);
  EXPECT_EQ(IsmSaveModifiedImages(), 0);
  EXPECT_NE(transcript.take().find("The drawing holds no images."), std::string::npos);
  EXPECT_EQ(IsmSaveImagesOnClose(1), 0);
  zcdbHostApplicationServices()->setWorkingDatabase(previous);
}

TEST_F(ModifiedImageSaveTest, AClosingDocumentAsksForEachModifiedImage) {
  struct Case {
    std::vector<std::wstring> answers;  // message box answers, in order
    bool savedA, savedB;
  };
  // The cancel case queues one answer only, since no question about plan_b may follow.
  const Case cases[] = {
      {{L"yes", L"yes"}, true, true},
      {{L"no", L"yes"}, false, true},
      {{L"yes", L"no"}, true, false},
      {{L"cancel"}, false, false},  // nothing after a cancel is saved
  };
  for (const Case& c : cases) {
    // An earlier case may have written the files, so both are put back for the comparison with
    // beforeA and beforeB to hold in each case.
    std::filesystem::copy_file(std::string(JOV_TEST_DATA_DIR) + "/image/plan_a.tif", Path("plan_a.tif"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::string(JOV_TEST_DATA_DIR) + "/image/plan_b.tif", Path("plan_b.tif"),
                               std::filesystem::copy_options::overwrite_existing);
    // The files put back are read again: a save never writes over a file changed since it was read.
    for (const ZcDbObjectId definition : {planA, planB}) {
      ZcDbRasterImageDef* def = nullptr;
      ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForWrite), Zcad::eOk);
      def->unload();
      def->load();
      def->close();
    }
    Edit(planA);
    Edit(planB);
    for (const auto& answer : c.answers) jovhost::QueueAnswer("msgbox", answer);
    // Declining or cancelling is not a failure: the answer is 1 in all four cases.
    EXPECT_EQ(IsmSaveImagesOnClose(1), 1);
    // An empty queue shows that each queued answer was used, so the walk did not stop too early.
    EXPECT_TRUE(jovhost::PendingAnswers().empty());
    EXPECT_EQ(FileBytes(Path("plan_a.tif")) != beforeA, c.savedA) << c.answers.front();
    EXPECT_EQ(FileBytes(Path("plan_b.tif")) != beforeB, c.savedB) << c.answers.front();
    // An image that was not saved keeps its modified mark, and a saved one loses it.
    EXPECT_EQ(Modified(planA), !c.savedA);
    EXPECT_EQ(Modified(planB), !c.savedB);
  }
  EXPECT_NE(transcript.take().find("Save the changes of image " + Path("plan_a.tif") + "?"), std::string::npos);
}

TEST_F(ModifiedImageSaveTest, WithoutMessageBoxesTheCloseQuestionComesOnTheCommandLine) {
  Edit(planA);
  Edit(planB);
  {
    // Enter saves the first; Escape stops before the second.
    jovhost::ScopedAnswers answers({L"", L"^C"});
    // Escape ends the walk without an error, so the answer is 1 although plan_b was not saved.
    EXPECT_EQ(IsmSaveImagesOnClose(0), 1);
  }
  EXPECT_NE(FileBytes(Path("plan_a.tif")), beforeA);
  EXPECT_EQ(FileBytes(Path("plan_b.tif")), beforeB);
  EXPECT_TRUE(Modified(planB));
  {
    // plan_a was saved above and is no longer modified, so only plan_b is asked about and one
    // answer is enough.
    jovhost::ScopedAnswers answers({L"No"});
    EXPECT_EQ(IsmSaveImagesOnClose(0), 1);
  }
  EXPECT_TRUE(Modified(planB));
  EXPECT_NE(transcript.take().find("Save the changes of image " + Path("plan_b.tif")), std::string::npos);
}

// Unlike the walk at a drawing save, which goes on after a failure, the walk at close stops at the
// first image that cannot be written.
TEST_F(ModifiedImageSaveTest, AFailedSaveAtCloseEndsTheWalk) {
  Edit(planA);
  Edit(planB);
  for (int n = 1; n <= 9998; ++n) std::ofstream(Path("jov" + std::to_string(n) + ".tif"));
  // Two answers are queued and only the first should be used; the one left over proves that the
  // second question was never asked.
  jovhost::QueueAnswer("msgbox", L"yes");
  jovhost::QueueAnswer("msgbox", L"yes");
  EXPECT_EQ(IsmSaveImagesOnClose(1), 0);
  EXPECT_EQ(jovhost::PendingAnswers().size(), 1u) << "plan_b was not asked about";
  EXPECT_EQ(FileBytes(Path("plan_a.tif")), beforeA);
}

TEST_F(ModifiedImageSaveTest, MissingOrReadOnlyImageFilesAreReportedOnce) {
  // With both files in place the check answers 1 and says nothing about missing files.
  EXPECT_EQ(IsmCheckMissingImageFiles(), 1);
  EXPECT_EQ(transcript.take().find("missing"), std::string::npos);
  std::filesystem::remove(Path("plan_a.tif"));
  std::filesystem::remove(Path("plan_b.tif"));
  IsmCheckMissingImageFiles();
  const std::string text = transcript.take();
  const std::string report = "Some image files of this drawing are missing or cannot be written.";
  ASSERT_NE(text.find(report), std::string::npos);
  // The first and the last place of the report are the same, so it appears exactly once although
  // two files are gone.
  EXPECT_EQ(text.find(report), text.rfind(report)) << "one report for both";
}

TEST_F(ModifiedImageSaveTest, TheSavingDefinitionsOrganisationChoosesTheDialog) {
  // Both start at -1, a value that the later checks do not accept, so the call must really set
  // them.
  int bitonal = -1, other = -1;
  EXPECT_EQ(IsmSavingDefOrganization(bitonal, other), 0);
  EXPECT_EQ(IsmWriteSavingDef(1, WidePath("x.tif").c_str(), 1), 0) << "no definition being saved";
  // The definition being saved is shared state and not an argument: it has to be set before these
  // calls, and the fixture's set-up clears it for each test.
  GetIsmState().setSaveDefId(planA);
  EXPECT_EQ(IsmSavingDefOrganization(bitonal, other), 1);
  EXPECT_EQ(bitonal, 1);
  EXPECT_EQ(other, 0);
  const ZcDbObjectId photo = AttachDefinition(L"photo", WidePath("photo.png"));
  GetIsmState().setSaveDefId(photo);
  EXPECT_EQ(IsmSavingDefOrganization(bitonal, other), 1);
  EXPECT_EQ(bitonal + other, 0) << "a colour image is neither";
}

TEST_F(ModifiedImageSaveTest, SaveVariantsWriteTheDefinitionUnderTheGivenOrCalsName) {
  const std::wstring target = WidePath("copy.tif");
  // With no definition chosen the save fails before anything is written, but the user is still
  // told which file was meant.
  EXPECT_EQ(IsmSaveSavingDefAs(0, target.c_str(), L".ignored"), 0) << "no definition being saved";
  EXPECT_NE(transcript.take().find("copy.tif"), std::string::npos) << "the failure names the file";
  GetIsmState().setSaveDefId(planB);
  // The target already ends in .tif, so the extension given beside it is not used and the file is
  // copy.tif.
  ASSERT_EQ(IsmSaveSavingDefAs(1, target.c_str(), L".ignored"), 1);
  EXPECT_EQ(FileBytes(Path("plan_b.tif")), beforeB) << "the original file is not touched";
  EXPECT_FALSE(FileBytes(Path("copy.tif")).empty());

  // The imaging library writes no CALS file: nothing is written under that name, and the
  // definition keeps its own file.
  transcript.take();
  // The target name comes from the entity's own file with the extension replaced: plan_a.tif gives
  // plan_a.cg4.
  EXPECT_EQ(IsmSaveAsCals(entityA), 0);
  EXPECT_NE(transcript.take().find("cannot be saved as " + Path("plan_a.cg4")), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Path("plan_a.cg4")));
  std::wstring fileName;
  ASSERT_EQ(IsmEntityFileName(entityA, fileName), 1);
  EXPECT_EQ(fileName, WidePath("plan_a.tif"));
  // A null entity id is answered with 0.
  EXPECT_EQ(IsmSaveAsCals(ZcDbObjectId()), 0);
}

TEST_F(ModifiedImageSaveTest, AFolderIsNoNameToSaveUnder) {
  // The folder has an image-like name, so the extension alone cannot rule it out as a target.
  std::filesystem::create_directory(Path("adir.tif"));
  Edit(planB);
  GetIsmState().setSaveDefId(planB);
  EXPECT_EQ(IsmSaveSavingDefAs(0, WidePath("adir.tif").c_str(), L".tif"), 0);
  const std::string said = transcript.take();
  EXPECT_NE(said.find(Path("adir.tif") + " is a folder: an image cannot be saved under its name."), std::string::npos)
      << said;
  // adir.tif itself is on the list of expected names, so an empty answer means that no temporary
  // file stayed beside it.
  EXPECT_EQ(StrayFiles({"plan_a.tif", "plan_b.tif", "photo.png", "adir.tif"}), std::vector<std::string>{});
  // Nothing may have been moved into the folder either, as could happen if it were taken for a
  // destination.
  EXPECT_TRUE(std::filesystem::is_empty(Path("adir.tif")));
  std::wstring fileName;
  ASSERT_EQ(IsmEntityFileName(entityB, fileName), 1);
  EXPECT_EQ(fileName, WidePath("plan_b.tif"));
  // After the refusal the definition keeps its old file and its edit, so it can still be saved
  // under another name.
  EXPECT_TRUE(Modified(planB));
}

}  // namespace

}  // namespace image_modified_image_save_test
