#include "image/release_startup.h"

#include "frame/database_utilities.h"
#include "frame/image_slots.h"
#include "image/command_calls.h"
#include "image/def_dictionary.h"
#include "image/engine_wrappers.h"
#include "image/image_reactor.h"
#include "image/ism_state.h"

int ReleaseAllImages() {
  // The display callbacks go first, so that no layer's close draws into a host image that is
  // being released.
  ReditResetFunctions();
  CloseAllImages();
  DetachRasterSnapReactor();
  // Once the last drawing has closed (the host quitting), the active image's ids point into a
  // drawing that is gone: they are forgotten, never opened.
  if (WorkingDatabase() == nullptr) {
    IsmForgetImageState();
  } else {
    IsmReleaseImageState();
  }
  return 1;
}

int IsmReleaseImageState() {
  RemoveImageReactor();
  GetIsmState().reset();
  JcDefDictionary().removeImageKey();
  return 1;
}

int IsmForgetImageState() {
  ForgetImageReactor();
  GetIsmState().reset();
  return 1;
}
