// The journal of host commands typed by modules: every command handed to zcedCommandS, in the
// order typed, with its arguments as the lines a user would have typed ("" for Enter). Tests
// read it to see which commands a module ran and with what.
#pragma once

#include <string>
#include <vector>

namespace jovhost {

struct TypedHostCommand {
  std::wstring name;
  std::vector<std::wstring> arguments;
};

void JournalHostCommand(const std::wstring& name, const std::vector<std::wstring>& arguments);
const std::vector<TypedHostCommand>& HostCommandJournal();
void ClearHostCommandJournal();

}  // namespace jovhost
