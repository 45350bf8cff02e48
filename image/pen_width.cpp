#include "image/pen_width.h"

#include <algorithm>
#include <cmath>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/compound_input.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

double LastPenWidth = 0;
int CurrentMeasuredWidth = 0;

namespace {

constexpr double kWidestPen = 100;  // pixels
constexpr int kMeasureRasterLine = 4;  // the pen keyword that measures a raster line

// Pixels per drawing unit of the current image.
double PixelsPerUnit() { return CurrentImageRecord->resolution / CurrentImageRecord->unitsPerInch; }

}  // namespace

int AskPenWidth(double* width) {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  for (;;) {
    double offered = LastPenWidth != 0 ? LastPenWidth : CurrentImageRecord->lineWidth;
    const std::wstring prompt = FormatPrompt(prompt::kPenWidthOrMeasure, {offered});
    // The image's larger side, in drawing units like the length typed.
    const double limit =
        std::max(CurrentImageRecord->pixelWidth, CurrentImageRecord->pixelHeight) / PixelsPerUnit();
    double length = offered;
    double pixels = 0;
    if (InputLengthOrMeasure(PenKeywords, PromptText(prompt::kPointsMeasureKeywords),
                             prompt.c_str(), true, limit, &length) != 0) {
      pixels = length * PixelsPerUnit();
    } else if (InputStatus == kInputEmpty) {
      pixels = offered * PixelsPerUnit();
    } else if (InputStatus == kMeasureRasterLine) {
      // A measurement the user gave up ends the command rather than drawing with a stale width.
      if (MeasureRasterWidth() == 0) return 0;
      pixels = CurrentMeasuredWidth;
    } else {
      return 0;
    }
    if (pixels <= kWidestPen) {
      *width = pixels;
      return 1;
    }
    PromptLine(PromptText(prompt::kPenWiderThan100Pixels));
  }
}

double RememberPenWidth(double width) {
  LastPenWidth = width / PixelsPerUnit();
  return LastPenWidth;
}

int MeasureRasterWidth() {
  double point[2] = {0, 0};
  if (InputRasterPoint(SelectionModeKeywords, nullptr, PromptText(prompt::kPointOnLineToMeasure),
                       point) == 0) {
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
  }
  UcsToPixel(point);
  reditPoint record{};
  record.SOURCE = {point[0], point[1]};
  record.WIDTH = 0;
  const int status = RasterEdit(REDIT_WIDTH, &record);
  if (status != 0) ReportEditError(status);
  CurrentMeasuredWidth = record.WIDTH;
  if (record.WIDTH == 0 || status == kReditNoImage || status == kReditEngineShutDown) {
    const double lineWidth = CurrentImageRecord->lineWidth;
    CurrentMeasuredWidth = static_cast<int>(lineWidth * PixelsPerUnit());
    // Shown in millimetres whatever the drawing's units.
    PromptLine(FormatPrompt(prompt::kNoRasterWidthFound,
                            {lineWidth / CurrentImageRecord->unitsPerInch * 25.4})
                   .c_str());
  }
  return 1;
}
