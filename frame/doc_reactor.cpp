#include "frame/doc_reactor.h"

#include "frame/image_record.h"
#include "frame/life_cycle.h"
#include "frame/neighbour_services.h"
#include "frame/save_watch.h"

void JCDocReactor::documentToBeDestroyed(ZcApDocument*) {
  if (CurrentImageRecord->noImageSave == 0 && IsQuitInProgress() != 1) {
    IsmSaveImagesOnClose(UseMessageBoxes());
  }
  ReleaseAllImages();
}

void JCDocReactor::documentBecameCurrent(ZcApDocument*) {
  ReleaseAllImages();
  RereadConfiguration();
}

void JCDocReactor::documentToBeDeactivated(ZcApDocument*) { ReleaseAllImages(); }
