/*
 * Passes editor events such as command starts, saves and closes on to the reactors that modules
 * have added. Each notify method hands one callback to notifyAll, which calls the reactors in
 * turn; the base class callbacks do nothing, so a reactor overrides only what it needs. Two flags
 * run the other way: modules set them and the host collects them with the take methods. Reactors
 * are not owned and must be removed before they are deleted.
 */
#include "platform/host/runtime/editor_reactor.h"

#include <algorithm>

ZCRX_DEFINE_MEMBERS(ZcEditorReactor, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcEditor, ZcRxObject)

void ZcEditorReactor::commandWillStart(const ZCHAR*) {}
void ZcEditorReactor::commandEnded(const ZCHAR*) {}
void ZcEditorReactor::commandCancelled(const ZCHAR*) {}
void ZcEditorReactor::commandFailed(const ZCHAR*) {}
void ZcEditorReactor::lispWillStart(const ZCHAR*) {}
void ZcEditorReactor::lispEnded() {}
void ZcEditorReactor::beginSave(ZcDbDatabase*, const ZCHAR*) {}
void ZcEditorReactor::saveComplete(ZcDbDatabase*, const ZCHAR*) {}
void ZcEditorReactor::abortSave(ZcDbDatabase*) {}
void ZcEditorReactor::beginClose(ZcDbDatabase*) {}
void ZcEditorReactor::beginQuit() {}

ZcEditor* zcedEditor() {
  static ZcEditor* editor = new ZcEditor;
  return editor;
}

void ZcEditor::addReactor(ZcEditorReactor* reactor) {
  // Null and repeated additions are ignored, so a reactor gets each event once and a single
  // removeReactor is enough.
  if (reactor != nullptr &&
      std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end())
    reactors_.push_back(reactor);
}

void ZcEditor::removeReactor(ZcEditorReactor* reactor) { std::erase(reactors_, reactor); }

template <typename Call>
void ZcEditor::notifyAll(Call call) {
  // The loop runs on a copy because a callback may add or remove reactors and so invalidate
  // iterators of the live list. The lookup before each call skips a reactor that was removed
  // meanwhile and may be deleted; one added meanwhile first hears the next event.
  std::vector<ZcEditorReactor*> snapshot = reactors_;
  for (ZcEditorReactor* reactor : snapshot)
    if (std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end()) call(reactor);
}

void ZcEditor::notifyCommandWillStart(const ZCHAR* name) {
  notifyAll([&](ZcEditorReactor* r) { r->commandWillStart(name); });
}
void ZcEditor::notifyCommandEnded(const ZCHAR* name) {
  notifyAll([&](ZcEditorReactor* r) { r->commandEnded(name); });
}
void ZcEditor::notifyCommandCancelled(const ZCHAR* name) {
  notifyAll([&](ZcEditorReactor* r) { r->commandCancelled(name); });
}
void ZcEditor::notifyCommandFailed(const ZCHAR* name) {
  notifyAll([&](ZcEditorReactor* r) { r->commandFailed(name); });
}
void ZcEditor::notifyLispWillStart(const ZCHAR* expression) {
  notifyAll([&](ZcEditorReactor* r) { r->lispWillStart(expression); });
}
void ZcEditor::notifyLispEnded() {
  notifyAll([&](ZcEditorReactor* r) { r->lispEnded(); });
}
void ZcEditor::notifyBeginSave(ZcDbDatabase* db, const ZCHAR* name) {
  notifyAll([&](ZcEditorReactor* r) { r->beginSave(db, name); });
}
void ZcEditor::notifySaveComplete(ZcDbDatabase* db, const ZCHAR* name) {
  notifyAll([&](ZcEditorReactor* r) { r->saveComplete(db, name); });
}
bool ZcEditor::takeSaveIncomplete() {
  // Reading also clears the flag, so one report is answered true once and is not charged to a
  // later save. Several reports between two calls count as one.
  const bool incomplete = saveIncomplete_;
  saveIncomplete_ = false;
  return incomplete;
}
bool ZcEditor::takeStepFailed() {
  const bool failed = stepFailed_;
  // Cleared on reading as in takeSaveIncomplete; the two flags are independent of each other.
  stepFailed_ = false;
  return failed;
}
void ZcEditor::notifyAbortSave(ZcDbDatabase* db) {
  notifyAll([&](ZcEditorReactor* r) { r->abortSave(db); });
}
void ZcEditor::notifyBeginClose(ZcDbDatabase* db) {
  notifyAll([&](ZcEditorReactor* r) { r->beginClose(db); });
}
void ZcEditor::notifyBeginQuit() {
  notifyAll([&](ZcEditorReactor* r) { r->beginQuit(); });
}
