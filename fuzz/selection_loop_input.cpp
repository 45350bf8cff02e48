#include "fuzz/selection_loop_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "commands/change_commands.h"
#include "commands/offset_command.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/prompt_table.h"
#include "frame/prompt_tables.h"
#include "image/engine_wrappers.h"
#include "image/ism_state.h"
#include "image/jactive_command.h"
#include "image/pick_image.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/imaging/ztil.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "rasterize/raster_selection.h"

namespace {

// Prompts a run may ask once its answers are used up: each of them cancels, and the loop ends
// after at most a cancelled second point and a cancelled first point.
constexpr std::size_t kPromptsAfterTheAnswers = 4;
constexpr std::size_t kMostAnswers = 256;

class NullSink : public jovhost::TranscriptSink {
 public:
  void write(const std::string&) override {}
};

// The answers, counted: a loop that keeps asking after the last one is a loop that never ends.
class CountedAnswers : public jovhost::ScopedAnswers {
 public:
  explicit CountedAnswers(std::vector<std::wstring> answers)
      : ScopedAnswers(answers), limit_(answers.size() + kPromptsAfterTheAnswers) {}
  jovhost::Answer next() override {
    if (++asked_ > limit_) std::abort();
    return ScopedAnswers::next();
  }

 private:
  std::size_t limit_;
  std::size_t asked_ = 0;
};

std::unique_ptr<PromptTable> ReadTable(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  std::unique_ptr<PromptTable> table = ReadPromptTableFile(file);
  std::fclose(file);
  return table;
}

// The shipped prompts, a drawing with a document and an engine picture to select in, once.
bool Prepare() {
  static const bool ready = [] {
    static NullSink sink;
    jovhost::SetTranscriptSink(&sink);
    std::unique_ptr<PromptTable> main = ReadTable(JOV_SUPPORT_DIR "/mova.pmt");
    std::unique_ptr<PromptTable> dialog = ReadTable(JOV_SUPPORT_DIR "/movadlg.pmt");
    if (!main || !dialog) return false;
    InstallPromptTable(PromptFile::kMain, std::move(main));
    InstallPromptTable(PromptFile::kDialog, std::move(dialog));
    FillKeywordTables();
    // Kept to the end of the process, as the host keeps its drawings.
    auto* database = new ZcDbDatabase(true);
    zcdbHostApplicationServices()->setWorkingDatabase(database);
    zcDocManagerPtr()->createDocument(L"Selection.dwg", database);
    return ReditCreateLayer(0, 200, 150, 100, 100) == 0;
  }();
  return ready;
}

// Reads bytes one at a time; 0 past the end.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return position_ < size_; }
  std::uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

std::wstring Point(int x, int y) { return std::to_wstring(x) + L"," + std::to_wstring(y); }

void DrawFigures() {
  reditRasterizeColor black{};
  black.COLOR = 1;
  RasterEdit(REDIT_BEGIN_RASTERIZE, &black);
  reditLine line{};
  line.SOURCE = {20, 40, 150, 40};
  line.WIDTH = 3;
  RasterEdit(REDIT_LINE, &line);
  reditCircle circle{};
  circle.SOURCE = {140, 100, 25};
  circle.WIDTH = 3;
  RasterEdit(REDIT_CIRCLE, &circle);
  reditArc arc{};
  arc.SOURCE = {50, 110, 20, 0, 3};
  arc.WIDTH = 3;
  RasterEdit(REDIT_ARC, &arc);
  RasterEdit(REDIT_END_RASTERIZE, nullptr);
}

// The engine's picture with a line, a circle and an arc, written to a file and attached as the
// active image once, for the commands that show what they pick; each run then starts from the
// same figures.
bool PrepareActiveImage() {
  static char path[] = "/tmp/fuzz_figures_XXXXXX.tif";
  static const bool ready = [] {
    const int descriptor = mkstemps(path, 4);
    if (descriptor < 0) return false;
    close(descriptor);
    std::atexit([] { std::remove(path); });
    DrawFigures();
    reditSave save{};
    std::snprintf(save.FN, sizeof save.FN, "%s", path);
    save.FMT = 10;  // Group 4 TIFF
    if (RasterEdit(REDIT_SAVE, &save) != 0) return false;
    ZcDbDatabase* database = zcdbHostApplicationServices()->workingDatabase();
    ZcDbObjectId dictionaryId, definitionId, entityId, reactorId;
    if (ZcDbRasterImageDef::createImageDictionary(database, dictionaryId) != Zcad::eOk) return false;
    ZcDbDictionary* dictionary = nullptr;
    if (zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite) != Zcad::eOk) return false;
    auto* definition = new ZcDbRasterImageDef();
    const std::string name(path);
    definition->setSourceFileName(std::wstring(name.begin(), name.end()).c_str());
    const bool added = dictionary->setAt(L"figures", definition, definitionId) == Zcad::eOk;
    dictionary->close();
    if (!added) return false;
    const bool loaded = definition->searchForActivePath() == Zcad::eOk && definition->load() == Zcad::eOk;
    definition->close();
    if (!loaded || IsmCreateImageEntityOn(entityId, definitionId) != Zcad::eOk ||
        IsmCreateDefReactor(reactorId, definitionId, entityId) != Zcad::eOk) {
      return false;
    }
    ZcDbRasterImage* image = nullptr;
    if (zcdbOpenObject(image, entityId, ZcDb::kForWrite) != Zcad::eOk) return false;
    image->setOrientation(ZcGePoint3d(0, 0, 0), ZcGeVector3d(200, 0, 0), ZcGeVector3d(0, 150, 0));
    image->close();
    // A drawing in inches, as the configuration's defaults give it at start.
    DefaultImageRecord.unitsPerInch = DefaultImageRecord.baseUnitsPerInch = 1;
    DefaultUnitsPerInch = 1;
    return CmdJACTIVE() == 1;
  }();
  if (!ready) return false;
  RasterEdit(REDIT_PICK_SELECT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  RasterEdit(REDIT_ALL, nullptr);
  RasterEdit(REDIT_ERASE, nullptr);
  DrawFigures();
  return true;
}

// Answers of every kind the loop meets: the table's keywords, a keyword outside the table,
// points in and around the picture, three points on one line, Enter, Escape, a distance and a
// cursor sample for a drag.
std::vector<std::wstring> Decode(Bytes& bytes) {
  std::vector<std::wstring> answers;
  while (bytes.more() && answers.size() < kMostAnswers) {
    const std::uint8_t kind = bytes.next();
    switch (kind % 8) {
      case 0: {
        const wchar_t* text = SelectionModeKeywords[bytes.next() % 31].text;
        answers.push_back(text != nullptr ? text : L"W");
        break;
      }
      case 1:
        answers.push_back(L"ZZ");
        break;
      case 2: {
        const int x = bytes.next() - 20, y = bytes.next() - 40;
        answers.push_back(Point(x, y));
        break;
      }
      case 3: {
        const int at = bytes.next() % 150;
        for (int i = 0; i < 3; ++i) answers.push_back(Point(at + i * 10, at + i * 5));
        break;
      }
      case 4:
        answers.push_back(L"");
        break;
      case 5:
        answers.push_back(L"^C");
        break;
      case 6:
        answers.push_back(std::to_wstring(bytes.next() % 50));
        break;
      default: {
        const int x = bytes.next(), y = bytes.next();
        jovhost::QueueAnswer("drag", Point(x, y));
        break;
      }
    }
  }
  return answers;
}

}  // namespace

int RunSelectionLoopInput(const std::uint8_t* data, std::size_t size) {
  if (!Prepare()) std::abort();
  Bytes bytes(data, size);
  std::int32_t store = bytes.next();
  const std::uint8_t second = bytes.next();
  const int pickCut = second % 2;
  // A first byte of 128 or more runs JOFFSET (below 192) or JCHANGE on the active image instead,
  // starting in the mode of the second byte (and for JOFFSET in the through mode when the first
  // is odd). Each ends, shows no pick image afterwards and leaves nothing selected.
  if (store >= 128) {
    if (!PrepareActiveImage()) std::abort();
    const bool offset = store < 192;
    if (store % 2 == 1) LastOffsetDistance = -1;
    LastOffsetMode = LastChangeMode = second;
    {
      CountedAnswers answers(Decode(bytes));
      if (offset) {
        CmdJOFFSET();
      } else {
        CmdJCHANGE();
      }
    }
    jovhost::ClearAnswers();
    if (!GetIsmState().pickImageId().isNull() || ReditBoundsNonEmpty() != 0) std::abort();
    return 0;
  }
  // The callers' list and one word that no table row has.
  const std::wstring keywords = std::wstring(PromptText(prompt::kSelectionKeywords)) + L" ZZ";
  int result = 0;
  {
    CountedAnswers answers(Decode(bytes));
    result = RunRasterSelection(pickCut, &store, keywords.c_str(), 1);
  }
  jovhost::ClearAnswers();
  // The command's clean-up after a cancelled selection puts every pixel back.
  if (result == 0) {
    RasterEdit(REDIT_CANCEL, nullptr);
    if (ReditBoundsNonEmpty() != 0) std::abort();
  }
  RasterEdit(REDIT_CANCEL, nullptr);
  return 0;
}
