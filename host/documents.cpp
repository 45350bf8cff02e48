#include "host/documents.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/drawing_digest.h"
#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/dynamic_linker.h"
#include "platform/host/runtime/editor_reactor.h"

namespace jovhost {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::wstring>;

// The drawings of the open documents; the host owns them.
std::map<ZcApDocument*, std::unique_ptr<ZcDbDatabase>>& Drawings() {
  static std::map<ZcApDocument*, std::unique_ptr<ZcDbDatabase>> drawings;
  return drawings;
}

// The working database, DWGNAME and DWGPREFIX follow the current document.
void ShowCurrentDrawing() {
  ZcApDocument* current = zcDocManagerPtr()->curDocument();
  zcdbHostApplicationServices()->setWorkingDatabase(current != nullptr ? current->database()
                                                                       : nullptr);
  std::string path = current != nullptr ? WideToPathBytes(current->fileName()) : std::string();
  fs::path name(path);
  // A drawing named without a folder lives in the current one, as a new drawing does.
  std::error_code ec;
  std::string folder = path.empty() ? "" : fs::absolute(name, ec).parent_path().string() + "/";
  SetHostString(L"DWGNAME", Utf8ToWide(name.filename().string()));
  SetHostString(L"DWGPREFIX", Utf8ToWide(folder));
}

ZcApDocument* FindDocument(const std::wstring& name) {
  for (const auto& document : zcDocManagerPtr()->documents())
    if (name == document->fileName() || name == document->docTitle()) return document.get();
  return nullptr;
}

// What a drawing held when it was opened or last saved, as a digest of its saved form: a drawing
// whose digest differs at the end has changes that only a save would keep.
std::map<ZcApDocument*, std::size_t>& SavedStates() {
  static std::map<ZcApDocument*, std::size_t> states;
  return states;
}

int SaveCurrent(bool askName) {
  ZcApDocument* document = zcDocManagerPtr()->curDocument();
  if (document == nullptr) return RTERROR;
  std::wstring target = document->fileName();
  if (askName) {
    ZCHAR name[1024];
    int status = zcedGetString(1, (L"\nSave drawing as <" + target + L">: ").c_str(), name, 1024);
    if (status != RTNORM) return status == RTCAN ? RTCAN : RTERROR;
    if (name[0] != 0) target = name;
  }
  std::string error;
  if (!SaveDocument(document, WideToPathBytes(target), error)) {
    TranscriptNote(L"\n" + Utf8ToWide(error));
    return RTERROR;
  }
  return RTNORM;
}

}  // namespace

ZcApDocument* AddDocument(const std::string& path, std::unique_ptr<ZcDbDatabase> database) {
  ZcDbDatabase* drawing = database.get();
  // The drawing must be the working one before any reactor hears of the new document.
  zcdbHostApplicationServices()->setWorkingDatabase(drawing);
  ZcApDocument* document = zcDocManagerPtr()->createDocument(Utf8ToWide(path), drawing);
  Drawings()[document] = std::move(database);
  ShowCurrentDrawing();
  zcrxDynamicLinker()->broadcast(ZcRx::kLoadDwgMsg);
  // What the modules add as they hear of the drawing is part of the drawing as opened.
  SavedStates()[document] = DrawingDigest(*drawing);
  return document;
}

ZcApDocument* NewDocument(const std::string& name) {
  auto database = std::make_unique<ZcDbDatabase>(true);
  database->setFileName(name);
  return AddDocument(name, std::move(database));
}

ZcApDocument* OpenDocument(const std::string& path, std::string& error) {
  std::unique_ptr<ZcDbDatabase> database = OpenDrawingFile(path, error);
  if (database == nullptr) return nullptr;
  return AddDocument(path, std::move(database));
}

bool SaveDocument(ZcApDocument* document, const std::string& path, std::string& error) {
  if (document == nullptr) {
    error = "no drawing is open";
    return false;
  }
  ZcDbDatabase* database = document->database();
  if (database == nullptr) {
    error = "the drawing has no database";
    return false;
  }
  std::wstring name = Utf8ToWide(path);
  zcrxDynamicLinker()->broadcast(ZcRx::kSaveMsg);
  zcedEditor()->takeSaveIncomplete();
  zcedEditor()->notifyBeginSave(database, name.c_str());
  if (!SaveDrawingFile(*database, path, error)) {
    zcedEditor()->notifyAbortSave(database);
    zcedEditor()->takeSaveIncomplete();
    return false;
  }
  database->setFileName(path);
  SavedStates()[document] = DrawingDigest(*database);
  zcedEditor()->notifySaveComplete(database, name.c_str());
  document->setFileName(name);
  ShowCurrentDrawing();
  TranscriptNote(L"\n[drawing saved: " + Utf8ToWide(fs::path(path).filename().string()) + L"]");
  // The drawing is written, but an image it shows still holds changes that its file does not.
  if (zcedEditor()->takeSaveIncomplete()) {
    error = "the drawing was saved, but not all of its images were";
    return false;
  }
  return true;
}

namespace {

// The drawing changed since it was opened or saved.
std::vector<std::string> UnsavedDrawing(ZcApDocument* document) {
  ZcDbDatabase* database = document->database();
  auto saved = SavedStates().find(document);
  if (database == nullptr || (saved != SavedStates().end() && saved->second == DrawingDigest(*database))) return {};
  return {"drawing " + WideToUtf8(document->fileName()) + " has changes that were not saved"};
}

// Each of the drawing's images with edits not written back to the image file.
std::vector<std::string> UnsavedImages(ZcApDocument* document) {
  std::vector<std::string> unsaved;
  ZcDbDatabase* database = document->database();
  if (database == nullptr) return unsaved;
  for (const ZcDbObjectId& id : database->allObjectIds()) {
    ZcDbRasterImageDef* definition = nullptr;
    if (zcdbOpenObject(definition, id, ZcDb::kForRead) != Zcad::eOk) continue;
    if (definition->imageModified())
      unsaved.push_back("image " + WideToUtf8(definition->sourceFileName()) + " of drawing " +
                        WideToUtf8(document->fileName()) + " has changes that were not saved");
    definition->close();
  }
  return unsaved;
}

// The work of the drawings closed during the run that their closing left unsaved.
std::vector<std::string>& LostAtClose() {
  static std::vector<std::string> lost;
  return lost;
}

}  // namespace

void CloseDocument(ZcApDocument* document) {
  ZcApDocManager* manager = zcDocManagerPtr();
  // The edits of images that the modules did not save as the document goes go with it: unless
  // the script answered what it was asked (and so chose), the user hears of them at the end.
  std::vector<std::string> lost;
  const ScriptProgress before = CurrentScriptProgress();
  zcedEditor()->notifyBeginClose(document->database());
  manager->notifyToBeDestroyed(document);
  const ScriptProgress after = CurrentScriptProgress();
  if (after.unanswered != before.unanswered || after == before)
    for (std::string& line : UnsavedImages(document)) lost.push_back(std::move(line));
  for (const std::string& line : lost) LostAtClose().push_back(line + " (lost when the drawing was closed)");
  // The closing document still counts while the modules hear of it.
  ZcApDocument* current = manager->curDocument();
  if (current != document) manager->activateDocument(document);
  zcrxDynamicLinker()->broadcast(ZcRx::kUnloadDwgMsg);
  std::unique_ptr<ZcDbDatabase> drawing = std::move(Drawings()[document]);
  Drawings().erase(document);
  SavedStates().erase(document);
  manager->destroyDocument(document);
  ShowCurrentDrawing();
}

std::vector<std::string> UnsavedWork() {
  std::vector<std::string> unsaved = LostAtClose();
  for (const auto& document : zcDocManagerPtr()->documents()) {
    for (std::string& line : UnsavedDrawing(document.get())) unsaved.push_back(std::move(line));
    for (std::string& line : UnsavedImages(document.get())) unsaved.push_back(std::move(line));
  }
  return unsaved;
}

void QuitHost() {
  zcedEditor()->notifyBeginQuit();
  zcrxDynamicLinker()->broadcast(ZcRx::kPreQuitMsg);
  ZcApDocManager* manager = zcDocManagerPtr();
  while (manager->documentCount() > 0) CloseDocument(manager->documents().back().get());
  zcrxDynamicLinker()->unloadAll();
}

namespace {

bool NewDirective(const Words& words, std::string& error) {
  if (!CheckArgumentCount(words, 0, 1, "@new [NAME]", error)) return false;
  int number = zcDocManagerPtr()->documentCount() + 1;
  NewDocument(words.empty() ? "Drawing" + std::to_string(number) + ".dwg" : WideToPathBytes(words[0]));
  return true;
}

bool OpenDirective(const Words& words, std::string& error) {
  if (!CheckArgumentCount(words, 1, 1, "@open PATH", error)) return false;
  return OpenDocument(WideToPathBytes(words[0]), error) != nullptr;
}

bool SaveDirective(const Words& words, std::string& error) {
  if (!CheckArgumentCount(words, 0, 1, "@save [PATH]", error)) return false;
  ZcApDocument* current = zcDocManagerPtr()->curDocument();
  std::string path;
  if (!words.empty())
    path = WideToPathBytes(words[0]);
  else if (current != nullptr)
    path = WideToPathBytes(current->fileName());
  return SaveDocument(current, path, error);
}

// Closes the drawing; false when an image whose save the user asked for as it closed was not
// written (the close goes on: the message says what was lost).
bool CloseWithImagesSaved(ZcApDocument* document) {
  zcedEditor()->takeSaveIncomplete();
  CloseDocument(document);
  return !zcedEditor()->takeSaveIncomplete();
}

bool CloseDirective(const Words& words, std::string& error) {
  if (!CheckArgumentCount(words, 0, 0, "@close", error)) return false;
  ZcApDocument* current = zcDocManagerPtr()->curDocument();
  if (current == nullptr) {
    error = "no drawing is open";
    return false;
  }
  if (CloseWithImagesSaved(current)) return true;
  error = "the drawing was closed, but not all of its images were saved";
  return false;
}

bool ActivateDirective(const Words& words, std::string& error) {
  if (!CheckArgumentCount(words, 1, 1, "@activate NAME", error)) return false;
  ZcApDocument* document = FindDocument(words[0]);
  if (document == nullptr) {
    error = "no open drawing " + WideToUtf8(words[0]);
    return false;
  }
  if (!zcDocManagerPtr()->activateDocument(document))
    TranscriptNote(L"\n[document activation is off]");
  ShowCurrentDrawing();
  return true;
}

bool SaveFormatDirective(const Words& words, std::string& error) {
  ZcApDocument* current = zcDocManagerPtr()->curDocument();
  wchar_t* end = nullptr;
  long code = words.size() == 1 ? std::wcstol(words[0].c_str(), &end, 10) : -1;
  if (current == nullptr || words.size() != 1 || *end != 0 || code < 0 || code > 1000) {
    error = "usage: @saveformat CODE (0 to 1000, with a drawing open)";
    return false;
  }
  current->setFormatForSave(static_cast<int>(code));
  return true;
}

int CloseCommand() {
  ZcApDocument* current = zcDocManagerPtr()->curDocument();
  if (current == nullptr) return RTERROR;
  return CloseWithImagesSaved(current) ? RTNORM : RTERROR;
}

}  // namespace

void RegisterDocumentCommands() {
  RegisterScriptDirective("new", {NewDirective, true, "@new [NAME]"});
  RegisterScriptDirective("open", {OpenDirective, true, "@open PATH"});
  RegisterScriptDirective("save", {SaveDirective, true, "@save [PATH]"});
  RegisterScriptDirective("close", {CloseDirective, true, "@close"});
  RegisterScriptDirective("activate", {ActivateDirective, true, "@activate NAME"});
  RegisterScriptDirective("saveformat", {SaveFormatDirective, true, "@saveformat CODE"});

  RegisterHostCommand(L"QSAVE", [] { return SaveCurrent(false); });
  RegisterHostCommand(L"SAVE", [] { return SaveCurrent(true); });
  RegisterHostCommand(L"SAVEAS", [] { return SaveCurrent(true); });
  RegisterHostCommand(L"CLOSE", CloseCommand);
  for (const wchar_t* name : {L"QUIT", L"EXIT"})
    RegisterHostCommand(name, [] {
      StopScript();
      return RTNORM;
    });
  for (const wchar_t* name : {L"ZOOM", L"REGEN", L"REGENALL", L"REDRAW"})
    RegisterHostCommand(
        name, [] { return RTNORM; }, true);
}

}  // namespace jovhost
