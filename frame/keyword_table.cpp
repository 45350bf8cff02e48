#include "frame/keyword_table.h"

#include <cwchar>
#include <iterator>
#include <string>

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"

namespace {

// Prompt-filled entries hold this text until the main table is loaded: it matches nothing, and
// the walks pass over it to the terminating entry.
const wchar_t kUnfilled[] = L"";

constexpr std::size_t kNoCaseLimit = 127;

bool Matches(const KeywordEntry& entry, const wchar_t* text) {
  return entry.text != kUnfilled && std::wcscmp(entry.text, text) == 0;
}

// Code page 850's accented small letters and their capitals.
constexpr unsigned char kOemCapitals[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA}, {0x97, 0xEB},
    {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9}, {0xA4, 0xA5}, {0xC6, 0xC7}};

// A prompt-filled table: the main prompt of every entry before the terminator (-1 for a text
// fixed in the table).
template <std::size_t N, std::size_t M>
void Fill(KeywordEntry (&table)[N], const int (&prompts)[M]) {
  static_assert(N == M + 1, "one prompt number per entry before the terminator");
  for (std::size_t i = 0; i < M; ++i) {
    if (prompts[i] >= 0) table[i].text = PromptText(prompts[i]);
  }
}

#define U kUnfilled

constexpr int kColorNamePrompts[] = {
    prompt::kColorBlack,     prompt::kColorBlackShort,   prompt::kColorRed,
    prompt::kColorRedShort,  prompt::kColorYellow,       prompt::kColorYellowShort,
    prompt::kColorGreen,     prompt::kColorGreenShort,   prompt::kColorCyan,
    prompt::kColorCyanShort, prompt::kColorBlue,         prompt::kColorBlueShort,
    prompt::kColorMagenta,   prompt::kColorMagentaShort, prompt::kColorWhite,
    prompt::kColorWhiteShort};
constexpr int kSelectionModePrompts[] = {
    prompt::kSelectModeW,        prompt::kSelectModeWp,       prompt::kSelectModeL,
    prompt::kSelectModeA,        prompt::kSelectModeC,        prompt::kSelectModeP,
    prompt::kSelectModeU,        prompt::kSelectModeR,        prompt::kSelectModeAd,
    prompt::kSelectModeAll,      prompt::kSelectModeV,        prompt::kSelectModeO,
    prompt::kSelectModeF,        prompt::kSelectModeCw,       prompt::kSelectModeCp,
    prompt::kSelectModeIw,       prompt::kSelectModeIp,       prompt::kSelectModePolygon,
    prompt::kSelectModeCpolygon, prompt::kSelectModeIpolygon, prompt::kSelectModeE,
    prompt::kSelectModeRb,       prompt::kSelectModeTl,       prompt::kSelectModeTw,
    prompt::kSelectModeTc,       prompt::kSelectModeCe,       prompt::kSelectModeTi,
    prompt::kSelectModeOw,       prompt::kSelectModeRi,       prompt::kSelectModeRc,
    prompt::kSelectModeRb2};
constexpr int kEntityTypePrompts[] = {prompt::kPolylineEntityKeyword,
                                      prompt::kArcEntity,
                                      prompt::kCircleEntity,
                                      prompt::kLineEntity,
                                      prompt::kInsertEntity,
                                      prompt::kEndBlockEntity,
                                      prompt::kShapeEntity,
                                      prompt::kTextEntity,
                                      prompt::kDimensionEntity,
                                      prompt::kPointEntity,
                                      prompt::kSolidEntity,
                                      prompt::kTraceEntity,
                                      prompt::kAttributeDefinitionEntity,
                                      prompt::kAttributeEntity,
                                      prompt::kSequenceEndEntity,
                                      prompt::kMultilineTextEntity,
                                      prompt::kLeaderEntity,
                                      prompt::kEllipseEntity,
                                      prompt::kMultilineEntity,
                                      prompt::kRayEntity,
                                      prompt::kConstructionLineEntity,
                                      prompt::kSplineEntity,
                                      prompt::kToleranceEntity,
                                      prompt::kLightweightPolylineEntity,
                                      prompt::kHatchEntity,
                                      prompt::kRegionEntity,
                                      prompt::kArcDimensionEntity,
                                      prompt::kTableEntity,
                                      prompt::kSolid3dEntity,
                                      prompt::kWipeoutEntity,
                                      prompt::kBodyEntity,
                                      prompt::kMultileaderEntity,
                                      prompt::kSurfaceEntity};
// Configuration keys 0 to 83 in order, without 52 and 60; key 59 keeps its fixed text.
constexpr int kConfigKeyPrompts[] = {prompt::kConfigKeyOutputFormat,
                                     prompt::kConfigKeyOutputFolder,
                                     prompt::kConfigKeyPlacement,
                                     prompt::kConfigKeySaveRotation,
                                     prompt::kConfigKeyImageColor,
                                     prompt::kConfigKeyHighlightColor,
                                     prompt::kConfigKeyLineWidth,
                                     prompt::kConfigKeyInchUnits,
                                     prompt::kConfigKeyBackupFiles,
                                     prompt::kConfigKeyResolution,
                                     prompt::kConfigKeySwitch10,
                                     prompt::kConfigKeyPlotFormat,
                                     prompt::kConfigKeySwitch12,
                                     prompt::kConfigKeySheetSize,
                                     prompt::kConfigKeyNewImageResolution,
                                     prompt::kConfigKeySheetRotation,
                                     prompt::kConfigKeyText16,
                                     prompt::kConfigKeyText17,
                                     prompt::kConfigKeyObsolete18,
                                     prompt::kConfigKeyOffset,
                                     prompt::kConfigKeyFileSuffixes,
                                     prompt::kConfigKeyOutputExtension,
                                     prompt::kConfigKeyMetricUnits,
                                     prompt::kConfigKeyObsolete23,
                                     prompt::kConfigKeyRedPen,
                                     prompt::kConfigKeyYellowPen,
                                     prompt::kConfigKeyGreenPen,
                                     prompt::kConfigKeyCyanPen,
                                     prompt::kConfigKeyBluePen,
                                     prompt::kConfigKeyMagentaPen,
                                     prompt::kConfigKeyWhitePen,
                                     prompt::kConfigKeySecondLineWidth,
                                     prompt::kConfigKeyRecognitionThreshold,
                                     prompt::kConfigKeyMinCharSize,
                                     prompt::kConfigKeyMaxCharSize,
                                     prompt::kConfigKeySpaceSize,
                                     prompt::kConfigKeyCharAlignment,
                                     prompt::kConfigKeyFontNames,
                                     prompt::kConfigKeyTextHeights,
                                     prompt::kConfigKeyMaxSpaces,
                                     prompt::kConfigKeyAmbiguous,
                                     prompt::kConfigKeyFontFile,
                                     prompt::kPenKeyPrefix,
                                     prompt::kConfigKeySwitch43,
                                     prompt::kConfigKeyDisableCommand,
                                     prompt::kConfigKeyObsolete45,
                                     prompt::kConfigKeyTiffCompression,
                                     prompt::kConfigKeyBackupExtension,
                                     prompt::kConfigKeyActivationQuality,
                                     prompt::kConfigKeyKeyword49,
                                     prompt::kConfigKeyValue50,
                                     prompt::kConfigKeyThinPolylines,
                                     prompt::kConfigKeyAngle53,
                                     prompt::kConfigKeyScaleByFactor,
                                     prompt::kConfigKeySwitch55,
                                     prompt::kConfigKeyObsolete56,
                                     prompt::kConfigKeyPixelLimit,
                                     prompt::kConfigKeyImageLayer,
                                     -1,
                                     prompt::kConfigKeyReleaseOnImageEdit,
                                     prompt::kConfigKeyNoImageSave,
                                     prompt::kConfigKeyActivateAfterAttach,
                                     prompt::kConfigKeyWordHighSimilarity,
                                     prompt::kConfigKeyWordLowSimilarity,
                                     prompt::kConfigKeyTouchSplit,
                                     prompt::kConfigKeyWordCheckOff,
                                     prompt::kConfigKeySimilarityFile,
                                     prompt::kConfigKeyDictionary,
                                     prompt::kConfigKeyIgnored70,
                                     prompt::kConfigKeySwitch71,
                                     prompt::kConfigKeySwitch72,
                                     prompt::kConfigKeyConvertSetting73,
                                     prompt::kConfigKeyHatchLayer,
                                     prompt::kConfigKeyLineStyleLayer,
                                     prompt::kConfigKeyObsolete76,
                                     prompt::kConfigKeyIgnored77,
                                     prompt::kConfigKeySwitch78,
                                     prompt::kConfigKeyKeepVectors,
                                     prompt::kConfigKeyObsolete80,
                                     prompt::kConfigKeyAttachDrawingFolderImages,
                                     prompt::kConfigKeyHybridMode,
                                     prompt::kConfigKeyPdfAuthor};
constexpr int kSnapModePrompts[] = {prompt::kSnapOff,           prompt::kNoneKeyword,
                                    prompt::kSnapEndpoint,      prompt::kSnapEndpointShort,
                                    prompt::kSnapMidArc,        prompt::kSnapMidArcShort,
                                    prompt::kSnapPerpendicular, prompt::kSnapPerpendicularShort,
                                    prompt::kSnapNone,          prompt::kSnapNoneShort};
constexpr int kYesNoPrompts[] = {prompt::kYesKeywordLong, prompt::kYesKeyword,
                                 prompt::kNoKeywordLong, prompt::kNoKeyword};
constexpr int kSpecklePrompts[] = {prompt::kSpeckleShow, prompt::kSpeckleShowShort,
                                   prompt::kSpeckleRemove, prompt::kSpeckleRemoveShort};
constexpr int kFlipPrompts[] = {prompt::kFlipHorizontal, prompt::kFlipHorizontalShort,
                                prompt::kFlipVertical, prompt::kFlipVerticalShort};
constexpr int kArrayPrompts[] = {prompt::kArrayRectangular, prompt::kArrayPolar};
constexpr int kCutTargetPrompts[] = {prompt::kCutTargetCut, prompt::kCutTargetCutShort,
                                     prompt::kCutTargetCopy, prompt::kCutTargetCopyShort};
constexpr int kPasteSourcePrompts[] = {prompt::kPasteSourceBuffer, prompt::kPasteSourceBufferShort,
                                       prompt::kPasteSourceFile, prompt::kPasteSourceFileShort};
constexpr int kPastePrompts[] = {prompt::kPasteMove, prompt::kPasteRotate, prompt::kPasteScale};
constexpr int kConfigKey10Prompts[] = {prompt::kSwitch10Off, prompt::kSwitch10OffDigit,
                                       prompt::kSwitch10On, prompt::kSwitch10OnDigit};
constexpr int kConfigKey12Prompts[] = {prompt::kSwitch12Single, prompt::kSwitch12SingleDigit,
                                       prompt::kSwitch12Double, prompt::kSwitch12DoubleDigit};
constexpr int kPenPrompts[] = {prompt::kPointsKeyword, prompt::kMeasureKeyword};
constexpr int kRasterizePrompts[] = {prompt::kPointsKeyword, prompt::kDefaultWidthKeyword,
                                     prompt::kMeasureKeyword};
constexpr int kConversionAPrompts[] = {prompt::kPointsKeyword, prompt::kDefaultWidthKeyword,
                                       prompt::kAverageKeyword, prompt::kMeasureKeyword};
constexpr int kConversionBPrompts[] = {prompt::kOrthoKeyword, prompt::kNoneKeyword,
                                       prompt::kReferenceKeywordUpper};
constexpr int kConversionCPrompts[] = {prompt::kNoneKeyword, prompt::kDefaultWidthKeyword};
constexpr int kConversionDPrompts[] = {prompt::kLinesKeyword, prompt::kPolylinesKeyword};
constexpr int kConversionEPrompts[] = {prompt::kPolylineEntity, prompt::kSplineEntity};
constexpr int kConversionFGPrompts[] = {prompt::kMeasureKeyword};

}  // namespace

KeywordEntry ColorNameKeywords[] = {{U, 0}, {U, 0}, {U, 1}, {U, 1}, {U, 2}, {U, 2},
                                    {U, 3}, {U, 3}, {U, 4}, {U, 4}, {U, 5}, {U, 5},
                                    {U, 6}, {U, 6}, {U, 7}, {U, 7}, {nullptr, -1}};
KeywordEntry SelectionModeKeywords[] = {
    {U, 0},  {U, 1},  {U, 2},  {U, 3},  {U, 4},  {U, 5},  {U, 6},  {U, 7},
    {U, 8},  {U, 9},  {U, 10}, {U, 11}, {U, 14}, {U, 12}, {U, 13}, {U, 15},
    {U, 16}, {U, 1},  {U, 13}, {U, 16}, {U, 17}, {U, 18}, {U, 22}, {U, 23},
    {U, 24}, {U, 25}, {U, 26}, {U, 27}, {U, 28}, {U, 29}, {U, 30}, {nullptr, 19}};
KeywordEntry EntityTypeKeywords[] = {
    {U, 0},  {U, 1},  {U, 2},  {U, 3},  {U, 4},  {U, 5},  {U, 6},  {U, 7},  {U, 8},
    {U, 9},  {U, 10}, {U, 11}, {U, 12}, {U, 13}, {U, 14}, {U, 15}, {U, 16}, {U, 17},
    {U, 18}, {U, 19}, {U, 20}, {U, 21}, {U, 22}, {U, 23}, {U, 24}, {U, 25}, {U, 26},
    {U, 27}, {U, 28}, {U, 29}, {U, 30}, {U, 31}, {U, 32}, {nullptr, -1}};
KeywordEntry ConfigKeyTable[] = {
    {U, 0},  {U, 1},  {U, 2},  {U, 3},  {U, 4},  {U, 5},  {U, 6},  {U, 7},  {U, 8},
    {U, 9},  {U, 10}, {U, 11}, {U, 12}, {U, 13}, {U, 14}, {U, 15}, {U, 16}, {U, 17},
    {U, 18}, {U, 19}, {U, 20}, {U, 21}, {U, 22}, {U, 23}, {U, 24}, {U, 25}, {U, 26},
    {U, 27}, {U, 28}, {U, 29}, {U, 30}, {U, 31}, {U, 32}, {U, 33}, {U, 34}, {U, 35},
    {U, 36}, {U, 37}, {U, 38}, {U, 39}, {U, 40}, {U, 41}, {U, 42}, {U, 43}, {U, 44},
    {U, 45}, {U, 46}, {U, 47}, {U, 48}, {U, 49}, {U, 50}, {U, 51}, {U, 53}, {U, 54},
    {U, 55}, {U, 56}, {U, 57}, {U, 58}, {L"Obsolete", 59}, {U, 61}, {U, 62}, {U, 63},
    {U, 64}, {U, 65}, {U, 66}, {U, 67}, {U, 68}, {U, 69}, {U, 70}, {U, 71}, {U, 72},
    {U, 73}, {U, 74}, {U, 75}, {U, 76}, {U, 77}, {U, 78}, {U, 79}, {U, 80}, {U, 81},
    {U, 82}, {U, 83}, {nullptr, -1}};
KeywordEntry SnapModeKeywords[] = {{U, 0},   {U, 0},   {U, 1},    {U, 1},    {U, 512}, {U, 512},
                                   {U, 32},  {U, 32},  {U, 2048}, {U, 2048}, {nullptr, -1}};
KeywordEntry YesNoKeywords[] = {{U, 1}, {U, 1}, {U, 0}, {U, 0}, {nullptr, -1}};
KeywordEntry SpeckleKeywords[] = {{U, 0}, {U, 0}, {U, 1}, {U, 1}, {nullptr, -1}};
KeywordEntry FlipKeywords[] = {{U, 1}, {U, 1}, {U, 2}, {U, 2}, {nullptr, -1}};
KeywordEntry ArrayKeywords[] = {{U, 0}, {U, 1}, {nullptr, -1}};
KeywordEntry CutTargetKeywords[] = {{U, 1}, {U, 1}, {U, 0}, {U, 0}, {nullptr, -1}};
KeywordEntry PasteSourceKeywords[] = {{U, 0}, {U, 0}, {U, 1}, {U, 1}, {nullptr, -1}};
KeywordEntry PasteKeywords[] = {{U, 0}, {U, 1}, {U, 2}, {nullptr, -1}};
KeywordEntry ConfigKey10Keywords[] = {{U, 0}, {U, 0}, {U, 1}, {U, 1}, {nullptr, -1}};
KeywordEntry ConfigKey12Keywords[] = {{U, 1}, {U, 1}, {U, 2}, {U, 2}, {nullptr, -1}};
KeywordEntry PenKeywords[] = {{U, 0}, {U, 4}, {nullptr, -1}};
KeywordEntry RasterizeKeywords[] = {{U, 0}, {U, 1}, {U, 4}, {nullptr, -1}};
KeywordEntry ConversionKeywordsA[] = {{U, 0}, {U, 1}, {U, 2}, {U, 4}, {nullptr, -1}};
KeywordEntry ConversionKeywordsB[] = {{U, 0}, {U, 1}, {U, 2}, {nullptr, -1}};
KeywordEntry ConversionKeywordsC[] = {{U, 0}, {U, 1}, {nullptr, -1}};
KeywordEntry ConversionKeywordsD[] = {{U, 0}, {U, 1}, {nullptr, -1}};
KeywordEntry ConversionKeywordsE[] = {{U, 0}, {U, 1}, {nullptr, -1}};
KeywordEntry ConversionKeywordsF[] = {{U, 4}, {nullptr, -1}};
KeywordEntry ConversionKeywordsG[] = {{U, 4}, {nullptr, -1}};

#undef U

// Lower-case texts first, then the same in upper case.
const KeywordEntry FormatNameKeywords[] = {
    {L"rnl", 3},   {L"g3", 4},     {L"g4", 5},     {L"cg4", 6},   {L"calsg4", 6}, {L"cal", 6},
    {L"rlc", 7},   {L"rtl", 8},    {L"ps", 9},     {L"tif", 10},  {L"tiff", 10},  {L"jdl", 11},
    {L"crf", 12},  {L"ccrf", 12},  {L"pcl", 14},   {L"opt", 15},  {L"opti", 15},  {L"vbf", 16},
    {L"aims", 17}, {L"hpaims", 17}, {L"nvj", 19},  {L"pcx", 20},  {L"rle", 21},   {L"nkk", 21},
    {L"tiu", 22},  {L"tiffu", 22}, {L"tiff3", 23}, {L"ti3", 23},  {L"tiff6", 27}, {L"ti6", 27},
    {L"jd4", 28},  {L"c4", 32},    {L"b4", 33},
    {L"RNL", 3},   {L"G3", 4},     {L"G4", 5},     {L"CG4", 6},   {L"CALSG4", 6}, {L"CAL", 6},
    {L"RLC", 7},   {L"RTL", 8},    {L"PS", 9},     {L"TIF", 10},  {L"TIFF", 10},  {L"JDL", 11},
    {L"CRF", 12},  {L"CCRF", 12},  {L"PCL", 14},   {L"OPT", 15},  {L"OPTI", 15},  {L"VBF", 16},
    {L"AIMS", 17}, {L"HPAIMS", 17}, {L"NVJ", 19},  {L"PCX", 20},  {L"RLE", 21},   {L"NKK", 21},
    {L"TIU", 22},  {L"TIFFU", 22}, {L"TIFF3", 23}, {L"TI3", 23},  {L"TIFF6", 27}, {L"TI6", 27},
    {L"JD4", 28},  {L"C4", 32},    {L"B4", 33},    {nullptr, -1}};

const KeywordEntry FormatExtensionKeywords[] = {
    {L"rnl", 3},  {L"g3", 4},   {L"g4", 5},   {L"cg4", 6},  {L"cal", 6},  {L"rlc", 7},
    {L"rtl", 8},  {L"ps", 9},   {L"tif", 10}, {L"jdl", 11}, {L"crf", 12}, {L"pcl", 14},
    {L"ops", 15}, {L"vbf", 16}, {L"aim", 17}, {L"nvj", 19}, {L"pcx", 20}, {L"rle", 21},
    {L"nkk", 21}, {L"tiu", 22}, {L"ti3", 23}, {L"ti6", 27}, {L"jd4", 28}, {L"c4", 32},
    {L"b4", 33},  {L"bmp", 50}, {L"png", 51}, {L"opt", 52},
    {L"RNL", 3},  {L"G3", 4},   {L"G4", 5},   {L"CG4", 6},  {L"CAL", 6},  {L"RLC", 7},
    {L"RTL", 8},  {L"PS", 9},   {L"TIF", 10}, {L"JDL", 11}, {L"CRF", 12}, {L"PCL", 14},
    {L"OPS", 15}, {L"VBF", 16}, {L"AIM", 17}, {L"NVJ", 19}, {L"PCX", 20}, {L"RLE", 21},
    {L"NKK", 21}, {L"TIU", 22}, {L"TI3", 23}, {L"TI6", 27}, {L"JD4", 28}, {L"C4", 32},
    {L"B4", 33},  {L"BMP", 50}, {L"PNG", 51}, {L"OPT", 52}, {nullptr, -1}};

const KeywordEntry PlotFormatKeywords[] = {
    {L"rnl", 3},   {L"g4", 5},    {L"cg4", 6},    {L"cal", 6},   {L"calsg4", 6}, {L"rlc", 7},
    {L"ps", 9},    {L"postscript", 9}, {L"tif", 10}, {L"tiff", 10}, {L"crf", 12}, {L"ccrf", 12},
    {L"rtl", 8},   {L"hpg", 29},  {L"hpgl", 29},  {L"nvj", 19},  {L"jdl", 11},   {L"vbf", 16},
    {L"opt", 15},  {L"opti", 15}, {L"aim", 17},   {L"aims", 17}, {L"oce", 18},   {L"pcl", 14},
    {L"pcx", 20},  {L"rle", 21},  {L"nkk", 21},   {L"tiffu", 22}, {L"tiu", 22},  {L"tiff3", 23},
    {L"ti3", 23},  {L"tiff6", 27}, {L"ti6", 27},  {L"tiled", 27}, {L"jd4", 28},  {L"c4", 32},
    {L"b4", 33},
    {L"RNL", 3},   {L"G4", 5},    {L"CG4", 6},    {L"CAL", 6},   {L"CALSG4", 6}, {L"RLC", 7},
    {L"PS", 9},    {L"POSTSCRIPT", 9}, {L"TIF", 10}, {L"TIFF", 10}, {L"CRF", 12}, {L"CCRF", 12},
    {L"RTL", 8},   {L"HPG", 29},  {L"HPGL", 29},  {L"NVJ", 19},  {L"JDL", 11},   {L"VBF", 16},
    {L"OPT", 15},  {L"OPTI", 15}, {L"AIM", 17},   {L"AIMS", 17}, {L"OCE", 18},   {L"PCL", 14},
    {L"PCX", 20},  {L"RLE", 21},  {L"NKK", 21},   {L"TIFFU", 22}, {L"TIU", 22},  {L"TIFF3", 23},
    {L"TI3", 23},  {L"TIFF6", 27}, {L"TI6", 27},  {L"TILED", 27}, {L"JD4", 28},  {L"C4", 32},
    {L"B4", 33},   {nullptr, -1}};

const KeywordEntry SheetSizeKeywords[] = {
    {L"A", 0},  {L"B", 1},  {L"C", 2},  {L"D", 3},  {L"E", 4},  {L"A4", 5}, {L"A3", 6},
    {L"A2", 7}, {L"A1", 8}, {L"A0", 9}, {L"a", 0},  {L"b", 1},  {L"c", 2},  {L"d", 3},
    {L"e", 4},  {L"a4", 5}, {L"a3", 6}, {L"a2", 7}, {L"a1", 8}, {L"a0", 9}, {nullptr, -1}};

const KeywordEntry RotationKeywords[] = {
    {L"0", 0}, {L"90", 1}, {L"180", 2}, {L"270", 3}, {nullptr, 0}};

std::int32_t KeywordValue(const KeywordEntry* table, const wchar_t* text) {
  const KeywordEntry* entry = table;
  for (; entry->text != nullptr; ++entry) {
    if (text != nullptr && Matches(*entry, text)) return entry->value;
  }
  return entry->value;
}

std::int32_t KeywordValueNoCase(const KeywordEntry* table, const wchar_t* text) {
  const KeywordEntry* end = table;
  while (end->text != nullptr) ++end;
  if (text == nullptr || std::wcslen(text) > kNoCaseLimit) return end->value;
  std::wstring upper(text);
  for (wchar_t& character : upper) {
    character = static_cast<wchar_t>(UpperCaseOemChar(static_cast<int>(character)));
  }
  return KeywordValue(table, upper.c_str());
}

const wchar_t* KeywordText(const KeywordEntry* table, std::int32_t value) {
  for (const KeywordEntry* entry = table; entry->text != nullptr && entry->value != -1; ++entry) {
    if (entry->value == value) return entry->text == kUnfilled ? nullptr : entry->text;
  }
  return nullptr;
}

int UpperCaseOemChar(int character) {
  if (character < 0 || character >= 256) return character;
  if (character >= 'a' && character <= 'z') return character - 'a' + 'A';
  for (const auto& pair : kOemCapitals) {
    if (pair[0] == character) return pair[1];
  }
  return character;
}

char* UpperCaseOemText(char* text) {
  for (char* at = text; at != nullptr && *at != 0; ++at) {
    *at = static_cast<char>(UpperCaseOemChar(static_cast<unsigned char>(*at)));
  }
  return text;
}

int PasteModeKeyword(const KeywordEntry* table, const wchar_t* text) {
  const int code = KeywordValue(table, text);
  return code == 7 || code == 32 ? code : 0;
}

void FillKeywordTables() {
  Fill(ColorNameKeywords, kColorNamePrompts);
  Fill(SelectionModeKeywords, kSelectionModePrompts);
  Fill(EntityTypeKeywords, kEntityTypePrompts);
  Fill(ConfigKeyTable, kConfigKeyPrompts);
  Fill(SnapModeKeywords, kSnapModePrompts);
  Fill(YesNoKeywords, kYesNoPrompts);
  Fill(SpeckleKeywords, kSpecklePrompts);
  Fill(FlipKeywords, kFlipPrompts);
  Fill(ArrayKeywords, kArrayPrompts);
  Fill(CutTargetKeywords, kCutTargetPrompts);
  Fill(PasteSourceKeywords, kPasteSourcePrompts);
  Fill(PasteKeywords, kPastePrompts);
  Fill(ConfigKey10Keywords, kConfigKey10Prompts);
  Fill(ConfigKey12Keywords, kConfigKey12Prompts);
  Fill(PenKeywords, kPenPrompts);
  Fill(RasterizeKeywords, kRasterizePrompts);
  Fill(ConversionKeywordsA, kConversionAPrompts);
  Fill(ConversionKeywordsB, kConversionBPrompts);
  Fill(ConversionKeywordsC, kConversionCPrompts);
  Fill(ConversionKeywordsD, kConversionDPrompts);
  Fill(ConversionKeywordsE, kConversionEPrompts);
  Fill(ConversionKeywordsF, kConversionFGPrompts);
  Fill(ConversionKeywordsG, kConversionFGPrompts);
}
