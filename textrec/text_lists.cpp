#include "textrec/text_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "frame/ansi_text.h"
#include "frame/dialog_mode.h"
#include "frame/prompt_tables.h"
#include "platform/files/regular_file.h"
#include "raster/rastedit/redit_answers.h"

TextRecognitionLists& TextLists() {
  static TextRecognitionLists lists;
  return lists;
}

namespace {

// An array of kAmbiguousEntries cleared entries of kAmbiguousWidth characters; null when memory
// is short (nothing is kept then).
template <typename Char>
Char** MakeAmbiguousTable() {
  auto** table = static_cast<Char**>(std::calloc(kAmbiguousEntries, sizeof(Char*)));
  for (int i = 0; table != nullptr && i < kAmbiguousEntries; ++i) {
    table[i] = static_cast<Char*>(std::calloc(kAmbiguousWidth, sizeof(Char)));
    if (table[i] == nullptr) {
      for (int j = 0; j < i; ++j) std::free(table[j]);
      std::free(table);
      return nullptr;
    }
  }
  return table;
}

}  // namespace

wchar_t* CopyToCHeap(const wchar_t* text) {
  if (text == nullptr) text = L"";
  const std::size_t length = std::wcslen(text);
  auto* copy = static_cast<wchar_t*>(std::calloc(length + 1, sizeof(wchar_t)));
  if (copy != nullptr) std::wmemcpy(copy, text, length + 1);
  return copy;
}

int EnsureAmbiguousTables() {
  TextRecognitionLists& lists = TextLists();
  if (lists.wideAmbiguous == nullptr) lists.wideAmbiguous = MakeAmbiguousTable<wchar_t>();
  if (lists.wideAmbiguous == nullptr) return 0;
  if (lists.narrowAmbiguous == nullptr) lists.narrowAmbiguous = MakeAmbiguousTable<char>();
  return lists.narrowAmbiguous != nullptr ? 1 : 0;
}

char** RefillNarrowAmbiguous() {
  TextRecognitionLists& lists = TextLists();
  if (lists.wideAmbiguous == nullptr || lists.narrowAmbiguous == nullptr) return nullptr;
  for (int i = 0; i < kAmbiguousUsed; ++i) {
    char* entry = lists.narrowAmbiguous[i];
    std::memset(entry, 0, kAmbiguousChars);
    const std::string narrow =
        WideToAnsi(std::wstring_view(lists.wideAmbiguous[i], wcsnlen(lists.wideAmbiguous[i], kAmbiguousChars)));
    std::memcpy(entry, narrow.data(), std::min<std::size_t>(narrow.size(), kAmbiguousChars));
  }
  return lists.narrowAmbiguous;
}

TextFileNode* NewFileNode(const wchar_t* path, std::int16_t flags) {
  if (path == nullptr || std::wcslen(path) > kTextFontPathMax) return nullptr;
  auto* node = static_cast<TextFileNode*>(std::calloc(1, sizeof(TextFileNode)));
  if (node == nullptr) return nullptr;
  std::wcscpy(node->path, path);
  node->flags = flags;
  node->fileID = -1;
  return node;
}

void AppendFileNode(TextFileNode** list, TextFileNode* node) {
  if (node == nullptr) return;
  node->next = nullptr;
  TextFileNode** end = list;
  while (*end != nullptr) end = &(*end)->next;
  *end = node;
}

TextFileNode* FindFileNode(TextFileNode* list, const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return nullptr;
  for (TextFileNode* node = list; node != nullptr; node = node->next) {
    if (std::wcscmp(node->path, path) == 0) return node;
  }
  return nullptr;
}

void FreeFileList(TextFileNode** list) {
  while (*list != nullptr) {
    TextFileNode* next = (*list)->next;
    std::free(*list);
    *list = next;
  }
}

void AddOrientation(TextOrientNode** list, TextOrientNode* node) {
  if (node == nullptr) return;
  TextOrientNode** end = list;
  for (; *end != nullptr; end = &(*end)->next) {
    if ((*end)->orientation == node->orientation) {
      std::free(node);
      return;
    }
  }
  node->next = nullptr;
  *end = node;
}

int AddOrientationValue(TextOrientNode** list, std::int16_t degrees) {
  auto* node = static_cast<TextOrientNode*>(std::calloc(1, sizeof(TextOrientNode)));
  if (node == nullptr) return 0;
  node->orientation = degrees;
  AddOrientation(list, node);
  return 1;
}

void FreeOrientList(TextOrientNode** list) {
  while (*list != nullptr) {
    TextOrientNode* next = (*list)->next;
    std::free(*list);
    *list = next;
  }
}

int MakeOrientationArray(const TextOrientNode* list, std::int16_t** array, int* count) {
  int used = 0;
  for (const TextOrientNode* node = list; node != nullptr; node = node->next) ++used;
  auto* values = static_cast<std::int16_t*>(std::calloc(std::size_t(used) + 1, sizeof(std::int16_t)));
  if (values == nullptr) return kReditOutOfMemory;
  int i = 0;
  for (const TextOrientNode* node = list; node != nullptr; node = node->next) values[i++] = node->orientation;
  *array = values;
  *count = used == 0 ? 1 : used;
  return 0;
}

int EnsureFileExists(const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return 0;
  const std::string name = WideToAnsi(std::wstring_view(path));
  if (IsRegularFile(name.c_str())) return 1;
  // Only a missing file is made: opening a pipe or device that holds the name could block.
  std::error_code error;
  if (std::filesystem::symlink_status(name, error).type() != std::filesystem::file_type::not_found)
    return 0;
  // "ab" never truncates a file that appeared meanwhile.
  std::FILE* file = std::fopen(name.c_str(), "ab");
  if (file == nullptr) return 0;
  return std::fclose(file) == 0 ? 1 : 0;
}

void PruneFontList(TextFileNode** list) {
  for (TextFileNode* node = *list; node != nullptr; node = node->next) {
    if (node->flags & kFontUnreadable) WarningBox(FormatDialogPrompt(33, {node->path}).c_str());
    if (node->flags & (kFontRecordShort | kFontHeaderBad)) {
      WarningBox(FormatDialogPrompt(34, {node->path}).c_str());
    }
  }
  TextFileNode** link = list;
  while (*link != nullptr) {
    TextFileNode* node = *link;
    if (node->flags & (kFontToClose | kFontOpenErrors)) {
      *link = node->next;
      std::free(node);
    } else {
      link = &node->next;
    }
  }
}

int AskToSaveTraining(TextFileNode* list, std::wstring& pendingDictionary) {
  for (TextFileNode* node = list; node != nullptr; node = node->next) {
    if (!(node->flags & kFontTraining)) continue;
    int yes = 0;
    if (AskYesNoCancel(FormatDialogPrompt(35, {node->path}).c_str(), &yes) && yes == 1) {
      node->flags = std::int16_t(node->flags | kFontToSave);
      return 1;
    }
  }
  if (!pendingDictionary.empty()) {
    int yes = 0;
    if (AskYesNoCancel(FormatDialogPrompt(35, {pendingDictionary}).c_str(), &yes) && yes == 0) {
      pendingDictionary.clear();
    }
  }
  return 0;
}
