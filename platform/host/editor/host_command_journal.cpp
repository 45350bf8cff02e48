#include "platform/host/editor/host_command_journal.h"

namespace jovhost {
namespace {
std::vector<TypedHostCommand>& Journal() {
  static std::vector<TypedHostCommand> journal;
  return journal;
}
}  // namespace

void JournalHostCommand(const std::wstring& name, const std::vector<std::wstring>& arguments) {
  Journal().push_back(TypedHostCommand{name, arguments});
}

const std::vector<TypedHostCommand>& HostCommandJournal() { return Journal(); }

void ClearHostCommandJournal() { Journal().clear(); }

}  // namespace jovhost
