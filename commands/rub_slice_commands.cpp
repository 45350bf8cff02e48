// JRUB erases the pixels that chosen drawing entities cover; JSLICE erases thin slices along
// lines through the image, one line after another.
#include "commands/line_band.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "image/draw_callbacks.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/rasterize_entities.h"

namespace {

// The width of a slice in pixels: a line one pixel wide with a little room, so that the pixels
// the line passes through are taken whole.
constexpr double kSliceWidth = 1.05;

// Selects the band of the line (pixels) as a new cut selection and erases it; the engine's status
// of the selection.
int EraseSlice(const geoLine& line) {
  geoPoint corners[4];
  LineBandPolygon(line, corners, kSliceWidth);
  reditPolygon band{};
  band.POLY.count = 4;
  band.POLY.flags = 1;
  band.POLY.vertices = corners;
  RasterEdit(REDIT_PICK_CUT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  const int status = RasterEdit(REDIT_POLYGON, &band);
  if (status != 0) return status;
  RasterEdit(REDIT_ERASE, nullptr);
  return 0;
}

}  // namespace

int CmdJRUB() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  RasterEdit(REDIT_PICK_CUT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  if (RasterizeEntities(2) != 0) {
    const int status = RasterEdit(REDIT_ERASE, nullptr);
    if (status == 0) return 1;
    ReportEditError(status);
  }
  IsmResetDrawing();
  return 0;
}

int CmdJSLICE() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  for (;;) {
    zcutPrintf(L"\n");
    geoLine line{};
    if (InputLine(PromptText(prompt::kLineFirstPoint), PromptText(prompt::kLineNextPoint), line) == 0) {
      zcutPrintf(L"\n");
      return 1;
    }
    geoBox ends{line.x1, line.y1, line.x2, line.y2};
    UcsBoxToPixel(ends);
    const int status = EraseSlice({ends.xmin, ends.ymin, ends.xmax, ends.ymax});
    if (status != 0) {
      // The slices before stay; the failed one's selection is dropped, so nothing half cut is
      // left out of the image.
      ReportEditError(status);
      IsmResetDrawing();
      return 0;
    }
    zcutPrintf(L"\n\n");
  }
}
