// The recognition commands' own steps outside jovhost: what the last drawing's unload saves and
// reports, JTRAIN's refusal without a font marked for training, and a configuration that does not
// complete keeping the training dictionary's words waiting to be saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/config_file.h"
#include "frame/image_record.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/script_answers.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "tests/frame/frame_fixtures.h"
#include "tests/support/recognition_lists.h"
#include "textrec/text_commands.h"
#include "textrec/text_lists.h"

namespace textrec_app_text_commands_test {

namespace fs = std::filesystem;

namespace {

const fs::path kTurnedFont =
    fs::path(JOV_SOURCE_TESTS_DIR) / "textrec_app" / "data" / "dejavusans41_turns.icr";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TextCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    jovhost::ClearAnswers();
    record_ = ImageRecord{};
    ASSERT_EQ(SetConfigDefaults(&record_, FormatExtensionKeywords), 1);
    savedRecord_ = CurrentImageRecord;
    CurrentImageRecord = &record_;
    savedVersion_ = HostVersion;
    HostVersion = 25;
    folder_ = fs::temp_directory_path() / ("textcommands-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    transcript_.take();
  }
  void TearDown() override {
    EXPECT_TRUE(jovhost::PendingAnswers().empty()) << "answers left unused";
    jovhost::ClearAnswers();
    ForgetRecognitionLists();
    FreeFileSuffixes(record_.fileSuffixes);
    CurrentImageRecord = savedRecord_;
    HostVersion = savedVersion_;
    fs::remove_all(folder_);
  }

  // A copy of the trained font opened in the engine as a node of the font list.
  TextFileNode* OpenFont(const std::string& name, std::int16_t flags) {
    const fs::path path = folder_ / name;
    fs::copy_file(kTurnedFont, path);
    std::string narrow = path.string();
    const std::wstring wide(narrow.begin(), narrow.end());
    TextFileNode* node = NewFileNode(wide.c_str(), flags);
    reditICROpen open{};
    open.fileName = narrow.data();
    EXPECT_EQ(RasterEdit(REDIT_TEXT_ICR_OPEN, &open), 0);
    node->fileID = open.fileID;
    AppendFileNode(&TextLists().fonts, node);
    return node;
  }

  ImageRecord record_{};
  ImageRecord* savedRecord_ = nullptr;
  int savedVersion_ = 0;
  fs::path folder_;
  TranscriptCapture transcript_;
};

// Confirmed at unload, the font marked for training is written (its patterns in reverse order,
// as the font file keeps them) and the list is emptied.
TEST_F(TextCommands, UnloadSavesTheConfirmedTrainingFontAndEmptiesTheList) {
  OpenFont("training.icr", kFontTraining);
  OpenFont("other.icr", 0);
  jovhost::QueueAnswer("msgbox", L"yes");
  SaveTextRecognitionData();
  const std::string saved = ReadAll(folder_ / "training.icr");
  const std::string original = ReadAll(kTurnedFont);
  EXPECT_EQ(saved.size(), original.size());
  EXPECT_NE(saved, original);
  EXPECT_EQ(ReadAll(folder_ / "other.icr"), original);
  EXPECT_EQ(TextLists().fonts, nullptr);
  EXPECT_TRUE(Contains(transcript_.take(), "Save the training changes to"));
}

// A font that cannot be written at unload is reported; what was there stays as it was and no
// temporary file is left beside it.
TEST_F(TextCommands, UnloadReportsAFontSaveThatFailsAndLeavesTheTargetAsItWas) {
  OpenFont("training.icr", kFontTraining);
  // The target becomes a folder that holds a file: nothing can replace it.
  fs::remove(folder_ / "training.icr");
  fs::create_directories(folder_ / "training.icr");
  std::ofstream(folder_ / "training.icr" / "keep.txt") << "kept";
  jovhost::QueueAnswer("msgbox", L"yes");
  SaveTextRecognitionData();
  const std::string shown = transcript_.take();
  EXPECT_TRUE(Contains(shown, jovhost::WideToUtf8(PromptText(6)))) << shown;
  EXPECT_EQ(ReadAll(folder_ / "training.icr" / "keep.txt"), "kept");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(TextLists().fonts, nullptr);
}

// Declined, nothing is written; the training dictionary's question is asked only when no font
// was confirmed, and "No" drops the pending name.
TEST_F(TextCommands, UnloadDeclinedWritesNothing) {
  OpenFont("training.icr", kFontTraining);
  TextRecognition().pendingDictionary = L"training.dic";
  jovhost::QueueAnswer("msgbox", L"no");
  jovhost::QueueAnswer("msgbox", L"no");
  SaveTextRecognitionData();
  EXPECT_EQ(ReadAll(folder_ / "training.icr"), ReadAll(kTurnedFont));
  EXPECT_TRUE(TextRecognition().pendingDictionary.empty());
  EXPECT_NE(TextLists().fonts, nullptr);
}

// JTRAIN needs a font marked for training and an orientation.
TEST_F(TextCommands, TrainingWithoutAMarkedFontSaysSo) {
  OpenFont("plain.icr", 0);
  ASSERT_EQ(AddOrientationValue(&TextLists().orientations, 0), 1);
  jovhost::QueueAnswer("msgbox", L"ok");
  EXPECT_EQ(CmdJTRAIN(), 0);
  EXPECT_TRUE(Contains(transcript_.take(), jovhost::WideToUtf8(PromptText(654))));
}

// A configuration dialog that is cancelled changes nothing that waits to be saved.
TEST_F(TextCommands, CancelledConfigurationKeepsThePendingDictionary) {
  OpenFont("font.icr", 0);
  TextRecognition().pendingDictionary = L"training.dic";
  TextRecognition().configured = 1;
  jovhost::QueueAnswer("dialog", L"cancel");
  EXPECT_EQ(CmdJTCONFIG(), 0);
  EXPECT_EQ(TextRecognition().pendingDictionary, L"training.dic");
}

}  // namespace

}  // namespace textrec_app_text_commands_test
