#include "vectorize/conversion_options.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <numbers>
#include <string>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/compound_input.h"
#include "frame/dcl_dialogs.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "frame/shared_buffers.h"
#include "image/pen_width.h"
#include "platform/host/editor/input.h"
#include "rasterize/pen_width_table.h"
#include "vectorize/vector_run_state.h"

namespace {

constexpr double kLengthMaximum = 10000.0;

// The formatted prompt goes into the shared prompt buffer, cut at its end.
const wchar_t* SharedPrompt(int n, std::initializer_list<PromptArg> args) {
  const std::wstring text = FormatPrompt(n, args);
  std::swprintf(SharedPromptBuffer, kSharedPromptCapacity, L"%ls", text.c_str());
  return SharedPromptBuffer;
}

// A keyword of the table, or Enter (the value stays). 1 with a value, 0 for anything else.
int AskKeyword(const KeywordEntry* table, int listPrompt, int question, int* value) {
  int answer = *value;
  if (InputKeyword(table, PromptText(listPrompt), PromptText(question), &answer) == 1) {
    if (answer < 0) return 0;
    *value = answer;
    return 1;
  }
  return InputStatus == kInputEmpty ? 1 : 0;
}

int AskYesNo(int questionWhenOff, int questionWhenOn, int current, int* value) {
  *value = current;
  return AskKeyword(YesNoKeywords, 134, current != 0 ? questionWhenOn : questionWhenOff, value);
}

double MeasuredDrawingWidth() {
  const ImageRecord& r = *CurrentImageRecord;
  return CurrentMeasuredWidth / r.resolution * r.unitsPerInch;
}

// Collects items into the vertex buffer, stopping at its end.
struct ScratchItems {
  int count = 0;
  void Add(geoPoint first, geoPoint second) {
    if (count + 2 > kSelectionVertexCapacity) return;
    SelectionVertexBuffer[count++] = first;
    SelectionVertexBuffer[count++] = second;
  }
};

int PickReferenceDirections() {
  ScratchItems scratch;
  for (;;) {
    double origin[2] = {0, 0};
    double angle = 0;
    if (PickDirectionLine(origin, &angle) == 0) {
      if (InputStatus == kInputCancelled) return -1;
      break;
    }
    if (InputReal(0, SharedPrompt(prompt::kDirectionAngle, {angle}), &angle) == 0 &&
        InputStatus != kInputEmpty) {
      continue;
    }
    double spacing = 0;
    if (InputGridSpacing(&spacing) == 0 || spacing == 0) continue;
    scratch.Add(geoPoint{origin[0], origin[1]},
                geoPoint{angle * std::numbers::pi / 180.0, spacing});
  }
  AppendDirectionItems(ConversionDirections.directions, &ConversionSettings.referenceCount,
                       SelectionVertexBuffer, scratch.count);
  return 2;
}

int PickGridDirections() {
  ScratchItems scratch;
  double angle = 0;
  for (;;) {
    bool ended = false;
    if (InputRealWithKeywords(0, ConversionKeywordsG, PromptText(prompt::kMeasureKeywordInitGet),
                              SharedPrompt(prompt::kGridAngleOffered, {angle}), &angle) == 0) {
      if (InputStatus == kInputCancelled) return -1;
      if (InputStatus == 4) {
        double origin[2] = {0, 0};
        if (PickDirectionLine(origin, &angle) == 0) continue;
      } else if (InputStatus == kInputEmpty) {
        ended = true;
      } else {
        continue;
      }
    }
    double spacing = 0;
    if (InputGridSpacing(&spacing) == 0) continue;
    if (ended && InputStatus == kInputEmpty) break;
    scratch.Add(geoPoint{-1.0, 0.0}, geoPoint{angle * std::numbers::pi / 180.0, spacing});
  }
  AppendDirectionItems(ConversionDirections.grid, &ConversionDirections.gridCount,
                       SelectionVertexBuffer, scratch.count);
  return 2;
}

int MeasureBox(double* lineWidth) {
  zds_point first = {0, 0, 0};
  zds_point second = {0, 0, 0};
  zcedInitGet(7, nullptr);
  if (zcedGetPoint(nullptr, PromptText(prompt::kFirstCornerMeasure), first) != RTNORM) return -1;
  zcedInitGet(7, nullptr);
  if (zcedGetCorner(first, PromptText(prompt::kOppositeCornerToMeasure), second) != RTNORM)
    return -1;
  *lineWidth = std::fmin(std::fabs(second[0] - first[0]), std::fabs(second[1] - first[1]));
  return 2;
}

}  // namespace

int PickDirectionLine(double origin[2], double* angleDegrees) {
  geoLine line{};
  SetInputStatus(kInputFailed);
  if (InputLineWithKeywords(nullptr, nullptr, PromptText(prompt::kReferenceDirectionFirst),
                            PromptText(prompt::kReferenceDirectionSecond), nullptr, line) == 0) {
    return 0;
  }
  origin[0] = (line.x1 + line.x2) / 2;
  origin[1] = (line.y1 + line.y2) / 2;
  UcsToPixel(origin);
  double angle = std::atan2(line.y2 - line.y1, line.x2 - line.x1) * 180.0 / std::numbers::pi;
  if (angle < 0) angle += 360.0;
  if (angle > 180.0) angle -= 180.0;
  if (angle > 90.0) angle -= 180.0;
  *angleDegrees = angle;
  return 1;
}

int InputGridSpacing(double* spacing) {
  double distance = -1;
  SetInputStatus(kInputFailed);
  if (InputDistance(PromptText(prompt::kSpacing), nullptr, &distance) == 0) return 0;
  if (distance < 0) {
    SetInputStatus(kInputEmpty);
    distance = 0;
  }
  *spacing = UcsLengthToPixel(distance);
  return 1;
}

int RunConversionPick(int action, double* lineWidth) {
  switch (action) {
    case kDialogMeasureBox:
      return MeasureBox(lineWidth);
    case kDialogReferenceDirections:
      return PickReferenceDirections();
    case kDialogMeasureRasterLine:
      if (MeasureRasterWidth() != 0) *lineWidth = MeasuredDrawingWidth();
      return 2;
    case 64:
      return PickGridDirections();
    case kDialogMeasureGapJump: {
      double distance = -1;
      if (InputDistance(PromptText(prompt::kGapToJump), nullptr, &distance) == 1 && distance >= 0) {
        ConversionSettings.gapJump = static_cast<std::int32_t>(UcsLengthToPixel(distance));
        return 1;
      }
      return 2;
    }
    default:
      return 0;
  }
}

int InputSmoothingWidth(double* lineWidth) {
  static constexpr int kQuestions[] = {540, 538, 539, 540, 540};
  std::int32_t& mode = ConversionSettings.widthMode;
  const int question = kQuestions[mode >= 0 && mode <= 4 ? mode : 0];
  double value = *lineWidth;
  if (InputLengthOrMeasure(ConversionKeywordsA, PromptText(prompt::kWidthKeywordsWithAverage),
                           SharedPrompt(question, {*lineWidth}), false, kLengthMaximum,
                           &value) == 1) {
    // Measured and typed widths are drawing units, as the record's line width.
    *lineWidth = value;
    mode = 3;
    return 1;
  }
  switch (InputStatus) {
    case 1:
      if (EditPenWidthTable() == 0) return 0;
      ShowGraphicsScreen();
      mode = 1;
      return 1;
    case 2:
      mode = 2;
      return 1;
    case 4:
      if (MeasureRasterWidth() != 0) *lineWidth = MeasuredDrawingWidth();
      mode = 4;
      return 1;
    case kInputEmpty:
      return 1;
    default:
      return 0;
  }
}

int InputConversionOptions(int mode, double* lineWidth) {
  ConversionSettingsRecord& s = ConversionSettings;
  int value = s.mode;
  if (AskKeyword(ConversionKeywordsD, 651, s.mode == 1 ? 650 : 649, &value) == 0) return 0;
  s.mode = value;

  if (s.mode != 1 && mode != 2) {
    static constexpr int kRectifyQuestions[] = {542, 543, 544};
    value = s.snapMode;
    const int question = kRectifyQuestions[s.snapMode >= 0 && s.snapMode <= 2 ? s.snapMode : 0];
    if (AskKeyword(ConversionKeywordsB, 541, question, &value) == 0) return 0;
    if (value == 2 && RunConversionPick(kDialogReferenceDirections, lineWidth) < 0) return 0;
    s.snapMode = value;
  }

  if (mode == 0) {
    value = s.colorByWidth;
    if (AskKeyword(ConversionKeywordsC, 500, s.colorByWidth == 1 ? 537 : 536, &value) == 0) return 0;
    if (value == 1) {
      if (EditPenWidthTable() == 0) return 0;
      ShowGraphicsScreen();
    }
    s.colorByWidth = value;
  } else if (mode == 1) {
    if (InputSmoothingWidth(lineWidth) == 0) return 0;
  }

  if (mode == 0 && s.mode == 0) {
    DirectionLists& lists = ConversionDirections;
    if (AskYesNo(932, 931, lists.gridSnap, &value) == 0) return 0;
    if (value != lists.gridSnap) {
      if (value == 0) {
        lists.gridCount = 0;
      } else if (RunConversionPick(64, lineWidth) < 0) {
        return 0;
      }
    }
    lists.gridSnap = value;
    if (AskYesNo(934, 933, s.junctionCleanup, &value) == 0) return 0;
    s.junctionCleanup = value;
    if (AskYesNo(936, 935, s.lineStyles, &value) == 0) return 0;
    s.lineStyles = value;
    if (AskYesNo(551, 550, s.linear, &value) == 0) return 0;
    s.linear = value;
    double gap = s.gapJump;
    if (InputLengthOrMeasure(ConversionKeywordsF, PromptText(prompt::kMeasureKeyword),
                             SharedPrompt(prompt::kGapJumpOffered, {s.gapJump}), false,
                             kLengthMaximum, &gap) == 1) {
      s.gapJump = static_cast<std::int32_t>(gap);
    } else if (InputStatus == kInputCancelled) {
      return 0;
    } else if (InputStatus == 4 && RunConversionPick(kDialogMeasureGapJump, lineWidth) < 0) {
      return 0;
    }
  }

  if (s.mode == 1) {
    if (mode != 1) {
      value = s.output;
      if (AskKeyword(ConversionKeywordsE, 939, s.output == 1 ? 938 : 937, &value) == 0) return 0;
      s.output = value;
    }
    for (;;) {
      int shown = 10 - s.smoothingLevel;
      if (InputInteger(4, SharedPrompt(prompt::kSmoothingOffered, {shown}), &shown) == 0) return 0;
      if (shown >= 1 && shown <= 9) {
        s.smoothingLevel = 10 - shown;
        break;
      }
    }
  }

  if (mode != 1) {
    double elevation = s.elevation;
    if (InputReal(0, SharedPrompt(prompt::kElevationOffered, {s.elevation}), &elevation) == 1) {
      s.elevation = elevation;
    } else if (InputStatus != kInputEmpty) {
      return 0;
    }
    if (AskYesNo(553, 552, s.saveRaster, &value) == 0) return 0;
    s.saveRaster = value;
  }
  return 1;
}
