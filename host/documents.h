// The drawings the headless host has open, and what the host does when they come and go: the
// document reactors and the modules' messages, in the order a desktop host sends them.
#pragma once

#include <string>

class ZcApDocument;

namespace jovhost {
// Opens a new document and makes it current; the modules get the load-drawing message.
ZcApDocument* OpenDocument(const std::string& path);
// The modules get the save message, the editor reactors beginSave and saveComplete.
bool SaveDocument(ZcApDocument* document, const std::string& path, std::string& error);
// Reactors are told, the modules get the unload-drawing message, the document goes.
void CloseDocument(ZcApDocument* document);
// Pre-quit, every document closed (newest first), every module unloaded.
void QuitHost();
// The script directives and host commands that open, save, switch and close drawings.
void RegisterDocumentCommands();
}  // namespace jovhost
