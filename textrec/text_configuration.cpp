#include "textrec/text_configuration.h"

#include <cstdlib>
#include <cwchar>

#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "platform/companions/text_config_dialog.h"
#include "raster/rastedit/redit_answers.h"
#include "textrec/text_dialogs.h"

namespace {

// Lengths are kept in inches and shown in millimetres in metric drawings.
double DisplayFactor(const ImageRecord& record) { return record.units == 2 ? 25.4 : 1.0; }

// The dialog allocates and frees through these: standard library functions may not be taken by
// address.
void* AllocateZeroed(std::size_t count, std::size_t size) { return std::calloc(count, size); }
void Release(void* block) { std::free(block); }

void FreeTexts(wchar_t** texts, int count) {
  for (int i = 0; texts != nullptr && i < count; ++i) std::free(texts[i]);
  std::free(texts);
}

// Fills the values, heights, similarity file and ambiguous groups; false when memory is short.
bool FillValues(const ImageRecord& image, WideAmbiguousTable wideAmbiguous, TextConfigRecord& r) {
  const double factor = DisplayFactor(image);
  r.minHeight = image.recognition33 * factor;
  r.maxHeight = image.recognition34 * factor;
  r.spaceSize = image.recognition35;
  r.maxSpaces = image.recognition39;
  r.charAlignment = image.recognition36;
  r.textRecogThreshold = image.textRecogThreshold;
  r.touchSplit = image.recognition66;
  r.wordHighSimilarity = image.recognition64;
  r.wordLowSimilarity = image.recognition65;
  r.wordCheckOff = image.recognition67;

  r.heights = static_cast<double*>(std::calloc(kTextHeightCount, sizeof(double)));
  if (r.heights == nullptr) return false;
  for (double height : image.textHeights) {
    if (height > 0) r.heights[r.heightCount++] = height * factor;
  }
  r.similarityFile = CopyToCHeap(image.recognitionFile68);
  if (r.similarityFile == nullptr) return false;

  r.ambiguous = static_cast<wchar_t(*)[9]>(std::calloc(kAmbiguousUsed, sizeof(wchar_t[9])));
  if (r.ambiguous == nullptr) return false;
  for (int i = 0; wideAmbiguous != nullptr && i < kAmbiguousUsed; ++i) {
    if (wideAmbiguous[i][0] == 0) continue;
    std::wcsncpy(r.ambiguous[r.ambiguousCount], wideAmbiguous[i], kAmbiguousChars);
    ++r.ambiguousCount;
  }
  return true;
}

// The font paths in list order and the index of the last font marked for training.
bool FillFonts(const TextFileNode* fonts, TextConfigRecord& r) {
  int count = 0;
  for (const TextFileNode* node = fonts; node != nullptr; node = node->next) ++count;
  r.trainingFont = -1;
  r.fontPaths = static_cast<wchar_t**>(std::calloc(std::size_t(count) + 1, sizeof(wchar_t*)));
  if (r.fontPaths == nullptr) return false;
  for (const TextFileNode* node = fonts; node != nullptr; node = node->next) {
    r.fontPaths[r.fontCount] = CopyToCHeap(node->path);
    if (r.fontPaths[r.fontCount] == nullptr) return false;
    if (node->flags & kFontTraining) r.trainingFont = r.fontCount;
    ++r.fontCount;
  }
  return true;
}

// An empty list is shown with 0 degrees in use.
bool FillOrientations(TextOrientNode** orientations, TextConfigRecord& r) {
  if (*orientations == nullptr && !AddOrientationValue(orientations, 0)) return false;
  int smallest = -1;
  for (const TextOrientNode* node = *orientations; node != nullptr; node = node->next) {
    const int degrees = node->orientation;
    if (degrees < 0 || degrees > 359) continue;
    r.orientations[degrees] = 1;
    if (smallest < 0 || degrees < smallest) smallest = degrees;
  }
  r.smallestOrientation = smallest < 0 ? 0 : smallest;
  return true;
}

void ApplyValues(const TextConfigRecord& r, ImageRecord& image, WideAmbiguousTable wideAmbiguous) {
  const double factor = DisplayFactor(image);
  image.textRecogThreshold = r.textRecogThreshold;
  image.recognition35 = r.spaceSize;
  image.recognition39 = r.maxSpaces;
  image.recognition36 = r.charAlignment;
  image.recognition33 = r.minHeight / factor;
  image.recognition34 = r.maxHeight / factor;
  for (double& height : image.textHeights) height = 0;
  for (int i = 0; r.heights != nullptr && i < r.heightCount && i < kTextHeightCount; ++i) {
    image.textHeights[i] = r.heights[i] / factor;
  }
  CopyField(image.recognitionFile68, r.similarityFile != nullptr ? r.similarityFile : L"");
  image.recognition66 = r.touchSplit;
  image.recognition64 = r.wordHighSimilarity;
  image.recognition65 = r.wordLowSimilarity;
  image.recognition67 = r.wordCheckOff;

  if (wideAmbiguous != nullptr) {
    for (int i = 0; i < kAmbiguousUsed; ++i) wideAmbiguous[i][0] = 0;
    for (int i = 0; r.ambiguous != nullptr && i < r.ambiguousCount && i < kAmbiguousUsed; ++i) {
      std::wcsncpy(wideAmbiguous[i], r.ambiguous[i], kAmbiguousChars);
      wideAmbiguous[i][kAmbiguousChars] = 0;
    }
  }
}

// Every font not returned is to be closed; returned paths keep or gain their nodes, and the one
// marked for training is created empty when missing.
void ApplyFonts(const TextConfigRecord& r, TextFileNode** fonts) {
  for (TextFileNode* node = *fonts; node != nullptr; node = node->next) {
    node->flags = std::int16_t(node->flags | kFontToClose);
    if (r.saveTrainingFont && (node->flags & kFontTraining)) {
      node->flags = std::int16_t(node->flags | kFontToSave);
    }
  }
  for (int i = 0; r.fontPaths != nullptr && i < r.fontCount; ++i) {
    const wchar_t* path = r.fontPaths[i];
    if (path == nullptr || path[0] == 0) continue;
    const bool training = i == r.trainingFont;
    if (TextFileNode* node = FindFileNode(*fonts, path)) {
      node->flags = std::int16_t(node->flags & ~kFontToClose);
      node->flags = std::int16_t(training ? node->flags | kFontTraining : node->flags & ~kFontTraining);
      continue;
    }
    TextFileNode* node = NewFileNode(path, training ? kFontToOpen | kFontTraining : kFontToOpen);
    if (node == nullptr) {
      ReportEditError(kReditEngineShutDown);
      continue;
    }
    // A file that cannot be made stays to be opened; its open failure is reported later.
    if (training) EnsureFileExists(path);
    AppendFileNode(fonts, node);
  }
}

void ApplyOrientations(const TextConfigRecord& r, TextOrientNode** orientations) {
  FreeOrientList(orientations);
  for (int degrees = 0; degrees < 360; ++degrees) {
    if (r.orientations[degrees] && !AddOrientationValue(orientations, std::int16_t(degrees))) {
      ReportEditError(kReditEngineShutDown);
      return;
    }
  }
}

void FreeRecordArrays(TextConfigRecord& r) {
  FreeTexts(r.fontPaths, r.fontCount);
  std::free(r.heights);
  std::free(r.ambiguous);
  std::free(r.similarityFile);
}

}  // namespace

int RunTextConfigDialog(TextFileNode** configFonts, TextFileNode** fonts,
                        TextOrientNode** orientations, WideAmbiguousTable wideAmbiguous,
                        int* dictionaryCount, wchar_t*** dictionaryNames, int* saveWords,
                        int* trainingDictionary) {
  ImageRecord& image = *CurrentImageRecord;
  TextRecognitionLists& lists = TextLists();
  TextConfigRecord r{};
  r.dictionaryCount = *dictionaryCount;
  r.dictionaries = *dictionaryNames;
  r.trainingDictionary = *trainingDictionary;
  r.keepRaster = lists.deleteRaster ? 0 : 1;

  if (lists.firstDialog && *configFonts != nullptr) {
    FreeFileList(fonts);
    *fonts = *configFonts;
    *configFonts = nullptr;
    lists.firstDialog = false;
  }
  if (!FillValues(image, wideAmbiguous, r) || !FillFonts(*fonts, r) ||
      !FillOrientations(orientations, r)) {
    FreeRecordArrays(r);
    ReportEditError(kReditEngineShutDown);
    return 0;
  }

  const Quorb28ConfigDialog dialog = Quorb28Ordinal(1);
  const int accepted = dialog != nullptr ? dialog(&r, DialogTextLookup, AllocateZeroed, Release) : 0;

  ApplyValues(r, image, wideAmbiguous);
  lists.deleteRaster = r.keepRaster ? 0 : 1;
  ApplyFonts(r, fonts);
  ApplyOrientations(r, orientations);
  *dictionaryCount = r.dictionaries != nullptr ? r.dictionaryCount : 0;
  *dictionaryNames = r.dictionaries;
  *saveWords = r.saveWords;
  *trainingDictionary = r.trainingDictionary;
  FreeRecordArrays(r);
  return accepted;
}
