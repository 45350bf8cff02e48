#include "commands/array_command.h"

#include <cmath>
#include <limits>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/compound_input.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "image/pick_image.h"
#include "platform/host/editor/input.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "rasterize/raster_selection.h"

std::int32_t LastArrayKind = 0;

ArrayDialogParams ArrayDialogValues = {1, 3, 2, 1.0, 1.0, 4, 360.0, 1, 0, 0};

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Every way out without an array: the overlay goes and the selection is put back.
int CancelArray() {
  IsmRemovePickImage();
  RasterEdit(REDIT_CANCEL, nullptr);
  return 0;
}

// The engine's array; a refusal is reported and the selection put back.
int SendArray(std::int32_t code, void* record) {
  IsmRemovePickImage();
  const std::int32_t status = RasterEdit(code, record);
  if (status == 0) return 1;
  ReportEditError(status);
  RasterEdit(REDIT_CANCEL, nullptr);
  return 0;
}

int SelectForArray() {
  return SelectRasterObjects(1, &CurrentImageRecord->selectionState,
                             PromptText(prompt::kSelectionKeywords), 0);
}

geoPoint AskPixelPoint(int prompt, bool& given) {
  double point[2] = {0, 0};
  given = InputPointWithDefault(PromptText(prompt), point) != 0;
  UcsToPixel(point);
  return {point[0], point[1]};
}

// Rows, columns and spacings asked on the command line; 0 when the user gave up or asked for
// a single item.
int AskRectangular(reditRectArray& record) {
  int rows = 1, columns = 1;
  if (InputInteger(RSG_NOZERO | RSG_NONEG, PromptText(prompt::kRowCount), &rows) == 0 ||
      InputInteger(RSG_NOZERO | RSG_NONEG, PromptText(prompt::kColumnCount), &columns) == 0) {
    return 0;
  }
  record.NROWS = rows;
  record.NCOLS = columns;
  if (rows == 1 && columns == 1) {
    PromptLine(PromptText(prompt::kOneItem));
    return 0;
  }
  double x = 0, y = 0;
  if (rows == 1) {
    if (InputDistance(PromptText(prompt::kColumnDistance), nullptr, &x) == 0) return 0;
  } else if (columns == 1) {
    if (InputDistance(PromptText(prompt::kRowDistance), nullptr, &y) == 0) return 0;
  } else if (InputSizeByCorners(PromptText(prompt::kRowDistance), PromptText(prompt::kOtherCorner),
                                PromptText(prompt::kColumnDistance), &y, &x) == 0) {
    return 0;
  }
  record.XTRAN = UcsLengthToPixel(x);
  record.YTRAN = -UcsLengthToPixel(y);
  return 1;
}

// The item count of a fill angle divided into steps; false when it does not fit the record.
bool ItemsOfSteps(double fill, double step, std::int32_t& items) {
  double count = std::trunc(fill / step);
  if (step * count == fill && fill != 360) count += 1;
  if (!(count <= double(std::numeric_limits<std::int32_t>::max()))) return false;
  items = std::int32_t(count);
  return true;
}

// Centre, count, angles and rotation asked on the command line; 0 when the user gave up or
// asked for a single item.
int AskPolar(reditPolarArray& record) {
  bool given = false;
  record.BASE_POINT = AskPixelPoint(prompt::kArrayCentre, given);
  if (!given) return 0;
  int n = 0;
  if (InputInteger(RSG_NOZERO | RSG_NONEG, PromptText(prompt::kItemCount), &n) == 0) return 0;
  double fill = 360;
  if (n == 0) {
    double step = 0;
    if (InputReal(RSG_NOZERO, PromptText(prompt::kFillAngle), &fill) == 0 &&
        InputStatus != kInputEmpty)
      return 0;
    if (InputReal(RSG_NOZERO | RSG_NONEG, PromptText(prompt::kStepAngle), &step) == 0) return 0;
    record.ANGLE = fill < 0 ? -step : step;
    if (!ItemsOfSteps(std::fabs(fill), step, record.NITEMS)) {
      PromptLine(PromptText(prompt::kOneItem));
      return 0;
    }
  } else {
    record.NITEMS = n;
    if (InputReal(0, PromptText(prompt::kFillAngle), &fill) == 0 && InputStatus != kInputEmpty)
      return 0;
    if (fill == 0) {
      if (InputReal(RSG_NOZERO, PromptText(prompt::kSignedStepAngle), &record.ANGLE) == 0) return 0;
    } else if (n == 1) {
      PromptLine(PromptText(prompt::kOneItem));
      return 0;
    } else {
      record.ANGLE = fill == 360 ? 360.0 / n : fill / (n - 1);
    }
  }
  record.ANGLE *= kRadiansPerDegree;
  int rotate = 1;
  if (InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords),
                   PromptText(prompt::kRotateItems), &rotate) == 0) {
    if (InputStatus != kInputEmpty) return 0;
    rotate = 1;
  }
  if (rotate == 0) {
    record.DATA_POINT = AskPixelPoint(prompt::kArrayReferencePoint, given);
    if (!given) return 0;
  }
  record.ROTATE = rotate;
  return 1;
}

// The kind: the keyword typed, or the last kind on Enter; -1 when the user gave up.
std::int32_t AskKind() {
  const std::wstring prompt = FormatPrompt(
      prompt::kArrayKindQuestion,
      {PromptText(LastArrayKind == 0 ? prompt::kRectangularName : prompt::kPolarName)});
  int kind = LastArrayKind;
  if (InputKeyword(ArrayKeywords, PromptText(prompt::kArrayKindKeywords), prompt.c_str(), &kind) ==
      0) {
    return InputStatus == kInputEmpty ? LastArrayKind : -1;
  }
  return kind;
}

int CallArrayDialog(ArrayDialogParams& params) {
  const PromptLookups lookups{PromptText, DialogPromptText};
  const JovColorEntry entry = JovColor28Ordinal(7);
  return entry != nullptr ? entry(nullptr, &params, &lookups) : 0;
}

}  // namespace

int AskArrayDialog(std::uint8_t& rectangular, reditRectArray& rect, reditPolarArray& polar) {
  ArrayDialogParams& params = ArrayDialogValues;
  for (;;) {
    if (CallArrayDialog(params) == 0) {
      PrintSystemError(params.error);
      return 0;
    }
    if (params.pickSpacing != 1) break;
    double width = 0, height = 0;
    if (InputSizeByCorners(PromptText(prompt::kRowDistance), PromptText(prompt::kOtherCorner),
                           PromptText(prompt::kColumnDistance), &width, &height) != 0) {
      params.columnSpacing = width;
      params.rowSpacing = height;
    }
  }
  rectangular = params.rectangular;
  if (rectangular != 0) {
    rect.NCOLS = params.columns;
    rect.NROWS = params.rows;
    rect.XTRAN = UcsLengthToPixel(params.columnSpacing);
    rect.YTRAN = -UcsLengthToPixel(params.rowSpacing);
  } else {
    polar.NITEMS = params.items;
    polar.ANGLE = params.fillAngle;
    polar.ROTATE = params.rotate != 0 ? 1 : 0;
  }
  return 1;
}

int CmdJARRAYWithDialog() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  if (SelectForArray() == 0) return CancelArray();
  std::uint8_t rectangular = 0;
  reditRectArray rect{};
  reditPolarArray polar{};
  if (AskArrayDialog(rectangular, rect, polar) == 0) return CancelArray();
  if (rectangular != 0) return SendArray(REDIT_RECT_ARRAY, &rect);
  bool given = false;
  polar.BASE_POINT = AskPixelPoint(prompt::kArrayCentre, given);
  if (!given) return CancelArray();
  const double fill = polar.ANGLE;
  if (fill != 360 && polar.NITEMS == 1) {
    PromptLine(PromptText(prompt::kOneItem));
    return CancelArray();
  }
  polar.ANGLE = (fill == 360 ? fill / polar.NITEMS : fill / (polar.NITEMS - 1)) * kRadiansPerDegree;
  if (polar.ROTATE == 0) {
    polar.DATA_POINT = AskPixelPoint(prompt::kArrayReferencePoint, given);
    if (!given) return CancelArray();
  }
  return SendArray(REDIT_POLAR_ARRAY, &polar);
}

int CmdJARRAY() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  if (HostVersion > 11 && UseDialogs() != 0) return CmdJARRAYWithDialog();
  if (SelectForArray() == 0) return CancelArray();
  const std::int32_t kind = AskKind();
  if (kind == 0) {
    reditRectArray record{};
    if (AskRectangular(record) == 0) return CancelArray();
    if (SendArray(REDIT_RECT_ARRAY, &record) == 0) return 0;
  } else if (kind == 1) {
    reditPolarArray record{};
    if (AskPolar(record) == 0) return CancelArray();
    if (SendArray(REDIT_POLAR_ARRAY, &record) == 0) return 0;
  } else {
    return CancelArray();
  }
  LastArrayKind = kind;
  return 1;
}
