#include "image/image_edit_response.h"

#include "frame/command_prologue.h"
#include "frame/image_record.h"
#include "image/image_reactor.h"
#include "image/ism_state.h"
#include "image/release_startup.h"

namespace {
int g_releaseAtCommandEnd = 0;

// Counts the notification in progress so that the reactor is not deleted under it.
class Delivering {
 public:
  explicit Delivering(int& depth) : depth_(depth) { ++depth_; }
  ~Delivering() { --depth_; }

 private:
  int& depth_;
};
}  // namespace

void JcImageReactor::objectClosed(const ZcDbObjectId) {
  // The state is cleared before acting: the release below lets go of this reactor, which must
  // then not be written any more.
  Delivering delivering(notifying_);
  const int pending = state_;
  state_ = kNothing;
  if (pending == kModified) {
    IsmImageModified();
  } else if (pending == kErased) {
    ReleaseAllImages();
  }
}

void IsmImageModified() {
  if (CurrentImageRecord->releaseOnImageEdit == 1 && !IsCommandRunning()) {
    ReleaseAllImages();
    return;
  }
  IsmUpdateTransform();
  g_releaseAtCommandEnd = 1;
}

void ReleaseIfPendingAtCommandEnd() {
  if (g_releaseAtCommandEnd) ReleaseAllImages();
  g_releaseAtCommandEnd = 0;
}

void ClearReleaseAtCommandEnd() { g_releaseAtCommandEnd = 0; }

int ReleasePendingAtCommandEnd() { return g_releaseAtCommandEnd; }
