#include "platform/host/editor/script_session.h"

#include <cerrno>
#include <exception>
#include <map>

#include "platform/host/database/upper_case.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/runtime/command_stack.h"
#include "platform/host/runtime/editor_reactor.h"

namespace jovhost {
namespace {

struct CommandFrame {
  bool cancelled = false;
};

struct HostCommand {
  HostCommandFunction function;
  bool transparent = false;
};

struct SessionState {
  std::vector<AnswerSource*> sources;  // innermost last
  const Script* script = nullptr;
  std::size_t position = 0;
  int line = 0;
  bool failed = false;
  ScriptError failure;
  std::vector<CommandFrame> frames;
  std::map<std::wstring, HostCommand> hostCommands;
  // Answers handed back or typed into the command line, next one last.
  struct Pending {
    std::wstring text;
    bool typed = false;
  };
  std::vector<Pending> unread;
  bool lastAnswerTyped = false;
  bool lenient = false;
  bool lastCommandUnknown = false;
  int unanswered = 0;
  // The script's commands that failed or were cancelled, "FILE:LINE: what happened".
  std::vector<std::string> commandFailures;
};

SessionState& State() {
  static SessionState state;
  return state;
}

// A typed name without its "_" (global name) and "." (the host's own command) marks, upper-case.
std::wstring BareName(const std::wstring& typed) {
  std::size_t start = typed.find_first_not_of(L"_.");
  return Upper(start == std::wstring::npos ? std::wstring() : typed.substr(start));
}

// Runs one directive line; false when it failed (the script stops).
bool RunDirective(const std::wstring& text) {
  std::string name;
  std::vector<std::wstring> arguments;
  std::string error;
  if (!SplitDirective(text, name, arguments, error)) {
    FailScript("@" + name + ": " + error);
    return false;
  }
  const DirectiveInfo* info = FindScriptDirective(name);
  if (info == nullptr) {
    FailScript("unknown directive @" + name);
    return false;
  }
  if (info->betweenCommandsOnly && CommandDepth() > 0) {
    FailScript("@" + name + " cannot be used while a command asks for input");
    return false;
  }
  // A directive that throws fails as one that reports its failure does: the script ends with
  // its message, never the host.
  bool done = false;
  try {
    done = info->handler(arguments, error);
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  if (!done) {
    FailScript("@" + name + ": " + error);
    return false;
  }
  return true;
}

// The next script line that is not a directive; null at the end or after a failure.
const ScriptLine* NextScriptLine() {
  SessionState& s = State();
  while (!s.failed && s.script != nullptr && s.position < s.script->lines.size()) {
    const ScriptLine& line = s.script->lines[s.position++];
    s.line = line.number;
    if (!IsDirectiveLine(line.text)) return &line;
    RunDirective(line.text);
  }
  return nullptr;
}

}  // namespace

ScopedAnswers::ScopedAnswers(std::vector<std::wstring> answers) : answers_(std::move(answers)) {
  State().sources.push_back(this);
}

ScopedAnswers::~ScopedAnswers() { std::erase(State().sources, this); }

Answer ScopedAnswers::next() {
  if (position_ >= answers_.size()) return Answer{Answer::kEnd, {}};
  const std::wstring& text = answers_[position_++];
  if (text == L"^C") return Answer{Answer::kCancel, {}};
  return Answer{Answer::kText, text};
}

void UnreadAnswer(const std::wstring& text) { State().unread.push_back({text, false}); }

void TypeAhead(const std::wstring& text) {
  std::vector<SessionState::Pending>& unread = State().unread;
  unread.insert(unread.begin(), {text, true});
}

bool AnswerWasTyped() { return State().lastAnswerTyped; }

Answer NextAnswer() {
  SessionState& s = State();
  s.lastAnswerTyped = false;
  if (!s.unread.empty()) {
    Answer answer{Answer::kText, s.unread.back().text};
    s.lastAnswerTyped = s.unread.back().typed;
    s.unread.pop_back();
    return answer;
  }
  for (auto it = s.sources.rbegin(); it != s.sources.rend(); ++it) {
    Answer answer = (*it)->next();
    if (answer.kind != Answer::kEnd) return answer;
  }
  const ScriptLine* line = NextScriptLine();
  if (line == nullptr) return Answer{Answer::kEnd, {}};
  if (line->text == L"^C") return Answer{Answer::kCancel, {}};
  return Answer{Answer::kText, line->text};
}

void RegisterHostCommand(const std::wstring& name, HostCommandFunction function, bool transparent) {
  State().hostCommands[Upper(name)] = HostCommand{std::move(function), transparent};
}

int CommandDepth() { return static_cast<int>(State().frames.size()); }

void NoteInputCancelled() {
  if (!State().frames.empty()) State().frames.back().cancelled = true;
}

int RunCommand(const std::wstring& typed, bool echo) {
  SessionState& s = State();
  if (echo) {
    TranscriptWrite(L"\nCommand: ");
    TranscriptEcho(typed);
  }
  bool hostOnly = !typed.empty() && typed[0] == L'.';
  ZcEdCommand* command = hostOnly ? nullptr : zcedRegCmds()->lookupCmd(typed.c_str());
  auto host = command != nullptr ? s.hostCommands.end() : s.hostCommands.find(BareName(typed));
  s.lastCommandUnknown = command == nullptr && host == s.hostCommands.end();
  if (s.lastCommandUnknown) {
    TranscriptNote(L"\nUnknown command \"" + typed + L"\".");
    return RTERROR;
  }
  if (CommandDepth() >= kMaxCommandDepth) {
    TranscriptNote(L"\n** Too many nested commands **");
    return RTERROR;
  }
  std::wstring global = command != nullptr ? std::wstring(command->globalName()) : host->first;
  // Only a save that this command makes can fail it.
  if (s.frames.empty()) zcedEditor()->takeSaveIncomplete();
  s.frames.push_back(CommandFrame{});
  zcedEditor()->notifyCommandWillStart(global.c_str());
  int result = RTNORM;
  bool threw = false;
  // A command reports the system error of its own failure: nothing the host did before it
  // (a file searched for and not found while opening a drawing) is left in errno.
  errno = 0;
  // A command that throws fails on its own; the host and the script go on.
  try {
    if (command != nullptr) {
      // A module's command function answers RTERROR when it failed (anything else is success).
      if (command->functionAddr()() == RTERROR) result = RTERROR;
    } else {
      result = host->second.function();
    }
  } catch (const std::exception& failure) {
    TranscriptNote(L"\n** " + global + L" failed: " + Utf8ToWide(failure.what()) + L" **");
    result = RTERROR;
    threw = true;
  } catch (...) {
    TranscriptNote(L"\n** " + global + L" failed **");
    result = RTERROR;
    threw = true;
  }
  bool cancelled = s.frames.back().cancelled;
  s.frames.pop_back();
  // A command that gives up because its input was cancelled was cancelled, not failed.
  if (result == RTERROR && cancelled && !threw) result = RTCAN;
  if (result == RTERROR) {
    zcedEditor()->notifyCommandFailed(global.c_str());
    return RTERROR;
  }
  if (cancelled || result == RTCAN) {
    zcedEditor()->notifyCommandCancelled(global.c_str());
    return RTCAN;
  }
  zcedEditor()->notifyCommandEnded(global.c_str());
  // A drawing save whose images were not all written, at the end of a save command.
  if (s.frames.empty() && zcedEditor()->takeSaveIncomplete()) return RTERROR;
  return RTNORM;
}

bool TryTransparentCommand(const std::wstring& text) {
  if (text.size() < 2 || text[0] != L'\'') return false;
  std::wstring name = text.substr(1);
  bool hostOnly = name[0] == L'.';
  ZcEdCommand* command = hostOnly ? nullptr : zcedRegCmds()->lookupCmd(name.c_str());
  auto& hostCommands = State().hostCommands;
  auto host = command != nullptr ? hostCommands.end() : hostCommands.find(BareName(name));
  if (command == nullptr && host == hostCommands.end()) {
    TranscriptNote(L"\nUnknown command \"" + name + L"\".");
    return true;
  }
  bool transparent = command != nullptr ? (command->commandFlags() & ZcEdCommand::kTransparent) != 0
                                        : host->second.transparent;
  if (!transparent) {
    TranscriptNote(L"\n** That command may not be invoked transparently **");
    return true;
  }
  RunCommand(name, false);
  TranscriptNote(L"\nResuming command.");
  return true;
}

void FailScript(const std::string& message) {
  SessionState& s = State();
  if (s.failed) return;
  s.failed = true;
  s.failure =
      ScriptError{s.script != nullptr ? s.script->name : std::string("script"), s.line, message};
}

void SetLenientScript(bool lenient) { State().lenient = lenient; }
bool LenientScript() { return State().lenient; }

void UnansweredMessageBox(const std::string& why) {
  ++State().unanswered;
  if (!State().lenient) FailScript(why);
}

ScriptProgress CurrentScriptProgress() {
  return ScriptProgress{State().unanswered, State().line, PendingAnswers().size()};
}

void UnansweredQuestion(const std::wstring& prompt) {
  SessionState& s = State();
  if (s.script == nullptr || !s.frames.empty()) return;
  const std::size_t first = prompt.find_first_not_of(L"\n ");
  const std::size_t last = prompt.find_last_not_of(L"\n :");
  const std::wstring question =
      first == std::wstring::npos ? std::wstring() : prompt.substr(first, last - first + 1);
  UnansweredMessageBox("no script line answers the question \"" + WideToUtf8(question) + "\"");
}

const std::vector<std::string>& CommandFailures() { return State().commandFailures; }

bool TakeScriptFailure(ScriptError& error) {
  SessionState& s = State();
  if (!s.failed) return false;
  error = s.failure;
  s.failed = false;
  return true;
}

void StopScript() {
  SessionState& s = State();
  if (s.script != nullptr) s.position = s.script->lines.size();
}

bool RunScript(const Script& script, ScriptError& error) {
  SessionState& s = State();
  s.script = &script;
  s.position = 0;
  s.line = 0;
  s.failed = false;
  s.unread.clear();
  s.commandFailures.clear();
  for (;;) {
    // Text a command left after a blank (a blank ends a word) is typed at the command prompt.
    std::wstring typed;
    if (!s.unread.empty()) {
      typed = s.unread.back().text;
      s.unread.pop_back();
    } else if (const ScriptLine* line = NextScriptLine()) {
      typed = line->text;
    } else {
      break;
    }
    if (typed.empty() || typed == L"^C") continue;
    int line = s.line;
    int result = RunCommand(typed, true);
    if (result == RTNORM) continue;
    std::string what = s.lastCommandUnknown ? "unknown command \"" + WideToUtf8(typed) + "\""
                       : result == RTCAN    ? WideToUtf8(typed) + " was cancelled"
                                            : WideToUtf8(typed) + " failed";
    s.commandFailures.push_back(script.name + ":" + std::to_string(line) + ": " + what);
  }
  s.script = nullptr;
  return !TakeScriptFailure(error);
}

}  // namespace jovhost
