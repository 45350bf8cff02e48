/*
 * Keeps the list of open documents, the one that is current and a stack of locks for each
 * document, and reports changes to registered reactors. Creating a document, activating one and
 * destroying the current one go through switchCurrent, which fixes the order of the activation
 * notices. Notices are sent through notifyAll, so a reactor may add or remove reactors from inside
 * a callback. To close a document, call notifyToBeDestroyed while it is still listed, then
 * destroyDocument. The manager owns the documents but holds reactors only as plain pointers, so a
 * reactor has to be removed before it is deleted.
 */
#include "platform/host/runtime/doc_manager.h"

#include <algorithm>

#include "platform/host/runtime/input_point.h"

ZCRX_DEFINE_MEMBERS(ZcApDocument, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcApDocManagerReactor, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcApDocManager, ZcRxObject)

ZcApDocument::ZcApDocument(const std::wstring& fileName, ZcDbDatabase* database)
    : fileName_(fileName), database_(database), inputPointManager_(new ZcEdInputPointManager) {}

// Defined here, where input_point.h is included, because the header only forward-declares the
// input point manager and unique_ptr needs the complete type to delete it.
ZcApDocument::~ZcApDocument() = default;

const ZCHAR* ZcApDocument::docTitle() const {
  // Both separators count, so "/jobs/site\plan.dwg" gives "plan.dwg", and a name without a
  // separator is returned whole. The result lives in title_, so the pointer is good only until the
  // next call or the end of the document.
  std::size_t slash = fileName_.find_last_of(L"/\\");
  title_ = slash == std::wstring::npos ? fileName_ : fileName_.substr(slash + 1);
  return title_.c_str();
}

ZcAp::DocLockMode ZcApDocument::myLockMode() const {
  // The newest lock decides the mode, whatever lies below it in the stack.
  return locks_.empty() ? ZcAp::kNotLocked : locks_.back();
}

void ZcApDocManagerReactor::documentCreated(ZcApDocument*) {}
void ZcApDocManagerReactor::documentToBeDestroyed(ZcApDocument*) {}
void ZcApDocManagerReactor::documentDestroyed(const ZCHAR*) {}
void ZcApDocManagerReactor::documentLockModeChanged(ZcApDocument*, ZcAp::DocLockMode,
                                                    ZcAp::DocLockMode, ZcAp::DocLockMode,
                                                    const ZCHAR*) {}
void ZcApDocManagerReactor::documentBecameCurrent(ZcApDocument*) {}
void ZcApDocManagerReactor::documentToBeActivated(ZcApDocument*) {}
void ZcApDocManagerReactor::documentToBeDeactivated(ZcApDocument*) {}
void ZcApDocManagerReactor::documentActivated(ZcApDocument*) {}

ZcApDocManager* zcDocManagerPtr() {
  // Created on first use and not deleted, so it stays usable while static objects are destroyed at
  // exit.
  static ZcApDocManager* manager = new ZcApDocManager;
  return manager;
}

ZcApDocManager::ZcApDocManager() = default;
ZcApDocManager::~ZcApDocManager() = default;

ZcApDocument* ZcApDocManager::document(const ZcDbDatabase* database) const {
  // A document may have a null database, so without the null test a null argument would match such
  // a document.
  for (const auto& doc : documents_)
    if (database != nullptr && doc->database() == database) return doc.get();
  return nullptr;
}

template <typename Call>
void ZcApDocManager::notifyAll(Call call) {
  // Callbacks may change reactors_, which would invalidate a loop over it, so the loop runs on a
  // copy. Each entry is looked up in the live list before its call, because a reactor removed by
  // an earlier callback may already be deleted. One added meanwhile waits for the next notice.
  std::vector<ZcApDocManagerReactor*> snapshot = reactors_;
  for (ZcApDocManagerReactor* reactor : snapshot)
    if (std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end()) call(reactor);
}

Zcad::ErrorStatus ZcApDocManager::lockDocument(ZcApDocument* document, ZcAp::DocLockMode mode,
                                               const ZCHAR* globalCommandName,
                                               const ZCHAR* localCommandName, bool promptAllowed) {
  (void)localCommandName;
  (void)promptAllowed;
  if (document == nullptr) return Zcad::eNotApplicable;
  ZcAp::DocLockMode previous = document->myLockMode();
  // Pushed before the notice, so a reactor that asks myLockMode already sees the new mode. Locking
  // an unlocked document with kRead reports kNotLocked as previous and kRead as current.
  document->locks().push_back(mode);
  notifyAll([&](ZcApDocManagerReactor* r) {
    r->documentLockModeChanged(document, previous, mode, mode, globalCommandName);
  });
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcApDocManager::unlockDocument(ZcApDocument* document) {
  if (document == nullptr) return Zcad::eNotApplicable;
  if (document->locks().empty()) return Zcad::eNotApplicable;
  // Only the newest lock is taken off. With kRead locked first and kWrite on top, the notice
  // reports kWrite as previous and kRead as current; after the last unlock the current mode is
  // kNotLocked.
  ZcAp::DocLockMode previous = document->locks().back();
  document->locks().pop_back();
  ZcAp::DocLockMode now = document->myLockMode();
  notifyAll([&](ZcApDocManagerReactor* r) {
    r->documentLockModeChanged(document, previous, now, now, nullptr);
  });
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcApDocManager::disableDocumentActivation() {
  // A plain flag, not a counter: one enable undoes several disables. Only activateDocument checks
  // it, so creating or destroying a document still changes the current one.
  activationEnabled_ = false;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcApDocManager::enableDocumentActivation() {
  activationEnabled_ = true;
  return Zcad::eOk;
}

ZcApDocumentIterator* ZcApDocManager::newZcApDocumentIterator() const {
  // The iterator gets its own list of pointers. Documents opened later are not in it, and it must
  // not be used to reach a document that has since been destroyed.
  std::vector<ZcApDocument*> open;
  for (const auto& document : documents_) open.push_back(document.get());
  return new ZcApDocumentIterator(std::move(open));
}

void ZcApDocManager::addReactor(ZcApDocManagerReactor* reactor) {
  if (reactor != nullptr &&
      std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end())
    reactors_.push_back(reactor);
}

void ZcApDocManager::removeReactor(ZcApDocManagerReactor* reactor) {
  std::erase(reactors_, reactor);
}

void ZcApDocManager::switchCurrent(ZcApDocument* document) {
  if (current_ == document) return;
  if (current_ != nullptr) {
    // The old document is still current while its deactivation is announced. current_ changes only
    // after documentToBeActivated, so curDocument answers the new document from
    // documentBecameCurrent on.
    ZcApDocument* old = current_;
    notifyAll([&](ZcApDocManagerReactor* r) { r->documentToBeDeactivated(old); });
  }
  if (document != nullptr)
    notifyAll([&](ZcApDocManagerReactor* r) { r->documentToBeActivated(document); });
  current_ = document;
  if (document != nullptr) {
    notifyAll([&](ZcApDocManagerReactor* r) { r->documentBecameCurrent(document); });
    notifyAll([&](ZcApDocManagerReactor* r) { r->documentActivated(document); });
  }
}

ZcApDocument* ZcApDocManager::createDocument(const std::wstring& fileName, ZcDbDatabase* database) {
  // Listed before documentCreated is sent, so a reactor can already find it through document().
  // The document that was current until then stays so during that notice.
  documents_.push_back(std::make_unique<ZcApDocument>(fileName, database));
  ZcApDocument* created = documents_.back().get();
  notifyAll([&](ZcApDocManagerReactor* r) { r->documentCreated(created); });
  switchCurrent(created);
  return created;
}

bool ZcApDocManager::activateDocument(ZcApDocument* document) {
  if (document == nullptr || !activationEnabled_) return false;
  switchCurrent(document);
  return true;
}

void ZcApDocManager::notifyToBeDestroyed(ZcApDocument* document) {
  notifyAll([&](ZcApDocManagerReactor* r) { r->documentToBeDestroyed(document); });
}

void ZcApDocManager::destroyDocument(ZcApDocument* document) {
  auto found = std::find_if(documents_.begin(), documents_.end(),
                            [&](const auto& doc) { return doc.get() == document; });
  if (found == documents_.end()) return;
  std::wstring name = document->fileName();
  // Ownership is moved out before the erase, so the object outlives the notices below and is
  // deleted when this method returns. The erase would otherwise delete it at once.
  std::unique_ptr<ZcApDocument> owned = std::move(*found);
  documents_.erase(found);
  if (current_ == document) {
    // Cleared first so that switchCurrent sends no documentToBeDeactivated for a document that is
    // no longer listed. The document opened last takes over: with A, B and C open and A current,
    // destroying A makes C current.
    current_ = nullptr;
    if (!documents_.empty()) switchCurrent(documents_.back().get());
  }
  notifyAll([&](ZcApDocManagerReactor* r) { r->documentDestroyed(name.c_str()); });
}

int ZcApDocManager::totalLockCount() const {
  int total = 0;
  // Nested locks count one by one: two locks on one document and one on another give 3.
  for (const auto& doc : documents_) total += static_cast<int>(doc->locks().size());
  return total;
}
