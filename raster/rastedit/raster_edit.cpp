#include "raster/rastedit/raster_edit.h"

#include "raster/picture/ogmm.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_dispatch.h"
#include "raster/rastedit/redit_engine_steps.h"
#include "raster/rastedit/redit_state.h"
#include "raster/rastedit/redit_trace.h"
#include "raster/picture/scratch_heap.h"

bool ReditIsImmediate(std::int32_t code) {
  switch (code) {
    case REDIT_SPECKLE:
    case REDIT_ADD:
    case REDIT_STATUS:
    case REDIT_FUNCTION:
    case REDIT_REMOVE:
    case REDIT_COLOR:
    case REDIT_PICK_SELECT:
    case REDIT_PICK_CUT:
    case kReditShutDown:
    case REDIT_GET_DEFAULTS:
    case REDIT_SET_DEFAULTS:
    case REDIT_SET_CUR_RAST_LAYER:
    case REDIT_SET_LAYER_VISIBLE:
    case REDIT_SET_COLOR_BY_LAYER:
    case REDIT_SET_INSERT_BY_LAYER:
    case REDIT_PICK_ENT:
    case REDIT_PICK_SHOW_ENT:
    case REDIT_LAYER_STATUS:
    case kReditReadRowWords:
    case kReditWriteRowWords:
    case REDIT_RESET_DPI:
      return true;
    default:
      return false;
  }
}

bool ReditRunsAfterShutDown(std::int32_t code) {
  switch (code) {
    case REDIT_SAVE:
    case REDIT_REDRAW:
    case REDIT_ZOOM:
    case REDIT_CLOSE:
    case REDIT_BOUNDS:
    case REDIT_LAYER_ZOOM:
      return true;
    default:
      return false;
  }
}

namespace {

std::int32_t RunHandler(std::int32_t code, void* handle) {
  ReditHandler handler = ReditHandlerFor(code);
  return handler != nullptr ? handler(handle) : 0;
}

// After the shut-down only the restricted set runs; a create is refused as the shut-down it is,
// so that no caller goes on as if an image had been made.
std::int32_t RunRestricted(std::int32_t code, void* handle) {
  if (ReditRunsAfterShutDown(code)) return RunHandler(code, handle);
  return code == REDIT_CREATE ? 1 : 0;
}

// The scratch heap and the pooled heap live from the outermost counted call's start until it
// returns; inner counted calls only raise and lower the count.
std::int32_t RunCounted(std::int32_t code, void* handle) {
  std::int32_t status = 27;
  if (RastEnterCountedCall() != 0 && JOV_initOGMMPool() != 0) {
    status = Engine().shutDown != 0 ? RunRestricted(code, handle) : RunHandler(code, handle);
    JOV_destroyOGMMPool();
  }
  RastLeaveCountedCall();
  TraceCheckpoint("After Rastedt", 1);
  return status;
}

}  // namespace

std::int32_t RasterEdit(std::int32_t code, void* handle) {
  rastClearLastError();
  RasterEditState& e = Engine();
  // Only a layer switch relies on the scratch images being as they were made, and only the
  // codes that make them last of all (the layer switch, a new or a loaded picture) leave them so.
  const bool leavesScratchAsMade =
      code == REDIT_SET_CUR_RAST_LAYER || code == REDIT_CREATE || code == REDIT_LOAD;
  if (code != REDIT_SET_CUR_RAST_LAYER) e.scratchImagesWhite = false;
  WriteRasterEditTrace(code, handle);
  std::int32_t status =
      ReditIsImmediate(code) ? RunHandler(code, handle) : RunCounted(code, handle);
  if (!leavesScratchAsMade) e.scratchImagesWhite = false;
  // Handlers replace the working image freely; the current layer always follows it.
  if (e.currentLayer != nullptr) e.currentLayer->image = e.workImage;
  return status;
}
