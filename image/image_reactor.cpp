#include "image/image_reactor.h"

#include <memory>
#include <new>
#include <vector>

#include "platform/host/database/entity.h"

namespace {
JcImageReactor* g_reactor = nullptr;
// A reactor let go while it was delivering a notification: it is deleted only after that
// notification returned, when the module next touches its reactor.
std::unique_ptr<JcImageReactor> g_retired;
// Reactors let go of when a new drawing starts. Their entities may belong to a drawing that is
// gone, so they are never touched again; they are kept (not deleted) because a drawing still
// open may yet notify them.
std::vector<std::unique_ptr<JcImageReactor>>& Forgotten() {
  static std::vector<std::unique_ptr<JcImageReactor>> reactors;
  return reactors;
}
int g_imageReactorFlag = 0;

void DeleteRetired() {
  if (g_retired && !g_retired->inNotification()) g_retired.reset();
}
}  // namespace

JcImageReactor::~JcImageReactor() { unwatch(); }

void JcImageReactor::cancelled(const ZcDbObject*) { state_ = kNothing; }

void JcImageReactor::erased(const ZcDbObject* object, bool erasing) {
  if (object != nullptr) state_ = erasing ? kErased : kUnerased;
}

void JcImageReactor::modifiedGraphics(const ZcDbEntity* entity) {
  if (entity != nullptr) state_ = kModified;
}

void JcImageReactor::watch(ZcDbObjectId entity) {
  if (entity.isNull()) return;
  watched_ = entity;
  ZcDbObject* object = nullptr;
  if (zcdbOpenObject(object, entity, ZcDb::kForRead, true) != Zcad::eOk) return;
  object->addReactor(this);
  object->close();
}

void JcImageReactor::unwatch() {
  if (watched_.isNull()) return;
  ZcDbObject* object = nullptr;
  if (zcdbOpenObject(object, watched_, ZcDb::kForRead, true) == Zcad::eOk) {
    object->removeReactor(this);
    object->close();
  }
  watched_ = ZcDbObjectId();
}

JcImageReactor* ImageReactor() { return g_reactor; }

int AttachImageReactor(ZcDbObjectId entity) {
  DeleteRetired();
  if (g_reactor == nullptr) {
    g_reactor = new (std::nothrow) JcImageReactor();
    if (g_reactor == nullptr) return 0;
  } else {
    g_reactor->unwatch();
  }
  g_reactor->watch(entity);
  return 1;
}

int RemoveImageReactor() {
  if (g_reactor != nullptr) {
    g_reactor->unwatch();
    if (g_reactor->inNotification()) {
      g_retired.reset(g_reactor);
    } else {
      delete g_reactor;
    }
    g_reactor = nullptr;
  }
  DeleteRetired();
  return 1;
}

int ForgetImageReactor() {
  if (g_reactor != nullptr) {
    g_reactor->forgetWatched();
    Forgotten().emplace_back(g_reactor);
    g_reactor = nullptr;
  }
  return 1;
}

void SetImageReactorFlag(int value) { g_imageReactorFlag = value; }
