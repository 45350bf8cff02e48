// Save watching: which saves write the images, the SAVER object that stands in the drawing only
// while it is written, and the version "lastsave" reports.
#include <gtest/gtest.h>

#include "frame/image_record.h"
#include "frame/save_watch.h"
#include "frame/saver_object.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_save_watch_test {

namespace {

class SaveWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    previous_ = zcdbHostApplicationServices()->workingDatabase();
    zcdbHostApplicationServices()->setWorkingDatabase(&database_);
    noImageSave_ = CurrentImageRecord->noImageSave;
    CurrentImageRecord->noImageSave = 0;
    RegisterSaverClass();
    SaveWatchInstance = &watch_;
  }
  void TearDown() override {
    SaveWatchInstance = nullptr;
    CurrentImageRecord->noImageSave = noImageSave_;
    zcdbHostApplicationServices()->setWorkingDatabase(previous_);
  }
  bool HasSaver() {
    ZcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(database_.getNamedObjectsDictionary(dictionary, ZcDb::kForRead), Zcad::eOk);
    const bool has = dictionary->has(L"SAVER");
    dictionary->close();
    return has;
  }
  // Whether the images were saved: the save walk names the drawing-file format first.
  bool ImagesSaved() { return transcript_.take().find("Saving the drawing") != std::string::npos; }

  ZcDbDatabase database_{true};
  SaveWatch watch_;
  TranscriptCapture transcript_;

 private:
  ZcDbDatabase* previous_ = nullptr;
  int noImageSave_ = 0;
};

TEST_F(SaveWatchTest, SavesOtherThanAutomaticOnesWriteTheImagesAtTheirStart) {
  struct Case {
    const wchar_t* name;
    bool saved;
  };
  for (const Case& c : {Case{L"plan.json", true}, Case{L"auto.zs$", false}, Case{L"AUTO.Zs$", false},
                        Case{L"noextension", false}}) {
    watch_.beginSave(&database_, c.name);
    EXPECT_EQ(ImagesSaved(), c.saved) << c.name;
    EXPECT_TRUE(HasSaver()) << "every save stores the SAVER object: " << c.name;
    watch_.saveComplete(&database_, c.name);
    EXPECT_FALSE(HasSaver()) << c.name;
  }
  CurrentImageRecord->noImageSave = 1;
  watch_.beginSave(&database_, L"plan.json");
  EXPECT_FALSE(ImagesSaved()) << "configuration key 62";
  watch_.saveComplete(&database_, L"plan.json");
}

// Inside the save commands too the images are written as the save begins, before the drawing
// is, so the drawing written holds them as saved; the command's end writes nothing more.
TEST_F(SaveWatchTest, TheSaveCommandsWriteTheImagesAtTheSavesStart) {
  watch_.commandWillStart(L"SAVE");
  watch_.beginSave(&database_, L"plan.json");
  EXPECT_TRUE(ImagesSaved());
  watch_.saveComplete(&database_, L"plan.json");
  watch_.commandEnded(L"SAVE");
  EXPECT_FALSE(ImagesSaved());
  watch_.commandWillStart(L"LINE");
  watch_.commandEnded(L"LINE");
  EXPECT_FALSE(ImagesSaved());
}

TEST_F(SaveWatchTest, TheSaverTellsTheVersionThatWasWritten) {
  struct Filer : ZcDbDwgFiler {
    int dwgVersion() const override { return 27; }
  } filer;
  StoreSaverObject();
  ZcDbDictionary* dictionary = nullptr;
  ASSERT_EQ(database_.getNamedObjectsDictionary(dictionary, ZcDb::kForRead), Zcad::eOk);
  ZcDbObject* saver = nullptr;
  ASSERT_EQ(dictionary->getAt(L"SAVER", saver, ZcDb::kForRead), Zcad::eOk);
  dictionary->close();
  EXPECT_EQ(saver->dwgOutFields(&filer), Zcad::eOk);
  EXPECT_EQ(watch_.savedVersion, 27);
  saver->upgradeOpen();
  ZcDbObject* replacement = nullptr;
  ZcDbObjectId replacementId;
  bool exchange = false;
  EXPECT_EQ(saver->decomposeForSave(24, replacement, replacementId, exchange), Zcad::eOk);
  EXPECT_EQ(watch_.savedVersion, 24) << "an older format's target version";
  delete replacement;
  saver->close();
  EraseSaverObject();
  EXPECT_FALSE(HasSaver());
}

}  // namespace

}  // namespace frame_save_watch_test
