// "@help": what a script can type, read from the running host: the commands the modules
// registered, the directives, the dump topics, the keys of every dialog in the DCL files on the
// support path (the words a "@dialog" answer presses or fills) and the words of the companion
// libraries' dialogs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/dcl_file.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/runtime/command_stack.h"

namespace jovhost {
namespace {

namespace fs = std::filesystem;

void Line(const std::wstring& text) { TranscriptNote(L"\n= " + text); }

void ListCommands() {
  Line(L"commands (type the local name, or \"_\" and the global name):");
  for (const ZcEdCommand* command : zcedRegCmds()->commands()) {
    std::wstring line = L"  " + std::wstring(command->localName());
    if (std::wstring(command->localName()) != command->globalName())
      line += L" (_" + std::wstring(command->globalName()) + L")";
    line += L" [" + std::wstring(command->groupName()) + L"]";
    if (command->commandFlags() & ZcEdCommand::kTransparent) line += L" transparent ('NAME)";
    Line(line);
  }
}

void ListDirectives() {
  Line(L"directives:");
  for (const std::string& name : ScriptDirectiveNames())
    Line(L"  " + Utf8ToWide(FindScriptDirective(name)->usage));
  std::wstring topics;
  for (const std::string& topic : DumpTopicNames()) topics += L" " + Utf8ToWide(topic);
  Line(L"dump topics:" + topics);
}

// Every DCL file of the support path, the first of each name, in name order.
std::vector<fs::path> DialogFiles() {
  std::vector<fs::path> files;
  for (const std::string& folder : SupportPath()) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& path = it->path();
      if (path.extension() != ".dcl") continue;
      bool seen = std::any_of(files.begin(), files.end(), [&](const fs::path& known) {
        return known.filename() == path.filename();
      });
      if (!seen) files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

void ListDialogs() {
  for (const fs::path& path : DialogFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    DclFile file;
    std::string error;
    if (!ParseDcl(text.str(), file, error)) {
      Line(L"dialogs of " + Utf8ToWide(path.filename().string()) + L": " + Utf8ToWide(error));
      continue;
    }
    Line(L"dialogs of " + Utf8ToWide(path.filename().string()) +
         L" (\"@dialog [NAME] WORD...\": KEY presses, KEY=VALUE fills; ok, cancel):");
    for (const DclDialog& dialog : file.dialogs) {
      std::wstring keys;
      for (const DclTile& tile : dialog.tiles)
        if (!tile.key.empty()) keys += L" " + tile.key + L"(" + tile.kind + L")";
      Line(L"  " + dialog.name + L":" + keys);
    }
  }
}

void ListCompanionDialogs() {
  Line(L"dialogs of the companion libraries (\"@dialog WORD...\"; cancel closes each):");
  for (const auto& [dialog, words] : DialogWords()) Line(L"  " + Utf8ToWide(dialog) + L": " + Utf8ToWide(words));
}

bool HelpDirective(const std::vector<std::wstring>& words, std::string& error) {
  if (!CheckArgumentCount(words, 0, 0, "@help", error)) return false;
  ListCommands();
  ListDirectives();
  ListDialogs();
  ListCompanionDialogs();
  return true;
}

[[maybe_unused]] const bool registered =
    (RegisterScriptDirective("help", {HelpDirective, false, "@help"}), true);

}  // namespace
}  // namespace jovhost
