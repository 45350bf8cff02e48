// Showing one entity of model space alone while it is worked on, and showing the others again.
#pragma once

#include "platform/host/database/object_id.h"

// Flag 0: empties the list, hides every other visible entity and lists those that were hidden
// already. Flag non-zero: shows every entity that is not in the list. 1 when model space could
// be walked.
int IsolateEntity(ZcDbObjectId entity, ZcDbObjectIdArray& alreadyHidden, int flag);

// Isolates the entity while it lives: the others are shown again however the work ends.
class EntityIsolation {
 public:
  explicit EntityIsolation(ZcDbObjectId entity);
  ~EntityIsolation();
  EntityIsolation(const EntityIsolation&) = delete;
  EntityIsolation& operator=(const EntityIsolation&) = delete;
  bool isolated() const { return isolated_; }

 private:
  ZcDbObjectId entity_;
  ZcDbObjectIdArray alreadyHidden_;
  bool isolated_ = false;
};
