#include "frame/config_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>
#include <vector>

#include "frame/ansi_text.h"
#include "frame/command_table.h"
#include "frame/configured_settings.h"
#include "platform/numbers/classic_numbers.h"
#include "frame/keyword_table.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "frame/text_config_calls.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"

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
std::wstring Upper(std::wstring text) {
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

// "%lf": a floating-point number after white space.
bool ParseNumber(const std::wstring& text, double& value, const wchar_t** rest = nullptr) {
  wchar_t* end = nullptr;
  value = ReadDecimal(text.c_str(), &end);
  if (rest != nullptr) *rest = end;
  return end != text.c_str();
}

// The leading digits of the text; a text that does not start with a number gives 0.
int PlainInteger(const std::wstring& text) {
  int value = 0;
  return ParseInteger(text, value) ? value : 0;
}

// Two numbers above 0 with one of the separators between them.
bool ParseNumberPair(const std::wstring& text, const wchar_t* separators, double& first,
                     double& second) {
  const wchar_t* rest = nullptr;
  if (!ParseNumber(text, first, &rest)) return false;
  if (*rest == 0 || std::wcschr(separators, *rest) == nullptr) return false;
  const std::wstring tail(rest + 1);
  if (!ParseNumber(tail, second)) return false;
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

// Reads one configuration file into a record.
class ConfigReader {
 public:
  explicit ConfigReader(ImageRecord* record) : record_(record) {}

  // False when memory ran out.
  bool ReadLine(const std::wstring& line);
  void FitSheetCode();

 private:
  // Applies one key; false for a bad line (its fallback already stored).
  bool Apply(int key, const std::wstring& value);
  bool ApplyFolder(const std::wstring& value);
  bool ApplyColor(const std::wstring& value, std::int32_t& field, int fallback);
  bool ApplyWidth(const std::wstring& value, double& width, std::int32_t& isDefault);
  bool ApplyYesNo(const std::wstring& value, std::int32_t& field, int fallback);
  bool ApplyIntegerRange(const std::wstring& value, int low, int high, std::int32_t& field,
                         int fallback);
  bool ApplyPlainRange(const std::wstring& value, int low, int high, std::int32_t& field,
                       int fallback);
  bool ApplyPen(int pen, const std::wstring& value);
  bool ApplySuffixes(const std::wstring& value);
  bool ApplyNames(const std::wstring& value);
  bool ApplyHeights(const std::wstring& value);
  void ResetMetricPens();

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
  key = Upper(key);
  if (equals == std::wstring::npos || key.size() < 2) {
    ConfigLineError(key, L"");
    return true;
  }

  const std::wstring penPrefix = PromptText(666);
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
  if (value == PromptText(331) || value == PromptText(398)) {
    isDefault = 1;
    width = inch ? 0.01 : 0.25;
    return true;
  }
  double number = 0;
  if (ParseNumber(value, number) && number > 0 && number <= 10000) {
    width = number;
    isDefault = 0;
    return true;
  }
  width = inch ? 0.02 : 0.5 / 25.4;
  return false;
}

bool ConfigReader::ApplyYesNo(const std::wstring& value, std::int32_t& field, int fallback) {
  const int answer = KeywordValue(YesNoKeywords, Upper(value).c_str());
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

bool ConfigReader::ApplyFolder(const std::wstring& value) {
  if (value == PromptText(324)) {
    SetOutputFolderToUserFolder();
    return true;
  }
  if (value == PromptText(1254)) {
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

bool ConfigReader::ApplySuffixes(const std::wstring& value) {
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

bool ConfigReader::ApplyNames(const std::wstring& value) {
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

bool ConfigReader::ApplyHeights(const std::wstring& value) {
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

bool ConfigReader::Apply(int key, const std::wstring& value) {
  ImageRecord& r = *record_;
  double number = 0;
  int integer = 0;
  switch (key) {
    case 0: {
      const int code = KeywordValue(FormatNameKeywords, Upper(value).c_str());
      const wchar_t* extension = code == -1 ? nullptr : KeywordText(FormatExtensionKeywords, code);
      if (extension == nullptr) {
        r.outputFormat = 10;
        CopyField(r.outputExtension, L".tif");
        return false;
      }
      r.outputFormat = code;
      CopyField(r.outputExtension, (std::wstring(L".") + extension).c_str());
      return true;
    }
    case 1:
      return ApplyFolder(value);
    case 2:
      integer = PlainInteger(value);
      r.placementMode = integer == 1 || integer == 2 ? integer : 0;
      return true;
    case 3:
    case 53: {
      const bool turn = key == 3;
      const bool good = ParseNumber(value, number) &&
                        (turn ? (number == 0 || number == -90 || number == -180 || number == -270)
                              : (number == 0 || number == 90 || number == 180 || number == 270));
      if (turn) r.rotation = Radians(good ? number : -90.0);
      else r.angle53 = good ? Radians(number) : 0.0;
      return good;
    }
    case 4:
      return ApplyColor(value, r.imageColor, 1);
    case 5:
      return ApplyColor(value, r.highlightColor, 3);
    case 6:
      return ApplyWidth(value, r.lineWidth, r.lineWidthIsDefault);
    case 7:
    case 22: {
      const bool metric = key == 22;
      const bool good = ParseNumber(value, number) && number > 0 && std::isfinite(number);
      const double perInch = metric ? (good ? number * 25.4 : 25.4) : (good ? number : 1.0);
      r.unitsPerInch = perInch;
      r.baseUnitsPerInch = perInch;
      r.units = metric ? 2 : 1;
      if (metric) ResetMetricPens();
      return good;
    }
    case 8:
      return ApplyYesNo(value, r.backupFiles, 0);
    case 9:
      if (value == PromptText(323)) {
        r.configuredResolution = 0;
        return true;
      }
      if (ParseNumber(value, number) && number >= 1 && number <= 32767) {
        r.configuredResolution = r.resolution = number;
        return true;
      }
      r.configuredResolution = r.resolution = 200;
      return false;
    case 10: {
      const int answer = KeywordValue(ConfigKey10Keywords, value.c_str());
      r.switch10 = answer == -1 ? 0 : answer;
      return answer != -1;
    }
    case 11: {
      const int code = KeywordValue(PlotFormatKeywords, value.c_str());
      r.plotFormat = code == -1 ? 12 : code;
      if (r.plotFormat == 9) r.newImageResolution = 300;
      return code != -1;
    }
    case 12: {
      const int answer = KeywordValue(ConfigKey12Keywords, value.c_str());
      r.switch12 = answer == -1 ? 1 : answer;
      return answer != -1;
    }
    case 13: {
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
    case 14: {
      const bool good = ParseInteger(value, integer) && integer >= 1;
      r.newImageResolution = good ? integer : 200;
      if (r.plotFormat == 9) r.newImageResolution = 300;
      return good;
    }
    case 15: {
      r.sheetRotation = KeywordValue(RotationKeywords, value.c_str());
      return true;
    }
    case 16:
      CopyField(r.text16, value.c_str());
      return true;
    case 17:
      CopyField(r.text17, value.c_str());
      return true;
    case 19: {
      if (value == PromptText(164) || value == PromptText(163)) {
        r.offsetPair[0] = r.offsetPair[1] = 0;
        return true;
      }
      double first = 0;
      double second = 0;
      if (ParseNumberPair(value, L":=", first, second)) {
        r.offsetPair[0] = first;
        r.offsetPair[1] = second;
        return true;
      }
      r.offsetPair[0] = r.offsetPair[1] = 0;
      return false;
    }
    case 20:
      return ApplySuffixes(value);
    case 21:
      CopyField(r.outputExtension, (L"." + value.substr(0, 3)).c_str());
      return true;
    case 24: case 25: case 26: case 27: case 28: case 29: case 30:
      return ApplyPen(key - 23, value);
    case 31:
      return ApplyWidth(value, r.secondLineWidth, r.secondWidthIsDefault);
    case 32:
      return ApplyIntegerRange(value, 0, 100, r.recognition32, 100);
    case 33:
    case 34: {
      const double length = ParseConfigLength(value.c_str(), record_);
      if (length <= 0) return false;
      (key == 33 ? r.recognition33 : r.recognition34) = length;
      return true;
    }
    case 35: {
      const bool good = ParseNumber(value, number) && number > 0 && number <= 10;
      r.recognition35 = good ? number : 1.0;
      return good;
    }
    case 36: {
      const bool good = ParseNumber(value, number) && number >= 0 && number <= 2;
      r.recognition36 = good ? number : 0.0;
      return good;
    }
    case 37:
      return ApplyNames(value);
    case 38:
      return ApplyHeights(value);
    case 39:
      return ApplyIntegerRange(value, 0, 100, r.recognition39, 1);
    case 40:
      RegisteredTextConfigCalls().addAmbiguous(value.c_str());
      return true;
    case 41:
      if (IsFileReadable(value.c_str())) RegisteredTextConfigCalls().addFontFile(value.c_str());
      return true;
    case 42:
      return ApplyPen(penNumber_, value);
    case 43:
      return ApplyYesNo(value, r.switch43, 0);
    case 44:
      return SetCommandState((L"C:" + Upper(value)).c_str(), 2) != 0;
    case 46:
      return ApplyIntegerRange(value, 1, 5, r.tiffCompression, 2);
    case 47:
      CopyField(r.backupExtension, value.c_str());
      return true;
    case 48:
      return ApplyPlainRange(value, 0, 7, r.activationQuality, 3);
    case 49: {
      const std::wstring upper = Upper(value);
      if (upper != PromptText(799) && upper != PromptText(800) && upper != PromptText(801)) {
        return false;
      }
      CopyField(r.keyword49, upper.c_str());
      return true;
    }
    case 50:
      return ApplyPlainRange(value, 60, INT_MAX, r.value50, 60);
    case 51:
      return ApplyPlainRange(value, 0, 1, r.switch51, 0);
    case 54:
      return ApplyPlainRange(value, 0, 1, r.scaleByFactor, 1);
    case 55:
      return ApplyPlainRange(value, 0, 1, r.switch55, 1);
    case 57: {
      const bool good = ParseNumber(value, number) && number >= 0 && std::isfinite(number);
      r.pixelLimit = good ? number : 973440000;
      return good;
    }
    case 58:
      CopyField(r.imageLayerName, value.c_str(), 255);
      return true;
    case 61:
      return ApplyYesNo(value, r.releaseOnImageEdit, 0);
    case 62:
      return ApplyYesNo(value, r.noImageSave, 0);
    case 63:
      return ApplyYesNo(value, r.activateAfterAttach, 0);
    case 64:
      return ApplyIntegerRange(value, 0, 100, r.recognition64, 100);
    case 65:
      return ApplyIntegerRange(value, 0, 100, r.recognition65, 0);
    case 66:
      return ApplyIntegerRange(value, 0, 1, r.recognition66, 0);
    case 67:
      return ApplyIntegerRange(value, 0, 1, r.recognition67, 1);
    case 68:
      if (IsFileReadable(value.c_str())) CopyField(r.recognitionFile68, value.c_str());
      return true;
    case 69:
      if (IsFileReadable(value.c_str())) RegisteredTextConfigCalls().addDictionary(value.c_str());
      return true;
    case 70:
    case 77:
      return true;
    case 71:
      return ApplyYesNo(value, r.switch71, 0);
    case 72:
      return ApplyYesNo(value, r.switch72, 0);
    case 73:
      ConvertSetting73 = PlainInteger(value);
      return true;
    case 74:
      CopyField(HatchLayerName, value.c_str(), 255);
      return true;
    case 75:
      CopyField(LineStyleLayerName, value.c_str(), 255);
      return true;
    case 78:
      return ApplyYesNo(value, r.switch78, 0);
    case 79: {
      std::int32_t setting = 0;
      const bool good = ApplyYesNo(value, setting, 0);
      RasterizeSwitch79 = setting;
      return good;
    }
    case 81:
      return ApplyYesNo(value, r.attachDrawingFolderImages, 1);
    case 82:
      return ApplyYesNo(value, r.hybridMode, 0);
    case 83:
      CopyField(r.text83, value.c_str(), 255);
      return true;
    default:  // keys that are no longer read: 18, 23, 45, 56, 59, 76, 80
      return false;
  }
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
  zcedPrompt(FormatPrompt(740, {key, value}).c_str());
  zcedPrompt(PromptText(37));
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
