/*
 * Keeps one installed table per prompt file and hands out its texts, plain or formatted.
 * Installing a table compares each listed use with the conversions its text really holds and
 * records the numbers that differ. Formatting consults both the list and that record, so a text
 * reaches the formatter only when they agree with the values passed.
 */
#include "frame/prompt_tables.h"

#include <set>
#include <utility>

namespace {

struct InstalledTable {
  std::unique_ptr<PromptTable> table;
  std::set<int> refusedFormats;
  // Texts handed out stay valid until the process ends, also those of a table replaced since.
  std::vector<std::unique_ptr<PromptTable>> replaced;
};

InstalledTable& Installed(PromptFile file) {
  static InstalledTable main;
  static InstalledTable dialog;
  return file == PromptFile::kMain ? main : dialog;
}

const PromptFormatUse* FindUse(PromptFile file, int n) {
  for (const PromptFormatUse& use : PromptFormatUses()) {
    if (use.file == file && use.number == n) return &use;
  }
  return nullptr;
}

std::wstring Format(PromptFile file, int n, std::initializer_list<PromptArg> args) {
  const InstalledTable& installed = Installed(file);
  const wchar_t* text = PromptTableText(installed.table.get(), n);
  const PromptFormatUse* use = FindUse(file, n);
  std::string kinds;
  for (const PromptArg& arg : args) kinds.push_back(arg.kind());
  // Two integers give "dd", which must equal the listed string, as it does for main prompt 904; an
  // unlisted number is answered as plain text.
  if (use == nullptr || kinds != use->conversions || installed.refusedFormats.count(n) != 0) {
    return text;
  }
  std::optional<std::wstring> formatted = FormatPromptText(text, args);
  return formatted ? *formatted : std::wstring(text);
}

}  // namespace

const wchar_t* PromptText(int n) { return PromptTableText(MainPromptTable(), n); }
const wchar_t* DialogPromptText(int n) { return PromptTableText(DialogPromptTable(), n); }

const PromptTable* MainPromptTable() { return Installed(PromptFile::kMain).table.get(); }
const PromptTable* DialogPromptTable() { return Installed(PromptFile::kDialog).table.get(); }

std::vector<int> InstallPromptTable(PromptFile file, std::unique_ptr<PromptTable> table) {
  InstalledTable& installed = Installed(file);
  // Only the owning pointer moves, so the old table's strings keep their addresses.
  if (installed.table) installed.replaced.push_back(std::move(installed.table));
  installed.table = std::move(table);
  // Refusals belong to the previous table; kept, they would block good texts of the new one.
  installed.refusedFormats.clear();
  std::vector<int> refused;
  for (const PromptFormatUse& use : PromptFormatUses()) {
    if (use.file != file) continue;
    const std::optional<std::string> kinds =
        PromptConversions(PromptTableText(installed.table.get(), use.number));
    // A listed number past the table's end is refused too: its fixed text has no conversions, so
    // "" differs from "f".
    if (!kinds || *kinds != use.conversions) {
      installed.refusedFormats.insert(use.number);
      refused.push_back(use.number);
    }
  }
  return refused;
}

std::wstring FormatPrompt(int n, std::initializer_list<PromptArg> args) {
  return Format(PromptFile::kMain, n, args);
}

std::wstring FormatDialogPrompt(int n, std::initializer_list<PromptArg> args) {
  return Format(PromptFile::kDialog, n, args);
}
