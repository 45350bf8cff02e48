// Answers a person would give outside the command line (message boxes, file dialogs, dialogs),
// queued by the script's directives and taken by the stand-ins that need them, and the table of
// script directives, to which any stand-in may add its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace jovhost {

// Queues an answer of a kind ("msgbox", "filedialog", "dialog", ...).
void QueueAnswer(const std::string& kind, const std::wstring& answer);
// The oldest queued answer of the kind, taken off the queue; nothing when none is queued.
std::optional<std::wstring> TakeAnswer(const std::string& kind);
// The oldest queued answer of the kind, or "cancel" when none is queued: the transcript then
// says that no answer was there, so that a cancel the script gave and one it did not (an answer
// written after the line that showed the dialog, which the host later reports unused) differ.
std::wstring TakeAnswerOrCancel(const std::string& kind);
// Answers still queued (any kind): the host reports them at the end as unused.
std::vector<std::pair<std::string, std::wstring>> PendingAnswers();
void ClearAnswers();

// A directive's words after its name (quoted words keep their blanks; \" and \\ inside quotes).
// A handler answers false with a reason in `error` for arguments it cannot use; the host then
// stops with the script's file and line.
using DirectiveHandler =
    std::function<bool(const std::vector<std::wstring>& arguments, std::string& error)>;
struct DirectiveInfo {
  DirectiveHandler handler;
  // Only between commands (drawing opens, saves, closes), never while a command asks input.
  bool betweenCommandsOnly = false;
  std::string usage;
};
// For handlers: true when there are least..most words, else false with "usage: USAGE".
bool CheckArgumentCount(const std::vector<std::wstring>& arguments, std::size_t least,
                        std::size_t most, const char* usage, std::string& error);
// Adds or replaces the directive "@name".
void RegisterScriptDirective(const std::string& name, DirectiveInfo info);
const DirectiveInfo* FindScriptDirective(const std::string& name);
std::vector<std::string> ScriptDirectiveNames();

// The words a "@dialog" answer may give a dialog that is no DCL dialog (the companions' own),
// for "@help": the dialog's name and its words.
void RegisterDialogWords(const std::string& dialog, const std::string& words);
std::vector<std::pair<std::string, std::string>> DialogWords();

// "@dump WHAT ...": stand-ins add what they can show.
using DumpHandler =
    std::function<bool(const std::vector<std::wstring>& arguments, std::string& error)>;
void RegisterDumpTopic(const std::string& topic, DumpHandler handler);
// The registered topics, in name order.
std::vector<std::string> DumpTopicNames();

}  // namespace jovhost
