// JUNDO across the commands that change the image, run as the host runs them (through their
// command functions): after a change made first, each command either changes something, changes
// nothing or fails part-way, and JUNDO must give back exactly the pixels and the drawing entities
// the right change took.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands/edit_commands.h"
#include "commands/image_commands.h"
#include "frame/entity_makers.h"
#include "frame/command_functions.h"
#include "platform/host/runtime/doc_manager.h"
#include "raster/picture/rast_error.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/rastedit/redit_codes.h"
#include "tests/commands/image_commands_fixture.h"
#include "tests/commands/vector_entities.h"
#include "tests/support/recognition_lists.h"
#include "textrec/text_commands.h"
#include "textrec/text_lists.h"
#include "vectorize/conversion_commands.h"
#include "vectorize/trace_raster.h"

namespace commands_undo_family_test {

namespace {

constexpr std::uint32_t kRows = 96, kColumns = 128;

// A block (the first change erases it), a bar four pixels thick across the sheet (the commands
// erase, convert or smooth it), two lone pixels and an empty corner.
BitPicture Sheet() {
  BitPicture sheet(kRows, kColumns);
  for (std::uint32_t r = 5; r < 21; ++r)
    for (std::uint32_t c = 5; c < 31; ++c) sheet.set(c, r, 1);
  for (std::uint32_t r = 40; r < 44; ++r)
    for (std::uint32_t c = 10; c < 111; ++c) sheet.set(c, r, 1);
  sheet.set(70, 70, 1);
  sheet.set(90, 75, 1);
  return sheet;
}

enum class Outcome { kChanges, kChangesNothing, kFailsPartWay };

const char* Named(Outcome outcome) {
  switch (outcome) {
    case Outcome::kChanges: return "changes something";
    case Outcome::kChangesNothing: return "changes nothing";
    case Outcome::kFailsPartWay: return "fails part-way";
  }
  return "";
}

// The conversion as built, stopped with an error once it has handed over what it found: the
// entities are written and the converted pixels taken out when the engine hears of it.
ReditCadConversion BuiltConversion = nullptr;
int ConversionStoppedAtTheEnd(TPicture* picture, const reditConvert* record, std::int32_t limit) {
  const int converted = BuiltConversion(picture, record, limit);
  return converted != 0 ? converted : 24;
}

// The recognition as built, stopped with an error once it has written its texts: the characters
// they stand for are taken out when the engine hears of it.
ReditTextConvert BuiltRecognition = nullptr;
int RecognitionStoppedAtTheEnd(TPicture* picture, const reditTextConvert* record) {
  if (BuiltRecognition(picture, record) == 1) RastFail(24, "RecognitionStoppedAtTheEnd");
  return 0;
}

// A font trained on a sans-serif face at 41 pixels.
const char* const kTrainedFont = JOV_SOURCE_TESTS_DIR "/textrec_app/data/dejavusans41_turns.icr";

// The drawing is open in a document, as the conversions write their entities into the
// current document's drawing.
class UndoFamilyTest : public ImageCommandTest {
 protected:
  void SetUp() override {
    ImageCommandTest::SetUp();
    if (IsSkipped()) return;
    document_ = zcDocManagerPtr()->createDocument(L"Undo.dwg", database());
    backends_ = ReditBackends();
    r2vInstallEngineBackends();
  }

  void TearDown() override {
    ForgetRecognitionLists();
    ReditBackends() = backends_;
    BuiltConversion = nullptr;
    BuiltRecognition = nullptr;
    ImageCommandTest::TearDown();
    if (document_ != nullptr) zcDocManagerPtr()->destroyDocument(document_);
  }

  void StopConversionsPartWay() {
    running_ = ReditBackends();
    BuiltConversion = ReditBackends().cadConversion;
    BuiltRecognition = ReditBackends().textConvert;
    ASSERT_NE(BuiltConversion, nullptr);
    ASSERT_NE(BuiltRecognition, nullptr);
    ReditBackends().cadConversion = ConversionStoppedAtTheEnd;
    ReditBackends().textConvert = RecognitionStoppedAtTheEnd;
  }

  void RunConversionsWhole() {
    if (BuiltConversion != nullptr) ReditBackends() = running_;
    BuiltConversion = nullptr;
    BuiltRecognition = nullptr;
  }

  // The trained font open for upright text, the recognised characters taken out of the image,
  // no character offered for verification and characters as long as the bar read (the lone
  // pixels are smaller than the smallest).
  void ConfigureRecognition() {
    CurrentImageRecord->textRecogThreshold = 0;
    CurrentImageRecord->recognition34 = 2.0;
    TextRecognitionLists& lists = TextLists();
    lists.deleteRaster = 1;
    if (lists.fonts != nullptr) return;
    std::string path = kTrainedFont;
    reditICROpen open{};
    open.fileName = path.data();
    ASSERT_EQ(RasterEdit(REDIT_TEXT_ICR_OPEN, &open), 0);
    TextFileNode* node = NewFileNode(std::wstring(path.begin(), path.end()).c_str(), 0);
    ASSERT_NE(node, nullptr);
    node->fileID = open.fileID;
    AppendFileNode(&lists.fonts, node);
    ASSERT_EQ(AddOrientationValue(&lists.orientations, 0), 1);
    std::int16_t angles[] = {0};
    reditICRInit init{angles, 1};
    ASSERT_EQ(RasterEdit(REDIT_TEXT_ICR_INIT, &init), 0);
    TextRecognition().configured = 1;
  }

  // The standing entities of model space other than the image, in handle order.
  static std::vector<ZcDbObjectId> Entities() {
    std::vector<ZcDbObjectId> ids = VectorEntities();
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // A window as a raster selection's answers: over the bar, the lone pixels or the empty corner.
  std::vector<std::wstring> Selection(int window) const {
    static const double corners[][4] = {{8, 38, 112, 46}, {60, 60, 99, 90}, {100, 5, 125, 30}};
    const double* c = corners[window];
    return {At(c[0], c[1]), At(c[2], c[3]), L""};
  }

 private:
  ZcApDocument* document_ = nullptr;
  ReditBackendTable backends_{};
  ReditBackendTable running_{};
};

struct Row {
  const char* command;
  Outcome outcome;
  int (*function)();
  // The answers, given the window the command works in.
  std::function<std::vector<std::wstring>(std::vector<std::wstring> window)> answers;
  enum { kBar, kLonePixels, kEmptyCorner } window = kBar;
  // What JUNDO takes back afterwards: the command's own change, or the first change when the
  // command left the image and the drawing as they were (a failed smoothing gives back the
  // pixels it took, as it draws nothing of what it found).
  enum { kItsOwnChange, kTheChangeBefore } undone = kItsOwnChange;
};

std::vector<std::wstring> Then(std::vector<std::wstring> first, std::initializer_list<std::wstring> rest) {
  first.insert(first.end(), rest);
  return first;
}

TEST_F(UndoFamilyTest, JundoGivesBackExactlyWhatTheRightChangeTook) {
  auto window = [](std::vector<std::wstring> w) { return w; };
  auto speckles = [](std::vector<std::wstring> w) { return Then({L"3", L""}, {w[0], w[1], w[2]}); };
  auto convert = [](std::vector<std::wstring> w) {
    return Then(w, {L"L", L"O", L"N", L"N", L"N", L"N", L"N", L"", L"0", L"N"});
  };
  auto edges = [](std::vector<std::wstring> w) { return Then(w, {L"L", L"0", L"N"}); };
  auto smooth = [](std::vector<std::wstring> w) { return Then(w, {L"L", L"O", L"A"}); };
  const Row rows[] = {
      {"JERASE", Outcome::kChanges, ModalCommand<CmdJERASE>, window},
      {"JERASE", Outcome::kChangesNothing, ModalCommand<CmdJERASE>, window, Row::kEmptyCorner,
       Row::kTheChangeBefore},
      {"JSPECKL", Outcome::kChanges, ModalCommand<CmdJSPECKL>, speckles, Row::kLonePixels},
      {"JSPECKL", Outcome::kChangesNothing, ModalCommand<CmdJSPECKL>, speckles, Row::kEmptyCorner,
       Row::kTheChangeBefore},
      {"JINVERT", Outcome::kChanges, ModalCommand<CmdJINVERT>, window},
      {"JCONVRT", Outcome::kChanges, ModalCommand<CmdJCONVRT>, convert},
      {"JCONVRT", Outcome::kChangesNothing, ModalCommand<CmdJCONVRT>, convert, Row::kEmptyCorner,
       Row::kTheChangeBefore},
      {"JCONVRT", Outcome::kFailsPartWay, ModalCommand<CmdJCONVRT>, convert},
      {"JECONVRT", Outcome::kChanges, ModalCommand<CmdJECONVRT>, edges},
      {"JECONVRT", Outcome::kChangesNothing, ModalCommand<CmdJECONVRT>, edges, Row::kEmptyCorner,
       Row::kTheChangeBefore},
      {"JECONVRT", Outcome::kFailsPartWay, ModalCommand<CmdJECONVRT>, edges},
      {"JSMOOTH", Outcome::kChanges, ModalCommand<CmdJSMOOTH>, smooth},
      {"JSMOOTH", Outcome::kChangesNothing, ModalCommand<CmdJSMOOTH>, smooth, Row::kEmptyCorner,
       Row::kTheChangeBefore},
      {"JSMOOTH", Outcome::kFailsPartWay, ModalCommand<CmdJSMOOTH>, smooth, Row::kBar,
       Row::kTheChangeBefore},
      {"JTCONVRT", Outcome::kChanges, ModalCommand<CmdJTCONVRT>, window},
      {"JTCONVRT", Outcome::kChangesNothing, ModalCommand<CmdJTCONVRT>, window, Row::kEmptyCorner,
       Row::kTheChangeBefore},
      {"JTCONVRT", Outcome::kFailsPartWay, ModalCommand<CmdJTCONVRT>, window},
  };
  const BitPicture sheet = Sheet();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + Named(row.outcome));
    Activate(sheet, 100);
    for (const ZcDbObjectId& id : Entities()) EraseObjectById(id);
    // The first change: the block is erased.
    ASSERT_EQ(Run(ModalCommand<CmdJERASE>, {At(3, 3), At(33, 23), L""}), RTNORM) << transcript.take();
    if (std::string(row.command) == "JTCONVRT") ConfigureRecognition();
    if (HasFatalFailure()) return;
    const BitPicture before = EnginePixels();
    const std::vector<ZcDbObjectId> entitiesBefore = Entities();
    ASSERT_FALSE(SamePixels(before, sheet));

    if (row.outcome == Outcome::kFailsPartWay) StopConversionsPartWay();
    const int answered = Run(row.function, row.answers(Selection(row.window)));
    const std::string said = transcript.take();
    RunConversionsWhole();
    const BitPicture after = EnginePixels();
    const std::vector<ZcDbObjectId> entitiesAfter = Entities();
    // A command that found nothing to work on may say so as a failure.
    if (row.outcome == Outcome::kChanges) {
      ASSERT_EQ(answered, RTNORM) << said;
    } else if (row.outcome == Outcome::kFailsPartWay) {
      ASSERT_EQ(answered, RTERROR) << said;
    }
    if (row.undone == Row::kTheChangeBefore) {
      ASSERT_TRUE(SamePixels(after, before)) << said;
      ASSERT_EQ(entitiesAfter, entitiesBefore) << said;
    } else {
      // A conversion stopped part-way has written what it found and taken out its pixels.
      ASSERT_FALSE(SamePixels(after, before)) << said;
      if (row.outcome == Outcome::kFailsPartWay) {
        ASSERT_NE(entitiesAfter, entitiesBefore) << said;
      }
    }

    EXPECT_EQ(Run(ModalCommand<CmdJUNDO>, {}), RTNORM) << transcript.take();
    EXPECT_TRUE(SamePixels(EnginePixels(), row.undone == Row::kTheChangeBefore ? sheet : before));
    EXPECT_EQ(Entities(), entitiesBefore);
    transcript.take();
  }
}

// JVECTOR in a drawing that takes no line.
int RefuseLine(geoLine&, double, int, const void*) { return 0; }
int VectorIntoDrawingRefusingLines() {
  return TraceRasterEntities(1, RefuseLine, MakeArcEntity, MakeCircleEntity);
}

struct RefusedRow {
  const char* command;
  const char* refusal;
  int (*function)();
  std::function<std::vector<std::wstring>(std::vector<std::wstring> window)> answers;
  bool recognition = false;
};

// A command whose entity the drawing refuses erases none of the pixels it stands for: they stay
// in the image, the command (which got nothing into the drawing) fails, and JUNDO takes back the
// change before it.
TEST_F(UndoFamilyTest, InkStaysWhereTheDrawingRefusedItsEntity) {
  auto window = [](std::vector<std::wstring> w) { return w; };
  auto traceLine = [this](std::vector<std::wstring>) {
    return std::vector<std::wstring>{L"L", At(8, 42), At(112, 42), L""};
  };
  const RefusedRow rows[] = {
      {"JVECTOR", "a line the drawing refuses", ModalCommand<VectorIntoDrawingRefusingLines>,
       traceLine},
      // No text height configured and the drawing's text size 0: no TEXT can be made.
      {"JTCONVRT", "texts of no height", ModalCommand<CmdJTCONVRT>, window, true},
  };
  const BitPicture sheet = Sheet();
  for (const RefusedRow& row : rows) {
    SCOPED_TRACE(std::string(row.command) + ", " + row.refusal);
    Activate(sheet, 100);
    for (const ZcDbObjectId& id : Entities()) EraseObjectById(id);
    ASSERT_EQ(Run(ModalCommand<CmdJERASE>, {At(3, 3), At(33, 23), L""}), RTNORM) << transcript.take();
    if (row.recognition) {
      ConfigureRecognition();
      if (HasFatalFailure()) return;
      for (double& height : CurrentImageRecord->textHeights) height = 0;
      variables.Set(L"TEXTSIZE", L"0");
    }
    const BitPicture before = EnginePixels();
    const std::vector<ZcDbObjectId> entitiesBefore = Entities();

    const int answered = Run(row.function, row.answers(Selection(0)));
    const std::string said = transcript.take();
    variables.Set(L"TEXTSIZE", L"0.2");
    EXPECT_EQ(answered, RTERROR) << said;
    EXPECT_TRUE(SamePixels(EnginePixels(), before)) << said;
    EXPECT_EQ(Entities(), entitiesBefore) << said;

    EXPECT_EQ(Run(ModalCommand<CmdJUNDO>, {}), RTNORM) << transcript.take();
    EXPECT_TRUE(SamePixels(EnginePixels(), sheet));
    EXPECT_EQ(Entities(), entitiesBefore);
    transcript.take();
  }
}

}  // namespace

}  // namespace commands_undo_family_test
