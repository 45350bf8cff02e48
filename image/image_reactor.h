// The reactor on the active image entity: when the user erases, moves, scales or rotates the
// entity with host commands, the images are released (at once, or when the host command ends).
#pragma once

#include "platform/host/database/object.h"

class JcImageReactor : public ZcDbEntityReactor {
 public:
  enum State { kNothing = 0, kModified = 1, kErased = 2, kUnerased = 3 };

  JcImageReactor() = default;
  ~JcImageReactor() override;

  void cancelled(const ZcDbObject* object) override;
  void erased(const ZcDbObject* object, bool erasing) override;
  // Acts on what the other notifications recorded (image_edit_response.cpp).
  void objectClosed(const ZcDbObjectId id) override;
  void modifiedGraphics(const ZcDbEntity* entity) override;

  // Starts watching the entity (a null id does nothing); an entity that cannot be opened is
  // recorded but not watched.
  void watch(ZcDbObjectId entity);
  // Stops watching the recorded entity, erased or not.
  void unwatch();
  // Drops the recorded entity without opening it (its drawing may be gone).
  void forgetWatched() { watched_ = ZcDbObjectId(); }
  ZcDbObjectId watchedId() const { return watched_; }
  int state() const { return state_; }
  bool inNotification() const { return notifying_ > 0; }

 private:
  ZcDbObjectId watched_;
  int state_ = kNothing;
  int notifying_ = 0;
};

// The module's reactor, null when there is none.
JcImageReactor* ImageReactor();
// Creates the reactor the first time (0 when it cannot be had), else moves it to the entity.
int AttachImageReactor(ZcDbObjectId entity);
// Stops the reactor watching and deletes it; 1. A reactor that is delivering a notification is
// deleted once that notification has returned.
int RemoveImageReactor();
// Lets go of the reactor without touching its entity (a new drawing starts); 1.
int ForgetImageReactor();
// Stored for the drawing start; nothing reads it.
void SetImageReactorFlag(int value);
