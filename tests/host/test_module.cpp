// A small plug-in module for the headless host's own tests: it answers the host's messages,
// registers a few commands that use the input functions, message boxes, the progress meter and
// LISP functions, and reports the editor notifications it gets.
#include <cstdlib>
#include <cwchar>
#include <stdexcept>

#include "platform/host/database/entity_lists.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/entity_picking.h"
#include "platform/host/editor/host_commands.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/lisp.h"
#include "platform/host/editor/message_box.h"
#include "platform/host/editor/progress_meter.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/command_stack.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/dynamic_linker.h"
#include "platform/host/runtime/editor_reactor.h"
#include "platform/host/runtime/rx_dictionary.h"
#include "platform/host/runtime/zcrx_entry.h"

#ifndef TEST_MODULE_API_VERSION
#define TEST_MODULE_API_VERSION kZcrxApiVersion
#endif

namespace {

class Watcher : public ZcEditorReactor {
 public:
  void commandWillStart(const ZCHAR* name) override { zcutPrintf(L"\n[will start %s]", name); }
  void commandEnded(const ZCHAR* name) override { zcutPrintf(L"\n[ended %s]", name); }
  void commandCancelled(const ZCHAR* name) override { zcutPrintf(L"\n[cancelled %s]", name); }
  void commandFailed(const ZCHAR* name) override { zcutPrintf(L"\n[failed %s]", name); }
  void abortSave(ZcDbDatabase*) override { zcutPrintf(L"\n[save aborted]"); }
  void beginSave(ZcDbDatabase*, const ZCHAR* name) override {
    zcutPrintf(L"\n[begin save %s]", name);
  }
  void saveComplete(ZcDbDatabase*, const ZCHAR* name) override {
    zcutPrintf(L"\n[save complete %s]", name);
  }
};

class DocWatcher : public ZcApDocManagerReactor {
 public:
  void documentToBeDestroyed(ZcApDocument* doc) override {
    zcutPrintf(L"\n[to be destroyed %s]", doc->docTitle());
  }
  void documentBecameCurrent(ZcApDocument* doc) override {
    zcutPrintf(L"\n[became current %s]", doc->docTitle());
  }
};

Watcher* watcher = nullptr;
DocWatcher* docWatcher = nullptr;

void PrintStatus(const wchar_t* what, int status) {
  const wchar_t* name = status == RTNORM    ? L"RTNORM"
                        : status == RTNONE  ? L"RTNONE"
                        : status == RTCAN   ? L"RTCAN"
                        : status == RTKWORD ? L"RTKWORD"
                        : status == RTERROR ? L"RTERROR"
                                            : L"other";
  zcutPrintf(L"\n%s: %s", what, name);
}

// Keywords, a keyword-or-point prompt, and arbitrary text.
int CmdAsk() {
  ZCHAR text[64];
  zcedInitGet(RSG_NONULL, L"Yes No _Yes No");
  int status = zcedGetKword(L"\nContinue [Yes/No]: ", text, 64);
  PrintStatus(L"keyword", status);
  if (status == RTNORM) zcutPrintf(L" %s", text);
  zds_point point = {0, 0, 0};
  zcedInitGet(0, L"Undo eXit");
  status = zcedGetPoint(nullptr, L"\nPoint or [Undo/eXit]: ", point);
  PrintStatus(L"point", status);
  if (status == RTNORM) zcutPrintf(L" %g,%g,%g", point[0], point[1], point[2]);
  if (status == RTKWORD && zcedGetInput(text, 64) == RTNORM) zcutPrintf(L" %s", text);
  zcedInitGet(RSG_OTHER, nullptr);
  status = zcedGetPoint(nullptr, L"\nWidth or corner: ", point);
  PrintStatus(L"corner", status);
  if (status == RTKWORD && zcedGetInput(text, 64) == RTNORM) zcutPrintf(L" text %s", text);
  return 1;
}

// Numbers under the initget rules; distance and angle from a base point.
int CmdNumbers() {
  double value = 0;
  zcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
  int status = zcedGetReal(L"\nPositive number: ", &value);
  PrintStatus(L"real", status);
  if (status == RTNORM) zcutPrintf(L" %g", value);
  int integer = 0;
  status = zcedGetInt(L"\nInteger: ", &integer);
  PrintStatus(L"integer", status);
  if (status == RTNORM) zcutPrintf(L" %d", integer);
  zds_point base = {1, 1, 0};
  status = zcedGetDist(base, L"\nDistance from 1,1: ", &value);
  PrintStatus(L"distance", status);
  if (status == RTNORM) zcutPrintf(L" %g", value);
  status = zcedGetAngle(base, L"\nAngle from 1,1: ", &value);
  PrintStatus(L"angle", status);
  if (status == RTNORM) zcutPrintf(L" %.6f", value);
  ZCHAR text[8];
  status = zcedGetString(1, L"\nLine: ", text, 8);
  zcutPrintf(L"\nstring: %d [%s]", status, text);
  status = zcedGetString(0, L"\nWord: ", text, 8);
  zcutPrintf(L"\nstring: %d [%s]", status, text);
  return 1;
}

int CmdBox() {
  int answer = MessageBoxW(nullptr, L"Save the images?", L"Test", MB_YESNOCANCEL | MB_ICONQUESTION);
  zcutPrintf(L"\nbox answered %d", answer);
  return 1;
}

int CmdMeter() {
  zcedSetStatusBarProgressMeter(L"Working", 0, 4);
  for (int i = 1; i <= 4; ++i) zcedSetStatusBarProgressMeterPos(i);
  zcedRestoreStatusBar();
  zcutPrintf(L"\nmeter done");
  return 1;
}

// A transparent command that asks a point: typed at its own prompt it nests.
int CmdDeep() {
  zds_point point;
  PrintStatus(L"deep point", zcedGetPoint(nullptr, L"\nDeep point: ", point));
  return 1;
}

int CmdThrow() { throw std::runtime_error("out of luck"); }

int CmdSnap() {
  zcutPrintf(L"\nsnap mode set");
  return 1;
}

int CmdVars() {
  resbuf value;
  if (zcedGetVar(L"VERNUM", &value) == RTNORM && value.restype == RTSTR) {
    zcutPrintf(L"\nversion %.2s", value.resval.rstring);
    std::free(value.resval.rstring);
  }
  value.restype = RTSHORT;
  value.resval.rint = 0;
  zcutPrintf(L"\nset CMDECHO: %d", zcedSetVar(L"CMDECHO", &value) == RTNORM);
  zcutPrintf(L"\nset DWGNAME: %d", zcedSetVar(L"DWGNAME", &value) == RTNORM);
  resbuf* zoom = zcutBuildList(RTSTR, L"_ZOOM", RTSTR, L"_E", 0);
  zcutPrintf(L"\nzoom: %d", zcedCommandS(zoom) == RTNORM);
  zcutRelRb(zoom);
  return 1;
}

// Asks the dynamic linker for another module by the name typed.
int CmdLoad() {
  ZCHAR name[256];
  if (zcedGetString(1, L"\nModule: ", name, 256) != RTNORM) return 1;
  bool loaded = zcrxDynamicLinker()->loadModule(name, true);
  zcutPrintf(L"\nloadModule: %d", loaded);
  return 1;
}

// The kind and handle of a named entity.
void PrintEntity(const zds_name name) {
  resbuf* list = zcdbEntGet(name);
  const wchar_t* kind = L"?";
  const wchar_t* handle = L"?";
  for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
    if (rb->restype == 0 || rb->restype == RTDXF0) kind = rb->resval.rstring;
    if (rb->restype == 5) handle = rb->resval.rstring;
  }
  zcutPrintf(L" %s #%s", kind, handle);
  zcutRelRb(list);
}

// Picks entities until Escape: by point or handle; a miss asks again.
int CmdPick() {
  for (;;) {
    zds_name entity;
    zds_point point;
    int status = zcedEntSel(L"\nPick: ", entity, point);
    PrintStatus(L"pick", status);
    if (status == RTCAN) return 1;
    if (status == RTNORM) PrintEntity(entity);
  }
}

// A selection set chosen on the command line.
int CmdSelect() {
  zds_name set;
  int status = zcedSSGet(nullptr, nullptr, nullptr, nullptr, set);
  PrintStatus(L"selection", status);
  if (status != RTNORM) return 1;
  std::int32_t length = 0;
  zcedSSLength(set, &length);
  zcutPrintf(L" %d entities", length);
  zcedSSFree(set);
  return 1;
}

int Twice() {
  resbuf* args = zcedGetArgs();
  if (args == nullptr || args->restype != RTSHORT) return zcedRetNil();
  return zcedRetInt(args->resval.rint * 2);
}

void Register() {
  ZcEdCommandStack* stack = ZcEdCommandStack::cast(zcrxSysRegistry()->at(ZCRX_COMMAND_STACK));
  struct Row {
    const wchar_t* name;
    int flags;
    ZcRxFunctionPtr function;
  } rows[] = {{L"TASK", ZcEdCommand::kModal, CmdAsk},
              {L"TNUMBERS", ZcEdCommand::kModal, CmdNumbers},
              {L"TBOX", ZcEdCommand::kModal, CmdBox},
              {L"TMETER", ZcEdCommand::kModal, CmdMeter},
              {L"TSNAP", ZcEdCommand::kTransparent, CmdSnap},
              {L"TVARS", ZcEdCommand::kUsePickSet, CmdVars},
              {L"TLOAD", ZcEdCommand::kModal, CmdLoad},
              {L"TDEEP", ZcEdCommand::kTransparent, CmdDeep},
              {L"TPICK", ZcEdCommand::kModal, CmdPick},
              {L"TSELECT", ZcEdCommand::kModal, CmdSelect},
              {L"TTHROW", ZcEdCommand::kModal, CmdThrow}};
  for (const Row& row : rows) {
    Zcad::ErrorStatus status =
        stack->addCommand(L"TEST_", row.name, row.name + 1, row.flags, row.function);
    if (status != Zcad::eOk) {
      zcutPrintf(L"\nregistration of %s refused: %s", row.name, zcadErrorStatusText(status));
      stack->removeGroup(L"TEST_");
      return;
    }
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zcrxGetApiVersion() {
  return TEST_MODULE_API_VERSION;
}

extern "C" __attribute__((visibility("default"))) int zcrxEntryPoint(int message, void* appId) {
  zcutPrintf(L"\n[message %d, %d document(s)]", message, zcDocManagerPtr()->documentCount());
  switch (message) {
    case ZcRx::kInitAppMsg:
      zcrxDynamicLinker()->unlockApplication(appId);
      zcrxDynamicLinker()->registerAppMDIAware(appId);
      watcher = new Watcher;
      zcedEditor()->addReactor(watcher);
      docWatcher = new DocWatcher;
      zcDocManagerPtr()->addReactor(docWatcher);
      zcedDefun(L"twice", 0);
      zcedRegFunc(Twice, 0);
      zcedDefun(L"viamessage", 1);
      break;
    case ZcRx::kLoadDwgMsg:
      if (zcDocManagerPtr()->documentCount() == 1) Register();
      break;
    case ZcRx::kUnloadDwgMsg:
      if (zcDocManagerPtr()->documentCount() == 1) zcedRegCmds()->removeGroup(L"TEST_");
      break;
    case ZcRx::kInvkSubrMsg:
      zcutPrintf(L"\n[function code %d]", zcedGetFunCode());
      zcedRetStr(L"from the message");
      break;
    case ZcRx::kUnloadAppMsg:
      zcedEditor()->removeReactor(watcher);
      delete watcher;
      zcDocManagerPtr()->removeReactor(docWatcher);
      delete docWatcher;
      break;
    default:
      break;
  }
  return 0;
}
