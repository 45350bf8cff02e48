#include "textrec/text_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frame/ansi_text.h"
#include "frame/ansi_text_alloc.h"
#include "frame/command_outcome.h"
#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_file_replacement.h"
#include "frame/image_slots.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/support_file.h"
#include "image/image_change_entities.h"
#include "platform/files/file_replacement.h"
#include "platform/host/database/resbuf.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_selection.h"
#include "textrec/text_configuration.h"
#include "textrec/text_dialogs.h"
#include "textrec/text_entity_writer.h"
#include "textrec/text_lists.h"
#include "textrec/text_training_dialogs.h"

namespace {

// File names handed to the engine are narrow texts of at most this many bytes, terminator
// included.
constexpr std::size_t kAnsiPathBytes = 256;

// The narrow form of a font path; empty when it does not fit (the open then fails as for a
// missing file).
struct AnsiPath {
  char text[kAnsiPathBytes] = {};
  explicit AnsiPath(const wchar_t* path) { WideToAnsi(path, text, kAnsiPathBytes); }
};

// A recognition file the engine could not write: the engine's message, then the file, which that
// message does not name (it speaks of an image file), with the reason when the file may not be
// replaced (a write-protected file or folder: the engine's message gives none for root).
void ReportNotSaved(std::int32_t status, const wchar_t* what, const wchar_t* name) {
  ReportEditError(status);
  std::string refusal;
  if (!CheckFileReplaceable(AnsiPath(name).text, refusal)) ReportFileNotReplaced(refusal);
  PrintFormatted(L"The %s %s was not saved.\n", what, name);
}

// A character size in pixels from a height in inches, kept inside the engine's range.
std::int32_t CharacterPixels(double resolution, double inches) {
  const double pixels = std::trunc(resolution * inches);
  if (!(pixels > 0)) return 0;
  if (pixels > double(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(pixels);
}

// Opens, saves, marks for training and closes each font as its flags ask. 0 after reporting an
// engine failure that ends the configuration; a font that cannot be opened only carries its
// error detail.
int ApplyFontFlags(TextFileNode* fonts) {
  for (TextFileNode* node = fonts; node != nullptr; node = node->next) {
    AnsiPath path(node->path);
    bool openFailed = false;
    std::int32_t status = 0;
    if ((node->flags & kFontToOpen) != 0) {
      reditICROpen open{};
      open.fileName = path.text;
      status = RasterEdit(REDIT_TEXT_ICR_OPEN, &open);
      if (status != 0 && status != kReditBadFileName) {
        ReportEditError(status);
        return 0;
      }
      node->fileID = open.fileID;
      if (open.errorDetail != 0) {
        node->flags = std::int16_t(node->flags | open.errorDetail);
        openFailed = true;
      } else {
        node->flags = std::int16_t(node->flags & ~kFontToOpen);
      }
    } else if ((node->flags & kFontToSave) != 0) {
      reditICRSave save{};
      save.fileName = path.text;
      save.fileID = node->fileID;
      status = RasterEdit(REDIT_TEXT_ICR_SAVE, &save);
      if (status != 0) {
        ReportNotSaved(status, L"recognition font", node->path);
        return 0;
      }
      node->flags = std::int16_t(node->flags & ~kFontToSave);
    }
    if (openFailed) continue;
    reditICRTrain train{node->fileID, (node->flags & kFontTraining) != 0 ? 1 : 0};
    status = RasterEdit(REDIT_TEXT_ICR_TRAIN, &train);
    if (status == 0 && (node->flags & kFontToClose) != 0) {
      reditICRClose close{node->fileID};
      status = RasterEdit(REDIT_TEXT_ICR_CLOSE, &close);
      node->fileID = close.fileID;
    }
    if (status != 0) {
      ReportEditError(status);
      return 0;
    }
  }
  return 1;
}

// Loads the configured dictionaries with the similarity file. A dictionary that cannot be opened
// only carries its error flag; 0 after reporting a failure of the loading itself.
int LoadDictionaries(const TextRecognitionLists& lists, int trainingDictionary,
                     const ImageRecord& record) {
  const int count = lists.dictionaryCount;
  const std::size_t size = count > 0 ? std::size_t(count) : 0;
  std::vector<std::unique_ptr<char[]>> names(size);
  std::vector<char*> pointers(size);
  static char empty[1] = {0};
  for (int i = 0; i < count; ++i) {
    names[i] = WideToAnsiAlloc(lists.dictionaryNames[i]);
    if (names[i] == nullptr) ReportConversionError(lists.dictionaryNames[i]);
    pointers[i] = names[i] != nullptr ? names[i].get() : empty;
  }
  std::vector<std::int32_t> errorFlags(size, 0);
  char similarity[kAnsiPathBytes] = {};
  if (record.recognitionFile68[0] != 0 &&
      WideToAnsi(record.recognitionFile68, similarity, kAnsiPathBytes) == nullptr) {
    ReportConversionError(record.recognitionFile68);
  }
  reditTextWordInit init{};
  init.dictCount = count;
  init.dictNameList = pointers.data();
  init.errorFlagList = errorFlags.data();
  init.trainIndex = trainingDictionary;
  init.simFileName = similarity[0] != 0 ? similarity : nullptr;
  const std::int32_t status = RasterEdit(REDIT_TEXT_WORD_INIT, &init);
  if (status != 0 && status != kReditBadFileName) {
    ReportEditError(status);
    return 0;
  }
  return 1;
}

// Splitting of touching characters: first switched off (references freed), then loaded from
// the support files "jovtext.cfg" and "jovtext.srf"; a file not found leaves splitting off.
void LoadTouchingReferences() {
  reditTextTouchInit off{};
  RasterEdit(REDIT_TEXT_TOUCH_INIT, &off);
  std::string configuration, references;
  const bool haveConfiguration = jov_FindFile("jovtext.cfg", configuration) == RTNORM;
  const bool haveReferences = jov_FindFile("jovtext.srf", references) == RTNORM;
  reditTextTouchInit load{};
  load.cfgFileName = haveConfiguration ? configuration.data() : nullptr;
  load.refFileName = haveReferences ? references.data() : nullptr;
  RasterEdit(REDIT_TEXT_TOUCH_INIT, &load);
}

TextFileNode* FirstTrainingFont(TextFileNode* fonts) {
  for (TextFileNode* node = fonts; node != nullptr; node = node->next) {
    if ((node->flags & kFontTraining) != 0) return node;
  }
  return nullptr;
}

}  // namespace

TextRecognitionState& TextRecognition() {
  static TextRecognitionState state;
  return state;
}

int CmdJTCONFIG() {
  TextRecognitionState& state = TextRecognition();
  TextRecognitionLists& lists = TextLists();
  if (EnsureAmbiguousTables() == 0) {
    ReportEditError(kReditEngineShutDown);
    return 0;
  }
  DialogSwitches = DialogModeFlags();
  if (HostVersion <= 11) return 0;

  int saveWords = 0;
  const int accepted =
      RunTextConfigDialog(&lists.configFonts, &lists.fonts, &lists.orientations,
                          lists.wideAmbiguous, &lists.dictionaryCount, &lists.dictionaryNames,
                          &saveWords, &state.trainingDictionary);
  if (accepted == 0) return 0;
  if (lists.fonts == nullptr) return 1;  // settings accepted with no font to load

  std::int16_t* orientations = nullptr;
  int orientationCount = 0;
  if (MakeOrientationArray(lists.orientations, &orientations, &orientationCount) != 0) {
    ReportEditError(kReditOutOfMemory);
    return 0;
  }
  reditICRInit init{orientations, orientationCount};
  const std::int32_t initStatus = RasterEdit(REDIT_TEXT_ICR_INIT, &init);
  std::free(orientations);
  if (initStatus != 0) {
    ReportEditError(kReditEngineShutDown);
    return 0;
  }

  if (ApplyFontFlags(lists.fonts) == 0) return 0;
  state.configured = 1;
  PruneFontList(&lists.fonts);

  // The pending name changes only here: a configuration that ends early keeps the words that
  // are waiting to be saved.
  state.pendingDictionary.clear();
  if (state.trainingDictionary >= 0 && state.trainingDictionary < lists.dictionaryCount) {
    state.pendingDictionary = lists.dictionaryNames[state.trainingDictionary];
  }

  const ImageRecord& record = *CurrentImageRecord;
  if (saveWords != 0 && lists.dictionaryCount > 0) {
    reditTextWordSave save{};
    const std::int32_t status = RasterEdit(REDIT_TEXT_WORD_SAVE, &save);
    if (status != 0) {
      ReportEditError(status);
      return 0;
    }
  }
  if (lists.dictionaryCount == 0) {
    reditTextWordInit none{};
    none.trainIndex = -1;
    RasterEdit(REDIT_TEXT_WORD_INIT, &none);
  } else if (record.recognition67 == 0 &&
             LoadDictionaries(lists, state.trainingDictionary, record) == 0) {
    return 0;
  }

  if (state.touchReferencesLoaded == 0 && record.recognition66 == 1) {
    state.touchReferencesLoaded = 1;
    LoadTouchingReferences();
  }
  return 1;
}

int CmdJTCONVRT() {
  TextRecognitionState& state = TextRecognition();
  TextRecognitionLists& lists = TextLists();
  while (lists.fonts == nullptr || lists.orientations == nullptr || state.configured == 0) {
    if (CmdJTCONFIG() != 1) {
      if (lists.fonts == nullptr) WarningBox(PromptText(prompt::kNoFontConfigured));
      return 0;
    }
  }
  // The configuration made the tables; without them nothing of the selection is touched.
  if (EnsureAmbiguousTables() == 0) {
    ReportEditError(kReditEngineShutDown);
    return 0;
  }
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  ImageRecord& record = *CurrentImageRecord;
  if (SelectRasterObjects(1, &record.selectionState, PromptText(prompt::kSelectionKeywords), 1) ==
      0) {
    ShowGraphicsScreen();
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
  }
  char** ambiguous = RefillNarrowAmbiguous();

  reditTextConvert convert{};
  convert.char_alignment = record.recognition36;
  convert.spacesize = record.recognition35;
  convert.recogthresh = record.textRecogThreshold;
  convert.ambiguous = ambiguous;
  convert.numAmbiguous = kAmbiguousUsed;
  convert.callback = reinterpret_cast<ReditTextCallback>(WriteRecognizedText);
  convert.delraster = lists.deleteRaster;
  convert.maxSpaces = record.recognition39;
  // Character sizes are kept in inches whatever the drawing's units.
  convert.minCharSize = CharacterPixels(record.resolution, record.recognition33);
  convert.maxCharSize = CharacterPixels(record.resolution, record.recognition34);
  convert.ptrVerifyFunction = reinterpret_cast<ReditTextCallback>(VerifyCharacterCallback);
  convert.wordflag = record.recognition67 == 0 ? 1 : 0;
  convert.wordlowsim = record.recognition65;
  convert.wordhighsim = record.recognition64;
  convert.ptrWordVerifyFunction = reinterpret_cast<ReditTextCallback>(VerifyWordCallback);
  convert.touchflag = record.recognition66;

  SetVerificationMode(0);
  PromptLine(PromptText(prompt::kConverting));
  PromptLine(L"");
  // The texts written for characters taken out of the image leave with an undo that puts the
  // characters back.
  BeginImageChangeEntities(ImageChangeKind::kTextRecognition);
  ResetRecognizedTextCount();
  const std::int32_t status = RasterEdit(REDIT_CONVERT_TEXT, &convert);
  // A recognition stopped part-way has taken characters out all the same: their texts go with them.
  EndImageChangeEntities();
  if (status == 0) {
    // Texts the drawing refused were reported as they came and their characters stayed in the
    // image; as for a conversion, the run failed only when the drawing took none of its texts.
    if (RecognizedTextCount() == 0 && RefusedTextCount() > 0) return 0;
    // A window that gave no text says so, with the sizes it was searched for in the drawing's
    // own units: the configured heights are inches whatever the drawing's units.
    if (RecognizedTextCount() == 0) {
      PromptLine(FormatPrompt(prompt::kNothingRead, {PixelLengthToUcs(convert.minCharSize),
                                                     PixelLengthToUcs(convert.maxCharSize)})
                     .c_str());
    }
    return 1;
  }
  ReportEditError(status);
  ShowGraphicsScreen();
  RasterEdit(REDIT_CANCEL, nullptr);
  return 0;
}

int CmdJTRAIN() {
  TextRecognitionLists& lists = TextLists();
  if (FirstTrainingFont(lists.fonts) == nullptr || lists.orientations == nullptr) {
    WarningBox(PromptText(prompt::kNoTrainingFont));
    return 0;
  }
  if (HostVersion < 12) return 0;
  int accepted = 0, orientationCount = 0, characterCount = 0;
  std::int16_t* orientations = nullptr;
  wchar_t** characters = nullptr;
  if (RunTextTrainDialog(&accepted, &orientationCount, &orientations, &characterCount,
                         &characters) == 0 ||
      accepted == 0) {
    return 0;
  }
  std::vector<std::unique_ptr<char[]>> narrow;
  std::vector<char*> entries;
  for (int i = 0; i < characterCount; ++i) {
    narrow.push_back(WideToAnsiAlloc(characters[i]));
    if (narrow.back() == nullptr) return 0;
    entries.push_back(narrow.back().get());
  }
  SetVerificationMode(1);
  reditTextTrain train{};
  train.numOrients = orientationCount;
  train.SearchOrientations = orientations;
  train.numChars = characterCount;
  train.SearchChars = entries.empty() ? nullptr : entries.data();
  train.ptrVerifyFunction = reinterpret_cast<ReditTextCallback>(VerifyCharacterCallback);
  const std::int32_t status = RasterEdit(REDIT_TRAIN_TEXT, &train);
  if (status != 0) {
    ReportEditError(status);
    return 0;
  }
  return 1;
}

void SaveTextRecognitionData() {
  TextRecognitionState& state = TextRecognition();
  TextRecognitionLists& lists = TextLists();
  if (AskToSaveTraining(lists.fonts, state.pendingDictionary) == 1) {
    for (TextFileNode* node = lists.fonts; node != nullptr; node = node->next) {
      if ((node->flags & kFontToSave) == 0) continue;
      AnsiPath path(node->path);
      reditICRSave save{};
      save.fileName = path.text;
      save.fileID = node->fileID;
      const std::int32_t status = RasterEdit(REDIT_TEXT_ICR_SAVE, &save);
      if (status != 0) {
        ReportNotSaved(status, L"recognition font", node->path);
        NoteCommandFailure();
      }
    }
    for (TextFileNode* node = lists.fonts; node != nullptr; node = node->next) {
      node->flags = kFontToClose;
    }
  }
  PruneFontList(&lists.fonts);
  if (!state.pendingDictionary.empty()) {
    reditTextWordSave save{};
    const std::int32_t status = RasterEdit(REDIT_TEXT_WORD_SAVE, &save);
    // The name stays pending after a failure: the words are still in memory.
    if (status != 0) {
      ReportNotSaved(status, L"training dictionary", state.pendingDictionary.c_str());
      NoteCommandFailure();
    } else {
      state.pendingDictionary.clear();
    }
  }
}
