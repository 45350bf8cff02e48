// The handlers of the conversion and tracing commands.
#include "frame/entity_makers.h"
#include "frame/error_reporter.h"
#include "image/activation_steps.h"
#include "image/image_change_entities.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/undo_inquiry.h"
#include "vectorize/convert_raster.h"
#include "vectorize/trace_raster.h"
#include "vectorize/vector_collector.h"
#include "vectorize/vector_run_state.h"

namespace {

// A smoothing that could not complete keeps nothing it drew and gives the converted pixels back.
// What the replay drew lies in the engine's selection picture, which a cancel would leave behind:
// it is applied first, so that the undo takes back the drawings with the erase.
void TakeBackSmoothing() {
  RasterEdit(REDIT_APPLY, nullptr);
  RasterEdit(REDIT_UNDO, nullptr);
  IsmRefreshAndRedraw();
}

// A conversion whose entities an undo of its pixels takes back with them. A primitive the drawing
// refused (each refusal is reported as it comes) kept its pixels; the command fails only when the
// drawing took nothing of what the run found. A conversion the engine stopped part-way is tied to
// its undo all the same: the pixels it took out and the entities it wrote go together.
int ConvertRemembered(int mode) {
  ResetVectorCounters();
  BeginImageChangeEntities(ImageChangeKind::kConversion);
  const int converted = ConvertRasterToVectors(mode);
  EndImageChangeEntities();
  return converted != 0 && ConversionWritten() ? 1 : 0;
}

int Smooth() {
  ResetVectorCounters();
  const ReditUndoMark before = ReditCurrentUndoMark();
  const int converted = ConvertRasterToVectors(1);
  if (converted == 0 || VectorRun.replayAborted != 0) {
    ReplayCollectedVectors(0);
    if (converted != 0) {
      TakeBackSmoothing();
      ReportEditError(kReditOutOfMemory);
    } else if (ReditUndoRecorded() && !(ReditCurrentUndoMark() == before)) {
      // A run the engine stopped part-way (it said why) took out the pixels of what it had found,
      // which are not drawn back.
      TakeBackSmoothing();
    }
    return 0;
  }
  ReplayCollectedVectors(1);
  if (VectorRun.replayAborted != 0) {
    TakeBackSmoothing();
    ReportEditError(VectorRun.replayFailure);
    return 0;
  }
  RasterEdit(REDIT_APPLY, nullptr);
  return 1;
}

}  // namespace

int CmdJCONVRT() { return ConvertRemembered(0); }

int CmdJECONVRT() { return ConvertRemembered(2); }

int CmdJSMOOTH() {
  BeginImageChangeEntities(ImageChangeKind::kConversion);
  const int smoothed = Smooth();
  EndImageChangeEntities();
  return smoothed;
}

int CmdJTRACE() {
  return TraceRasterEntities(0, MakeStraightenedLineEntity, MakeArcEntity, MakeCircleEntity);
}

int CmdJVECTOR() {
  return TraceRasterEntities(1, MakeStraightenedLineEntity, MakeArcEntity, MakeCircleEntity);
}
