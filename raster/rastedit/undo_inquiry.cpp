/*
 * Reads the undo state straight from the engine's working and selection images; a missing image or
 * journal counts as zero recorded changes.
 */
#include "raster/rastedit/undo_inquiry.h"

#include "raster/rastedit/redit_state.h"

namespace {

std::uint32_t Recorded(const TPicture* picture) {
  return picture != nullptr && picture->undoJournal != nullptr ? picture->undoCount : 0;
}

}  // namespace

bool ReditUndoRecorded() {
  const RasterEditState& e = Engine();
  return e.workImage != nullptr && (Recorded(e.workImage) != 0 || Recorded(e.selectImage) != 0);
}

ReditUndoMark ReditCurrentUndoMark() {
  const RasterEditState& e = Engine();
  // Both epochs are read through these pointers, so either image missing gives the all-zero mark.
  if (e.workImage == nullptr || e.selectImage == nullptr) return {};
  return {e.workImage->undoEpoch, e.selectImage->undoEpoch, Recorded(e.workImage),
          Recorded(e.selectImage)};
}
