#include "platform/host/editor/lisp.h"

#include <map>
#include <string>

#include "platform/host/database/upper_case.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/lisp_call.h"
#include "platform/host/runtime/dynamic_linker.h"
#include "platform/host/runtime/editor_reactor.h"

namespace jovhost {
namespace {

struct Defun {
  ZcRxLoadedModule* module = nullptr;
  int code = 0;
};

struct LispState {
  std::map<std::wstring, Defun> defuns;  // upper-case names
  std::map<std::pair<ZcRxLoadedModule*, int>, ZcLispFunction> functions;
  bool calling = false;
  int code = 0;
  resbuf* arguments = nullptr;
  std::wstring result;
};

LispState& State() {
  static LispState state;
  return state;
}

// Outside a call (a command function that returns no value) the value goes nowhere.
int SetResult(const std::wstring& text) {
  if (State().calling) State().result = text;
  return RTNORM;
}

}  // namespace

bool CallLisp(const std::wstring& name, resbuf* arguments, std::wstring& result) {
  LispState& s = State();
  auto found = s.defuns.find(Upper(name));
  if (found == s.defuns.end()) return false;
  Defun defun = found->second;
  bool outerCalling = s.calling;
  int outerCode = s.code;
  resbuf* outerArguments = s.arguments;
  s.calling = true;
  s.code = defun.code;
  s.arguments = arguments;
  s.result = L"nil";
  zcedEditor()->notifyLispWillStart(name.c_str());
  auto function = s.functions.find({defun.module, defun.code});
  if (function != s.functions.end()) {
    function->second();
  } else {
    zcrxDynamicLinker()->send(defun.module, ZcRx::kInvkSubrMsg);
  }
  zcedEditor()->notifyLispEnded();
  result = s.result;
  s.calling = outerCalling;
  s.code = outerCode;
  s.arguments = outerArguments;
  return true;
}

}  // namespace jovhost

int zcedDefun(const ZCHAR* name, int functionCode) {
  if (name == nullptr || *name == 0) return RTERROR;
  jovhost::State().defuns[jovhost::Upper(name)] =
      jovhost::Defun{zcrxDynamicLinker()->currentModule(), functionCode};
  return RTNORM;
}

int zcedUndef(const ZCHAR* name, int functionCode) {
  if (name == nullptr) return RTERROR;
  auto& defuns = jovhost::State().defuns;
  auto found = defuns.find(jovhost::Upper(name));
  if (found == defuns.end() || found->second.code != functionCode) return RTERROR;
  defuns.erase(found);
  return RTNORM;
}

int zcedRegFunc(ZcLispFunction function, int functionCode) {
  jovhost::State().functions[{zcrxDynamicLinker()->currentModule(), functionCode}] = function;
  return RTNORM;
}

int zcedGetFunCode() { return jovhost::State().calling ? jovhost::State().code : RTERROR; }

resbuf* zcedGetArgs() { return jovhost::State().calling ? jovhost::State().arguments : nullptr; }

int zcedRetInt(int value) { return jovhost::SetResult(std::to_wstring(value)); }

int zcedRetStr(const ZCHAR* value) {
  return jovhost::SetResult(L"\"" + std::wstring(value != nullptr ? value : L"") + L"\"");
}

int zcedRetNil() { return jovhost::SetResult(L"nil"); }
int zcedRetVoid() { return jovhost::SetResult(L""); }
