#include "frame/save_watch.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "frame/command_prologue.h"
#include "frame/command_undo_scope.h"
#include "frame/dialog_mode.h"
#include "frame/image_layer_calls.h"
#include "frame/image_record.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/saver_object.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/lisp.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/rx_dictionary.h"

SaveWatch* SaveWatchInstance = nullptr;

namespace {

int quitInProgress = 0;

bool IsOneOf(const ZCHAR* name, std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* candidate : names) {
    if (name != nullptr && std::wcscmp(name, candidate) == 0) return true;
  }
  return false;
}

// The host's automatic save writes files ending in ".zs$".
bool IsImageSavingTarget(const ZCHAR* name) {
  if (name == nullptr) return false;
  const std::wstring text(name);
  const std::size_t dot = text.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring extension = text.substr(dot);
  for (wchar_t& character : extension) character = static_cast<wchar_t>(std::towlower(character));
  return extension != L".zs$";
}

ZcEditor* Editor() { return ZcEditor::cast(zcrxSysRegistry()->at(ZCRX_EDITOR)); }

}  // namespace

SaveWatch::~SaveWatch() { EraseSaverObject(); }

// Every save that writes images stages them as it begins, also inside QSAVE, SAVE and SAVEAS:
// images saved only as such a command ends would be marked saved after the drawing was written,
// so the drawing would hold them as modified and count as changed after a complete save.
void SaveWatch::beginSave(ZcDbDatabase*, const ZCHAR* intendedName) {
  NoteSaveStarts();
  if (IsImageSavingTarget(intendedName) && CurrentImageRecord->noImageSave == 0) {
    StageImagesOnDrawingSave();
  }
  StoreSaverObject();
}

// The images written at the start of a save replace their files only once the drawing is
// written, so a save that fails leaves both as they were.
void SaveWatch::saveComplete(ZcDbDatabase*, const ZCHAR*) {
  CommitStagedImages();
  EraseSaverObject();
}

void SaveWatch::abortSave(ZcDbDatabase*) { DropStagedImages(); }

void SaveWatch::commandWillStart(const ZCHAR*) {
  NoteHostCommandStarts();
  HostCommandWillStart();
  RunImageLayerStep(ImageLayerStep::kRecordLastEntity);
}

void SaveWatch::commandEnded(const ZCHAR* commandName) {
  if (!IsOneOf(commandName, {L"QUIT", L"CLOSE", L"EXIT"})) {
    quitInProgress = 0;
  } else if (UseMessageBoxes() == 0) {
    quitInProgress = 1;
  }
  if (IsOneOf(commandName, {PromptText(prompt::kMoveCommand), PromptText(prompt::kRotateCommand),
                            PromptText(prompt::kScaleCommand)})) {
    RunImageLayerStep(ImageLayerStep::kReleaseIfPending);
  }
  if (HostCommandEnds()) CommandEpilogue();
  RunImageLayerStep(ImageLayerStep::kClearPendingRelease);
  RunImageLayerStep(ImageLayerStep::kConvertAfterCommand);
}

void SaveWatch::commandCancelled(const ZCHAR*) {
  if (HostCommandEnds()) CommandEpilogue();
  RunImageLayerStep(ImageLayerStep::kClearPendingRelease);
}

void SaveWatch::commandFailed(const ZCHAR*) {
  if (HostCommandEnds()) CommandEpilogue();
  RunImageLayerStep(ImageLayerStep::kClearPendingRelease);
}

void InstallSaveWatch() {
  if (SaveWatchInstance != nullptr) {
    EraseSaverObject();
  } else {
    SaveWatchInstance = new SaveWatch();
    EraseSaverObject();
    if (ZcEditor* editor = Editor()) editor->addReactor(SaveWatchInstance);
  }
  zcedDefun(L"lastsave", 0);
  zcedRegFunc(LastSaveFunction, 0);
}

int LastSaveFunction() {
  if (SaveWatchInstance == nullptr) return 0;
  if (SaveWatchInstance->savedVersion > 32766) {
    zcedRetNil();
  } else {
    zcedRetInt(SaveWatchInstance->savedVersion);
  }
  return 0;
}

int IsQuitInProgress() { return quitInProgress; }

namespace {

// The line that names the drawing-file format a save writes, by the host's save-format code.
int SaveFormatPrompt(int code) {
  switch (code) {
    case 1: return prompt::kSavingOlderFormat1;
    case 4: return prompt::kSavingOlderFormat4;
    case 8: case 9: return prompt::kSavingOlderFormat8;
    case 12: case 13: return prompt::kSavingOlderFormat12;
    case 24: case 25: return prompt::kSavingOlderFormat24;
    case 36: case 37: return prompt::kSavingOlderFormat36;
    case 48: case 49: return prompt::kSavingOlderFormat48;
    case 64: case 65: return prompt::kSavingDrawing64;
    default: return prompt::kSavingDrawing;
  }
}

void PrintSaveFormat() {
  int code = 60;
  if (ZcApDocManager* manager = zcDocManagerPtr()) {
    if (ZcApDocument* document = manager->curDocument()) code = document->formatForSave();
  }
  zcutPrintf(L"%s", PromptText(SaveFormatPrompt(code)));
}

}  // namespace

void StageImagesOnDrawingSave() {
  PrintSaveFormat();
  StageModifiedImages();
}

int UseMessageBoxes() {
  DialogSwitches = DialogModeFlags();
  return HostVersion > 11 && (DialogSwitches & 1) != 0 ? 1 : 0;
}
