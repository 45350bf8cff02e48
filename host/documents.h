// The drawings the headless host has open, and what the host does when they come and go: the
// document reactors and the modules' messages, in the order a desktop host sends them.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ZcApDocument;
class ZcDbDatabase;

namespace jovhost {
// A new empty drawing under the name, made current; the modules get the load-drawing message.
ZcApDocument* NewDocument(const std::string& name);
// A drawing read before, under its file name, made current as NewDocument does.
ZcApDocument* AddDocument(const std::string& path, std::unique_ptr<ZcDbDatabase> database);
// Reads the drawing file (".json" or ".dxf") into a new current document; null with a one-line
// error when it cannot be read, the documents open before staying as they were.
ZcApDocument* OpenDocument(const std::string& path, std::string& error);
// The modules get the save message, the editor reactors beginSave, the drawing is written
// (through a temporary file) and the reactors get saveComplete, or abortSave when it failed.
bool SaveDocument(ZcApDocument* document, const std::string& path, std::string& error);
// Reactors are told, the modules get the unload-drawing message, the document goes.
void CloseDocument(ZcApDocument* document);
// One line for each open drawing changed since it was opened or saved, and for each of its
// images with edits not written back to the image file; first the same for the drawings closed
// so far, whose closing left such work unsaved.
std::vector<std::string> UnsavedWork();
// Pre-quit, every document closed (newest first), every module unloaded.
void QuitHost();
// The script directives and host commands that open, save, switch and close drawings.
void RegisterDocumentCommands();
}  // namespace jovhost
