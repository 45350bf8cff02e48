#include "textrec/text_config_hooks.h"

#include <cstdlib>
#include <cwchar>

#include "frame/command_output.h"
#include "frame/error_reporter.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "frame/text_config_calls.h"
#include "raster/rastedit/redit_answers.h"
#include "textrec/text_lists.h"

int AddTextAmbiguous(const wchar_t* entry) {
  if (!EnsureAmbiguousTables()) {
    ReportEditError(kReditEngineShutDown);
    return 0;
  }
  if (entry == nullptr) entry = L"";
  WideAmbiguousTable table = TextLists().wideAmbiguous;
  for (int i = 0; i < kAmbiguousUsed; ++i) {
    if (table[i][0] == 0) {
      std::wcsncpy(table[i], entry, kAmbiguousChars);
      table[i][kAmbiguousChars] = 0;
      return 1;
    }
    if (std::wcsncmp(table[i], entry, kAmbiguousChars) == 0) return 1;
  }
  return 0;
}

int AddTextFontFile(const wchar_t* path) {
  TextRecognitionLists& lists = TextLists();
  if (FindFileNode(lists.configFonts, path) != nullptr) return 1;
  // A name too long for the list is not a memory shortage: it is reported as a font that cannot
  // be opened, and no image is locked for it.
  if (path != nullptr && std::wcslen(path) > kTextFontPathMax) {
    ShowMessage(FormatDialogPrompt(33, {path}).c_str());
    return 0;
  }
  TextFileNode* node = IsFileReadable(path) ? NewFileNode(path, kFontToOpen) : nullptr;
  if (node == nullptr) {
    ReportEditError(kReditEngineShutDown);
    return 0;
  }
  AppendFileNode(&lists.configFonts, node);
  return 1;
}

const wchar_t* AddTextDictionary(const wchar_t* path) {
  TextRecognitionLists& lists = TextLists();
  if (path == nullptr) return nullptr;
  // The configuration is read again whenever another document becomes current: a name already
  // listed is not added twice.
  for (int i = 0; i < lists.dictionaryCount; ++i) {
    if (std::wcscmp(lists.dictionaryNames[i], path) == 0) return lists.dictionaryNames[i];
  }
  wchar_t* copy = CopyToCHeap(path);
  auto* names = copy == nullptr ? nullptr
                                : static_cast<wchar_t**>(std::realloc(
                                      lists.dictionaryNames,
                                      (std::size_t(lists.dictionaryCount) + 1) * sizeof(wchar_t*)));
  if (names == nullptr) {
    std::free(copy);
    ReportEditError(kReditEngineShutDown);
    return nullptr;
  }
  names[lists.dictionaryCount++] = copy;
  lists.dictionaryNames = names;
  return copy;
}

// The key's names of recognition fonts are not used.
void SetTextConfigNames(wchar_t**) {}

namespace {

[[maybe_unused]] const bool kConfigCallsRegistered = RegisterTextConfigCalls(
    {AddTextAmbiguous, AddTextFontFile, AddTextDictionary, SetTextConfigNames});

}  // namespace
