#include "frame/config_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "frame/ansi_text.h"
#include "frame/command_table.h"
#include "frame/configured_settings.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "frame/text_config_calls.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"
#include "platform/numbers/classic_numbers.h"

namespace {

constexpr wchar_t kConfigFileName[] = L"jovrast.cfg";
constexpr std::size_t kFindBuffer = 1024;
constexpr std::size_t kSuffixTokenMax = 20;
constexpr std::size_t kListTokenMax = 21;
constexpr int kNameListMax = 10;

double Radians(double degrees) { return degrees * M_PI / 180.0; }

bool IsBlank(wchar_t character) { return character == L' ' || character == L'\t'; }
bool IsWhite(wchar_t character) { return std::iswspace(static_cast<wint_t>(character)) != 0; }

std::wstring Trim(const std::wstring& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsWhite(text[first])) ++first;
  while (last > first && IsWhite(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Letters a-z and the small letters of Latin-1 become capitals.
std::wstring UpperLatin1(std::wstring text) {
  for (wchar_t& character : text) {
    if ((character >= L'a' && character <= L'z') ||
        (character >= 0xE0 && character <= 0xFE && character != 0xF7)) {
      character = static_cast<wchar_t>(character - 0x20);
    }
  }
  return text;
}

// "%d": an optional sign and digits after white space; anything after them is ignored.
bool ParseInteger(const std::wstring& text, int& value) {
  errno = 0;
  wchar_t* end = nullptr;
  const long long parsed = std::wcstoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

// A number value is read as "%lf" reads it, as the file format always has: a finite number after
// white space, whatever follows it ignored.
bool LeadingNumber(const std::wstring& text, double& value) {
  return ReadLeadingNumber(text.c_str(), value) != nullptr;
}

// The leading digits of the text; a text that does not start with a number gives 0.
int PlainInteger(const std::wstring& text) {
  int value = 0;
  return ParseInteger(text, value) ? value : 0;
}

// Two numbers above 0 with one of the separators between them.
bool ParseNumberPair(const std::wstring& text, const wchar_t* separators, double& first,
                     double& second) {
  const wchar_t* rest = ReadLeadingNumber(text.c_str(), first);
  if (rest == nullptr || *rest == 0 || std::wcschr(separators, *rest) == nullptr) return false;
  const std::wstring tail(rest + 1);
  if (!LeadingNumber(tail, second)) return false;
  return first > 0 && second > 0;
}

// Splits a list value into tokens: runs of letters, digits, '*' and the extra characters. The
// character after a token ends it; blanks and tabs before the next token are skipped; an empty
// token ends the list.
std::vector<std::wstring> ListTokens(const std::wstring& text, const wchar_t* extra) {
  std::vector<std::wstring> tokens;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = at;
    while (end < text.size() &&
           (std::iswalnum(static_cast<wint_t>(text[end])) || text[end] == L'*' ||
            (*extra != 0 && std::wcschr(extra, text[end]) != nullptr))) {
      ++end;
    }
    if (end == at) break;
    tokens.push_back(text.substr(at, end - at));
    at = end + 1;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size() || text[at] == L'\n') break;
  }
  return tokens;
}

class ConfigReader;

// How a key's value is read and stored.
enum class ConfigRule {
  kColor,         // a colour name or 0..255
  kWidth,         // a line width above 0 up to 10000, or the word for the default width
  kYesNo,         // a yes/no keyword
  kIntegerRange,  // an integer in low..high
  kPlainRange,    // the leading digits (0 without any) in low..high
  kKeyword,       // one of a keyword table's words
  kText,          // a text field
  kPen,           // a pen's width
  kIgnored,       // read and left alone
  kSpecial,       // a reader of its own
};

// One configuration key: the field it sets, its range and the value stored for a bad line.
struct ConfigKeyRow {
  int key;
  ConfigRule rule;
  std::int32_t ImageRecord::*field = nullptr;  // colour, yes/no, ranges, keyword; a width's default flag
  int low = 0;
  int high = 0;
  int fallback = 0;
  double ImageRecord::*width = nullptr;
  const KeywordEntry* keywords = nullptr;
  void (*copyText)(ImageRecord&, const wchar_t*) = nullptr;
  int pen = 0;  // a colour pen's number; 0 for the pen the key "PEN<n>" names
  bool (ConfigReader::*special)(int key, const std::wstring& value) = nullptr;
};

// Reads one configuration file into a record.
class ConfigReader {
 public:
  explicit ConfigReader(ImageRecord* record) : record_(record) {}

  // False when memory ran out.
  bool ReadLine(const std::wstring& line);
  void FitSheetCode();

 private:
  static std::span<const ConfigKeyRow> Keys();
  // Applies one key; false for a bad line (its fallback already stored).
  bool Apply(int key, const std::wstring& value);
  bool ApplyRow(const ConfigKeyRow& row, const std::wstring& value);
  bool ApplyColor(const std::wstring& value, std::int32_t& field, int fallback);
  bool ApplyWidth(const std::wstring& value, double& width, std::int32_t& isDefault);
  bool ApplyYesNo(const std::wstring& value, std::int32_t& field, int fallback);
  bool ApplyIntegerRange(const std::wstring& value, int low, int high, std::int32_t& field,
                         int fallback);
  bool ApplyPlainRange(const std::wstring& value, int low, int high, std::int32_t& field,
                       int fallback);
  bool ApplyPen(int pen, const std::wstring& value);
  void ResetMetricPens();
  // The keys with a reader of their own.
  bool ApplyOutputFormat(int key, const std::wstring& value);
  bool ApplyFolder(int key, const std::wstring& value);
  bool ApplyPlacement(int key, const std::wstring& value);
  bool ApplyQuarterTurn(int key, const std::wstring& value);
  bool ApplyUnits(int key, const std::wstring& value);
  bool ApplyResolution(int key, const std::wstring& value);
  bool ApplyPlotFormat(int key, const std::wstring& value);
  bool ApplySheetSize(int key, const std::wstring& value);
  bool ApplyNewImageResolution(int key, const std::wstring& value);
  bool ApplySheetRotation(int key, const std::wstring& value);
  bool ApplyOffset(int key, const std::wstring& value);
  bool ApplySuffixes(int key, const std::wstring& value);
  bool ApplyOutputExtension(int key, const std::wstring& value);
  bool ApplyCharacterSize(int key, const std::wstring& value);
  bool ApplySpaceSize(int key, const std::wstring& value);
  bool ApplyCharacterAlignment(int key, const std::wstring& value);
  bool ApplyNames(int key, const std::wstring& value);
  bool ApplyHeights(int key, const std::wstring& value);
  bool ApplyAmbiguous(int key, const std::wstring& value);
  bool ApplyFontFile(int key, const std::wstring& value);
  bool ApplyDisabledCommand(int key, const std::wstring& value);
  bool ApplyKeyword49(int key, const std::wstring& value);
  bool ApplyPixelLimit(int key, const std::wstring& value);
  bool ApplySimilarityFile(int key, const std::wstring& value);
  bool ApplyDictionary(int key, const std::wstring& value);
  bool ApplyConvertSetting73(int key, const std::wstring& value);
  bool ApplyHatchLayer(int key, const std::wstring& value);
  bool ApplyLineStyleLayer(int key, const std::wstring& value);
  bool ApplyRasterizeSwitch79(int key, const std::wstring& value);

  ImageRecord* record_;
  int penLineIndex_ = 0;
  int penNumber_ = 0;
  bool outOfMemory_ = false;
};

bool ConfigReader::ReadLine(const std::wstring& line) {
  if (Trim(line).empty()) return true;
  if (line.compare(0, 4, L"REM ") == 0 || line.compare(0, 4, L"rem ") == 0) return true;

  const std::size_t equals = line.find(L'=');
  std::wstring key;
  for (wchar_t character : line.substr(0, equals)) {
    if (!IsWhite(character)) key.push_back(character);
  }
  key = UpperLatin1(key);
  if (equals == std::wstring::npos || key.size() < 2) {
    ConfigLineError(key, L"");
    return true;
  }

  const std::wstring penPrefix = PromptText(prompt::kPenKeyPrefix);
  penNumber_ = 0;
  if (!penPrefix.empty() && key.compare(0, penPrefix.size(), penPrefix) == 0) {
    const std::wstring digits = key.substr(penPrefix.size());
    std::size_t count = 0;
    while (count < digits.size() && count < 4 && std::iswdigit(static_cast<wint_t>(digits[count]))) {
      penNumber_ = penNumber_ * 10 + (digits[count] - L'0');
      ++count;
    }
    key = penPrefix;
  }
  const int configKey = KeywordValue(ConfigKeyTable, key.c_str());
  const std::wstring value = Trim(line.substr(equals + 1));
  if (configKey == -1) {
    ConfigLineError(key, value);
    return true;
  }
  if (value.empty()) return true;
  if (!Apply(configKey, value)) ConfigLineError(key, value);
  return !outOfMemory_;
}

void ConfigReader::FitSheetCode() {
  if (record_->units == 1 && record_->sheetCode > 4) {
    record_->sheetCode -= 5;
  } else if (record_->units != 1 && record_->sheetCode != -1 && record_->sheetCode < 5) {
    record_->sheetCode += 5;
  }
}

bool ConfigReader::ApplyColor(const std::wstring& value, std::int32_t& field, int fallback) {
  int color = KeywordValue(ColorNameKeywords, value.c_str());
  if (color == -1 && (!ParseInteger(value, color) || color < 0 || color > 255)) {
    field = fallback;
    return false;
  }
  field = color;
  return true;
}

bool ConfigReader::ApplyWidth(const std::wstring& value, double& width, std::int32_t& isDefault) {
  const bool inch = record_->units == 1;
  if (value == PromptText(prompt::kDefaultWidthWord) ||
      value == PromptText(prompt::kDefaultWidthKeyword)) {
    isDefault = 1;
    width = inch ? 0.01 : 0.25;
    return true;
  }
  double number = 0;
  if (LeadingNumber(value, number) && number > 0 && number <= 10000) {
    width = number;
    isDefault = 0;
    return true;
  }
  width = inch ? 0.02 : 0.5 / 25.4;
  return false;
}

bool ConfigReader::ApplyYesNo(const std::wstring& value, std::int32_t& field, int fallback) {
  const int answer = KeywordValue(YesNoKeywords, UpperLatin1(value).c_str());
  field = answer == -1 ? fallback : answer;
  return answer != -1;
}

bool ConfigReader::ApplyIntegerRange(const std::wstring& value, int low, int high,
                                     std::int32_t& field, int fallback) {
  int number = 0;
  if (ParseInteger(value, number) && number >= low && number <= high) {
    field = number;
    return true;
  }
  field = fallback;
  return false;
}

bool ConfigReader::ApplyPlainRange(const std::wstring& value, int low, int high,
                                   std::int32_t& field, int fallback) {
  const int number = PlainInteger(value);
  if (number >= low && number <= high) {
    field = number;
    return true;
  }
  field = fallback;
  return false;
}

bool ConfigReader::ApplyPen(int pen, const std::wstring& value) {
  const double width = ParseConfigLength(value.c_str(), record_);
  if (width <= 0 || penLineIndex_ >= kPenTableSize || pen < 1 || pen > 255) return false;
  record_->penTable[penLineIndex_++] = {pen, width};
  return true;
}

void ConfigReader::ResetMetricPens() {
  for (int i = 0; i < kPenTableSize; ++i) {
    record_->penTable[i] = {i + 1, (0.25 + 0.25 * i) / 25.4};
  }
}

bool ConfigReader::ApplyFolder(int, const std::wstring& value) {
  if (value == PromptText(prompt::kUserFolderWord)) {
    SetOutputFolderToUserFolder();
    return true;
  }
  if (value == PromptText(prompt::kDrawingFolderWord)) {
    if (!SetOutputFolderToDrawingFolder()) SetOutputFolderToUserFolder();
    return true;
  }
  const PathParts parts = SplitPath(value);
  const bool exists = FolderExists(parts.drive, parts.folder) != 0;
  if (exists) {
    std::wstring folder = value;
    if (folder.back() != L'/') folder.push_back(L'/');
    CopyField(record_->outputFolder, folder.c_str());
  }
  if (!IsFileReadWrite(record_->outputFolder)) {
    std::wstring personal;
    if (PersonalFolder(personal)) CopyField(record_->outputFolder, (personal + L"/").c_str());
  }
  return exists;
}

bool ConfigReader::ApplySuffixes(int, const std::wstring& value) {
  std::vector<std::wstring> tokens = ListTokens(value, L"");
  bool good = true;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].size() > kSuffixTokenMax) {
      tokens.resize(i);
      good = false;
      break;
    }
  }
  wchar_t** old = record_->fileSuffixes;
  std::size_t oldCount = 0;
  while (old != nullptr && old[oldCount] != nullptr) ++oldCount;

  wchar_t** list = new (std::nothrow) wchar_t*[tokens.size() + 1]();
  if (list == nullptr) {
    outOfMemory_ = true;
    return good;
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The texts already in the list are rewritten in place; further tokens add texts.
    wchar_t* text = i < oldCount ? old[i] : new (std::nothrow) wchar_t[kSuffixMaxChars + 1];
    if (text == nullptr) {
      for (std::size_t j = oldCount; j < i; ++j) delete[] list[j];
      delete[] list;
      outOfMemory_ = true;
      return good;
    }
    std::swprintf(text, kSuffixMaxChars + 1, L".%ls", tokens[i].c_str());
    list[i] = text;
  }
  for (std::size_t i = tokens.size(); i < oldCount; ++i) delete[] old[i];
  delete[] old;
  record_->fileSuffixes = list;
  if (!tokens.empty()) CopyField(record_->inputExtension, list[0]);
  return good;
}

bool ConfigReader::ApplyNames(int, const std::wstring& value) {
  std::vector<std::wstring> tokens = ListTokens(value, L"");
  bool good = true;
  std::vector<wchar_t*> names;
  for (const std::wstring& token : tokens) {
    if (token.size() > kListTokenMax) {
      good = false;
      break;
    }
    if (static_cast<int>(names.size()) == kNameListMax) break;
    names.push_back(const_cast<wchar_t*>(token.c_str()));
  }
  names.push_back(nullptr);
  RegisteredTextConfigCalls().setNames(names.data());
  return good;
}

bool ConfigReader::ApplyHeights(int, const std::wstring& value) {
  bool good = true;
  int filled = 0;
  for (const std::wstring& token : ListTokens(value, L".")) {
    if (token.size() > kListTokenMax) {
      good = false;
      break;
    }
    const double height = ParseConfigLength(token.c_str(), record_);
    if (height > 0 && filled < kTextHeightCount) record_->textHeights[filled++] = height;
  }
  for (int i = filled; i < kTextHeightCount; ++i) record_->textHeights[i] = 0;
  return good;
}

bool ConfigReader::ApplyOutputFormat(int, const std::wstring& value) {
  const int code = KeywordValue(FormatNameKeywords, UpperLatin1(value).c_str());
  const wchar_t* extension = code == -1 ? nullptr : KeywordText(FormatExtensionKeywords, code);
  if (extension == nullptr) {
    record_->outputFormat = 10;
    CopyField(record_->outputExtension, L".tif");
    return false;
  }
  record_->outputFormat = code;
  CopyField(record_->outputExtension, (std::wstring(L".") + extension).c_str());
  return true;
}

bool ConfigReader::ApplyPlacement(int, const std::wstring& value) {
  const int mode = PlainInteger(value);
  record_->placementMode = mode == 1 || mode == 2 ? mode : 0;
  return true;
}

// The saving turn (key 3) takes quarter turns clockwise, the angle of key 53 counter-clockwise.
bool ConfigReader::ApplyQuarterTurn(int key, const std::wstring& value) {
  const bool turn = key == 3;
  double number = 0;
  const bool good = LeadingNumber(value, number) &&
                    (turn ? (number == 0 || number == -90 || number == -180 || number == -270)
                          : (number == 0 || number == 90 || number == 180 || number == 270));
  if (turn) record_->rotation = Radians(good ? number : -90.0);
  else record_->angle53 = good ? Radians(number) : 0.0;
  return good;
}

// Inch units (key 7) give drawing units per inch, metric units (key 22) per millimetre.
bool ConfigReader::ApplyUnits(int key, const std::wstring& value) {
  const bool metric = key == 22;
  double number = 0;
  const bool good = LeadingNumber(value, number) && number > 0;
  const double perInch = metric ? (good ? number * 25.4 : 25.4) : (good ? number : 1.0);
  record_->unitsPerInch = perInch;
  record_->baseUnitsPerInch = perInch;
  record_->units = metric ? 2 : 1;
  if (metric) ResetMetricPens();
  return good;
}

bool ConfigReader::ApplyResolution(int, const std::wstring& value) {
  ImageRecord& r = *record_;
  if (value == PromptText(prompt::kFileResolutionWord)) {
    r.configuredResolution = 0;
    return true;
  }
  double number = 0;
  if (LeadingNumber(value, number) && number >= 1 && number <= 32767) {
    r.configuredResolution = r.resolution = number;
    return true;
  }
  r.configuredResolution = r.resolution = 200;
  return false;
}

bool ConfigReader::ApplyPlotFormat(int, const std::wstring& value) {
  const int code = KeywordValue(PlotFormatKeywords, value.c_str());
  record_->plotFormat = code == -1 ? 12 : code;
  if (record_->plotFormat == 9) record_->newImageResolution = 300;
  return code != -1;
}

bool ConfigReader::ApplySheetSize(int, const std::wstring& value) {
  ImageRecord& r = *record_;
  const int code = KeywordValue(SheetSizeKeywords, value.c_str());
  if (code != -1) {
    r.sheetCode = code;
    return true;
  }
  double width = 0;
  double height = 0;
  if (ParseNumberPair(value, L", ", width, height)) {
    const double scale = r.units == 2 ? 25.4 : 1.0;
    r.sheetSize[0] = width / scale;
    r.sheetSize[1] = height / scale;
    r.sheetCode = -1;
    return true;
  }
  r.sheetCode = r.units == 1 ? 0 : 5;
  return false;
}

bool ConfigReader::ApplyNewImageResolution(int, const std::wstring& value) {
  int integer = 0;
  const bool good = ParseInteger(value, integer) && integer >= 1;
  record_->newImageResolution = good ? integer : 200;
  if (record_->plotFormat == 9) record_->newImageResolution = 300;
  return good;
}

bool ConfigReader::ApplySheetRotation(int, const std::wstring& value) {
  record_->sheetRotation = KeywordValue(RotationKeywords, value.c_str());
  return true;
}

bool ConfigReader::ApplyOffset(int, const std::wstring& value) {
  ImageRecord& r = *record_;
  r.offsetPair[0] = r.offsetPair[1] = 0;
  if (value == PromptText(prompt::kZeroWord) || value == PromptText(prompt::kNoneWord)) return true;
  double first = 0;
  double second = 0;
  if (!ParseNumberPair(value, L":=", first, second)) return false;
  r.offsetPair[0] = first;
  r.offsetPair[1] = second;
  return true;
}

bool ConfigReader::ApplyOutputExtension(int, const std::wstring& value) {
  CopyField(record_->outputExtension, (L"." + value.substr(0, 3)).c_str());
  return true;
}

bool ConfigReader::ApplyCharacterSize(int key, const std::wstring& value) {
  const double length = ParseConfigLength(value.c_str(), record_);
  if (length <= 0) return false;
  (key == 33 ? record_->recognition33 : record_->recognition34) = length;
  return true;
}

bool ConfigReader::ApplySpaceSize(int, const std::wstring& value) {
  double number = 0;
  const bool good = LeadingNumber(value, number) && number > 0 && number <= 10;
  record_->recognition35 = good ? number : 1.0;
  return good;
}

bool ConfigReader::ApplyCharacterAlignment(int, const std::wstring& value) {
  double number = 0;
  const bool good = LeadingNumber(value, number) && number >= 0 && number <= 2;
  record_->recognition36 = good ? number : 0.0;
  return good;
}

bool ConfigReader::ApplyAmbiguous(int, const std::wstring& value) {
  RegisteredTextConfigCalls().addAmbiguous(value.c_str());
  return true;
}

bool ConfigReader::ApplyFontFile(int, const std::wstring& value) {
  if (IsFileReadable(value.c_str())) RegisteredTextConfigCalls().addFontFile(value.c_str());
  return true;
}

bool ConfigReader::ApplyDisabledCommand(int, const std::wstring& value) {
  return SetCommandState((L"C:" + UpperLatin1(value)).c_str(), 2) != 0;
}

bool ConfigReader::ApplyKeyword49(int, const std::wstring& value) {
  const std::wstring upper = UpperLatin1(value);
  if (upper != PromptText(prompt::kQualityDefault) && upper != PromptText(prompt::kQualityFast) &&
      upper != PromptText(prompt::kQualityBest)) {
    return false;
  }
  CopyField(record_->keyword49, upper.c_str());
  return true;
}

bool ConfigReader::ApplyPixelLimit(int, const std::wstring& value) {
  double number = 0;
  const bool good = LeadingNumber(value, number) && number >= 0;
  record_->pixelLimit = good ? number : 973440000;
  return good;
}

bool ConfigReader::ApplySimilarityFile(int, const std::wstring& value) {
  if (IsFileReadable(value.c_str())) CopyField(record_->recognitionFile68, value.c_str());
  return true;
}

bool ConfigReader::ApplyDictionary(int, const std::wstring& value) {
  if (IsFileReadable(value.c_str())) RegisteredTextConfigCalls().addDictionary(value.c_str());
  return true;
}

bool ConfigReader::ApplyConvertSetting73(int, const std::wstring& value) {
  ConvertSetting73 = PlainInteger(value);
  return true;
}

bool ConfigReader::ApplyHatchLayer(int, const std::wstring& value) {
  CopyField(HatchLayerName, value.c_str(), 255);
  return true;
}

bool ConfigReader::ApplyLineStyleLayer(int, const std::wstring& value) {
  CopyField(LineStyleLayerName, value.c_str(), 255);
  return true;
}

bool ConfigReader::ApplyRasterizeSwitch79(int, const std::wstring& value) {
  std::int32_t setting = 0;
  const bool good = ApplyYesNo(value, setting, 0);
  RasterizeSwitch79 = setting;
  return good;
}

// A text key stored in a fixed text field of the record, cut to `Limit` characters.
template <auto Field, std::size_t Limit>
void CopyTextKey(ImageRecord& record, const wchar_t* text) {
  CopyField(record.*Field, text, Limit);
}
constexpr std::size_t kWholeField = static_cast<std::size_t>(-1);

// Keys without a row (18, 23, 45, 56, 59, 76, 80) are no longer read: their lines are bad.
std::span<const ConfigKeyRow> ConfigReader::Keys() {
  using R = ConfigRule;
  using C = ConfigReader;
  using IR = ImageRecord;
  static constexpr ConfigKeyRow kKeys[] = {
      {.key = 0, .rule = R::kSpecial, .special = &C::ApplyOutputFormat},
      {.key = 1, .rule = R::kSpecial, .special = &C::ApplyFolder},
      {.key = 2, .rule = R::kSpecial, .special = &C::ApplyPlacement},
      {.key = 3, .rule = R::kSpecial, .special = &C::ApplyQuarterTurn},
      {.key = 4, .rule = R::kColor, .field = &IR::imageColor, .fallback = 1},
      {.key = 5, .rule = R::kColor, .field = &IR::highlightColor, .fallback = 3},
      {.key = 6, .rule = R::kWidth, .field = &IR::lineWidthIsDefault, .width = &IR::lineWidth},
      {.key = 7, .rule = R::kSpecial, .special = &C::ApplyUnits},
      {.key = 8, .rule = R::kYesNo, .field = &IR::backupFiles, .fallback = 0},
      {.key = 9, .rule = R::kSpecial, .special = &C::ApplyResolution},
      {.key = 10, .rule = R::kKeyword, .field = &IR::switch10, .fallback = 0, .keywords = ConfigKey10Keywords},
      {.key = 11, .rule = R::kSpecial, .special = &C::ApplyPlotFormat},
      {.key = 12, .rule = R::kKeyword, .field = &IR::switch12, .fallback = 1, .keywords = ConfigKey12Keywords},
      {.key = 13, .rule = R::kSpecial, .special = &C::ApplySheetSize},
      {.key = 14, .rule = R::kSpecial, .special = &C::ApplyNewImageResolution},
      {.key = 15, .rule = R::kSpecial, .special = &C::ApplySheetRotation},
      {.key = 16, .rule = R::kText, .copyText = &CopyTextKey<&IR::text16, kWholeField>},
      {.key = 17, .rule = R::kText, .copyText = &CopyTextKey<&IR::text17, kWholeField>},
      {.key = 19, .rule = R::kSpecial, .special = &C::ApplyOffset},
      {.key = 20, .rule = R::kSpecial, .special = &C::ApplySuffixes},
      {.key = 21, .rule = R::kSpecial, .special = &C::ApplyOutputExtension},
      {.key = 22, .rule = R::kSpecial, .special = &C::ApplyUnits},
      {.key = 24, .rule = R::kPen, .pen = 1},
      {.key = 25, .rule = R::kPen, .pen = 2},
      {.key = 26, .rule = R::kPen, .pen = 3},
      {.key = 27, .rule = R::kPen, .pen = 4},
      {.key = 28, .rule = R::kPen, .pen = 5},
      {.key = 29, .rule = R::kPen, .pen = 6},
      {.key = 30, .rule = R::kPen, .pen = 7},
      {.key = 31, .rule = R::kWidth, .field = &IR::secondWidthIsDefault, .width = &IR::secondLineWidth},
      {.key = 32, .rule = R::kIntegerRange, .field = &IR::textRecogThreshold, .low = 0, .high = 100, .fallback = 100},
      {.key = 33, .rule = R::kSpecial, .special = &C::ApplyCharacterSize},
      {.key = 34, .rule = R::kSpecial, .special = &C::ApplyCharacterSize},
      {.key = 35, .rule = R::kSpecial, .special = &C::ApplySpaceSize},
      {.key = 36, .rule = R::kSpecial, .special = &C::ApplyCharacterAlignment},
      {.key = 37, .rule = R::kSpecial, .special = &C::ApplyNames},
      {.key = 38, .rule = R::kSpecial, .special = &C::ApplyHeights},
      {.key = 39, .rule = R::kIntegerRange, .field = &IR::recognition39, .low = 0, .high = 100, .fallback = 1},
      {.key = 40, .rule = R::kSpecial, .special = &C::ApplyAmbiguous},
      {.key = 41, .rule = R::kSpecial, .special = &C::ApplyFontFile},
      {.key = 42, .rule = R::kPen, .pen = 0},
      {.key = 43, .rule = R::kYesNo, .field = &IR::switch43, .fallback = 0},
      {.key = 44, .rule = R::kSpecial, .special = &C::ApplyDisabledCommand},
      {.key = 46, .rule = R::kIntegerRange, .field = &IR::tiffCompression, .low = 1, .high = 5, .fallback = 2},
      {.key = 47, .rule = R::kText, .copyText = &CopyTextKey<&IR::backupExtension, kWholeField>},
      {.key = 48, .rule = R::kPlainRange, .field = &IR::activationQuality, .low = 0, .high = 7, .fallback = 3},
      {.key = 49, .rule = R::kSpecial, .special = &C::ApplyKeyword49},
      {.key = 50, .rule = R::kPlainRange, .field = &IR::value50, .low = 60, .high = INT_MAX, .fallback = 60},
      {.key = 51, .rule = R::kPlainRange, .field = &IR::switch51, .low = 0, .high = 1, .fallback = 0},
      {.key = 53, .rule = R::kSpecial, .special = &C::ApplyQuarterTurn},
      {.key = 54, .rule = R::kPlainRange, .field = &IR::scaleByFactor, .low = 0, .high = 1, .fallback = 1},
      {.key = 55, .rule = R::kPlainRange, .field = &IR::switch55, .low = 0, .high = 1, .fallback = 1},
      {.key = 57, .rule = R::kSpecial, .special = &C::ApplyPixelLimit},
      {.key = 58, .rule = R::kText, .copyText = &CopyTextKey<&IR::imageLayerName, 255>},
      {.key = 61, .rule = R::kYesNo, .field = &IR::releaseOnImageEdit, .fallback = 0},
      {.key = 62, .rule = R::kYesNo, .field = &IR::noImageSave, .fallback = 0},
      {.key = 63, .rule = R::kYesNo, .field = &IR::activateAfterAttach, .fallback = 0},
      {.key = 64, .rule = R::kIntegerRange, .field = &IR::recognition64, .low = 0, .high = 100, .fallback = 100},
      {.key = 65, .rule = R::kIntegerRange, .field = &IR::recognition65, .low = 0, .high = 100, .fallback = 0},
      {.key = 66, .rule = R::kIntegerRange, .field = &IR::recognition66, .low = 0, .high = 1, .fallback = 0},
      {.key = 67, .rule = R::kIntegerRange, .field = &IR::recognition67, .low = 0, .high = 1, .fallback = 1},
      {.key = 68, .rule = R::kSpecial, .special = &C::ApplySimilarityFile},
      {.key = 69, .rule = R::kSpecial, .special = &C::ApplyDictionary},
      {.key = 70, .rule = R::kIgnored},
      {.key = 71, .rule = R::kYesNo, .field = &IR::switch71, .fallback = 0},
      {.key = 72, .rule = R::kYesNo, .field = &IR::switch72, .fallback = 0},
      {.key = 73, .rule = R::kSpecial, .special = &C::ApplyConvertSetting73},
      {.key = 74, .rule = R::kSpecial, .special = &C::ApplyHatchLayer},
      {.key = 75, .rule = R::kSpecial, .special = &C::ApplyLineStyleLayer},
      {.key = 77, .rule = R::kIgnored},
      {.key = 78, .rule = R::kYesNo, .field = &IR::switch78, .fallback = 0},
      {.key = 79, .rule = R::kSpecial, .special = &C::ApplyRasterizeSwitch79},
      {.key = 81, .rule = R::kYesNo, .field = &IR::attachDrawingFolderImages, .fallback = 1},
      {.key = 82, .rule = R::kYesNo, .field = &IR::hybridMode, .fallback = 0},
      {.key = 83, .rule = R::kText, .copyText = &CopyTextKey<&IR::text83, 255>},
  };
  return kKeys;
}


bool ConfigReader::Apply(int key, const std::wstring& value) {
  for (const ConfigKeyRow& row : Keys()) {
    if (row.key == key) return ApplyRow(row, value);
  }
  return false;
}

bool ConfigReader::ApplyRow(const ConfigKeyRow& row, const std::wstring& value) {
  ImageRecord& r = *record_;
  switch (row.rule) {
    case ConfigRule::kColor:
      return ApplyColor(value, r.*row.field, row.fallback);
    case ConfigRule::kWidth:
      return ApplyWidth(value, r.*row.width, r.*row.field);
    case ConfigRule::kYesNo:
      return ApplyYesNo(value, r.*row.field, row.fallback);
    case ConfigRule::kIntegerRange:
      return ApplyIntegerRange(value, row.low, row.high, r.*row.field, row.fallback);
    case ConfigRule::kPlainRange:
      return ApplyPlainRange(value, row.low, row.high, r.*row.field, row.fallback);
    case ConfigRule::kKeyword: {
      const int answer = KeywordValue(row.keywords, value.c_str());
      r.*row.field = answer == -1 ? row.fallback : answer;
      return answer != -1;
    }
    case ConfigRule::kText:
      row.copyText(r, value.c_str());
      return true;
    case ConfigRule::kPen:
      // The colour pens carry their pen number; "PEN<n>" names it in the key.
      return ApplyPen(row.pen != 0 ? row.pen : penNumber_, value);
    case ConfigRule::kIgnored:
      return true;
    case ConfigRule::kSpecial:
      return (this->*row.special)(row.key, value);
  }
  return false;
}

// The next line, whatever its length, without its newline. False at the end of the file.
bool ReadTextLine(std::FILE* file, std::string& line) {
  line.clear();
  int byte;
  while ((byte = std::fgetc(file)) != EOF) {
    if (byte == '\n') return true;
    line.push_back(static_cast<char>(byte));
  }
  return !line.empty();
}

}  // namespace

double ParseConfigLength(const wchar_t* text, const ImageRecord* record) {
  wchar_t* end = nullptr;
  double value = ReadDecimal(text, &end);
  if (end == text || !(value >= 0) || std::isinf(value)) value = 0;
  return record->units == 2 ? value / 25.4 : value;
}

void ConfigLineError(const std::wstring& key, const std::wstring& value) {
  zcedPrompt(FormatPrompt(prompt::kBadConfigurationLine, {key, value}).c_str());
  zcedPrompt(PromptText(prompt::kLineIgnored));
  zcedPrompt(L"\n");
}

int ReadConfigLines(ImageRecord* record, std::FILE* file) {
  ConfigReader reader(record);
  std::string line;
  while (ReadTextLine(file, line)) {
    // Windows line ends read on this system.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The configuration is a text file: a zero byte ends its line.
    if (!reader.ReadLine(AnsiToWide(std::string_view(line.c_str())))) return 0;
  }
  reader.FitSheetCode();
  return 1;
}

int ReadConfigFile(ImageRecord* record) {
  if (!SetConfigDefaults(record, FormatExtensionKeywords)) return 0;
  wchar_t path[kFindBuffer + 1] = {};
  if (zcedFindFile(kConfigFileName, path, kFindBuffer) != RTNORM) {
    zcutPrintf(L"Configuration file %s not found, using default values.\n", kConfigFileName);
    return 1;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(FileSystemPath(path).c_str(), "rb"), &std::fclose);
  if (!file) {
    // A file that was found but cannot be opened reads as an empty one.
    ConfigReader(record).FitSheetCode();
    return 1;
  }
  return ReadConfigLines(record, file.get());
}
