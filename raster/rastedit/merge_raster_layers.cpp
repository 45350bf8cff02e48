#include "raster/rastedit/merge_raster_layers.h"

#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_layer_table.h"

std::int32_t MergeRasterLayers(std::int32_t first, std::int32_t second) {
  // The current layer's record follows the working image only at the end of a call.
  RasterEditState& e = Engine();
  if (e.currentLayer != nullptr) e.currentLayer->image = e.workImage;
  RasterLayer* a = FindLayer(first);
  RasterLayer* b = FindLayer(second);
  if (a == nullptr || b == nullptr || a->image == nullptr || b->image == nullptr)
    return kReditNoImage;
  TPicture* target = a->image;
  TPicture* source = b->image;
  if (target->rows != source->rows || target->columns != source->columns ||
      rastGetImageRowDPI(target) != rastGetImageRowDPI(source) ||
      rastGetImageColumnDPI(target) != rastGetImageColumnDPI(source)) {
    return kReditStepFailed;
  }
  rastUndoDisableImage(target);
  rastUndoDisableImage(source);
  const int merged = rastOrImage(target, source, 0);
  rastUndoEnableImage(target);
  rastUndoEnableImage(source);
  return merged != 0 ? kReditDone : kReditOutOfMemory;
}
