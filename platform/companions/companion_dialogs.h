// What every dialog of the closed companion libraries is handed: the plug-in's prompt-text
// lookups, and the list control that a dialog's list is filled through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Prompt text by number: the main table and the dialog table.
using PromptTextLookup = const wchar_t* (*)(int number);
struct PromptLookups {
  PromptTextLookup promptText;
  PromptTextLookup dialogPromptText;
};
static_assert(sizeof(PromptLookups) == 16);

// A dialog's list: rows of an item text (column 0) and sub-items 1 to 4, each row with the
// data its filler gave it.
class CompanionListView {
 public:
  static constexpr int kColumns = 5;
  // Inserts a row at the index (at the end when the index is beyond it); answers its index,
  // -1 for a negative index.
  int insertItem(int index, const std::wstring& text);
  bool setItemText(int row, int column, const std::wstring& text);
  bool setItemData(int row, std::intptr_t data);
  int itemCount() const { return int(rows_.size()); }
  // Empty for a row or column that does not exist.
  std::wstring itemText(int row, int column) const;
  std::intptr_t itemData(int row) const;

 private:
  struct Row {
    std::wstring texts[kColumns];
    std::intptr_t data = 0;
  };
  std::vector<Row> rows_;
};

// The entries of the closed colour library, by ordinal: each is called with 0, the address of
// its in/out record and the prompt lookups, and answers non-zero for OK.
using JovColorEntry = int (*)(void* owner, void* record, const PromptLookups* lookups);
// Null for an ordinal the library does not export.
JovColorEntry JovColor28Ordinal(int ordinal);
