#include "frame/image_record.h"

#include <cmath>
#include <cstring>
#include <new>

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"

ImageRecord DefaultImageRecord{};
ImageRecord* CurrentImageRecord = &DefaultImageRecord;

namespace {

constexpr int kDefaultSuffixCodes[] = {6, 10, 5, 4, 3, 7};
constexpr int kSuffixBuffer = kSuffixMaxChars + 1;

double Degrees(double degrees) { return degrees * M_PI / 180.0; }

}  // namespace

void FreeFileSuffixes(wchar_t** suffixes) {
  if (suffixes == nullptr) return;
  for (wchar_t** text = suffixes; *text != nullptr; ++text) delete[] *text;
  delete[] suffixes;
}

int SetConfigDefaults(ImageRecord* record, const KeywordEntry* extensionKeywords) {
  wchar_t** const oldSuffixes = record->fileSuffixes;
  // Every field not named below starts at 0 (image state, texts, switches).
  std::memset(static_cast<void*>(record), 0, sizeof(ImageRecord));

  record->rotation = Degrees(-90.0);
  record->lineWidth = 0.01;
  record->unitsPerInch = 1.0;
  record->baseUnitsPerInch = 1.0;
  record->secondLineWidth = 0.01;
  record->newImageResolution = 200;
  for (int i = 0; i < kPenTableSize; ++i) record->penTable[i] = {i + 1, 0.01 * (i + 1)};

  record->outputFormat = 10;
  record->imageColor = 1;
  record->highlightColor = 3;
  record->plotFormat = 12;
  record->units = 1;
  record->secondWidthIsDefault = 1;
  record->lineWidthIsDefault = 1;
  record->switch12 = 1;

  CopyField(record->text17, PromptText(prompt::kText17Default));
  CopyField(record->outputExtension, L".tif");
  CopyField(record->inputExtension, L".tif");
  CopyField(record->pasteFileName, PromptText(prompt::kPasteFileName));
  CopyField(record->backupExtension, L".JOV");
  CopyField(record->keyword49, L"DEFAULT");

  record->value50 = 120;
  record->activationQuality = 3;
  record->angle53 = Degrees(90.0);

  record->textRecogThreshold = 100;
  record->recognition33 = 0.04;
  record->recognition34 = 0.4;
  record->recognition35 = 1.0;
  record->recognition39 = 1;
  record->tiffCompression = 2;
  record->scaleByFactor = 1;
  record->switch55 = 1;
  record->pixelLimit = 973440000;
  record->recognition64 = 100;
  record->recognition67 = 1;
  record->switch71 = 1;
  record->attachDrawingFolderImages = 1;

  FreeFileSuffixes(oldSuffixes);
  constexpr int count = sizeof(kDefaultSuffixCodes) / sizeof(kDefaultSuffixCodes[0]);
  wchar_t** suffixes = new (std::nothrow) wchar_t*[count + 1]();
  if (suffixes == nullptr) return 0;
  record->fileSuffixes = suffixes;
  for (int i = 0; i < count; ++i) {
    wchar_t* text = new (std::nothrow) wchar_t[kSuffixBuffer];
    if (text == nullptr) return 0;
    const wchar_t* extension = KeywordText(extensionKeywords, kDefaultSuffixCodes[i]);
    std::swprintf(text, kSuffixBuffer, L".%ls", extension != nullptr ? extension : L"");
    suffixes[i] = text;
  }
  return 1;
}
