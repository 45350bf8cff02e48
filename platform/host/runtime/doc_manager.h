// Documents: each open drawing is a document with its database; one is current. Modules lock the
// current document while they change it, switch document activation off while a command runs,
// and watch documents through reactors.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/database/error_status.h"
#include "platform/host/runtime/rx_object.h"

class ZcDbDatabase;
class ZcEdInputPointManager;
class ZcDbTransactionManager;

namespace ZcAp {
enum DocLockMode {
  kNone = 0x00,
  kAutoWrite = 0x01,
  kNotLocked = 0x02,
  kWrite = 0x04,
  kProtectedAutoWrite = 0x08,
  kRead = 0x10,
  kXWrite = 0x20,
};
}  // namespace ZcAp

class ZcApDocument : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcApDocument)
  ZcApDocument(const std::wstring& fileName, ZcDbDatabase* database);
  ~ZcApDocument() override;
  const ZCHAR* fileName() const { return fileName_.c_str(); }
  // The file name without folder.
  const ZCHAR* docTitle() const;
  ZcDbDatabase* database() const { return database_; }
  ZcAp::DocLockMode myLockMode() const;
  // The drawing-file format the next save of this document writes (a host format code).
  int formatForSave() const { return formatForSave_; }
  ZcEdInputPointManager* inputPointManager() { return inputPointManager_.get(); }
  // The transactions of the document's drawing (null without a drawing).
  ZcDbTransactionManager* transactionManager() const;

  // Host side.
  void setFileName(const std::wstring& fileName) { fileName_ = fileName; }
  void setDatabase(ZcDbDatabase* database) { database_ = database; }
  void setFormatForSave(int code) { formatForSave_ = code; }
  std::vector<ZcAp::DocLockMode>& locks() { return locks_; }

 private:
  std::wstring fileName_;
  mutable std::wstring title_;
  ZcDbDatabase* database_;
  int formatForSave_ = 64;
  std::vector<ZcAp::DocLockMode> locks_;
  std::unique_ptr<ZcEdInputPointManager> inputPointManager_;
};

class ZcApDocManagerReactor : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcApDocManagerReactor)
  virtual void documentCreated(ZcApDocument* document);
  virtual void documentToBeDestroyed(ZcApDocument* document);
  virtual void documentDestroyed(const ZCHAR* fileName);
  virtual void documentLockModeChanged(ZcApDocument* document, ZcAp::DocLockMode previousMode,
                                       ZcAp::DocLockMode currentMode,
                                       ZcAp::DocLockMode effectiveMode,
                                       const ZCHAR* globalCommandName);
  virtual void documentBecameCurrent(ZcApDocument* document);
  virtual void documentToBeActivated(ZcApDocument* document);
  virtual void documentToBeDeactivated(ZcApDocument* document);
  virtual void documentActivated(ZcApDocument* document);
};

// Walks the open documents in the order they were opened; the caller deletes it.
class ZcApDocumentIterator {
 public:
  explicit ZcApDocumentIterator(std::vector<ZcApDocument*> documents)
      : documents_(std::move(documents)) {}
  bool done() const { return position_ >= documents_.size(); }
  void step() { ++position_; }
  ZcApDocument* document() const { return done() ? nullptr : documents_[position_]; }

 private:
  std::vector<ZcApDocument*> documents_;
  std::size_t position_ = 0;
};

class ZcApDocManager : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcApDocManager)
  ZcApDocManager();
  ~ZcApDocManager() override;

  int documentCount() const { return static_cast<int>(documents_.size()); }
  ZcApDocument* curDocument() const { return current_; }
  ZcApDocument* mdiActiveDocument() const { return current_; }
  // The document whose database this is; null when none.
  ZcApDocument* document(const ZcDbDatabase* database) const;
  // Every lock is counted; each must be paired with an unlock. kRead and kWrite locks may nest.
  Zcad::ErrorStatus lockDocument(ZcApDocument* document, ZcAp::DocLockMode mode = ZcAp::kWrite,
                                 const ZCHAR* globalCommandName = nullptr,
                                 const ZCHAR* localCommandName = nullptr,
                                 bool promptAllowed = true);
  // eNotApplicable when the document holds no lock.
  Zcad::ErrorStatus unlockDocument(ZcApDocument* document);
  bool isDocumentActivationEnabled() const { return activationEnabled_; }
  Zcad::ErrorStatus disableDocumentActivation();
  Zcad::ErrorStatus enableDocumentActivation();
  ZcApDocumentIterator* newZcApDocumentIterator() const;
  void addReactor(ZcApDocManagerReactor* reactor);
  void removeReactor(ZcApDocManagerReactor* reactor);

  // Host side. A new document becomes current (reactors told as the host does).
  ZcApDocument* createDocument(const std::wstring& fileName, ZcDbDatabase* database);
  // Makes another document current; refused (false) while document activation is off.
  bool activateDocument(ZcApDocument* document);
  // Tells the reactors the document is to be destroyed; the caller then sends its messages and
  // calls destroyDocument.
  void notifyToBeDestroyed(ZcApDocument* document);
  // Removes the document; the next one (if any) becomes current.
  void destroyDocument(ZcApDocument* document);
  const std::vector<std::unique_ptr<ZcApDocument>>& documents() const { return documents_; }
  int reactorCount() const { return static_cast<int>(reactors_.size()); }
  int totalLockCount() const;

 private:
  template <typename Call>
  void notifyAll(Call call);
  void switchCurrent(ZcApDocument* document);
  std::vector<std::unique_ptr<ZcApDocument>> documents_;
  ZcApDocument* current_ = nullptr;
  bool activationEnabled_ = true;
  std::vector<ZcApDocManagerReactor*> reactors_;
};

ZcApDocManager* zcDocManagerPtr();
#define zcDocManager zcDocManagerPtr()
