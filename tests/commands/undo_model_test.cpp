// JUNDO as a user counts on it, checked against a model over seeded random sequences of commands
// on two small pages. The model states the rule once: a command that changes the pixels makes
// the page before it what JUNDO gives back; any other step (a command that changes nothing, is
// cancelled or fails, a save, a switch of image) leaves that as it was, except that only the
// JUNDO right after a JUNDO brings back the change that JUNDO took back; an image loses its undo
// when another one becomes active. After every step the pixels of both images are compared with
// the model, and every save's files with the pages the model says they hold.
#include <tiffio.h>

#include <array>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "commands/drawing_commands.h"
#include "commands/edit_commands.h"
#include "commands/image_commands.h"
#include "commands/settings_commands.h"
#include "frame/command_functions.h"
#include "frame/entity_makers.h"
#include "frame/save_watch.h"
#include "image/jactive_command.h"
#include "platform/host/runtime/doc_manager.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/redit_backends.h"
#include "tests/commands/image_commands_fixture.h"
#include "tests/commands/vector_entities.h"
#include "tests/support/sanitizer_sample.h"
#include "vectorize/conversion_commands.h"

namespace commands_undo_model_test {

namespace {

constexpr std::uint32_t kRows = 64, kColumns = 96;
// The second image stands to the right of the first, clear of it.
constexpr double kSecondImageLeft = 200;
constexpr int kSequences = 1000;
constexpr int kStepsPerSequence = 12;
// Pens of two pixels: the pages have 100 pixels an inch.
constexpr const wchar_t* kPen = L"0.02";

// A block, a bar four pixels thick, lone pixels and a white top-right corner; the second page
// is the first mirrored left to right, so that the two never hold the same pixels.
BitPicture Page(bool mirrored) {
  BitPicture page(kRows, kColumns);
  auto set = [&](std::uint32_t c, std::uint32_t r) { page.set(mirrored ? kColumns - 1 - c : c, r, 1); };
  for (std::uint32_t r = 4; r < 16; ++r)
    for (std::uint32_t c = 4; c < 28; ++c) set(c, r);
  for (std::uint32_t r = 30; r < 34; ++r)
    for (std::uint32_t c = 6; c < 70; ++c) set(c, r);
  for (std::uint32_t i = 0; i < 6; ++i) set(40 + 7 * i, 44 + 3 * i);
  return page;
}

// What JUNDO must give back and what a save must write, for each image.
struct PageStates {
  BitPicture now;
  std::optional<BitPicture> undo;  // the page before the last change still standing
  std::optional<BitPicture> redo;  // the change the last JUNDO took back, while it may come back
};

enum class Step { kCommand, kUndo, kSwitch, kSave };

struct Model {
  std::array<PageStates, 2> pages;
  std::array<BitPicture, 2> saved;
  int active = 0;

  // The rule. `after` is what a command left in the active image.
  void apply(Step step, const BitPicture& after) {
    PageStates& page = pages[active];
    const std::optional<BitPicture> redo = std::move(page.redo);
    page.redo.reset();
    switch (step) {
      case Step::kCommand:
        if (after == page.now) return;
        page.undo = std::move(page.now);
        page.now = after;
        return;
      case Step::kUndo:
        if (redo) {
          page.undo = std::move(page.now);
          page.now = *redo;
        } else if (page.undo) {
          page.redo = std::move(page.now);
          page.now = std::move(*page.undo);
          page.undo.reset();
        }
        return;
      case Step::kSwitch:
        page.undo.reset();
        active = 1 - active;
        return;
      case Step::kSave:
        for (int i = 0; i < 2; ++i) saved[i] = pages[i].now;
        return;
    }
  }
};

// The conversions as built, stopped with an error once they have handed over what they found.
ReditCadConversion BuiltConversion = nullptr;
int ConversionStoppedAtTheEnd(TPicture* picture, const reditConvert* record, std::int32_t limit) {
  const int converted = BuiltConversion(picture, record, limit);
  return converted != 0 ? converted : 24;
}

// A TIFF's pixels as libtiff reads them, 1 black whatever the photometric.
std::optional<BitPicture> ReadTiff(const std::string& path) {
  TIFFSetWarningHandler(nullptr);
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return std::nullopt;
  std::uint32_t width = 0, height = 0;
  std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  BitPicture picture(height, width);
  std::vector<std::uint8_t> row(TIFFScanlineSize(tiff));
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y) < 0) {
      TIFFClose(tiff);
      return std::nullopt;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
      picture.set(x, y, set == (photometric == PHOTOMETRIC_MINISWHITE));
    }
  }
  TIFFClose(tiff);
  return picture;
}

// One user's step as the test plays it: a name for the report and what it does.
struct Played {
  std::string name;
  Step step = Step::kCommand;
  std::function<void()> run;
};

class UndoModelTest : public ImageCommandTest {
 protected:
  void SetUp() override {
    ImageCommandTest::SetUp();
    if (IsSkipped()) return;
    document_ = zcDocManagerPtr()->createDocument(L"UndoModel.dwg", database());
    backends_ = ReditBackends();
    r2vInstallEngineBackends();
    running_ = ReditBackends();
    BuiltConversion = running_.cadConversion;
    for (int i = 0; i < 2; ++i) {
      start_[i] = Page(i == 1);
      ASSERT_TRUE(WritePbmFile(pbm_.path(), start_[i]));
      const std::string convert = "pnmtotiff -g4 -xresolution 100 -yresolution 100 '" + pbm_.path() +
                                  "' > '" + pristine_[i].path() + "' 2>/dev/null";
      ASSERT_EQ(std::system(convert.c_str()), 0);
    }
  }

  void TearDown() override {
    ReditBackends() = backends_;
    BuiltConversion = nullptr;
    ImageCommandTest::TearDown();
    if (document_ != nullptr) zcDocManagerPtr()->destroyDocument(document_);
  }

  // Both images afresh from their files, the first one active, no entity but theirs: every
  // sequence plays as it would alone.
  void StartSequence() {
    ReleaseAllImages();
    for (const ZcDbObjectId& id : VectorEntities()) EraseObjectById(id);
    for (const ZcDbObjectId& id : images_)
      if (!id.isNull()) EraseObjectById(id);
    for (int i = 0; i < 2; ++i) {
      std::filesystem::copy_file(pristine_[i].path(), files_[i].path(),
                                 std::filesystem::copy_options::overwrite_existing);
      const std::wstring key = L"page" + std::to_wstring(++generation_);
      const std::string& path = files_[i].path();
      images_[i] = PlaceEntity(AttachDefinition(key.c_str(), std::wstring(path.begin(), path.end())),
                               i == 0 ? 0 : kSecondImageLeft, 0);
    }
    model_ = Model{};
    for (int i = 0; i < 2; ++i) {
      model_.pages[i].now = start_[i];
      model_.saved[i] = start_[i];
    }
    Switch(0);
  }

  // JACTIVE, the image picked by its handle (entities drawn over it may lie anywhere).
  void Switch(int image) {
    wchar_t handle[32];
    std::swprintf(handle, std::size(handle), L"#%llX", static_cast<unsigned long long>(images_[image].handle()));
    Run(ModalCommand<CmdJACTIVE>, {handle});
    CurrentImageRecord->selectionState = 0;
  }

  // A drawing point of pixel (x, y) of the image (y down from its top edge).
  std::wstring Point(double x, double y, int image) const {
    return std::to_wstring(x + (image == 0 ? 0 : kSecondImageLeft)) + L"," + std::to_wstring(double(kRows) - y);
  }

  // The pixels of an image: the engine's for the active one, its definition's for the other.
  BitPicture Pixels(int image) {
    if (image == model_.active) return EnginePixels(kRows, kColumns);
    ZcDbObjectId definition;
    ZcDbRasterImage* entity = nullptr;
    EXPECT_EQ(zcdbOpenObject(entity, images_[image], ZcDb::kForRead), Zcad::eOk);
    definition = entity->imageDefId();
    entity->close();
    ZcDbRasterImageDef* def = nullptr;
    EXPECT_EQ(zcdbOpenObject(def, definition, ZcDb::kForRead), Zcad::eOk);
    std::unique_ptr<Ztil::Image> copy(def->imageCopy(true));
    def->close();
    BitPicture picture(kRows, kColumns);
    if (!copy) return picture;
    for (std::uint32_t y = 0; y < kRows; ++y)
      for (std::uint32_t x = 0; x < kColumns; ++x) picture.set(x, y, (copy->row(int(y))[x / 8] >> (7 - x % 8)) & 1);
    return picture;
  }

  // The user's steps the sequences draw from, for the active image.
  std::vector<Played> Steps(std::mt19937& random) {
    const int image = model_.active;
    auto at = [&](double x, double y) { return Point(x, y, image); };
    auto coordinate = [&](double limit) { return std::uniform_real_distribution<double>(0.5, limit - 0.5)(random); };
    // A window anywhere on the page, or in its top-right corner (white on a page never inverted).
    const double x0 = coordinate(kColumns), y0 = coordinate(kRows);
    const double x1 = coordinate(kColumns), y1 = coordinate(kRows);
    const std::vector<std::wstring> window = {at(x0, y0), at(x1, y1), L""};
    const double cx = 75 + coordinate(20), cy = coordinate(20);
    const std::vector<std::wstring> corner = {at(72.5, 0.5), at(cx, cy), L""};
    const std::wstring from = at(coordinate(kColumns), coordinate(kRows));
    const std::wstring to = at(coordinate(kColumns), coordinate(kRows));
    auto then = [](std::vector<std::wstring> first, std::vector<std::wstring> rest) {
      first.insert(first.end(), rest.begin(), rest.end());
      return first;
    };
    auto command = [this](int (*function)(), std::vector<std::wstring> answers) {
      return [this, function, answers] { Run(function, answers); };
    };
    const std::vector<std::wstring> speckles = {L"3", L""};
    const std::vector<std::wstring> convert = {L"L", L"O", L"N", L"N", L"N", L"N", L"N", L"", L"0", L"N"};
    const std::vector<std::wstring> smooth = {L"L", L"O", L"A"};
    std::vector<Played> steps = {
        {"JERASE window", Step::kCommand, command(ModalCommand<CmdJERASE>, window)},
        {"JERASE white corner", Step::kCommand, command(ModalCommand<CmdJERASE>, corner)},
        {"JERASE cancelled at its first corner", Step::kCommand, command(ModalCommand<CmdJERASE>, {L"^C"})},
        {"JMOVE", Step::kCommand, command(ModalCommand<CmdJMOVE>, then(window, {from, to}))},
        {"JMOVE cancelled at its base point", Step::kCommand, command(ModalCommand<CmdJMOVE>, then(window, {L"^C"}))},
        {"JCOPY", Step::kCommand, command(ModalCommand<CmdJCOPY>, then(window, {from, to}))},
        {"JCOPY of the white corner", Step::kCommand, command(ModalCommand<CmdJCOPY>, then(corner, {from, to}))},
        {"JLINE", Step::kCommand, command(ModalCommand<CmdJLINE>, {kPen, from, to, L""})},
        {"JLINE cancelled at its first point", Step::kCommand, command(ModalCommand<CmdJLINE>, {kPen, L"^C"})},
        {"JLINE cancelled at its second point", Step::kCommand, command(ModalCommand<CmdJLINE>, {kPen, from, L"^C"})},
        {"JSPECKL", Step::kCommand, command(ModalCommand<CmdJSPECKL>, then(speckles, window))},
        {"JSPECKL in the white corner", Step::kCommand, command(ModalCommand<CmdJSPECKL>, then(speckles, corner))},
        {"JSPECKL cancelled at its size", Step::kCommand, command(ModalCommand<CmdJSPECKL>, {L"^C"})},
        {"JEDGE", Step::kCommand, command(ModalCommand<CmdJEDGE>, window)},
        {"JEDGE of the white corner", Step::kCommand, command(ModalCommand<CmdJEDGE>, corner)},
        {"JINVERT", Step::kCommand, command(ModalCommand<CmdJINVERT>, {})},
        {"JCONVRT", Step::kCommand, command(ModalCommand<CmdJCONVRT>, then(window, convert))},
        {"JCONVRT of the white corner", Step::kCommand, command(ModalCommand<CmdJCONVRT>, then(corner, convert))},
        {"JCONVRT stopped part-way", Step::kCommand,
         [this, window, convert, then] {
           ReditBackends().cadConversion = ConversionStoppedAtTheEnd;
           Run(ModalCommand<CmdJCONVRT>, then(window, convert));
           ReditBackends() = running_;
         }},
        {"JSMOOTH", Step::kCommand, command(ModalCommand<CmdJSMOOTH>, then(window, smooth))},
        {"JBURN of a line", Step::kCommand,
         [this, image] {
           const double left = image == 0 ? 0 : kSecondImageLeft;
           MakeLineEntity(geoLine{left + 10, 20, left + 80, 50}, 0, -1, nullptr);
           Run(ModalCommand<CmdJBURN>, {kPen, L"N"});
         }},
        {"JBURN of a line off the page", Step::kCommand,
         [this] {
           MakeLineEntity(geoLine{-50, -20, -30, -25}, 0, -1, nullptr);
           Run(ModalCommand<CmdJBURN>, {kPen, L"N"});
         }},
        {"JUNDO", Step::kUndo, command(ModalCommand<CmdJUNDO>, {})},
        {"JUNDO", Step::kUndo, command(ModalCommand<CmdJUNDO>, {})},
        {"JUNDO", Step::kUndo, command(ModalCommand<CmdJUNDO>, {})},
        {"JACTIVE of the other image", Step::kSwitch, [this, image] { Switch(1 - image); }},
        {"drawing save", Step::kSave,
         [this] {
           saves_.beginSave(database(), L"UndoModel.dwg");
           saves_.saveComplete(database(), L"UndoModel.dwg");
         }},
    };
    return steps;
  }

  // Plays the step and compares every image (and, after a save, every file) with the model.
  ::testing::AssertionResult Play(const Played& played, std::string& said) {
    const int before = model_.active;
    played.run();
    said = transcript.take();
    model_.apply(played.step, played.step == Step::kCommand ? Pixels(before) : BitPicture());
    if (model_.active != before && CurrentImageRecord != nullptr) CurrentImageRecord->selectionState = 0;
    for (int i = 0; i < 2; ++i) {
      ::testing::AssertionResult same = SamePixels(Pixels(i), model_.pages[i].now);
      if (!same) return ::testing::AssertionFailure() << "image " << i << ": " << same.message();
      if (played.step != Step::kSave) continue;
      const std::optional<BitPicture> file = ReadTiff(files_[i].path());
      if (!file) return ::testing::AssertionFailure() << "file of image " << i << " unreadable";
      same = SamePixels(*file, model_.saved[i]);
      if (!same) return ::testing::AssertionFailure() << "file of image " << i << ": " << same.message();
    }
    return ::testing::AssertionSuccess();
  }

  // Plays a sequence of steps drawn at random, or the fixed steps named, their windows and points
  // drawn as a random sequence of the same steps draws them; the first disagreement with the
  // model, with the way there.
  ::testing::AssertionResult PlaySequence(std::mt19937& random, int length,
                                          const std::vector<std::string>* fixed = nullptr) {
    StartSequence();
    std::string way, row;
    for (int i = 0; i < length; ++i) {
      const std::vector<Played> steps = Steps(random);
      const Played* chosen = &steps[std::uniform_int_distribution<std::size_t>(0, steps.size() - 1)(random)];
      if (fixed != nullptr) {
        chosen = nullptr;
        for (const Played& step : steps)
          if (step.name == (*fixed)[i]) chosen = &step;
        if (chosen == nullptr) return ::testing::AssertionFailure() << "no step " << (*fixed)[i];
      }
      std::string said;
      const ::testing::AssertionResult result = Play(*chosen, said);
      way += "\n" + chosen->name + ":" + said;
      row += std::string(i == 0 ? "" : ", ") + "\"" + chosen->name + "\"";
      if (!result) return ::testing::AssertionFailure() << way << "\n" << result.message() << "\nthe row: {" << row << "}";
    }
    return ::testing::AssertionSuccess();
  }

  BitPicture start_[2];
  Model model_;

 private:
  ZcApDocument* document_ = nullptr;
  // The host's drawing save as the plug-in watches it.
  SaveWatch saves_;
  ReditBackendTable backends_{};
  ReditBackendTable running_{};
  TempFile pbm_{".pbm"};
  TempFile pristine_[2] = {TempFile(".tif"), TempFile(".tif")};
  TempFile files_[2] = {TempFile(".tif"), TempFile(".tif")};
  ZcDbObjectId images_[2];
  int generation_ = 0;
};

TEST_F(UndoModelTest, RandomSequencesAgreeWithTheModel) {
  int sequences = 0;
  for (int sequence = 0; sequence < kSequences; ++sequence) {
    if (!InSanitizerSample(std::uint64_t(sequence))) continue;
    std::mt19937 random(sequence);
    const ::testing::AssertionResult result = PlaySequence(random, kStepsPerSequence);
    ASSERT_TRUE(result) << "sequence " << sequence;
    ++sequences;
  }
  std::printf("%d sequences, %d steps\n", sequences, sequences * kStepsPerSequence);
}

// Sequences the random ones found, kept: each names its steps, whose windows and points come
// from the generator seeded with the row's seed.
TEST_F(UndoModelTest, FoundSequencesAgreeWithTheModel) {
  const struct {
    unsigned seed;
    std::vector<std::string> steps;
  } rows[] = {
      // A speckle removal that finds nothing between two JUNDOs: the second one brought the
      // undone change back.
      {23, {"JERASE window", "JSPECKL", "JSMOOTH", "JUNDO", "JUNDO", "JSPECKL", "JSPECKL cancelled at its size", "JUNDO",
            "JSPECKL in the white corner", "JUNDO"}},
      // A copy leaves its pixels shown in the selection picture, which the next command clears:
      // the erase of a white corner after it lost the copy's undo.
      {9, {"JMOVE cancelled at its base point", "JCONVRT", "JUNDO", "JCONVRT", "JSPECKL cancelled at its size",
           "JERASE window", "JCOPY", "JERASE white corner", "JCONVRT of the white corner", "JUNDO"}},
      // A conversion that finds nothing leaves its pick in the selection picture.
      {14, {"JBURN of a line off the page", "JMOVE", "JERASE cancelled at its first corner", "JUNDO", "JMOVE",
            "JBURN of a line", "JINVERT", "JSPECKL", "JSPECKL in the white corner",
            "JMOVE cancelled at its base point", "JCONVRT of the white corner", "JUNDO"}},
  };
  for (const auto& row : rows) {
    std::mt19937 random(row.seed);
    EXPECT_TRUE(PlaySequence(random, int(row.steps.size()), &row.steps)) << "seed " << row.seed;
  }
}

}  // namespace

}  // namespace commands_undo_model_test
