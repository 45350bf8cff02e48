#include "frame/doc_reactor.h"

#include "frame/image_layer_calls.h"
#include "frame/image_record.h"
#include "frame/life_cycle.h"
#include "frame/save_watch.h"

// Image edits are never dropped unasked: when a quit runs without message boxes, the question
// comes on the command line instead of the box.
void JCDocReactor::documentToBeDestroyed(ZcApDocument*) {
  if (CurrentImageRecord->noImageSave == 0) {
    SaveImagesOnClose(IsQuitInProgress() == 1 ? 0 : UseMessageBoxes());
  }
  RunImageLayerStep(ImageLayerStep::kReleaseAllImages);
  RunImageLayerStep(ImageLayerStep::kForgetClosingDrawing);
}

void JCDocReactor::documentBecameCurrent(ZcApDocument*) {
  RunImageLayerStep(ImageLayerStep::kReleaseAllImages);
  RereadConfiguration();
}

void JCDocReactor::documentToBeDeactivated(ZcApDocument*) { RunImageLayerStep(ImageLayerStep::kReleaseAllImages); }
