// The character and word verifiers of text recognition over the headless verification dialog:
// what the dialog is shown, the edits the script makes written back in the core's units and
// buffers, the answer at the n-th showing, and the two drawings written as PGM files that netpbm
// reads.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "platform/companions/text_verify_dialog.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "tests/image/image_fixtures.h"
#include "textrec/text_dialogs.h"

namespace textrec_app_verification_dialogs_test {

namespace {

// Runs a script directive as the host does for a script line.
void Directive(const std::vector<std::wstring>& words) {
  const jovhost::DirectiveInfo* verifier = jovhost::FindScriptDirective("verifier");
  ASSERT_NE(verifier, nullptr);
  std::string error;
  ASSERT_TRUE(verifier->handler(words, error)) << error;
}

std::string Refusal(const std::vector<std::wstring>& words) {
  std::string error;
  EXPECT_FALSE(jovhost::FindScriptDirective("verifier")->handler(words, error));
  return error;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// An image of 8 x 8 pixels at two drawing units a pixel: lengths in pixels are half their
// length in the drawing.
class VerificationDialogs : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    const ZcDbObjectId entity = PlaceEntity(AttachDefinition(L"page", L"Embedded"));
    ZcDbRasterImage* image = nullptr;
    ASSERT_EQ(zcdbOpenObject(image, entity, ZcDb::kForWrite), Zcad::eOk);
    image->setOrientation(ZcGePoint3d(0, 0, 0), ZcGeVector3d(16, 0, 0), ZcGeVector3d(0, 16, 0));
    image->close();
    ASSERT_EQ(IsmReadImageTransform(entity), 1);
    ASSERT_DOUBLE_EQ(PixelLengthToUcs(10), 20);
    SetVerificationMode(0);
    transcript.take();
  }
  void TearDown() override {
    SetVerificationMode(0);
    ImageDrawingTest::TearDown();
  }

  // One character offered with id, 12 pixels high at 0 degrees, confidence 40.
  struct Character {
    char id[8] = {};
    double height = 12;
    double orientation = 0;
    int train = 0;
    int answer = -99;
  };
  static Character Verify(const char* id, int mode = 3) {
    Character c;
    std::memcpy(c.id, id, std::min<std::size_t>(std::strlen(id), 8));
    c.answer = VerifyCharacterCallback(mode, c.id, 8, &c.height, &c.orientation, 40, nullptr,
                                       nullptr, &c.train);
    return c;
  }
  static std::string Id(const Character& c) { return std::string(c.id, strnlen(c.id, 8)); }
};

TEST_F(VerificationDialogs, ControlTextsComeFromTheDialogPrompts) {
  const struct {
    int key;
    int prompt;  // -1: no text
  } cases[] = {{102, 37}, {1009, 40}, {1, 51},    {2, 52},   {1073, 57}, {3003, 60},
               {3022, 60}, {3007, 65}, {3029, 65}, {3033, 83}, {3070, 180}, {0, -1},
               {3, -1},    {1010, -1}, {3071, -1}, {-102, -1}};
  for (const auto& c : cases) {
    const wchar_t* text = DialogTextLookup(c.key);
    if (c.prompt < 0) {
      EXPECT_EQ(text, nullptr) << c.key;
    } else {
      ASSERT_NE(text, nullptr) << c.key;
      EXPECT_STREQ(text, DialogPromptText(c.prompt)) << c.key;
    }
  }
}

// A showing that no @verifier line answers is cancelled and fails the script: accepted unasked,
// the text shown (empty for a character that matched nothing) would be taken.
TEST_F(VerificationDialogs, UnscriptedShowingCancelsAndFailsTheScript) {
  jovhost::ScriptError failure;
  jovhost::TakeScriptFailure(failure);
  const Character c = Verify("A");
  EXPECT_EQ(c.answer, 0);
  EXPECT_EQ(Id(c), "A");
  EXPECT_DOUBLE_EQ(c.height, 12);
  EXPECT_EQ(c.train, 0);
  const std::string text = transcript.take();
  // The dialog is shown the height in drawing units and its control texts.
  EXPECT_TRUE(Contains(text, "] character ")) << text;
  EXPECT_TRUE(Contains(text, "(mode 3): Text: \"A\" Height: 24 Orientation: 0 Confidence: 40"))
      << text;
  EXPECT_TRUE(Contains(text, "-> cancel (no @verifier answer)")) << text;
  EXPECT_TRUE(jovhost::TakeScriptFailure(failure));
}

TEST_F(VerificationDialogs, AcceptedShowingTakesWhatItShows) {
  Directive({L"1", L"accept"});
  const Character c = Verify("A");
  EXPECT_EQ(c.answer, 1);
  EXPECT_EQ(Id(c), "A");
  EXPECT_TRUE(Contains(transcript.take(), "-> accept"));
}

TEST_F(VerificationDialogs, EditsComeBackInPixelsAndIntoTheId) {
  Directive({L"1", L"text=B", L"height=30", L"orientation=90", L"train=1"});
  const Character c = Verify("A", 1);
  EXPECT_EQ(c.answer, 1);
  EXPECT_EQ(Id(c), "B");
  for (int i = 1; i < 8; ++i) EXPECT_EQ(c.id[i], 0) << "padding " << i;
  EXPECT_DOUBLE_EQ(c.height, 15);
  EXPECT_DOUBLE_EQ(c.orientation, 90);
  EXPECT_EQ(c.train, 1);
}

TEST_F(VerificationDialogs, ScriptedAnswersTheirShowingOnly) {
  Directive({L"1", L"accept"});
  Directive({L"2", L"ignore"});
  Directive({L"3", L"cancel"});
  Directive({L"4", L"keep", L"text=Z"});
  Directive({L"5", L"accept"});
  EXPECT_EQ(Verify("a").answer, 1);
  EXPECT_EQ(Verify("b").answer, -1);
  EXPECT_EQ(Verify("c").answer, 0);
  const Character kept = Verify("d");
  EXPECT_EQ(kept.answer, 1);
  EXPECT_EQ(Id(kept), "d") << "keep leaves the id as it was";
  EXPECT_EQ(Verify("e").answer, 1);
}

TEST_F(VerificationDialogs, IdsUseTheirEightBytes) {
  // A full id has no terminator and comes back whole; typed text stops at the field's capacity.
  Directive({L"1", L"accept"});
  EXPECT_EQ(Id(Verify("ABCDEFGH")), "ABCDEFGH");
  Directive({L"1", L"text=abcdefghijk"});
  EXPECT_EQ(Id(Verify("x")), "abcdefg");
  // An emptied field empties the id.
  Directive({L"1", L"text="});
  const Character c = Verify("x");
  EXPECT_EQ(c.answer, 1);
  EXPECT_EQ(Id(c), "");
}

TEST_F(VerificationDialogs, TrainingReviewShowsTheTrainingKind) {
  SetVerificationMode(1);
  EXPECT_EQ(VerificationMode(), 1);
  Directive({L"1", L"accept"});
  Directive({L"2", L"accept"});
  Verify("Q", 1);
  EXPECT_TRUE(Contains(transcript.take(), "] training character ")) << "mode 1: JTRAIN";
  SetVerificationMode(0);
  Verify("Q", 1);
  EXPECT_TRUE(Contains(transcript.take(), "] character "));
}

TEST_F(VerificationDialogs, WordsOfferTheCandidateAndTakeTheEdit) {
  char result[80];
  std::memset(result, 'x', sizeof result);
  double orientation = 90;
  int train = 0;
  Directive({L"1", L"text=FLANGE", L"train=1"});
  EXPECT_EQ(VerifyWordCallback("FLANCE", "FLANGE", "FLANGE", result, 80, &orientation, 85, nullptr,
                               nullptr, &train),
            1);
  EXPECT_STREQ(result, "FLANGE");
  EXPECT_EQ(train, 1);
  const std::string text = transcript.take();
  EXPECT_TRUE(Contains(text, "] word ")) << text;
  EXPECT_TRUE(Contains(text, "(mode 2): Text: \"FLANGE\" Orientation: 90 Similarity: 85")) << text;

  // Train set on entry: mode 0; an ignored word gives back the candidate and no training.
  Directive({L"1", L"text=OTHER", L"train=1", L"ignore"});
  train = 1;
  EXPECT_EQ(VerifyWordCallback("BOLT", "BOLT", "BOLTS", result, 80, &orientation, 60, nullptr,
                               nullptr, &train),
            -1);
  EXPECT_STREQ(result, "BOLTS");
  EXPECT_EQ(train, 0);
  EXPECT_TRUE(Contains(transcript.take(), "(mode 0)"));
}

TEST_F(VerificationDialogs, LongCandidatesStopAtTheCapacity) {
  const std::string candidate(120, 'W');
  Directive({L"1", L"accept"});
  char result[80];
  double orientation = 0;
  int train = 0;
  EXPECT_EQ(VerifyWordCallback("", "", candidate.c_str(), result, 80, &orientation, 50, nullptr,
                               nullptr, &train),
            1);
  EXPECT_EQ(std::string(result), std::string(79, 'W'));
  EXPECT_TRUE(Contains(transcript.take(), "Orientation: 0"));
}

TEST_F(VerificationDialogs, DirectiveRefusesWhatTheDialogCannotTake) {
  EXPECT_TRUE(Contains(Refusal({L"0", L"accept"}), "whole number"));
  EXPECT_TRUE(Contains(Refusal({L"1.5", L"accept"}), "whole number"));
  EXPECT_TRUE(Contains(Refusal({L"1", L"height=0"}), "height=0"));
  EXPECT_TRUE(Contains(Refusal({L"1", L"height=nan"}), "height=nan"));
  EXPECT_TRUE(Contains(Refusal({L"1", L"train=2"}), "train=2"));
  EXPECT_TRUE(Contains(Refusal({L"1", L"maybe"}), "maybe"));
  EXPECT_TRUE(Contains(Refusal({L"1"}), "usage"));
  EXPECT_TRUE(Contains(Refusal({L"canvases"}), "usage"));
  Directive({L"1", L"accept"});
  EXPECT_TRUE(Contains(Refusal({L"1", L"cancel"}), "already"));
  Verify("a");
}

// ---- Canvases ----

// A fresh folder, removed with what it holds when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "verifier-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A context drawing: a row of black across the canvas, a run reaching past both edges, a run
// on a row outside it; a character drawing: a 10 x 10 block from (5, 5).
void DrawContext(int width, int height, VerifyRunDraw run) {
  run(0, width - 1, 0);
  run(-5, width + 5, height - 1);
  run(0, 3, height);
  run(0, 3, -1);
}
void DrawCharacter(int, int, VerifyRunDraw run) {
  for (int row = 5; row < 15; ++row) run(5, 14, row);
}

// The image as netpbm reads it: width, height and the plain grey values.
bool ReadWithNetpbm(const std::string& path, int& width, int& height, std::vector<int>& grey) {
  const std::string command = "pnmtoplainpnm '" + path + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char magic[3] = {};
  int maximum = 0;
  bool ok = std::fscanf(pipe, "%2s %d %d %d", magic, &width, &height, &maximum) == 4 &&
            std::string(magic) == "P2" && maximum == 255;
  grey.clear();
  for (int value = 0; ok && std::fscanf(pipe, "%d", &value) == 1;) grey.push_back(value);
  const int status = pclose(pipe);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(VerificationDialogs, CanvasesAreWrittenAsPgmThatNetpbmReads) {
  if (std::system("command -v pnmtoplainpnm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "netpbm's pnmtoplainpnm is not installed";
  TempDir folder;
  ASSERT_FALSE(folder.path().empty());
  Directive({L"canvases", std::filesystem::path(folder.path()).wstring()});
  Directive({L"1", L"accept"});
  Directive({L"2", L"accept"});
  Directive({L"3", L"accept"});
  Character c;
  std::strcpy(c.id, "K");
  c.answer = VerifyCharacterCallback(3, c.id, 8, &c.height, &c.orientation, 10, DrawContext,
                                     DrawCharacter, &c.train);
  EXPECT_EQ(c.answer, 1);
  // The showing's number names the files.
  const std::string text = transcript.take();
  const std::size_t at = text.find("] character ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string number = text.substr(at + 12, text.find(' ', at + 12) - at - 12);
  const std::string base = folder.path() + "/verify-" + number + "-";

  int width = 0, height = 0;
  std::vector<int> grey;
  ASSERT_TRUE(ReadWithNetpbm(base + "context.pgm", width, height, grey)) << base;
  ASSERT_EQ(width, kVerifyContextCanvas);
  ASSERT_EQ(height, kVerifyContextCanvas);
  ASSERT_EQ(grey.size(), std::size_t(width) * height);
  int black = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool edgeRow = y == 0 || y == height - 1;
      EXPECT_EQ(grey[y * width + x], edgeRow ? 0 : 255) << x << "," << y;
      black += grey[y * width + x] == 0;
    }
  }
  EXPECT_EQ(black, 2 * width);

  ASSERT_TRUE(ReadWithNetpbm(base + "character.pgm", width, height, grey));
  ASSERT_EQ(width, kVerifyCharacterCanvas);
  ASSERT_EQ(height, kVerifyCharacterCanvas);
  black = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
      EXPECT_EQ(grey[y * width + x], inside ? 0 : 255) << x << "," << y;
      black += grey[y * width + x] == 0;
    }
  EXPECT_EQ(black, 100);
  // Nothing but the two files: the temporary ones are gone.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);

  // A folder that cannot be written is reported, and the showing goes on.
  Directive({L"canvases", L"/nonexistent-folder/verifier"});
  c.answer = VerifyCharacterCallback(3, c.id, 8, &c.height, &c.orientation, 10, DrawContext,
                                     DrawCharacter, &c.train);
  EXPECT_EQ(c.answer, 1);
  EXPECT_TRUE(Contains(transcript.take(), "cannot write /nonexistent-folder/verifier/verify-"));
  Directive({L"canvases", L"off"});
  Verify("n");
  EXPECT_FALSE(Contains(transcript.take(), "cannot write"));
}

}  // namespace

}  // namespace textrec_app_verification_dialogs_test
