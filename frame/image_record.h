// The record of one open image and of every configuration value. The default record holds the
// configuration; each image slot starts as a byte copy of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "frame/keyword_table.h"

struct PenTableEntry {
  std::int32_t pen;  // host colour number
  double width;      // inches
};

inline constexpr int kPenTableSize = 16;
inline constexpr int kTextHeightCount = 8;
// Characters (and the dot) of one file suffix text, without its terminator.
inline constexpr int kSuffixMaxChars = 21;

struct ImageRecord {
  // Placement, units and widths.
  double insertionPoint[2];
  double sheetSize[2];
  double offsetPair[2];
  std::int32_t placementMode;
  double rotation;  // radians
  double lineWidth;
  double resolution;
  double configuredResolution;
  double unitsPerInch;
  double baseUnitsPerInch;
  double secondLineWidth;
  double newImageResolution;
  PenTableEntry penTable[kPenTableSize];

  // Image state.
  double imageRect[4];
  double pixelWidth;
  double pixelHeight;
  std::int32_t loaded;
  std::int32_t errorLock;
  std::int32_t saved;
  std::int32_t cutState;
  std::int32_t backupFiles;
  std::int32_t switch43;
  // Suffixes ("." + extension) offered by the file dialogs, ended by a null pointer. The list
  // belongs to the default record; slot copies share it.
  wchar_t** fileSuffixes;

  // Codes and switches.
  std::int32_t outputFormat;
  std::int32_t imageColor;
  std::int32_t highlightColor;
  std::int32_t switch10;
  std::int32_t plotFormat;
  std::int32_t units;  // 1 inch, 2 metric
  std::int32_t secondWidthIsDefault;
  std::int32_t lineWidthIsDefault;
  std::int32_t sheetCode;
  std::int32_t sheetRotation;
  std::int32_t switch12;
  std::int32_t selectionState;  // the selection mode used last

  // Texts.
  wchar_t outputFolder[1024];
  wchar_t text17[1024];
  wchar_t text16[156];
  wchar_t outputExtension[10];
  wchar_t inputExtension[10];
  wchar_t fileName[1024];
  wchar_t pasteFileName[1024];
  wchar_t slotName[256];
  wchar_t backupExtension[10];
  wchar_t keyword49[10];

  // More switches.
  std::int32_t value50;
  std::int32_t activationQuality;
  std::int32_t switch51;
  double angle53;  // radians
  std::int32_t hasImageDef;
  std::int32_t externalInactive;

  // Text recognition and saving.
  std::int32_t textRecogThreshold;
  double recognition33;  // inches
  double recognition34;  // inches
  double recognition35;
  double textHeights[kTextHeightCount];  // inches, 0 = no height
  double recognition36;
  std::int32_t recognition39;
  std::int32_t tiffCompression;
  std::int32_t scaleByFactor;
  std::int32_t switch55;
  double pixelLimit;  // largest width x height in pixels, 0 = no limit
  wchar_t imageLayerName[256];
  std::int32_t recognition66;
  wchar_t recognitionFile68[1024];
  std::int32_t recognition64;
  std::int32_t recognition65;
  std::int32_t recognition67;
  std::int32_t releaseOnImageEdit;
  std::int32_t noImageSave;
  std::int32_t activateAfterAttach;
  std::int32_t switch71;
  std::int32_t switch72;
  std::int32_t switch78;
  std::int32_t attachDrawingFolderImages;
  std::int32_t hybridMode;
  wchar_t text83[258];

  // The pen width in pixels of the command that rasterizes.
  std::int32_t penWidthPixels;
};

extern ImageRecord DefaultImageRecord;
extern ImageRecord* CurrentImageRecord;

// Copies a text into a fixed field, cut to the field's capacity (or to `limit` characters when
// that is smaller) and always terminated.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const wchar_t* text, std::size_t limit = N - 1) {
  std::size_t length = 0;
  const std::size_t capacity = limit < N - 1 ? limit : N - 1;
  while (text != nullptr && length < capacity && text[length] != 0) {
    field[length] = text[length];
    ++length;
  }
  field[length] = 0;
}

// Writes every default into the record and builds its file-suffix list (six texts: a dot and
// the extension of the formats 6, 10, 5, 4, 3 and 7). 0 when memory ran short, else 1.
int SetConfigDefaults(ImageRecord* record, const KeywordEntry* extensionKeywords);

// Frees a suffix list: its texts and the array.
void FreeFileSuffixes(wchar_t** suffixes);
