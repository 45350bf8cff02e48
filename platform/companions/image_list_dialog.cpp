/*
 * Runs the image choice without a window: the plug-in's callback fills a list, its rows go into a
 * note, and one scripted answer decides the outcome. A taken row hands its item data back through
 * the parameter record, and the note reaches the transcript once the answer is known.
 */
#include "platform/companions/image_list_dialog.h"

#include <cwctype>
#include <string>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = wchar_t(std::towlower(c));
  return text;
}

// The row an answer names: a number from 1, else an item text (case aside); -1 for none.
int RowOfAnswer(const CompanionListView& list, const std::wstring& answer) {
  // Digits mean a row number, so "12" in a list of five rows gives -1 even if an item reads 12.
  // More than nine digits become 0, which keeps stol in range.
  if (!answer.empty() && answer.find_first_not_of(L"0123456789") == std::wstring::npos) {
    const long number = answer.size() > 9 ? 0 : std::stol(answer);
    return number >= 1 && number <= list.itemCount() ? int(number - 1) : -1;
  }
  for (int row = 0; row < list.itemCount(); ++row)
    if (Lower(list.itemText(row, 0)) == Lower(answer)) return row;
  return -1;
}

[[maybe_unused]] const bool registered = (jovhost::RegisterDialogWords(
    "image list", "ROW (its number or its first column's text) or ok (no row taken)"), true);

}  // namespace

int JovColorChooseImage(void*, void* record, const PromptLookups*) {
  auto* params = static_cast<ImageListChoiceParams*>(record);
  if (!params) return 0;
  CompanionListView list;
  const bool filled = params->fillList && params->fillList(params, &list) != 0;
  std::wstring shown = L"[image list]";
  if (!filled) shown += L" (not filled)";
  for (int row = 0; row < list.itemCount(); ++row) {
    shown += L"\n  " + std::to_wstring(row + 1) + L" " + list.itemText(row, 0);
    for (int column = 1; column < CompanionListView::kColumns; ++column)
      shown += L" | " + list.itemText(row, column);
  }
  const std::wstring answer = Lower(jovhost::TakeAnswerOrCancel("dialog"));
  int result = 0;
  // Both words are tested before the rows, so an item reading "ok" can be taken only by number.
  if (answer == L"ok") {
    params->noRowTaken = 1;
    shown += L"\n  -> OK, no row taken";
    result = 1;
  } else if (answer == L"cancel") {
    shown += L"\n  -> cancel";
  } else if (int row = RowOfAnswer(list, answer); row >= 0) {
    params->chosen = list.itemData(row);
    params->noRowTaken = 0;
    shown += L"\n  -> row " + std::to_wstring(row + 1);
    result = 1;
  } else {
    shown += L"\n  -> no row \"" + answer + L"\": cancel";
  }
  jovhost::TranscriptNote(shown);
  return result;
}
