// Exceptions inside the image saves: one thrown at every step of the walks that write modified
// images (the drawing save, the document close, the TIFF copies for a PDF). Each must answer
// failure, say why, leave no file of its own behind, and keep every image loaded with its edits:
// still marked modified unless its file was wholly replaced by them. A save never unloads or
// reloads the image, so the definition's own unload and load cannot fail it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "image/definition_services.h"
#include "image/modified_image_save.h"
#include "image/pdf_builder.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "tests/image/saved_image_fixtures.h"

namespace image_save_faults_test {

namespace {

// The transcript, throwing once, at its write number `at` (counted from 0), as any step that
// prints would when it fails.
class ThrowingTranscript : public jovhost::TranscriptSink {
 public:
  ThrowingTranscript(TranscriptCapture& capture, int at) : capture_(capture), at_(at) {
    jovhost::SetTranscriptSink(this);
  }
  ~ThrowingTranscript() override { jovhost::SetTranscriptSink(&capture_); }
  void write(const std::string& utf8) override {
    if (writes_++ == at_) throw std::runtime_error("the transcript failed");
    capture_.write(utf8);
  }
  bool thrown() const { return writes_ > at_; }

 private:
  TranscriptCapture& capture_;
  int at_;
  int writes_ = 0;
};

// Which of a definition's own steps throws, once, when armed.
struct DefinitionFault {
  bool unload = false;
  bool load = false;
};
DefinitionFault armed;

// A definition whose unload or load fails with an exception, as a failing host would.
class FaultyImageDef : public ZcDbRasterImageDef {
 public:
  Zcad::ErrorStatus load(bool modifyDatabase) override {
    if (std::exchange(armed.load, false)) throw std::runtime_error("the image cannot be loaded");
    return ZcDbRasterImageDef::load(modifyDatabase);
  }
  Zcad::ErrorStatus unload(bool modifyDatabase) override {
    if (std::exchange(armed.unload, false)) throw std::runtime_error("the image cannot be unloaded");
    return ZcDbRasterImageDef::unload(modifyDatabase);
  }
};

class SaveFaultsTest : public SavedImageTest {
 protected:
  void SetUp() override {
    SavedImageTest::SetUp();
    std::filesystem::create_directories(Path("state"));
    state = std::make_unique<StateFolderSetting>(Path("state"));
    planA = AttachDefinition(L"plan_a", WidePath("plan_a.tif"), new FaultyImageDef());
    planB = AttachDefinition(L"plan_b", WidePath("plan_b.tif"));
    PlaceEntity(planA);
    PlaceEntity(planB, 100, 0);
    beforeA = FileBytes(Path("plan_a.tif"));
    beforeB = FileBytes(Path("plan_b.tif"));
    Edit(planA);
    Edit(planB);
    editedA = BitsOfDefinition(planA);
    editedB = BitsOfDefinition(planB);
    jovhost::ClearAnswers();
    transcript.take();
  }
  void TearDown() override {
    armed = DefinitionFault{};
    jovhost::ClearAnswers();
    state.reset();
    SavedImageTest::TearDown();
  }
  void Renew() {
    TearDown();
    SetUp();
  }

  // The image is loaded with its edits under its own file's name; it is marked modified exactly
  // when its file still holds what it held before (a file is never half replaced).
  void ExpectKept(ZcDbObjectId definition, const std::string& name, const std::string& before,
                  const std::string& edited, const std::string& context) {
    int modified = 0;
    IsmDefIsModified(definition, modified);
    ZcDbRasterImageDef* def = nullptr;
    ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(def->isLoaded()) << context;
    EXPECT_EQ(std::wstring(def->activeFileName()), WidePath(name)) << context;
    def->close();
    EXPECT_EQ(BitsOfDefinition(definition), edited) << context;
    const std::string now = FileBytes(Path(name));
    EXPECT_EQ(modified == 1, now == before) << context << ": " << name << (modified ? " marked" : " not marked")
                                          << " modified";
  }
  void ExpectBothKept(const std::string& context) {
    ExpectKept(planA, "plan_a.tif", beforeA, editedA, context);
    ExpectKept(planB, "plan_b.tif", beforeB, editedB, context);
    EXPECT_EQ(StrayFiles({"plan_a.tif", "plan_b.tif", "photo.png", "state"}), std::vector<std::string>{})
        << context;
    EXPECT_TRUE(std::filesystem::is_empty(Path("state"))) << context;
  }

  std::string beforeA, beforeB, editedA, editedB;
  std::unique_ptr<StateFolderSetting> state;
};

// Every step of each walk throws in turn, until a run passes them all.
TEST_F(SaveFaultsTest, AnExceptionAtAnyStepOfASaveWalkIsAFailureThatLosesNothing) {
  struct Walk {
    const char* name;
    int (*run)();
  } walks[] = {
      {"drawing save", [] { return IsmSaveModifiedImages(); }},
      {"document close", [] {
         jovhost::QueueAnswer("msgbox", L"yes");
         jovhost::QueueAnswer("msgbox", L"yes");
         return IsmSaveImagesOnClose(1);
       }},
  };
  for (const Walk& walk : walks) {
    for (int step = 0;; ++step) {
      const std::string context = std::string(walk.name) + ", write " + std::to_string(step);
      int answer = 0;
      bool thrown = false;
      {
        ThrowingTranscript failing(transcript, step);
        answer = walk.run();
        thrown = failing.thrown();
      }
      const std::string said = transcript.take();
      ExpectBothKept(context);
      if (!thrown) {
        EXPECT_EQ(answer, 1) << context;
        EXPECT_GT(step, 4) << context << ": the walk printed so little";
        break;
      }
      // A failure in the last report of a save that is complete is only reported.
      if (answer == 1) {
        EXPECT_NE(said.find("Image error: the transcript failed"), std::string::npos) << context << "\n" << said;
      } else {
        EXPECT_NE(said.find("the transcript failed"), std::string::npos) << context << "\n" << said;
      }
      Renew();
    }
    Renew();
  }
}

// The image in memory wrote the file and stays loaded: a save neither unloads it nor decodes the
// file again, so a definition whose unload and load would fail saves all the same.
TEST_F(SaveFaultsTest, ASaveKeepsTheImageLoadedWithoutReloadingIt) {
  armed = DefinitionFault{true, true};
  EXPECT_EQ(IsmSaveModifiedImages(), 1);
  EXPECT_TRUE(armed.unload && armed.load) << "the save unloaded or loaded the image";
  ExpectBothKept("save");
  int modified = 1;
  IsmDefIsModified(planA, modified);
  EXPECT_EQ(modified, 0);
  EXPECT_NE(FileBytes(Path("plan_a.tif")), beforeA);
}

// An exception inside one copy fails that copy alone (the others make the PDF); one between the
// copies fails them all.
TEST_F(SaveFaultsTest, AnExceptionWhileCopyingForAPdfLeavesOnlyTheCopiesListed) {
  for (int step = 0;; ++step) {
    const std::string context = "write " + std::to_string(step);
    int count = -1, answer = 0;
    bool thrown = false;
    std::vector<std::wstring> files;
    {
      ThrowingTranscript failing(transcript, step);
      answer = SaveImageDefsAsTiff(count, files);
      thrown = failing.thrown();
    }
    const std::string said = transcript.take();
    std::vector<std::wstring> left;
    for (const auto& entry : std::filesystem::directory_iterator(Path("state")))
      left.push_back(entry.path().wstring());
    std::sort(left.begin(), left.end());
    std::vector<std::wstring> listed = files;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(left, listed) << context;
    EXPECT_EQ(count, int(files.size())) << context;
    for (const std::wstring& file : files) std::filesystem::remove(file);
    if (!thrown) {
      EXPECT_EQ(answer, 1);
      EXPECT_EQ(files.size(), 2u);
      break;
    }
    EXPECT_NE(said.find("the transcript failed"), std::string::npos) << context << "\n" << said;
    if (answer == 1) {
      EXPECT_EQ(files.size(), 1u) << context;
      EXPECT_NE(said.find("1 images could not be copied"), std::string::npos) << context << "\n" << said;
    } else {
      EXPECT_TRUE(files.empty()) << context;
    }
    ExpectBothKept(context);
  }
}

}  // namespace

}  // namespace image_save_faults_test
