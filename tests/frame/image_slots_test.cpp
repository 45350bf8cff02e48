// Image slots beside the engine's raster layers: names, growth, the engine calls for a slot,
// closing, the error lock and the reporter, saving a slot, and the small geometric helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>

#include "commands/burn_prompt.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/life_cycle.h"
#include "frame/polyline_chunks.h"
#include "frame/prompt_tables.h"
#include "image/image_turn.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/main_window.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_layer_table.h"
#include "raster/rastedit/redit_records.h"
#include "raster/rastedit/redit_state.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_image_slots_test {

namespace fs = std::filesystem;

namespace {

// What the command prints; false when it cannot be run or ends with a failure.
bool CommandOutput(const std::string& command, std::string& out) {
  out.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  return pclose(pipe) == 0;
}

class ImageSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    saved_ = DefaultImageRecord;
    HostVersion = 0;
    DialogSwitches = 0;
    jovhost::ClearAnswers();
    errno = 0;
  }
  void TearDown() override {
    CloseAllImages();
    DefaultImageRecord = saved_;
    jovhost::ResetSysVars();
    HostVersion = 0;
  }

  // Opens a slot whose engine layer holds a blank picture, as activation leaves it.
  static void OpenLoadedSlot(double width = 64, double height = 32) {
    ASSERT_EQ(AllocImageRecord(), 1);
    ASSERT_EQ(SelectImageSlot(CurrentSlot), 0);
    reditCreate create{width, height, 200, 200};
    ASSERT_EQ(RasterEdit(REDIT_CREATE, &create), 0);
    CurrentImageRecord->loaded = 1;
    CurrentImageRecord->hasImageDef = 1;
  }

  static bool Shows(const std::string& transcript, int n) {
    return transcript.find(jovhost::WideToUtf8(PromptText(n))) != std::string::npos;
  }

  ImageRecord saved_;
  TranscriptCapture transcript_;
};

TEST_F(ImageSlotsTest, SlotsAreNamedAndGrowEightAtATime) {
  DefaultImageRecord.unitsPerInch = 1;
  ASSERT_EQ(AllocImageRecord(), 1);
  EXPECT_EQ(SlotCount, 1);
  EXPECT_EQ(CurrentSlot, 0);
  EXPECT_EQ(SlotCapacity(), 8);
  EXPECT_STREQ(CurrentImageRecord->slotName, L"L1");
  EXPECT_STREQ(CurrentImageRecord->fileName, L"UNNAMED");
  CurrentImageRecord->unitsPerInch = 25.4;

  ASSERT_EQ(AllocImageRecord(), 1);
  EXPECT_EQ(CurrentImageRecord->unitsPerInch, 25.4) << "a new slot keeps the last one's scale";
  CopyField(CurrentImageRecord->slotName, L"L3");
  ASSERT_EQ(AllocImageRecord(), 1);
  EXPECT_STREQ(CurrentImageRecord->slotName, L"L4") << "L3 is taken, the search goes on";

  for (int i = 3; i < 8; ++i) ASSERT_EQ(AllocImageRecord(), 1);
  EXPECT_EQ(SlotCapacity(), 8);
  ASSERT_EQ(AllocImageRecord(), 1);
  EXPECT_EQ(SlotCount, 9);
  EXPECT_EQ(SlotCapacity(), 16) << "the ninth slot grows the array";
  EXPECT_EQ(CurrentSlot, 8);
  EXPECT_EQ(CurrentImageRecord, ImageSlots[8]);
  EXPECT_STREQ(ImageSlots[0]->slotName, L"L1") << "earlier slots survive the growth";
}

TEST_F(ImageSlotsTest, SlotsMirrorTheEngineLayers) {
  for (int slot = 0; slot < 10; ++slot) OpenLoadedSlot(16 + slot, 8);
  const double origin[2] = {3, 4};
  for (int slot = 0; slot < 10; ++slot) {
    ASSERT_EQ(SelectImageSlot(slot), 0);
    EXPECT_EQ(Engine().currentLayerIndex, slot);
    reditStatus status{};
    ASSERT_EQ(RasterEdit(REDIT_STATUS, &status), 0);
    EXPECT_EQ(status.WIDTH, 16 + slot) << "each slot's layer keeps its own picture";
    EXPECT_EQ(SetImageSlotColor(slot, slot + 1, 200 + slot), 0);
    EXPECT_EQ(SetImageSlotVisible(slot, slot % 2), 0);
    EXPECT_EQ(SetImageSlotInsert(slot, 0.5, origin), 0);
    const RasterLayer* layer = FindLayer(slot);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->color, slot + 1);
    EXPECT_EQ(layer->hiliteColor, 200 + slot);
    EXPECT_EQ(layer->visible, slot % 2);
    EXPECT_EQ(layer->inchesPerUnit, 0.5);
    EXPECT_EQ(layer->insertOrigin.y, 4);
  }
  EXPECT_EQ(AnyImageOpen(), 1);

  // Closing: every layer's picture goes, the current record's settings become the defaults.
  ImageSlots[3]->switch10 = 77;
  CurrentImageRecord = ImageSlots[3];
  DefaultUnitsPerInch = 2;
  ASSERT_EQ(CloseAllImages(), 1);
  EXPECT_EQ(SlotCount, 0);
  EXPECT_EQ(CurrentImageRecord, &DefaultImageRecord);
  EXPECT_EQ(DefaultImageRecord.switch10, 77);
  EXPECT_EQ(DefaultImageRecord.unitsPerInch, 2);
  EXPECT_EQ(DefaultImageRecord.loaded, 0);
  EXPECT_EQ(DefaultImageRecord.hasImageDef, 1);
  for (int slot = 0; slot < 10; ++slot) {
    const RasterLayer* layer = FindLayer(slot);
    EXPECT_TRUE(layer == nullptr || layer->image == nullptr) << slot;
  }
  EXPECT_EQ(Engine().workImage, nullptr);
  DefaultUnitsPerInch = 0;

  const ImageRecord before = DefaultImageRecord;
  EXPECT_EQ(CloseAllImages(), 0) << "nothing open";
  EXPECT_EQ(std::memcmp(&before, &DefaultImageRecord, sizeof before), 0);
}

TEST_F(ImageSlotsTest, ErrorLockAfterStatus21RefusesImageCommands) {
  OpenLoadedSlot();
  OpenLoadedSlot();
  EXPECT_EQ(IsImageUsable(ImageSlots[0]), 1);
  transcript_.take();

  ReportEditError(21);
  EXPECT_EQ(ImageSlots[1]->errorLock, 1) << "the current record is locked";
  std::string text = transcript_.take();
  EXPECT_TRUE(Shows(text, 21)) << text;
  for (int slot = 0; slot < SlotCount; ++slot) EXPECT_EQ(IsImageUsable(ImageSlots[slot]), 0);
  EXPECT_EQ(AnyImageErrorLocked(), 1);
  EXPECT_EQ(AnyImageOpen(), 0);
  EXPECT_EQ(AskSaveAndCloseAll(), 0) << "no drawing change while an image is locked";

  // Every image command starts here: the user is sent to pick an image again.
  EXPECT_EQ(EnsureActiveImage(CurrentImageRecord), 0);
  text = transcript_.take();
  EXPECT_TRUE(Shows(text, 786)) << text;

  // Closing every image lifts the lock. The activation it sent the user to has closed them
  // already, so closing again finds nothing left.
  EXPECT_EQ(CloseAllImages(), 0);
  EXPECT_EQ(AnyImageErrorLocked(), 0);
  OpenLoadedSlot();
  EXPECT_EQ(IsImageUsable(CurrentImageRecord), 1);
}

TEST_F(ImageSlotsTest, ReporterShowsTheStatusAndTheSystemError) {
  OpenLoadedSlot();
  transcript_.take();
  errno = ENOENT;
  ReportEditError(25);
  const std::string text = transcript_.take();
  EXPECT_TRUE(Shows(text, 25));
  EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << text;
  EXPECT_EQ(CurrentImageRecord->errorLock, 0) << "only 1 and 21 lock";

  // A failing engine call through the transform wrapper is reported and answers 0.
  struct Seen {
    double origin[2];
    int calls;
  } seen{{0, 0}, 0};
  CurrentImageRecord->imageRect[0] = 10;
  CurrentImageRecord->imageRect[3] = 40;
  reditSave save{};  // an empty name: the engine refuses it
  errno = 0;
  const auto fill = [](void* data, const double origin[2], std::int32_t, void*) {
    auto* s = static_cast<Seen*>(data);
    s->origin[0] = origin[0];
    s->origin[1] = origin[1];
    ++s->calls;
  };
  const int answer = RunRasterEditWithTransform(fill, &seen, REDIT_SAVE, &save);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.origin[0], 10);
  EXPECT_EQ(seen.origin[1], 40) << "the image's top-left corner";
  EXPECT_FALSE(transcript_.take().empty());
}

TEST_F(ImageSlotsTest, SavingASlotWritesAFileOthersRead) {
  char pattern[] = "/tmp/jov_slots_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  OpenLoadedSlot(120, 40);
  OpenLoadedSlot(30, 20);
  ImageRecord* first = ImageSlots[0];
  first->rotation = 0;
  first->outputFormat = 22;  // uncompressed TIFF strips
  const std::wstring name = jovhost::Utf8ToWide((folder / "first.tif").string());
  transcript_.take();
  ASSERT_EQ(SaveImageSlot(name.c_str(), 0), 1);
  EXPECT_NE(transcript_.take().find("first.tif"), std::string::npos) << "main prompt 78 names the file";
  EXPECT_STREQ(first->fileName, name.c_str());
  EXPECT_STREQ(first->outputExtension, L".tif");
  EXPECT_EQ(Engine().currentLayerIndex, 1) << "the engine stays on the current slot";
  ASSERT_TRUE(fs::exists(folder / "first.tif"));
  std::string out;
  if (CommandOutput("tiffinfo " + (folder / "first.tif").string() + " 2>&1", out)) {
    EXPECT_NE(out.find("Image Width: 120 Image Length: 40"), std::string::npos) << out;
  }

  CurrentImageRecord->outputFormat = 10;
  ASSERT_EQ(SaveCurrentImage((name.substr(0, name.size() - 9) + L"second.tif").c_str()), 1);
  EXPECT_EQ(CurrentImageRecord->saved, 1);
  const std::wstring tooLong = jovhost::Utf8ToWide(folder.string() + "/" + std::string(300, 'a'));
  EXPECT_EQ(SaveCurrentImage(tooLong.c_str()), 0);
  EXPECT_NE(transcript_.take().find(jovhost::WideToUtf8(FormatPrompt(1125, {tooLong}))), std::string::npos);
  CurrentImageRecord->externalInactive = 1;
  EXPECT_EQ(SaveCurrentImage(name.c_str()), 0) << "an inactive external image is not saved";
  fs::remove_all(folder);
}

// The engine writes the format the name asks for, read back by ImageMagick; a name it cannot
// write is refused before anything is written.
TEST_F(ImageSlotsTest, ASavedSlotTakesTheFormatItsNameAsksFor) {
  if (std::system("command -v identify >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "not installed, the written files cannot be checked: identify (ImageMagick)";
  char pattern[] = "/tmp/jov_slots_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  OpenLoadedSlot(120, 40);
  ImageRecord* record = ImageSlots[0];
  record->rotation = 0;
  struct Case {
    const char* name;
    int recordFormat;
    const char* format;  // what identify reads; null: refused
  };
  for (const Case& c : {Case{"kept.tif", 22, "TIFF"}, Case{"cals.cg4", 10, "CALS"}, Case{"paint.pcx", 10, "PCX"},
                        Case{"upper.TIFF", 23, "TIFF"}, Case{"plain", 10, "TIFF"}, Case{"photo.png", 10, nullptr},
                        Case{"photo.jpg", 22, nullptr}}) {
    record->outputFormat = c.recordFormat;
    const fs::path path = folder / c.name;
    const std::wstring name = jovhost::Utf8ToWide(path.string());
    transcript_.take();
    EXPECT_EQ(SaveImageSlot(name.c_str(), 0), c.format != nullptr ? 1 : 0) << c.name;
    const std::string said = transcript_.take();
    if (c.format == nullptr) {
      EXPECT_FALSE(fs::exists(path)) << c.name;
      EXPECT_NE(said.find("cannot be saved as " + path.string() + ": it can be saved as"), std::string::npos) << said;
      EXPECT_NE(said.find("Aldus TIFF 5.0 (TIF)"), std::string::npos) << said;
      continue;
    }
    std::string format;
    CommandOutput("identify -format '%m %w %h' '" + path.string() + "' 2>/dev/null", format);
    EXPECT_EQ(format, std::string(c.format) + " 120 40") << c.name;
  }
  // The record's TIFF variant is kept for a ".tif" name: uncompressed strips.
  std::string info;
  if (CommandOutput("tiffinfo '" + (folder / "kept.tif").string() + "' 2>&1", info)) {
    EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;
  }
  fs::remove_all(folder);
}

TEST_F(ImageSlotsTest, QuestionsBeforeClosingEveryImage) {
  struct Case {
    int hostVersion;
    const wchar_t* typed;     // command-line answer, or null
    const wchar_t* msgbox;    // message-box answer, or null
    int askSave;              // AskSaveAndCloseAll's answer
  };
  const Case cases[] = {
      {0, L"Yes", nullptr, 1}, {0, L"", nullptr, 0}, {0, L"^C", nullptr, 0},
      {25, nullptr, L"ok", 1}, {25, nullptr, L"cancel", 0},
  };
  std::string error;
  ASSERT_TRUE(jovhost::SetSysVarFromText(DialogPromptText(18), L"1", error)) << error;
  for (const Case& c : cases) {
    OpenLoadedSlot();
    HostVersion = c.hostVersion;
    if (c.msgbox != nullptr) jovhost::QueueAnswer("msgbox", c.msgbox);
    jovhost::ScopedAnswers answers(c.typed != nullptr ? std::vector<std::wstring>{c.typed}
                                                      : std::vector<std::wstring>{});
    EXPECT_EQ(AskSaveAndCloseAll(), c.askSave) << c.hostVersion << " " << (c.typed ? c.typed : c.msgbox);
    EXPECT_EQ(SlotCount == 0, c.askSave == 1);
    CloseAllImages();
  }
  EXPECT_EQ(AskSaveAndCloseAll(), 1) << "nothing open";

  OpenLoadedSlot();
  HostVersion = 25;
  jovhost::QueueAnswer("msgbox", L"yes");
  EXPECT_EQ(AskCloseAllImages(), 1);
  EXPECT_EQ(SlotCount, 0);
  const std::string text = transcript_.take();
  EXPECT_NE(text.find("[message box " + jovhost::WideToUtf8(DialogPromptText(181))), std::string::npos);
}

TEST_F(ImageSlotsTest, ExtentsScaleAndGeometry) {
  OpenLoadedSlot();
  CurrentImageRecord->unitsPerInch = 1;
  CurrentImageRecord->resolution = 200;
  const double a[4] = {0, 0, 5, 2};
  std::copy(a, a + 4, CurrentImageRecord->imageRect);
  OpenLoadedSlot();
  CurrentImageRecord->unitsPerInch = 1;
  CurrentImageRecord->resolution = 400;
  const double b[4] = {-1, 1, 3, 6};
  std::copy(b, b + 4, CurrentImageRecord->imageRect);
  OpenLoadedSlot();
  CurrentImageRecord->externalInactive = 1;  // not counted
  double box[4];
  int resolution = 0;
  double perPixel = 0;
  EXPECT_EQ(AllImagesExtents(box, &resolution, &perPixel), 2);
  EXPECT_EQ(box[0], -1);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 5);
  EXPECT_EQ(box[3], 6);
  EXPECT_EQ(resolution, 400);
  EXPECT_EQ(perPixel, 1.0 / 400);

  CurrentImageRecord->baseUnitsPerInch = 25.4;
  CurrentImageRecord->scaleByFactor = 0;
  EXPECT_EQ(UpdatePixelScale(2), 25.4);
  CurrentImageRecord->scaleByFactor = 1;
  EXPECT_EQ(UpdatePixelScale(2), 50.8);

  geoPolyline polygon{};
  geoPoint vertices[5];
  RectangleToPolygon(0, 0, 10, 5, polygon, vertices);
  EXPECT_EQ(polygon.count, 5);
  EXPECT_EQ(vertices[2].x, 10);
  EXPECT_EQ(vertices[2].y, 5);
  EXPECT_EQ(vertices[4].x, vertices[0].x);
  EXPECT_EQ(vertices[4].y, vertices[0].y);

  const double half = 1.5707963267948966;
  const geoPoint centre{5, 5};
  EXPECT_EQ(RasterPolarAngle(centre, {5, 1}), half) << "above on screen";
  EXPECT_EQ(RasterPolarAngle(centre, {5, 9}), 3 * half) << "below on screen";
  EXPECT_EQ(RasterPolarAngle(centre, {5, 5}), half);
  EXPECT_NEAR(RasterPolarAngle(centre, {6, 6}), 7 * half / 2, 1e-15);
  EXPECT_EQ(RasterPolarAngle(centre, {4, 5}), 2 * half);
}

TEST_F(ImageSlotsTest, TurnedImageIsPlacedAgainAtItsInsertionPoint) {
  OpenLoadedSlot(64, 32);
  CurrentImageRecord->unitsPerInch = 1;
  CurrentImageRecord->insertionPoint[0] = 3;
  CurrentImageRecord->insertionPoint[1] = 4;
  // Without an active image entity in the drawing the new size reaches no entity: 0.
  EXPECT_EQ(TurnImage(std::numbers::pi / 2), 0);
  EXPECT_EQ(CurrentImageRecord->pixelWidth, 32);
  EXPECT_EQ(CurrentImageRecord->pixelHeight, 64);
  EXPECT_EQ(CurrentImageRecord->imageRect[0], 3);
  EXPECT_EQ(CurrentImageRecord->imageRect[1], 4);
  EXPECT_EQ(CurrentImageRecord->imageRect[3], 4 + 64.0 / 200);

  transcript_.take();
  EXPECT_EQ(TurnImage(std::nan("")), 0);
  EXPECT_TRUE(Shows(transcript_.take(), 27)) << "the engine's refusal is reported";
  EXPECT_EQ(CurrentImageRecord->pixelWidth, 32);
}

TEST_F(ImageSlotsTest, TextTypedIntoTheCommandLineIsReadInOrder) {
  EXPECT_EQ(SendTextToCommandLine(L"_.NEW"), 1);
  EXPECT_EQ(SendTextToCommandLine(L"3,4"), 1);
  EXPECT_EQ(SendTextToCommandLine(nullptr), 0);
  const std::string text = transcript_.take();
  EXPECT_NE(text.find("[typed: _.NEW]"), std::string::npos) << text;
  EXPECT_LT(text.find("[typed: _.NEW]"), text.find("[typed: 3,4]"));
  jovhost::Answer first = jovhost::NextAnswer();
  jovhost::Answer second = jovhost::NextAnswer();
  EXPECT_EQ(first.text, L"_.NEW");
  EXPECT_EQ(second.text, L"3,4");
  EXPECT_EQ(jovhost::NextAnswer().kind, jovhost::Answer::kEnd) << "nothing else was typed";

  // A window other than the host's main one, another kind of data, or text without its
  // terminator inside the given size is not taken.
  wchar_t unterminated[2] = {L'a', L'b'};
  COPYDATASTRUCT data{1, sizeof(unterminated), unterminated};
  const auto send = [&data](HWND window) {
    return SendMainWindowMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  };
  EXPECT_EQ(send(zcedGetMainWindow()), 0);
  unterminated[1] = 0;
  EXPECT_EQ(send(nullptr), 0);
  data.dwData = 2;
  EXPECT_EQ(send(zcedGetMainWindow()), 0);
  EXPECT_EQ(jovhost::NextAnswer().kind, jovhost::Answer::kEnd);
}

// What the entity writer received, call by call.
std::vector<std::vector<geoPoint>> WriterCalls;
int RecordingWriter(int kind, void* data) {
  EXPECT_EQ(kind, 4);
  const auto* elements = static_cast<const geoPoint*>(data);
  WriterCalls.emplace_back(elements + 1, elements + 1 + static_cast<int>(elements[0].y));
  return 0;
}

TEST(PolylineChunks, PiecesOfAtMost127PointsJoinedAtTheirEnds) {
  struct Case {
    int elements;
    std::vector<int> pointsPerCall;
  };
  for (const Case& c : {Case{300, {126, 127, 48}}, Case{127, {126}}, Case{128, {126, 2}},
                        Case{5, {4}}, Case{253, {126, 127}}}) {
    std::vector<geoPoint> source(static_cast<std::size_t>(c.elements));
    source[0] = geoPoint{0, double(c.elements - 1)};
    for (int i = 1; i < c.elements; ++i) source[std::size_t(i)] = geoPoint{double(i), -double(i)};
    geoPoint buffer[128];
    WriterCalls.clear();
    ASSERT_EQ(EmitPolylineInChunks(source.data(), c.elements, 4, buffer, RecordingWriter), 1);
    ASSERT_EQ(WriterCalls.size(), c.pointsPerCall.size()) << c.elements;
    std::vector<geoPoint> joined;
    for (std::size_t call = 0; call < WriterCalls.size(); ++call) {
      EXPECT_EQ(int(WriterCalls[call].size()), c.pointsPerCall[call]) << c.elements;
      // Every piece after the first repeats the previous piece's last point.
      const std::size_t skip = call == 0 ? 0 : 1;
      if (call > 0) {
        EXPECT_EQ(WriterCalls[call][0].x, joined.back().x);
      }
      joined.insert(joined.end(), WriterCalls[call].begin() + long(skip), WriterCalls[call].end());
    }
    ASSERT_EQ(int(joined.size()), c.elements - 1);
    for (int i = 1; i < c.elements; ++i) EXPECT_EQ(joined[std::size_t(i - 1)].x, i);
  }
}

TEST(BurnPrompt, AskedOnlyWhenTheDrawingHoldsEntities) {
  InstallShippedPrompts();
  TranscriptCapture transcript;
  jovhost::ClearAnswers();
  ZcDbDatabase db;
  zcdbHostApplicationServices()->setWorkingDatabase(&db);
  EXPECT_EQ(BurnPickedEntitiesPrompt(), 0);
  EXPECT_EQ(transcript.take().find("[message box"), std::string::npos) << "nothing to ask";

  ZcDbBlockTable* blocks = nullptr;
  ASSERT_EQ(db.getBlockTable(blocks, ZcDb::kForRead), Zcad::eOk);
  ZcDbBlockTableRecord* modelSpace = nullptr;
  ASSERT_EQ(blocks->getAt(ZCDB_MODEL_SPACE, modelSpace, ZcDb::kForWrite), Zcad::eOk);
  blocks->close();
  auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0));
  ASSERT_EQ(modelSpace->appendZcDbEntity(line), Zcad::eOk);
  line->close();
  modelSpace->close();

  jovhost::QueueAnswer("msgbox", L"no");
  EXPECT_EQ(BurnPickedEntitiesPrompt(), 0);
  const std::string refused = transcript.take();
  EXPECT_NE(refused.find(jovhost::WideToUtf8(PromptText(597)) + " -> no"), std::string::npos);
  const std::string box = "[message box " + jovhost::WideToUtf8(DialogPromptText(181)) + " (yes no cancel)] " +
                          jovhost::WideToUtf8(PromptText(597)) + " -> ";
  EXPECT_EQ(refused.find_first_not_of("\n", refused.find(" -> no") + 6), std::string::npos)
      << "no runs nothing: " << refused;
  jovhost::QueueAnswer("msgbox", L"yes");
  BurnPickedEntitiesPrompt();
  const std::string accepted = transcript.take();
  const std::size_t asked = accepted.find(box + "yes");
  ASSERT_NE(asked, std::string::npos) << accepted;
  EXPECT_NE(accepted.find_first_not_of("\n", asked + box.size() + 3), std::string::npos)
      << "yes runs the burn command: " << accepted;
  zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

}  // namespace

}  // namespace frame_image_slots_test
