/*
 * Turns the host's messages into the start and end of the plug-in. HandleHostMessage guards
 * Dispatch, which passes application messages to InitialiseApplication and UnloadApplication and
 * drawing messages to the load and unload helpers. The state is global: PromptFileFailed stops
 * further dispatching, and the document reactor lives from application start until quit or unload.
 * Prompt tables must be loaded before LoadDrawing, which takes the name of the version variable
 * from them. The document count decides whether a drawing also triggers the once-per-session
 * steps.
 */
#include "frame/life_cycle.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "frame/command_table.h"
#include "frame/config_file.h"
#include "frame/doc_reactor.h"
#include "frame/image_layer_calls.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/save_watch.h"
#include "frame/saver_object.h"
#include "frame/startup_hooks.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/message_box.h"
#include "platform/host/editor/progress_meter.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/dynamic_linker.h"
#include "platform/host/runtime/rx_dictionary.h"
#include "platform/host/runtime/zcrx_entry.h"
#include "platform/state/state_folder.h"

int PromptFileFailed = 0;
int HostVersion = 0;
// Owned here: InitialiseApplication creates it and RemoveDocReactor deletes it. Null means that no
// reactor is registered.
JCDocReactor* DocReactorInstance = nullptr;

namespace {

constexpr wchar_t kWarningCaption[] = L"Raster plug-in";

ZcRxDynamicLinker* DynamicLinker() {
  return ZcRxDynamicLinker::cast(zcrxSysRegistry()->at(ZCRX_DYNAMIC_LINKER));
}

// Answers 0 when there is no document manager, so the callers' tests for exactly one document then
// fail.
int DocumentCount() {
  ZcApDocManager* manager = zcDocManagerPtr();
  return manager != nullptr ? manager->documentCount() : 0;
}

// The texts are literals because this runs when the prompt tables could not be loaded.
void ReportPromptFileFailure() {
  zcutPrintf(L"Prompt file error, jovrx.arx must be reloaded.\n");
  MessageBoxW(GetActiveWindow(),
              L"Support files could not be accessed.  Users must have poweruser privileges to "
              L"run this application.  Exiting.",
              kWarningCaption, MB_ICONWARNING);
}

// Registers the application as MDI aware, or as not aware when the host refuses that. Only the
// first outcome leads to a document reactor, since without it document switches are not followed.
void InitialiseApplication(void* appId) {
  ZcRxDynamicLinker* linker = DynamicLinker();
  bool mdiAware = false;
  if (linker != nullptr) {
    linker->unlockApplication(appId);
    mdiAware = linker->registerAppMDIAware(appId);
    if (!mdiAware) {
      zcutPrintf(L"Error can't register app as MDI\n");
      if (!linker->registerAppNotMDIAware(appId)) zcutPrintf(L"Error can't register app as SDI\n");
    }
  }
  // Must run before the test below, because it sets PromptFileFailed; its answer is 0 in either
  // case and tells nothing.
  InitApplication(0);
  // Without its prompt tables the plug-in stays inert: no reactor acts on document switches.
  if (mdiAware && PromptFileFailed == 0 && DocReactorInstance == nullptr) {
    DocReactorInstance = new JCDocReactor();
    if (ZcApDocManager* manager = zcDocManagerPtr()) manager->addReactor(DocReactorInstance);
  }
}

// With one document open, this is the first drawing: the save watch is installed and LoadDrawing
// does the full start, including commands. For further drawings only the drawing start step runs.
// In both cases the draft quality step precedes the start, and the image file checks follow it.
void LoadDrawingMessage() {
  if (DocumentCount() == 1) {
    InstallSaveWatch();
    RunImageLayerStep(ImageLayerStep::kDraftImageQuality);
    LoadDrawing(1);
  } else {
    RunImageLayerStep(ImageLayerStep::kDraftImageQuality);
    RunImageLayerStep(ImageLayerStep::kStartDrawing);
  }
  RunImageLayerStep(ImageLayerStep::kCheckMissingImageFiles);
  RunImageLayerStep(ImageLayerStep::kConvertImagesToTiff);
}

// A count of 1 means the last drawing is going, so the command group goes with it; otherwise the
// remaining drawings still need the commands.
void UnloadDrawingMessage() {
  if (DocumentCount() == 1) {
    RunLastDrawingUnloadHooks();
    RemoveCommandGroup();
  }
  zcutPrintf(L"JovRX Unloaded.\n");
}

void Dispatch(int message, void* appId) {
  switch (message) {
    case ZcRx::kInitAppMsg:
      InitialiseApplication(appId);
      break;
    case ZcRx::kUnloadAppMsg:
      RunImageLayerStep(ImageLayerStep::kReleaseAllImages);
      RemoveDocReactor();
      UnloadApplication();
      RunUnloadHooks();
      break;
    case ZcRx::kLoadDwgMsg:
      LoadDrawingMessage();
      break;
    case ZcRx::kUnloadDwgMsg:
      UnloadDrawingMessage();
      break;
    case ZcRx::kInvkSubrMsg:
      InvokeFunction();
      break;
    case ZcRx::kSaveMsg:
      if (SaveWatchInstance != nullptr) SaveWatchInstance->savedVersion = 0;
      break;
    // The unload message may still follow; RemoveDocReactor can run twice because it clears the
    // pointer.
    case ZcRx::kPreQuitMsg:
      RemoveDocReactor();
      break;
    default:
      break;
  }
}

}  // namespace

// Catches everything so that no C++ exception crosses the C entry point into the host.
int HandleHostMessage(int message, void* appId) {
  try {
    if (PromptFileFailed == 1) {
      ReportPromptFileFailure();
      return 0;
    }
    Dispatch(message, appId);
  } catch (...) {
    // The log lives in the per-user state folder; nothing is written when it cannot be opened.
    if (std::FILE* log = OpenStateFile("debugJovARX.txt", "a")) {
      std::fprintf(log, "%s : %s\n", "mesg: ", "Exception");
      std::fclose(log);
    }
  }
  return 0;
}

int InitApplication(int) {
  RegisterSaverClass();
  RunStartupHooks();
  // The main table is not tried once the dialog table has failed. Either failure sets the flag
  // that makes HandleHostMessage report instead of dispatch.
  if (!LoadDialogPromptTable() || !LoadMainPromptTable()) {
    PromptFileFailed = 1;
    return 0;
  }
  // Comes after the tables because the module name is itself a prompt text.
  if (ZcRxDynamicLinker* linker = DynamicLinker())
    linker->loadModule(PromptText(prompt::kCompanionModule), true, false);
  return 0;
}

int LoadDrawing(int) {
  resbuf version{};
  if (zcedGetVar(PromptText(prompt::kVersionVariable), &version) == RTNORM) {
    if (version.restype == RTSTR && version.resval.rstring != nullptr) {
      const wchar_t* text = version.resval.rstring;
      // Keeps at most two characters, and the conversion stops at a non-digit: "24.1" gives "24"
      // and 24, "9.0" gives "9." and 9. An empty text gives 0.
      wchar_t digits[3] = {text[0], text[0] != 0 ? text[1] : L'\0', 0};
      HostVersion = static_cast<int>(std::wcstol(digits, nullptr, 10));
      std::free(version.resval.rstring);
    }
  }
  // The guard keeps commands that are already registered from being registered a second time.
  if (CommandsRegistered == 0) RegisterCommands(CommandTable, kCommandCount);
  RunImageLayerStep(ImageLayerStep::kStartDrawing);
  zcutPrintf(L"JovRX Loaded - MDE aware.\n");
  return RTNORM;
}

void UnloadApplication() {
  if (SaveWatchInstance != nullptr) {
    EraseSaverObject();
    if (ZcEditor* editor = ZcEditor::cast(zcrxSysRegistry()->at(ZCRX_EDITOR))) {
      // The editor must let go of the reactor before it is deleted, or it would keep a dangling
      // pointer.
      editor->removeReactor(SaveWatchInstance);
    }
    delete SaveWatchInstance;
    SaveWatchInstance = nullptr;
  }
  // The dictionary hands the removed entry back to the caller, who deletes it; deleting null is
  // harmless when there was no entry. This is done before the class is unregistered.
  delete zcrxServiceDictionary()->remove(L"SAVER");
  UnregisterSaverClass();
  RunImageLayerStep(ImageLayerStep::kFreeDrawBuffer);
}

void RemoveDocReactor() {
  if (DocReactorInstance == nullptr) return;
  if (ZcApDocManager* manager = zcDocManagerPtr()) manager->removeReactor(DocReactorInstance);
  delete DocReactorInstance;
  DocReactorInstance = nullptr;
}

int RereadConfiguration() { return ReadConfigFile(CurrentImageRecord); }

// The one status-bar meter of long runs (entity burning, conversion), kept in the frame.
int ProgressMeterPos(int position) { return zcedSetStatusBarProgressMeterPos(position); }
