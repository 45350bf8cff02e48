#include "vectorize/convert_raster.h"

#include <cstdint>
#include <numbers>

#include "frame/command_output.h"
#include "frame/dcl_dialogs.h"
#include "frame/dialog_mode.h"
#include "frame/entity_makers.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/shared_buffers.h"
#include "image/draw_callbacks.h"
#include "image/pick_image.h"
#include "platform/host/editor/progress_meter.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_selection.h"
#include "vectorize/conversion_options.h"
#include "vectorize/vector_collector.h"
#include "vectorize/vector_entity_writer.h"
#include "vectorize/vector_run_state.h"

namespace {

constexpr int kExceptionResult = 22;

int CleanUp() {
  IsmRemovePickImage();
  ShowGraphicsScreen();
  IsmResetDrawing();
  return 0;
}

// The settings from the dialog (with its pick actions) or from the command line; 1 when given.
int AskSettings(int mode, double* lineWidth) {
  if (HostVersion > 11 && (DialogModeFlags() & 1) != 0) {
    int again = 0;
    for (;;) {
      const int result = RunRasterConvertDialog(mode, lineWidth, again);
      if (result == 0) return 0;
      const int picked = RunConversionPick(result, lineWidth);
      if (picked < 0) return 0;
      if (picked == 0) return 1;
      again = picked;
    }
  }
  return InputConversionOptions(mode, lineWidth);
}

ReditEntityCallback RunWriter(int mode) {
  return mode == 1 ? CollectVectorPrimitive : WriteVectorEntity;
}

std::int32_t RunErase(int mode) {
  return mode == 1 ? 1 : (ConversionSettings.saveRaster != 0 ? 0 : 1);
}

// The engine call, with an exception out of it counted as a failure of its own.
std::int32_t RunEngine(std::int32_t code, void* record) {
  try {
    return RasterEdit(code, record);
  } catch (...) {
    return kExceptionResult;
  }
}

void StartMeter() {
  IsmRemovePickImage();
  zcedSetStatusBarProgressMeter(PromptText(prompt::kConversionMeter), 0, 100);
}

std::int32_t RunMapConversion(int mode) {
  const ImageRecord& record = *CurrentImageRecord;
  double widths[kPenTableSize];
  for (int i = 0; i < kPenTableSize; ++i) widths[i] = record.penTable[i].width;
  reditContour contour{};
  contour.LINE_WIDTH_MAX = 0.16;
  contour.WIDTH_TABLE = widths;
  contour.SMOOTHING = ConversionSettings.smoothingLevel;
  contour.TEXT_OPTION = 0.0;
  contour.COMPOSE_SEGMENTS = 1;
  contour.LAYER_FILL = 1;
  contour.TEXT_STRING = 1;
  contour.FUNCTION = RunWriter(mode);
  contour.ERASE = RunErase(mode);
  contour.UNITS = 'I';
  StartMeter();
  if (mode == 2) {
    reditEdge edge{3, &contour};
    return RunEngine(REDIT_EDGE, &edge);
  }
  return RunEngine(REDIT_CONTOUR, &contour);
}

// The rectify list in the vertex buffer: grid items first, then the directions of the snap mode
// (edge conversions take grid items only).
int BuildRectifyList(int mode) {
  int count = 0;
  auto add = [&count](geoPoint item) {
    if (count < kSelectionVertexCapacity) SelectionVertexBuffer[count++] = item;
  };
  const DirectionLists& lists = ConversionDirections;
  if (lists.gridSnap == 1) {
    for (int i = 0; i < lists.gridCount; ++i) add(lists.grid[i]);
  }
  if (mode != 2) {
    if (ConversionSettings.snapMode == 0) {
      add({0, 0});
      add({0, 0});
      add({0, 0});
      add({std::numbers::pi / 2, 0});
    } else if (ConversionSettings.snapMode == 2) {
      for (int i = 0; i < ConversionSettings.referenceCount; ++i) add(lists.directions[i]);
    }
  }
  return count;
}

std::int32_t RunCadConversion(int mode) {
  const ConversionSettingsRecord& s = ConversionSettings;
  const bool edges = mode == 2;
  reditConvert convert{};
  convert.ORTHO_TOLERANCE = edges ? 0.0 : 10.0;
  convert.GRID_TOLERANCE = edges ? 0.0 : 10.0;
  convert.ORTHO_USE_WIDTH = 0;
  convert.GRID_USE_WIDTH = 0;
  convert.COMPOSED_SEGMENTS = 1;
  convert.FUNCTION = RunWriter(mode);
  convert.ERASE = RunErase(mode);
  convert.RECTIFY_INFO.count = BuildRectifyList(mode);
  convert.RECTIFY_INFO.flags = 0;
  convert.RECTIFY_INFO.vertices = SelectionVertexBuffer;
  if (mode == 0) {
    convert.PROMOTE_ALIGNMENTS = s.linear;
    convert.POST_PASS = s.junctionCleanup;
    convert.PROMOTE_OPTION = s.lineStyles;
    convert.SNAP_OPTION = ConversionDirections.gridSnap;
    convert.PROMOTE_LIMIT = s.linear != 0 ? static_cast<std::int32_t>((s.gapJump + 3.0) * 1.25) : 0;
  } else {
    convert.PROMOTE_ALIGNMENTS = 0;
    convert.POST_PASS = 1;
    convert.PROMOTE_OPTION = 0;
    convert.SNAP_OPTION = 0;
    convert.PROMOTE_LIMIT = 0;
  }
  StartMeter();
  if (edges) {
    reditEdge edge{2, &convert};
    return RunEngine(REDIT_EDGE, &edge);
  }
  return RunEngine(REDIT_CONVERT, &convert);
}

}  // namespace

int ConvertRasterToVectors(int mode) {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  ApplyConfiguredGapJump();
  if (VectorRun.smoothRunCount == 10) VectorRun.smoothRunCount = 1;
  VectorRun.entityLayerName = nullptr;
  VectorRun.smoothMode = mode == 1 ? 1 : 0;
  VectorRun.edgeMode = mode == 2 ? 1 : 0;
  VectorRun.replayAborted = 0;

  ImageRecord& record = *CurrentImageRecord;
  // The line width stays in drawing units whatever the drawing's units.
  double lineWidth = record.lineWidth;

  if (SelectRasterObjects(1, &record.selectionState, PromptText(prompt::kSelectionKeywords), 0) ==
      0) {
    return CleanUp();
  }
  if (AskSettings(mode, &lineWidth) == 0) return CleanUp();
  record.lineWidth = lineWidth;
  if (mode == 1) ++VectorRun.smoothRunCount;
  PromptLine(PromptText(prompt::kConverting));
  PromptLine(L"");

  const std::int32_t result =
      ConversionSettings.mode == 1 ? RunMapConversion(mode) : RunCadConversion(mode);
  zcedRestoreStatusBar();
  RunZoomCommand();
  if (result == kReditDone) return 1;
  // A selection with nothing to convert (a white window, or ink the run keeps as pixels) is no
  // failure: the image stays as it was and the user is told, as a search that finds nothing is.
  if (result == kReditNothingRecognised) {
    PromptLine(PromptText(prompt::kNothingConverted));
    return 1;
  }
  ReportEditError(result);
  return CleanUp();
}
