// Watching the host's editor: the end of every command (which ends the plug-in's own commands)
// and the drawing saves, whose file version "lastsave" tells LISP.
#pragma once

#include <cstdint>

#include "platform/host/runtime/editor_reactor.h"

class SaveWatch : public ZcEditorReactor {
 public:
  ~SaveWatch() override;
  void beginSave(ZcDbDatabase* database, const ZCHAR* intendedName) override;
  void saveComplete(ZcDbDatabase* database, const ZCHAR* actualName) override;
  void abortSave(ZcDbDatabase* database) override;
  void commandWillStart(const ZCHAR* commandName) override;
  void commandEnded(const ZCHAR* commandName) override;
  void commandCancelled(const ZCHAR* commandName) override;
  void commandFailed(const ZCHAR* commandName) override;

  std::int32_t savedVersion = 0;   // drawing-file version of the last save
};

extern SaveWatch* SaveWatchInstance;

// Creates and adds the watch once, and defines the LISP function "lastsave".
void InstallSaveWatch();
// "lastsave": the version the last save wrote, nil above 32766.
int LastSaveFunction();
// 1 after QUIT, CLOSE or EXIT ended while message boxes were not in use.
int IsQuitInProgress();
// Prints the format the drawing is saved in and writes every modified image beside its file at the
// start of a drawing save: the images replace their files when the save completes.
void StageImagesOnDrawingSave();
// 1 when the host asks its questions in message boxes (the dialog switch set, a recent host).
int UseMessageBoxes();
