/*
 * Holds two process-wide tables: the queue of scripted answers and the directives by name. Answers
 * of different kinds share one queue; taking one removes the oldest of its kind and leaves the
 * others in order, and whatever remains can be listed as pending. Directives are added by
 * registration and looked up by name. No lock is taken, so calls must not overlap between threads.
 */
#include "platform/host/editor/script_answers.h"

#include <deque>
#include <map>

#include "platform/host/editor/command_line.h"

namespace jovhost {
namespace {
std::deque<std::pair<std::string, std::wstring>>& Queue() {
  static std::deque<std::pair<std::string, std::wstring>> queue;
  return queue;
}
// Built on first use, because directives are also registered from static initialisers in other
// files, whose order is not fixed.
std::map<std::string, DirectiveInfo>& Directives() {
  static std::map<std::string, DirectiveInfo> directives;
  return directives;
}
}  // namespace

void QueueAnswer(const std::string& kind, const std::wstring& answer) {
  Queue().emplace_back(kind, answer);
}

std::optional<std::wstring> TakeAnswer(const std::string& kind) {
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (it->first != kind) continue;
    std::wstring answer = it->second;
    queue.erase(it);
    return answer;
  }
  return std::nullopt;
}

std::wstring TakeAnswerOrCancel(const std::string& kind) {
  if (std::optional<std::wstring> answer = TakeAnswer(kind)) return *answer;
  TranscriptNote(L"(no @" + std::wstring(kind.begin(), kind.end()) + L" answer: cancel)");
  return L"cancel";
}

std::vector<std::pair<std::string, std::wstring>> PendingAnswers() {
  return {Queue().begin(), Queue().end()};
}

void ClearAnswers() { Queue().clear(); }

bool CheckArgumentCount(const std::vector<std::wstring>& arguments, std::size_t least,
                        std::size_t most, const char* usage, std::string& error) {
  if (arguments.size() >= least && arguments.size() <= most) return true;
  error = std::string("usage: ") + usage;
  return false;
}

void RegisterScriptDirective(const std::string& name, DirectiveInfo info) {
  Directives()[name] = std::move(info);
}

// The pointer stays good as more directives are added, since map entries do not move; registering
// the same name again changes what it points to.
const DirectiveInfo* FindScriptDirective(const std::string& name) {
  auto found = Directives().find(name);
  return found == Directives().end() ? nullptr : &found->second;
}

std::vector<std::string> ScriptDirectiveNames() {
  std::vector<std::string> names;
  for (const auto& [name, info] : Directives()) names.push_back(name);
  return names;
}

}  // namespace jovhost
