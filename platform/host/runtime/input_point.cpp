/*
 * Keeps a document's single point filter and its list of input-context reactors, and reports
 * misuse through status codes. Both are held as plain pointers, so their owner must take them out
 * before deleting them.
 */
#include "platform/host/runtime/input_point.h"

#include <algorithm>

void ZcEdInputContextReactor::beginGetPoint(const zds_point, const ZCHAR*) {}
void ZcEdInputContextReactor::endGetPoint(int, const zds_point) {}

Zcad::ErrorStatus ZcEdInputPointManager::registerPointFilter(ZcEdInputPointFilter* filter) {
  if (filter == nullptr) return Zcad::eInvalidInput;
  // Registering the current filter again succeeds; a different one must wait until the first is
  // revoked.
  if (filter_ != nullptr && filter_ != filter) return Zcad::eNotApplicable;
  filter_ = filter;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcEdInputPointManager::revokePointFilter(ZcEdInputPointFilter* filter) {
  // Only the registered filter can be revoked, so one module cannot drop another's.
  if (filter == nullptr || filter != filter_) return Zcad::eNotApplicable;
  filter_ = nullptr;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcEdInputPointManager::addInputContextReactor(ZcEdInputContextReactor* reactor) {
  if (reactor == nullptr) return Zcad::eInvalidInput;
  if (std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end())
    return Zcad::eDuplicateKey;
  reactors_.push_back(reactor);
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcEdInputPointManager::removeInputContextReactor(
    ZcEdInputContextReactor* reactor) {
  auto found = std::find(reactors_.begin(), reactors_.end(), reactor);
  // Null ends here too, as it is never added.
  if (found == reactors_.end()) return Zcad::eKeyNotFound;
  reactors_.erase(found);
  return Zcad::eOk;
}
