// Running a script: the command loop, the answers the input functions take, the commands of the
// host itself, and the nesting of transparent commands and of host commands typed by modules.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/editor/script.h"

namespace jovhost {

// What an input function gets: a line of text, Escape, or the end of the input.
struct Answer {
  enum Kind { kText, kCancel, kEnd } kind = kEnd;
  std::wstring text;
};

// Source of answers for the input functions, innermost first.
class AnswerSource {
 public:
  virtual ~AnswerSource() = default;
  virtual Answer next() = 0;
};

// Installs answers for the input functions while it lives (tests, and host commands typed with
// their arguments). Text "^C" answers Escape; after the last one the source answers end.
class ScopedAnswers : public AnswerSource {
 public:
  explicit ScopedAnswers(std::vector<std::wstring> answers);
  ~ScopedAnswers() override;
  Answer next() override;
  std::size_t remaining() const { return answers_.size() - position_; }

 private:
  std::vector<std::wstring> answers_;
  std::size_t position_ = 0;
};

// The next answer for a prompt. Directives met on the way run; an unhandled end or a failure
// answers kEnd (the input function then answers RTCAN).
Answer NextAnswer();

// A command of the host itself (QSAVE, CLOSE, ZOOM ...). Its function asks its arguments with the
// input functions and answers RTNORM, RTCAN or RTERROR.
// Only a transparent one may run while another command asks for input ("'NAME").
using HostCommandFunction = std::function<int()>;
void RegisterHostCommand(const std::wstring& name, HostCommandFunction function,
                         bool transparent = false);

// Runs a typed command (registered module command or host command) the way the command line
// does: announces it to the editor reactors, calls it, reports its end. `echo` prints the
// "Command:" line. Answers RTNORM, RTCAN when it was cancelled, RTERROR when unknown or when
// commands are already nested kMaxCommandDepth deep.
constexpr int kMaxCommandDepth = 16;
int RunCommand(const std::wstring& typed, bool echo);
// The depth of running commands (0 at the command prompt).
int CommandDepth();

// Runs the whole script. Answers false with `error` set when a directive or the script failed.
bool RunScript(const Script& script, ScriptError& error);
// Stops the running script with a failure at the current line (a directive's handler or the
// host may call this; the script ends after the current command).
void FailScript(const std::string& message);
// Ends the script after the current command (the host's QUIT).
void StopScript();
// A failure recorded by FailScript and not yet taken (also one after the script ended, while the
// drawings close), cleared as it is taken.
bool TakeScriptFailure(ScriptError& error);
// The script's commands that failed, were cancelled or were unknown, one "FILE:LINE: what" each,
// in order (the last run's).
const std::vector<std::string>& CommandFailures();
// Lenient scripts keep the old behaviour: a message box that no answer was queued for takes its
// default answer, and failed commands do not fail the run.
void SetLenientScript(bool lenient);
bool LenientScript();
// A message box that no script answer fits: the script stops with the reason unless lenient.
void UnansweredMessageBox(const std::string& why);
// A question asked outside any command (as a drawing closes or saves) that the script ended
// without answering fails the script the same way: what it asked about is otherwise decided
// without a word.
void UnansweredQuestion(const std::wstring& prompt);
// How far the script has gone: the questions it left unanswered, and the lines and queued
// answers it has used, so that a caller can tell whether the script answered what was asked
// meanwhile.
struct ScriptProgress {
  int unanswered = 0;
  int line = 0;
  std::size_t pendingAnswers = 0;
  bool operator==(const ScriptProgress&) const = default;
};
ScriptProgress CurrentScriptProgress();

}  // namespace jovhost

namespace jovhost {
// Input functions tell the running command that the user cancelled.
void NoteInputCancelled();
// Hands text back: the next NextAnswer answers it first.
void UnreadAnswer(const std::wstring& text);
// Text typed into the command line: read after everything handed back and typed before it,
// ahead of the script's next line.
void TypeAhead(const std::wstring& text);
// Whether the last answer taken was text typed into the command line (keyboard input, which the
// point filter does not see) rather than a line of the script (a pick).
bool AnswerWasTyped();
// Handles "'NAME" typed at a prompt: runs the transparent command and answers true, or prints why
// it cannot run and answers true; false when the text is no transparent call.
bool TryTransparentCommand(const std::wstring& text);
}  // namespace jovhost
