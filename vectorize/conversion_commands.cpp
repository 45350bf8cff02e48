// The handlers of the conversion and tracing commands.
#include "frame/entity_makers.h"
#include "frame/error_reporter.h"
#include "image/activation_steps.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "vectorize/convert_raster.h"
#include "vectorize/trace_raster.h"
#include "vectorize/vector_collector.h"
#include "vectorize/vector_run_state.h"

namespace {

// A smoothing whose replay could not complete keeps nothing it drew and gives the converted
// pixels back. What the replay drew lies in the engine's selection picture, which a cancel would
// leave behind: it is applied first, so that the undo takes back the drawings with the erase.
void TakeBackSmoothing(int code) {
  RasterEdit(REDIT_APPLY, nullptr);
  RasterEdit(REDIT_UNDO, nullptr);
  IsmRefreshAndRedraw();
  ReportEditError(code);
}

}  // namespace

int CmdJCONVRT() {
  ResetVectorCounters();
  return ConvertRasterToVectors(0);
}

int CmdJECONVRT() {
  ResetVectorCounters();
  return ConvertRasterToVectors(2);
}

int CmdJSMOOTH() {
  ResetVectorCounters();
  const int converted = ConvertRasterToVectors(1);
  if (converted == 0 || VectorRun.replayAborted != 0) {
    ReplayCollectedVectors(0);
    if (converted != 0) TakeBackSmoothing(kOutOfMemoryResult);
    return 0;
  }
  ReplayCollectedVectors(1);
  if (VectorRun.replayAborted != 0) {
    TakeBackSmoothing(VectorRun.replayFailure);
    return 0;
  }
  RasterEdit(REDIT_APPLY, nullptr);
  return 1;
}

int CmdJTRACE() {
  return TraceRasterEntities(0, MakeStraightenedLineEntity, MakeArcEntity, MakeCircleEntity);
}

int CmdJVECTOR() {
  return TraceRasterEntities(1, MakeStraightenedLineEntity, MakeArcEntity, MakeCircleEntity);
}
