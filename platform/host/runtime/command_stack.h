// The registered commands: modules add their commands in named groups, the host finds a typed
// command by its global name ("_" prefix) or its local name and calls its function.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/host/database/error_status.h"
#include "platform/host/runtime/rx_object.h"

// A command function: no arguments; the host ignores the answer.
typedef int (*ZcRxFunctionPtr)();

class ZcEdUIContext;

class ZcEdCommand : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcEdCommand)
  enum CommandFlags {
    kModal = 0x00000000,
    kTransparent = 0x00000001,
    kUsePickSet = 0x00000002,
    kRedraw = 0x00000004,
    kNoPerspective = 0x00000008,
    kNoMultiple = 0x00000010,
    kNoTileMode = 0x00000020,
    kNoPaperSpace = 0x00000040,
    kNoOEM = 0x00000100,
    kUndefined = 0x00000200,
    kInProgress = 0x00000400,
    kDefun = 0x00000800,
  };
  const ZCHAR* groupName() const { return group_.c_str(); }
  const ZCHAR* globalName() const { return global_.c_str(); }
  const ZCHAR* localName() const { return local_.c_str(); }
  int commandFlags() const { return flags_; }
  ZcRxFunctionPtr functionAddr() const { return function_; }
  int functionCode() const { return functionCode_; }
  ZcEdUIContext* UIContext() const { return uiContext_; }

 private:
  friend class ZcEdCommandStack;
  std::wstring group_, global_, local_;
  int flags_ = 0;
  ZcRxFunctionPtr function_ = nullptr;
  int functionCode_ = -1;
  ZcEdUIContext* uiContext_ = nullptr;
};

class ZcEdCommandStack : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcEdCommandStack)
  ZcEdCommandStack();
  ~ZcEdCommandStack() override;

  // Adds a command to the group (created when new). Refused with eDuplicateKey when the group
  // already holds the global or the local name, eInvalidInput without a name or function.
  Zcad::ErrorStatus addCommand(const ZCHAR* groupName, const ZCHAR* globalName,
                               const ZCHAR* localName, int commandFlags, ZcRxFunctionPtr function,
                               ZcEdUIContext* uiContext = nullptr, int functionCode = -1,
                               void* resourceHandle = nullptr, ZcEdCommand** commandOut = nullptr);
  // Names compare without regard to case; the group added first wins.
  ZcEdCommand* lookupGlobalCmd(const ZCHAR* globalName) const;
  ZcEdCommand* lookupLocalCmd(const ZCHAR* localName) const;
  // A typed name: "_NAME" is a global name, anything else a local name, then a global one.
  ZcEdCommand* lookupCmd(const ZCHAR* typedName) const;
  Zcad::ErrorStatus removeCmd(const ZCHAR* groupName, const ZCHAR* globalName);
  // Removes the group with its commands; eKeyNotFound when there is none.
  Zcad::ErrorStatus removeGroup(const ZCHAR* groupName);

  // Host side: the commands of a group in the order they were added (all groups when null).
  std::vector<const ZcEdCommand*> commands(const ZCHAR* groupName = nullptr) const;
  // The next addCommand of this global name is refused (eDuplicateKey), as when another
  // application holds it.
  void refuseNextAdd(const std::wstring& globalName);

 private:
  std::vector<std::unique_ptr<ZcEdCommand>> commands_;
  std::set<std::wstring> refused_;
};

ZcEdCommandStack* zcedRegCmds();
