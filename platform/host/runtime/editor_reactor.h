// Editor notifications: command start and end, saves, closes. Modules derive from
// ZcEditorReactor, override what they need and add the reactor to the host's editor.
#pragma once

#include <vector>

#include "platform/host/runtime/rx_object.h"

class ZcDbDatabase;

class ZcEditorReactor : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcEditorReactor)
  virtual void commandWillStart(const ZCHAR* commandName);
  virtual void commandEnded(const ZCHAR* commandName);
  virtual void commandCancelled(const ZCHAR* commandName);
  virtual void commandFailed(const ZCHAR* commandName);
  virtual void lispWillStart(const ZCHAR* expression);
  virtual void lispEnded();
  virtual void beginSave(ZcDbDatabase* database, const ZCHAR* intendedName);
  virtual void saveComplete(ZcDbDatabase* database, const ZCHAR* actualName);
  virtual void abortSave(ZcDbDatabase* database);
  virtual void beginClose(ZcDbDatabase* database);
  virtual void beginQuit();
};

class ZcEditor : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcEditor)
  void addReactor(ZcEditorReactor* reactor);
  void removeReactor(ZcEditorReactor* reactor);

  // Host side: tell every reactor, in the order they were added. A reactor removed during a
  // notification is not called afterwards.
  void notifyCommandWillStart(const ZCHAR* commandName);
  void notifyCommandEnded(const ZCHAR* commandName);
  void notifyCommandCancelled(const ZCHAR* commandName);
  void notifyCommandFailed(const ZCHAR* commandName);
  void notifyLispWillStart(const ZCHAR* expression);
  void notifyLispEnded();
  void notifyBeginSave(ZcDbDatabase* database, const ZCHAR* intendedName);
  void notifySaveComplete(ZcDbDatabase* database, const ZCHAR* actualName);
  void notifyAbortSave(ZcDbDatabase* database);
  void notifyBeginClose(ZcDbDatabase* database);
  void notifyBeginQuit();
  int reactorCount() const { return static_cast<int>(reactors_.size()); }
  // The headless host's own: a module says that its part of a drawing save failed (the images
  // written with the drawing), and the host reports that save, or the command that made it, as
  // failed. takeSaveIncomplete answers whether one said so since it was last asked.
  void reportSaveIncomplete() { saveIncomplete_ = true; }
  bool takeSaveIncomplete();
  // The same for a step a module ran outside any command that failed after saying why (the data
  // it saves as the last drawing closes): the host ends the run as failed.
  void reportStepFailed() { stepFailed_ = true; }
  bool takeStepFailed();

 private:
  template <typename Call>
  void notifyAll(Call call);
  std::vector<ZcEditorReactor*> reactors_;
  bool saveIncomplete_ = false;
  bool stepFailed_ = false;
};

ZcEditor* zcedEditor();
