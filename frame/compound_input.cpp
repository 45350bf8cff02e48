#include "frame/compound_input.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <numbers>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/input_status.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "platform/numbers/classic_numbers.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

void NewLine() { zcedPrompt(L"\n"); }

// A prompt text filled with its values, kept in InputTextBuffer.
const wchar_t* ValuePrompt(int number, std::initializer_list<PromptArg> values) {
  CopyToInputText(FormatPrompt(number, values).c_str());
  return InputTextBuffer;
}

int AskPoint(int flags, const wchar_t* prompt, const double* base, double point[2],
             HostPointInput input = zcedGetPoint) {
  NewLine();
  zcedInitGet(flags, nullptr);
  const zds_point from = {base != nullptr ? base[0] : 0, base != nullptr ? base[1] : 0, 0};
  zds_point result = {0, 0, 0};
  const int answer = input(base != nullptr ? from : nullptr, prompt, result);
  if (answer == RTNORM) {
    point[0] = result[0];
    point[1] = result[1];
  }
  return answer;
}

int AskAngle(int flags, const wchar_t* keywords, const wchar_t* prompt, const double* base,
             double* angle) {
  NewLine();
  zcedInitGet(flags, keywords);
  const zds_point from = {base != nullptr ? base[0] : 0, base != nullptr ? base[1] : 0, 0};
  return zcedGetAngle(base != nullptr ? from : nullptr, prompt, angle);
}

bool SharesAxis(const double a[2], const double b[2]) { return a[0] == b[0] || a[1] == b[1]; }

// The reference mode of the scale input: true with both factors, false to ask the pair again.
bool ScaleByReference(const double base[2], double* xFactor, double* yFactor) {
  double reference[2] = {0, 0};
  if (AskPoint(7, PromptText(prompt::kReferenceCorner), base, reference, zcedGetCorner) != RTNORM)
    return false;
  if (SharesAxis(reference, base)) {
    ShowNotice(PromptText(prompt::kFactorsOrBoxInvalid));
    return false;
  }
  DrawRubberRectangle(base, reference, -1, 0);
  double corner[2] = {0, 0};
  const int answer = AskPoint(7, PromptText(prompt::kNewCorner), base, corner, zcedGetCorner);
  DrawRubberRectangle(base, reference, -1, 0);
  if (answer != RTNORM) return false;
  if (SharesAxis(corner, base)) {
    ShowNotice(PromptText(prompt::kFactorsOrBoxInvalid));
    return false;
  }
  *xFactor = std::fabs(corner[0] - base[0]) / std::fabs(reference[0] - base[0]);
  *yFactor = std::fabs(corner[1] - base[1]) / std::fabs(reference[1] - base[1]);
  return true;
}

}  // namespace

int InputPointAndAngle(double* angle, double point[2]) {
  double at[2] = {0, 0};
  if (AskPoint(7, PromptText(prompt::kMirrorLinePoint), nullptr, at) != RTNORM) return 0;
  double value = *angle;
  const int answer = AskAngle(4, nullptr, PromptText(prompt::kMirrorLineAngle), at, &value);
  if (answer != RTNORM && answer != RTNONE) return 0;
  *angle = value;
  point[0] = at[0];
  point[1] = at[1];
  return 1;
}

int InputPointAndRotation(double* rotation, double point[2], bool withReference) {
  double at[2] = {0, 0};
  if (AskPoint(7, PromptText(prompt::kBasePoint), nullptr, at) != RTNORM) return 0;
  double value = *rotation;
  const wchar_t* keywords = withReference ? PromptText(prompt::kReferenceKeyword) : nullptr;
  switch (AskAngle(4, keywords,
                   ValuePrompt(prompt::kRotationAngle, {*rotation * kDegreesPerRadian}), at,
                   &value)) {
    case RTNORM:
    case RTNONE:
      break;
    case RTKWORD: {
      double reference = *rotation;
      const int answer = AskAngle(
          4, nullptr, ValuePrompt(prompt::kReferenceAngle, {*rotation * kDegreesPerRadian}),
          nullptr, &reference);
      if (answer != RTNORM && answer != RTNONE) return 0;
      double next = 0;
      if (AskAngle(5, nullptr, PromptText(prompt::kNewAngle), at, &next) != RTNORM) return 0;
      value = next - reference;
      if (reference > next) value += 2 * std::numbers::pi;
      break;
    }
    default:
      return 0;
  }
  *rotation = value;
  point[0] = at[0];
  point[1] = at[1];
  return 1;
}

int InputBasePointAndScale(double base[2], double* xFactor, double* yFactor) {
  double at[2] = {0, 0};
  for (;;) {
    const int answer = AskPoint(7, PromptText(prompt::kBasePoint), nullptr, at);
    if (answer == RTNORM) break;
    if (answer == RTCAN) return 0;
  }
  double x = *xFactor;
  double y = *yFactor;
  for (bool done = false; !done;) {
    NewLine();
    // Other input lets one typed factor through, which scales both axes alike.
    zcedInitGet(6 | 128, PromptText(prompt::kReferenceInitGet));
    zds_point pair = {0, 0, 0};
    switch (zcedGetPoint(nullptr, ValuePrompt(prompt::kScaleFactorsOrReference, {x, y}), pair)) {
      case RTNONE:
        done = true;
        break;
      case RTNORM:
        if (pair[0] > 0 && pair[1] > 0) {
          x = pair[0];
          y = pair[1];
          done = true;
        } else {
          ShowNotice(PromptText(prompt::kFactorsOrBoxInvalid));
        }
        break;
      case RTKWORD: {
        if (zcedGetInput(InputTextBuffer, kInputTextCapacity) != RTNORM) return 0;
        if (std::wcscmp(InputTextBuffer, PromptText(prompt::kReferenceInitGet)) == 0) {
          done = ScaleByReference(at, &x, &y);
          break;
        }
        double factor = 0;
        if (ReadNumber(InputTextBuffer, factor) && factor > 0) {
          x = factor;
          y = factor;
          done = true;
        } else {
          ShowNotice(PromptText(prompt::kFactorsOrBoxInvalid));
        }
        break;
      }
      default:
        return 0;
    }
  }
  base[0] = at[0];
  base[1] = at[1];
  *xFactor = x;
  *yFactor = y;
  return 1;
}

int DrawRubberRectangle(const double a[2], const double b[2], int colour, int highlight) {
  const double corners[5][2] = {{a[0], a[1]}, {b[0], a[1]}, {b[0], b[1]}, {a[0], b[1]}, {a[0], a[1]}};
  for (int side = 0; side < 4; ++side) {
    const zds_point from = {corners[side][0], corners[side][1], 0};
    const zds_point to = {corners[side + 1][0], corners[side + 1][1], 0};
    const int answer = zcedGrDraw(from, to, colour, highlight);
    if (answer != RTNORM) return answer;
  }
  return RTNORM;
}

int InputLengthOrMeasure(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                         bool largerSide, double maximum, double* length) {
  for (;;) {
    NewLine();
    zcedInitGet(6, keywords);
    double value = 0;
    switch (zcedGetReal(prompt, &value)) {
      case RTCAN:
        SetInputStatus(kInputCancelled);
        return 0;
      case RTNONE:
        SetInputStatus(kInputEmpty);
        return 0;
      case RTKWORD: {
        if (zcedGetInput(InputTextBuffer, kInputTextCapacity) != RTNORM || table == nullptr) {
          SetInputStatus(kInputFailed);
          return 0;
        }
        const int code = KeywordValueNoCase(table, InputTextBuffer);
        if (code != 0) {
          SetInputStatus(code);
          return 0;
        }
        double first[2] = {0, 0};
        double second[2] = {0, 0};
        if (AskPoint(7, PromptText(prompt::kFirstCornerMeasure), nullptr, first) != RTNORM)
          return 0;
        if (AskPoint(7, PromptText(prompt::kOppositeCornerToMeasure), first, second,
                     zcedGetCorner) != RTNORM)
          return 0;
        const double width = std::fabs(second[0] - first[0]);
        const double height = std::fabs(second[1] - first[1]);
        value = largerSide ? std::fmax(width, height) : std::fmin(width, height);
        SetInputStatus(0);
        break;
      }
      case RTNORM:
        SetInputStatus(3);
        break;
      default:
        return 0;
    }
    if (value <= maximum) {
      *length = value;
      return 1;
    }
    ShowMessage(PromptText(prompt::kValueTooLarge));
  }
}

int InputSizeByCorners(const wchar_t* firstPrompt, const wchar_t* cornerPrompt,
                       const wchar_t* heightPrompt, double* width, double* height) {
  zcedInitGet(RSG_OTHER, nullptr);
  zds_point first = {0, 0, 0};
  switch (zcedGetPoint(nullptr, firstPrompt, first)) {
    case RTCAN:
      SetInputStatus(kInputCancelled);
      return 0;
    case RTNONE:
      SetInputStatus(kInputEmpty);
      return 0;
    case RTKWORD: {
      if (zcedGetInput(InputTextBuffer, kInputTextCapacity) != RTNORM) {
        SetInputStatus(kInputFailed);
        return 0;
      }
      const double typed = ReadDecimal(InputTextBuffer);
      if (typed == 0) return 0;
      *width = typed;
      return InputReal(RSG_NOZERO, heightPrompt, height);
    }
    case RTNORM: {
      const double base[2] = {first[0], first[1]};
      double corner[2] = {0, 0};
      int keyword = 0;
      if (!InputFromBasePoint(RSG_NONULL, cornerPrompt, zcedGetCorner, false, &keyword, base,
                              corner) ||
          keyword != 0) {
        return 0;
      }
      *width = corner[0] - base[0];
      *height = corner[1] - base[1];
      return 1;
    }
    default:
      return 0;
  }
}

int InputSkewAngle(double* angle) {
  double first[2] = {0, 0};
  double second[2] = {0, 0};
  if (AskPoint(RSG_NONULL, PromptText(prompt::kLineFirst), nullptr, first) != RTNORM) return 0;
  if (AskPoint(RSG_NONULL, PromptText(prompt::kLineSecond), first, second) != RTNORM) return 0;
  const zds_point a = {first[0], first[1], 0};
  const zds_point b = {second[0], second[1], 0};
  double direction = std::fmin(zcutAngle(a, b), zcutAngle(b, a));
  if (direction >= std::numbers::pi / 2) direction -= std::numbers::pi / 2;
  if (direction > std::numbers::pi / 4) direction -= std::numbers::pi / 2;
  *angle = direction;
  return 1;
}

int InputTextPlacement(double* rotation, double* height, double point[2]) {
  double at[2] = {0, 0};
  if (AskPoint(RSG_NONULL | RSG_NOZERO, PromptText(prompt::kTextStart), nullptr, at) != RTNORM)
    return 0;
  NewLine();
  zcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
  const zds_point from = {at[0], at[1], 0};
  double value = *height;
  int answer = zcedGetDist(from, ValuePrompt(prompt::kTextHeight, {*height}), &value);
  if (answer != RTNORM && answer != RTNONE) return 0;
  *height = value;
  value = *rotation;
  answer = AskAngle(0, nullptr, ValuePrompt(prompt::kTextRotation, {*rotation * kDegreesPerRadian}),
                    at, &value);
  if (answer != RTNORM && answer != RTNONE) return 0;
  *rotation = value;
  point[0] = at[0];
  point[1] = at[1];
  return 1;
}
