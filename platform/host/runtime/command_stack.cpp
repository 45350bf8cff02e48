/*
 * Holds the commands modules register, each under a group with a global and a local name, and
 * finds them again without regard to case. Look-ups walk the list in registration order, so among
 * equal names in different groups the earliest wins. The stack owns its commands: pointers it
 * hands out last until the command or its group is removed.
 */
#include "platform/host/runtime/command_stack.h"

#include "platform/host/database/upper_case.h"

ZCRX_DEFINE_MEMBERS(ZcEdCommand, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcEdCommandStack, ZcRxObject)

namespace {
using jovhost::Upper;
// A null name compares as empty, so it matches no registered group or command, since addCommand
// refuses empty ones.
bool SameName(const std::wstring& a, const ZCHAR* b) {
  return Upper(a.c_str()) == Upper(b != nullptr ? b : L"");
}
}  // namespace

ZcEdCommandStack* zcedRegCmds() {
  // Never deleted, so the pointer stays usable while static objects are destroyed at exit.
  static ZcEdCommandStack* stack = new ZcEdCommandStack;
  return stack;
}

ZcEdCommandStack::ZcEdCommandStack() = default;
ZcEdCommandStack::~ZcEdCommandStack() = default;

Zcad::ErrorStatus ZcEdCommandStack::addCommand(const ZCHAR* groupName, const ZCHAR* globalName,
                                               const ZCHAR* localName, int commandFlags,
                                               ZcRxFunctionPtr function, ZcEdUIContext* uiContext,
                                               int functionCode, void* resourceHandle,
                                               ZcEdCommand** commandOut) {
  (void)resourceHandle;
  if (groupName == nullptr || *groupName == 0 || globalName == nullptr || *globalName == 0 ||
      function == nullptr)
    return Zcad::eInvalidInput;
  if (localName == nullptr || *localName == 0) localName = globalName;
  // Erasing uses the refusal up, so a repeated call can succeed. It comes after the argument
  // check, so a malformed call does not spend it, and it applies whatever the group.
  if (refused_.erase(Upper(globalName)) != 0) return Zcad::eDuplicateKey;
  // Names must be unique only within a group, global against global and local against local.
  for (const auto& command : commands_) {
    if (!SameName(command->group_, groupName)) continue;
    if (SameName(command->global_, globalName) || SameName(command->local_, localName))
      return Zcad::eDuplicateKey;
  }
  auto command = std::make_unique<ZcEdCommand>();
  command->group_ = groupName;
  command->global_ = globalName;
  command->local_ = localName;
  command->flags_ = commandFlags;
  command->function_ = function;
  command->functionCode_ = functionCode;
  command->uiContext_ = uiContext;
  // Taken before the move below, which empties the local pointer.
  if (commandOut != nullptr) *commandOut = command.get();
  commands_.push_back(std::move(command));
  return Zcad::eOk;
}

ZcEdCommand* ZcEdCommandStack::lookupGlobalCmd(const ZCHAR* globalName) const {
  if (globalName == nullptr) return nullptr;
  for (const auto& command : commands_)
    if (SameName(command->global_, globalName)) return command.get();
  return nullptr;
}

ZcEdCommand* ZcEdCommandStack::lookupLocalCmd(const ZCHAR* localName) const {
  if (localName == nullptr) return nullptr;
  for (const auto& command : commands_)
    if (SameName(command->local_, localName)) return command.get();
  return nullptr;
}

ZcEdCommand* ZcEdCommandStack::lookupCmd(const ZCHAR* typedName) const {
  if (typedName == nullptr) return nullptr;
  // "_LINE" looks for the global name LINE alone, skipping local names.
  if (typedName[0] == L'_') return lookupGlobalCmd(typedName + 1);
  // A local name in any group goes ahead of a global name, even one registered earlier.
  if (ZcEdCommand* local = lookupLocalCmd(typedName)) return local;
  return lookupGlobalCmd(typedName);
}

Zcad::ErrorStatus ZcEdCommandStack::removeCmd(const ZCHAR* groupName, const ZCHAR* globalName) {
  for (auto it = commands_.begin(); it != commands_.end(); ++it) {
    if (SameName((*it)->group_, groupName) && SameName((*it)->global_, globalName)) {
      // Erasing invalidates the iterator, so the loop must end here; addCommand allows only one
      // such pair anyway.
      commands_.erase(it);
      return Zcad::eOk;
    }
  }
  return Zcad::eKeyNotFound;
}

Zcad::ErrorStatus ZcEdCommandStack::removeGroup(const ZCHAR* groupName) {
  std::size_t before = commands_.size();
  std::erase_if(commands_,
                [&](const auto& command) { return SameName(command->group_, groupName); });
  return commands_.size() == before ? Zcad::eKeyNotFound : Zcad::eOk;
}

std::vector<const ZcEdCommand*> ZcEdCommandStack::commands(const ZCHAR* groupName) const {
  std::vector<const ZcEdCommand*> out;
  for (const auto& command : commands_)
    if (groupName == nullptr || SameName(command->group_, groupName)) out.push_back(command.get());
  return out;
}

// Asking twice for the same name before an add still refuses just one.
void ZcEdCommandStack::refuseNextAdd(const std::wstring& globalName) {
  refused_.insert(Upper(globalName.c_str()));
}
