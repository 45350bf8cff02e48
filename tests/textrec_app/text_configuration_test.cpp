// The recognition lists and their configuration: the configuration file's recognition keys as the
// configuration dialog receives them, the hooks' lists, and what the scripted dialog's edits
// leave in the image record and the lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frame/config_file.h"
#include "frame/dialog_mode.h"
#include "frame/image_record.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/companions/text_config_dialog.h"
#include "platform/host/editor/script_answers.h"
#include "tests/companions/transcript_fixture.h"
#include "tests/frame/frame_fixtures.h"
#include "tests/support/temp_file.h"
#include "textrec/text_config_hooks.h"
#include "textrec/text_configuration.h"
#include "textrec/text_lists.h"

namespace textrec_app_text_configuration_test {

namespace {

// "KEY = value" with the key text of main prompt n.
std::string Line(int prompt, const std::string& value) {
  return jovhost::WideToUtf8(PromptText(prompt)) + " = " + value;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::wstring> Paths(const TextFileNode* list) {
  std::vector<std::wstring> paths;
  for (; list != nullptr; list = list->next) paths.emplace_back(list->path);
  return paths;
}

std::vector<int> Orientations(const TextOrientNode* list) {
  std::vector<int> values;
  for (; list != nullptr; list = list->next) values.push_back(list->orientation);
  return values;
}

class TextConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    jovhost::ClearAnswers();
    ResetLists();
    record_ = ImageRecord{};
    ASSERT_EQ(SetConfigDefaults(&record_, FormatExtensionKeywords), 1);
    savedRecord_ = CurrentImageRecord;
    CurrentImageRecord = &record_;
    folder_ = std::filesystem::temp_directory_path() / ("textconfig-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    transcript_.take();
  }
  void TearDown() override {
    EXPECT_TRUE(jovhost::PendingAnswers().empty()) << "answers left unused";
    jovhost::ClearAnswers();
    ResetLists();
    FreeFileSuffixes(record_.fileSuffixes);
    CurrentImageRecord = savedRecord_;
    std::filesystem::remove_all(folder_);
  }

  static void ResetLists() {
    TextRecognitionLists& lists = TextLists();
    FreeFileList(&lists.fonts);
    FreeFileList(&lists.configFonts);
    FreeOrientList(&lists.orientations);
    for (int i = 0; i < lists.dictionaryCount; ++i) std::free(lists.dictionaryNames[i]);
    std::free(lists.dictionaryNames);
    lists.dictionaryNames = nullptr;
    lists.dictionaryCount = 0;
    lists.firstDialog = true;
    lists.deleteRaster = 0;
    if (EnsureAmbiguousTables()) {
      for (int i = 0; i < kAmbiguousEntries; ++i) lists.wideAmbiguous[i][0] = 0;
    }
  }

  // Reads the configuration lines into the record.
  void ReadConfig(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::FILE* file = fmemopen(text.data(), text.size(), "rb");
    ASSERT_EQ(ReadConfigLines(&record_, file), 1);
    std::fclose(file);
  }

  // Runs the dialog with the script's answers; answers its result.
  int RunDialog(const std::vector<std::wstring>& answers) {
    for (const std::wstring& answer : answers) jovhost::QueueAnswer("dialog", answer);
    TextRecognitionLists& lists = TextLists();
    EXPECT_EQ(EnsureAmbiguousTables(), 1);
    return RunTextConfigDialog(&lists.configFonts, &lists.fonts, &lists.orientations, lists.wideAmbiguous,
                               &lists.dictionaryCount, &lists.dictionaryNames, &saveWords_,
                               &trainingDictionary_);
  }

  std::string File(const std::string& name, bool make = true) {
    const std::string path = (folder_ / name).string();
    if (make) {
      std::FILE* file = std::fopen(path.c_str(), "wb");
      std::fputs("x", file);
      std::fclose(file);
    }
    return path;
  }

  static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

  ImageRecord record_{};
  ImageRecord* savedRecord_ = nullptr;
  std::filesystem::path folder_;
  int saveWords_ = -1;
  int trainingDictionary_ = -1;
  TranscriptCapture transcript_;
};

// Each recognition key, a good line and a bad one, as the configuration dialog then shows it.
TEST_F(TextConfiguration, RecognitionKeysReachTheDialogAndBadLinesFallBack) {
  const std::string readable = File("similar.txt");
  const std::string dictionary = File("words.dic");
  const std::string font = File("font.icr");
  struct Case {
    int prompt;
    std::string value;
    std::string shown;
    bool present = true;
  };
  const std::vector<Case> cases = {
      {639, "55", "Recognition threshold: 55\n"},
      {639, "101", "Recognition threshold: 100\n"},
      {640, "0.1", "Smallest character height: 0.1,"},
      {640, "0", "Smallest character height: 0.04,"},
      {641, "1", "Largest character height: 1,"},
      {641, "-2", "Largest character height: 0.4,"},
      {642, "10", "Space size: 10,"},
      {642, "0", "Space size: 1,"},
      {643, "2", "Character alignment: 2,"},
      {643, "2.5", "Character alignment: 0,"},
      {644, "arial helvetica", "Recognition fonts:\n  Word dictionaries:"},
      {644, "ok " + std::string(22, 'n'), "Recognition fonts:\n  Word dictionaries:"},
      {645, "0.1 0 .2", "Text heights offered: 0.1 0.2\n"},
      {645, "0.1 " + std::string(22, '1'), "Text heights offered: 0.1\n"},
      {646, "0", "Largest number of spaces: 0,"},
      {646, "x", "Largest number of spaces: 1,"},
      {695, "O0", "Ambiguous characters: O0\n"},
      {695, "", "Ambiguous characters: none\n"},
      {692, font, "Recognition fonts:\n    1: " + font + "\n"},
      {692, "/no/such/font.icr", "no/such", false},
      {917, "80", "Highest word similarity: 80\n"},
      {917, "-1", "Highest word similarity: 100\n"},
      {918, "20", "Lowest word similarity: 20,"},
      {918, "x", "Lowest word similarity: 0,"},
      {919, "1", "Split touching characters: yes,"},
      {919, "2", "Split touching characters: no,"},
      {920, "0", "Check words against the dictionaries: yes,"},
      {920, "2", "Check words against the dictionaries: no,"},
      {921, readable, "Similarity file: " + readable + "\n"},
      {921, "/no/such/file", "Similarity file: none\n"},
      {922, dictionary, "Word dictionaries:\n    1: " + dictionary + "\n"},
      {922, "/no/such/dictionary", "no/such", false},
  };
  for (const Case& c : cases) {
    ResetLists();
    FreeFileSuffixes(record_.fileSuffixes);
    record_ = ImageRecord{};
    ASSERT_EQ(SetConfigDefaults(&record_, FormatExtensionKeywords), 1);
    ReadConfig({Line(c.prompt, c.value)});
    transcript_.take();
    EXPECT_EQ(RunDialog({L"ok"}), 1);
    const std::string shown = transcript_.take();
    EXPECT_EQ(Contains(shown, c.shown), c.present) << c.prompt << " = " << c.value << "\n" << shown;
  }
}

TEST_F(TextConfiguration, AmbiguousGroupsFillTwentyEntriesOnce) {
  for (int i = 0; i < 25; ++i) {
    const std::wstring group = L"G" + std::to_wstring(i);
    EXPECT_EQ(AddTextAmbiguous(group.c_str()), i < 20 ? 1 : 0) << i;
  }
  EXPECT_EQ(transcript_.take(), "");  // a full table answers 0 without a message
  EXPECT_EQ(AddTextAmbiguous(L"G3"), 1);
  TextLists().wideAmbiguous[19][0] = 0;  // one entry free again
  EXPECT_EQ(AddTextAmbiguous(L"G3"), 1);  // present before the free entry: not stored twice
  EXPECT_STREQ(TextLists().wideAmbiguous[19], L"");
  EXPECT_EQ(AddTextAmbiguous(L"ABCDEFGHIJ"), 1);
  EXPECT_STREQ(TextLists().wideAmbiguous[19], L"ABCDEFGH");
  // Full again: a group equal in its first 8 characters is present, another one is refused.
  EXPECT_EQ(AddTextAmbiguous(L"ABCDEFGHXY"), 1);
  EXPECT_EQ(AddTextAmbiguous(L"ABCDEFGX"), 0);

  // The dialog shows the groups in order without the gap, and its answer replaces them.
  EXPECT_EQ(RunDialog({L"ambiguous 0O Il1", L"ok"}), 1);
  EXPECT_TRUE(Contains(transcript_.take(), "Ambiguous characters: G0 G1 G2")) << "shown";
  EXPECT_STREQ(TextLists().wideAmbiguous[0], L"0O");
  EXPECT_STREQ(TextLists().wideAmbiguous[1], L"Il1");
  EXPECT_STREQ(TextLists().wideAmbiguous[2], L"");
  char** narrow = RefillNarrowAmbiguous();
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(narrow[0], "0O");
  EXPECT_STREQ(narrow[1], "Il1");
  EXPECT_STREQ(narrow[2], "");
}

TEST_F(TextConfiguration, FontKeyNamingAFileTwiceMakesOneNode) {
  const std::string font = File("twice.icr");
  ReadConfig({Line(692, font), Line(692, font), Line(692, File("other.icr"))});
  const TextFileNode* list = TextLists().configFonts;
  EXPECT_EQ(Paths(list), (std::vector<std::wstring>{Wide(font), Wide(File("other.icr", false))}));
  for (const TextFileNode* node = list; node != nullptr; node = node->next) {
    EXPECT_EQ(node->flags, kFontToOpen);
    EXPECT_EQ(node->fileID, -1);
  }
  // Unreadable: not added, reported.
  EXPECT_EQ(AddTextFontFile(L"/no/such/font.icr"), 0);
  EXPECT_TRUE(Contains(transcript_.take(), jovhost::WideToUtf8(PromptText(1))));
  EXPECT_EQ(Paths(TextLists().configFonts).size(), 2u);
  // A readable file whose name is too long for the list: reported as a font that cannot be
  // opened, not as a memory shortage.
  const std::string longName = File(std::string(240, 'n') + ".icr");
  record_.errorLock = 0;
  EXPECT_EQ(AddTextFontFile(Wide(longName).c_str()), 0);
  const std::string reported = transcript_.take();
  EXPECT_TRUE(Contains(reported, jovhost::WideToUtf8(FormatDialogPrompt(33, {Wide(longName)})))) << reported;
  EXPECT_FALSE(Contains(reported, jovhost::WideToUtf8(PromptText(1))));
  EXPECT_EQ(record_.errorLock, 0);
  EXPECT_EQ(Paths(TextLists().configFonts).size(), 2u);
}

TEST_F(TextConfiguration, ReadingTheConfigurationAgainAddsNoDictionaryTwice) {
  const std::string first = File("first.dic");
  const std::string second = File("second.dic");
  ReadConfig({Line(922, first), Line(922, second), Line(922, first)});
  ReadConfig({Line(922, second), Line(922, first)});  // another document became current
  ASSERT_EQ(TextLists().dictionaryCount, 2);
  EXPECT_EQ(std::wstring(TextLists().dictionaryNames[0]), Wide(first));
  EXPECT_EQ(std::wstring(TextLists().dictionaryNames[1]), Wide(second));
  EXPECT_EQ(AddTextDictionary(Wide(second).c_str()), TextLists().dictionaryNames[1]);
}

TEST_F(TextConfiguration, TheFirstDialogTakesTheConfiguredFonts) {
  AppendFileNode(&TextLists().fonts, NewFileNode(L"/old.icr", kFontToOpen));
  EXPECT_EQ(RunDialog({L"ok"}), 1);  // nothing configured: the font list stays
  EXPECT_EQ(Paths(TextLists().fonts), std::vector<std::wstring>{L"/old.icr"});
  EXPECT_TRUE(TextLists().firstDialog);

  const std::string font = File("configured.icr");
  ReadConfig({Line(692, font)});
  EXPECT_EQ(RunDialog({L"ok"}), 1);
  EXPECT_EQ(Paths(TextLists().fonts), std::vector<std::wstring>{Wide(font)});
  EXPECT_EQ(TextLists().configFonts, nullptr);
  EXPECT_FALSE(TextLists().firstDialog);

  ReadConfig({Line(692, File("later.icr"))});
  EXPECT_EQ(RunDialog({L"ok"}), 1);  // only the first dialog replaces the list
  EXPECT_EQ(Paths(TextLists().fonts), std::vector<std::wstring>{Wide(font)});
}

TEST_F(TextConfiguration, FontsRemovedAddedAndMarkedForTraining) {
  TextFileNode** fonts = &TextLists().fonts;
  for (const wchar_t* path : {L"/a.icr", L"/b.icr", L"/c.icr"}) AppendFileNode(fonts, NewFileNode(path, 0));
  (*fonts)->next->flags = kFontTraining;  // b marked for training
  const std::string fresh = File("fresh.icr", false);
  EXPECT_EQ(RunDialog({L"font- 1", L"save-font yes", L"font+ " + Wide(fresh), L"train 3", L"ok"}), 1);
  const std::string shown = transcript_.take();
  EXPECT_TRUE(Contains(shown, "Recognition fonts:\n    1: /a.icr\n    2: /b.icr (marked for training)\n    3: /c.icr\n")) << shown;

  // a removed: to be closed; b saved and no longer training; the new font created and trained.
  std::vector<std::pair<std::wstring, int>> nodes;
  for (const TextFileNode* node = *fonts; node != nullptr; node = node->next) nodes.emplace_back(node->path, node->flags);
  EXPECT_EQ(nodes, (std::vector<std::pair<std::wstring, int>>{
                       {L"/a.icr", kFontToClose}, {L"/b.icr", kFontToSave}, {L"/c.icr", 0},
                       {Wide(fresh), kFontToOpen | kFontTraining}}));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_EQ(std::filesystem::file_size(fresh), 0u);

  // Pruning removes the closed font and those that failed to open, with a warning for each
  // failure.
  (*fonts)->next->next->flags = kFontHeaderBad;
  AppendFileNode(fonts, NewFileNode(L"/bad.icr", kFontUnreadable));
  PruneFontList(fonts);
  EXPECT_EQ(Paths(*fonts), (std::vector<std::wstring>{L"/b.icr", Wide(fresh)}));
  const std::string warnings = transcript_.take();
  EXPECT_TRUE(Contains(warnings, jovhost::WideToUtf8(FormatDialogPrompt(33, {L"/bad.icr"})))) << warnings;
  EXPECT_TRUE(Contains(warnings, jovhost::WideToUtf8(FormatDialogPrompt(34, {L"/c.icr"})))) << warnings;
  EXPECT_FALSE(Contains(warnings, "/a.icr"));
}

TEST_F(TextConfiguration, MetricLengthsAreShownInMillimetres) {
  record_.units = 2;
  record_.recognition33 = 0.1;
  record_.recognition34 = 0.5;
  record_.textHeights[0] = 0.1;
  record_.textHeights[1] = 0;
  record_.textHeights[2] = 0.25;
  EXPECT_EQ(RunDialog({L"min 5.08", L"heights 5.08 12.7", L"ok"}), 1);
  EXPECT_TRUE(Contains(transcript_.take(), "Smallest character height: 2.54, Largest character height: 12.7,"));
  EXPECT_NEAR(record_.recognition33, 0.2, 1e-12);
  EXPECT_NEAR(record_.recognition34, 0.5, 1e-12);
  EXPECT_NEAR(record_.textHeights[0], 0.2, 1e-12);
  EXPECT_NEAR(record_.textHeights[1], 0.5, 1e-12);
  for (int i = 2; i < kTextHeightCount; ++i) EXPECT_EQ(record_.textHeights[i], 0) << i;
  EXPECT_EQ(RunDialog({L"ok"}), 1);
  EXPECT_TRUE(Contains(transcript_.take(), "Text heights offered: 5.08 12.7\n"));
}

TEST_F(TextConfiguration, OrientationsShownAsFlagsAndRebuiltInOrder) {
  EXPECT_EQ(RunDialog({L"ok"}), 1);
  EXPECT_TRUE(Contains(transcript_.take(), "Orientations: 0 (smallest in use: 0)"));  // empty list: 0
  EXPECT_EQ(Orientations(TextLists().orientations), std::vector<int>{0});

  EXPECT_EQ(RunDialog({L"orient 270 90 90", L"ok"}), 1);
  EXPECT_EQ(Orientations(TextLists().orientations), (std::vector<int>{90, 270}));
  EXPECT_EQ(RunDialog({L"ok"}), 1);
  EXPECT_TRUE(Contains(transcript_.take(), "Orientations: 90 270 (smallest in use: 90)"));

  std::int16_t* array = nullptr;
  int count = 0;
  ASSERT_EQ(MakeOrientationArray(TextLists().orientations, &array, &count), 0);
  EXPECT_EQ(std::vector<int>(array, array + count), (std::vector<int>{90, 270}));
  std::free(array);
  EXPECT_EQ(RunDialog({L"orient none", L"ok"}), 1);
  EXPECT_EQ(TextLists().orientations, nullptr);
  ASSERT_EQ(MakeOrientationArray(TextLists().orientations, &array, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(array[0], 0);
  std::free(array);
}

TEST_F(TextConfiguration, ValuesDictionariesAndSwitchesComeBack) {
  const std::string dictionary = File("first.dic");
  ReadConfig({Line(922, dictionary)});
  EXPECT_EQ(RunDialog({L"threshold 70", L"space 2.5", L"spaces 3", L"align 1.5", L"touch yes",
                       L"high 90", L"low 10", L"check yes", L"keep-raster no", L"similarity /s m.txt",
                       L"dict+ /second dictionary.dic", L"train-dict 2", L"save-words yes", L"ok"}),
            1);
  EXPECT_EQ(record_.textRecogThreshold, 70);
  EXPECT_EQ(record_.recognition35, 2.5);
  EXPECT_EQ(record_.recognition39, 3);
  EXPECT_EQ(record_.recognition36, 1.5);
  EXPECT_EQ(record_.recognition66, 1);
  EXPECT_EQ(record_.recognition64, 90);
  EXPECT_EQ(record_.recognition65, 10);
  EXPECT_EQ(record_.recognition67, 0);
  EXPECT_STREQ(record_.recognitionFile68, L"/s m.txt");
  EXPECT_EQ(TextLists().deleteRaster, 1);
  ASSERT_EQ(TextLists().dictionaryCount, 2);
  EXPECT_EQ(std::wstring(TextLists().dictionaryNames[0]), Wide(dictionary));
  EXPECT_STREQ(TextLists().dictionaryNames[1], L"/second dictionary.dic");
  EXPECT_EQ(trainingDictionary_, 1);
  EXPECT_EQ(saveWords_, 1);

  // Removing the training dictionary leaves none; the save switch is asked afresh each time.
  EXPECT_EQ(RunDialog({L"dict- 2", L"ok"}), 1);
  EXPECT_EQ(TextLists().dictionaryCount, 1);
  EXPECT_EQ(trainingDictionary_, -1);
  EXPECT_EQ(saveWords_, 0);
}

TEST_F(TextConfiguration, CancelledOrRefusedEditsChangeNothing) {
  AppendFileNode(&TextLists().fonts, NewFileNode(L"/kept.icr", kFontTraining));
  for (const std::vector<std::wstring>& answers :
       std::vector<std::vector<std::wstring>>{{L"threshold 5", L"font- 1", L"cancel"},
                                              {L"threshold 5", L"font- 1"},  // no answer left
                                              {L"threshold 5", L"font- 1", L"threshold 101"},
                                              {L"font- 2"},
                                              {L"space 0"},
                                              {L"orient 360"},
                                              {L"heights 1 2 3 4 5 6 7 8 9"},
                                              {L"ambiguous ABCDEFGHI"},
                                              {L"font+ /" + std::wstring(255, L'f')},
                                              {L"sharpen"}}) {
    EXPECT_EQ(RunDialog(answers), 0) << answers.back().size();
    EXPECT_EQ(record_.textRecogThreshold, 100);
    ASSERT_NE(TextLists().fonts, nullptr);
    EXPECT_EQ(TextLists().fonts->flags, kFontTraining);
    EXPECT_EQ(TextLists().fonts->next, nullptr);
  }
  const std::string shown = transcript_.take();
  EXPECT_TRUE(Contains(shown, "-> \"threshold 101\" refused: cancel")) << shown;
  EXPECT_TRUE(Contains(shown, "-> cancel"));
}

TEST_F(TextConfiguration, AskingToSaveTheTrainingFontOrDictionary) {
  TextFileNode** fonts = &TextLists().fonts;
  AppendFileNode(fonts, NewFileNode(L"/one.icr", kFontTraining));
  AppendFileNode(fonts, NewFileNode(L"/two.icr", kFontTraining));
  std::wstring pending = L"/train.dic";
  jovhost::QueueAnswer("msgbox", L"no");
  jovhost::QueueAnswer("msgbox", L"yes");
  EXPECT_EQ(AskToSaveTraining(*fonts, pending), 1);
  EXPECT_EQ((*fonts)->flags, kFontTraining);
  EXPECT_EQ((*fonts)->next->flags, kFontTraining | kFontToSave);
  EXPECT_EQ(pending, L"/train.dic");

  (*fonts)->next->flags = kFontTraining;
  for (const wchar_t* answer : {L"no", L"cancel", L"cancel"}) jovhost::QueueAnswer("msgbox", answer);
  EXPECT_EQ(AskToSaveTraining(*fonts, pending), 0);  // Cancel keeps the dictionary
  EXPECT_EQ(pending, L"/train.dic");
  for (const wchar_t* answer : {L"no", L"no", L"no"}) jovhost::QueueAnswer("msgbox", answer);
  EXPECT_EQ(AskToSaveTraining(*fonts, pending), 0);  // No empties it
  EXPECT_EQ(pending, L"");
  const std::string asked = transcript_.take();
  EXPECT_TRUE(Contains(asked, jovhost::WideToUtf8(FormatDialogPrompt(35, {L"/train.dic"}))));
  EXPECT_TRUE(Contains(asked, jovhost::WideToUtf8(FormatDialogPrompt(35, {L"/two.icr"}))));
}

}  // namespace

namespace {

// Blocks handed out by the counting allocator and not yet released.
std::set<void*>& LiveBlocks() {
  static std::set<void*> blocks;
  return blocks;
}
void* CountedAllocate(std::size_t count, std::size_t size) {
  void* block = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
  LiveBlocks().insert(block);
  return block;
}
void CountedRelease(void* block) {
  if (block == nullptr) return;
  EXPECT_EQ(LiveBlocks().erase(block), 1u) << "a block the allocator did not hand out";
  std::free(block);
}

wchar_t** CountedTexts(const std::vector<std::wstring>& texts) {
  auto** array = static_cast<wchar_t**>(CountedAllocate(texts.size() + 1, sizeof(wchar_t*)));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    array[i] = static_cast<wchar_t*>(CountedAllocate(texts[i].size() + 1, sizeof(wchar_t)));
    std::wmemcpy(array[i], texts[i].c_str(), texts[i].size() + 1);
  }
  return array;
}

// The record's blocks: what the caller frees after the dialog.
std::set<void*> RecordBlocks(const TextConfigRecord& r) {
  std::set<void*> blocks = {r.fontPaths, r.dictionaries, r.similarityFile, r.ambiguous, r.heights};
  for (int i = 0; i < r.fontCount; ++i) blocks.insert(r.fontPaths[i]);
  for (int i = 0; i < r.dictionaryCount; ++i) blocks.insert(r.dictionaries[i]);
  blocks.erase(nullptr);
  return blocks;
}

class ConfigDialogLibrary : public TranscriptTest {};

// Lists the dialog changes are replaced through the caller's allocator and releaser: afterwards
// the record holds exactly the blocks that are still live, whatever the answer.
TEST_F(ConfigDialogLibrary, ListsAreReplacedThroughTheCallersAllocator) {
  const Quorb28ConfigDialog dialog = Quorb28Ordinal(1);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Quorb28Ordinal(2), nullptr);
  for (const std::vector<std::wstring>& answers : std::vector<std::vector<std::wstring>>{
           {L"font+ /c.icr", L"dict- 1", L"similarity /sim.txt", L"ambiguous 0O", L"heights 0.2", L"ok"},
           {L"font- 1", L"cancel"},
           {L"ok"}}) {
    TextConfigRecord r{};
    r.fontPaths = CountedTexts({L"/a.icr", L"/b.icr"});
    r.fontCount = 2;
    r.trainingFont = 1;
    r.dictionaries = CountedTexts({L"/words.dic"});
    r.dictionaryCount = 1;
    r.trainingDictionary = 0;
    r.similarityFile = static_cast<wchar_t*>(CountedAllocate(1, sizeof(wchar_t)));
    r.heights = static_cast<double*>(CountedAllocate(1, sizeof(double)));
    r.heights[0] = 0.1;
    r.heightCount = 1;
    r.orientations[90] = 1;
    for (const std::wstring& answer : answers) jovhost::QueueAnswer("dialog", answer);
    const int accepted = dialog(&r, nullptr, CountedAllocate, CountedRelease);
    EXPECT_EQ(accepted, answers.back() == L"ok" ? 1 : 0);
    std::set<void*> live = LiveBlocks();
    std::set<void*> held = RecordBlocks(r);
    for (void* block : held) EXPECT_EQ(live.erase(block), 1u);
    EXPECT_TRUE(live.empty()) << answers.front();
    if (answers.size() == 6) {
      EXPECT_EQ(r.fontCount, 3);
      EXPECT_STREQ(r.fontPaths[2], L"/c.icr");
      EXPECT_EQ(r.trainingFont, 1);
      EXPECT_EQ(r.dictionaryCount, 0);
      EXPECT_EQ(r.trainingDictionary, -1);
      EXPECT_STREQ(r.similarityFile, L"/sim.txt");
      ASSERT_EQ(r.ambiguousCount, 1);
      EXPECT_STREQ(r.ambiguous[0], L"0O");
      ASSERT_EQ(r.heightCount, 1);
      EXPECT_EQ(r.heights[0], 0.2);
      EXPECT_EQ(r.orientations[90], 1);
      EXPECT_EQ(r.smallestOrientation, 90);
    } else {
      EXPECT_EQ(r.fontCount, 2);
    }
    for (void* block : held) CountedRelease(block);
  }
  EXPECT_TRUE(Contains(sink_.text, "[Text recognition settings]")) << sink_.text;  // fallback labels
}

}  // namespace

}  // namespace textrec_app_text_configuration_test
