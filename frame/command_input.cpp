#include "frame/command_input.h"

#include "frame/input_status.h"
#include "frame/main_prompts.h"
#include "frame/prompt_format.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"

namespace {

void NewLine() { zcedPrompt(L"\n"); }

// After a keyword answer: its text into InputTextBuffer and the table's value as the status (102
// when the text cannot be fetched or there is no table to read it with).
void RecordKeywordStatus(const KeywordEntry* table) {
  if (zcedGetInput(InputTextBuffer, kInputTextCapacity) != RTNORM || table == nullptr) {
    SetInputStatus(kInputFailed);
    return;
  }
  SetInputStatus(KeywordValueNoCase(table, InputTextBuffer));
}

// Records the status of an answer that gave no value; answers 0.
int RecordNoValue(int answer, const KeywordEntry* table) {
  if (answer == RTNONE) SetInputStatus(kInputEmpty);
  if (answer == RTCAN) SetInputStatus(kInputCancelled);
  if (answer == RTKWORD) RecordKeywordStatus(table);
  return 0;
}

// The format filled with the point; a format that does not take two numbers is shown as it is.
const wchar_t* PointPrompt(const wchar_t* format, const double point[2]) {
  std::optional<std::wstring> text = FormatPromptText(format, {point[0], point[1]});
  CopyToInputText(text ? text->c_str() : format);
  return InputTextBuffer;
}

int AskPoint(const wchar_t* format, double point[2]) {
  NewLine();
  const wchar_t* prompt = PointPrompt(format, point);
  zds_point result = {0, 0, 0};
  zcedInitGet(0, nullptr);
  const int answer = zcedGetPoint(nullptr, prompt, result);
  if (answer == RTNORM) {
    point[0] = result[0];
    point[1] = result[1];
  }
  return answer;
}

}  // namespace

int InputPointWithKeywords(const KeywordEntry* table, const wchar_t* keywords,
                           const wchar_t* prompt, double point[2]) {
  NewLine();
  zcedInitGet(0, keywords);
  zds_point result = {0, 0, 0};
  const int answer = zcedGetPoint(nullptr, prompt, result);
  if (answer != RTNORM) return RecordNoValue(answer, table);
  point[0] = result[0];
  point[1] = result[1];
  return 1;
}

int InputRasterPoint(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                     double point[2]) {
  return InputPointWithKeywords(table, keywords, prompt, point);
}

int InputKeyword(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                 int* value) {
  NewLine();
  zcedInitGet(0, keywords);
  const int answer = zcedGetKword(prompt, InputTextBuffer, kInputTextCapacity);
  if (answer == RTNONE || answer == RTCAN) return RecordNoValue(answer, table);
  if (answer != RTNORM || table == nullptr) return 0;
  *value = KeywordValueNoCase(table, InputTextBuffer);
  SetInputStatus(*value);
  return 1;
}

int InputRealWithKeywords(int flags, const KeywordEntry* table, const wchar_t* keywords,
                          const wchar_t* prompt, double* value) {
  NewLine();
  zcedInitGet(flags, keywords);
  double result = 0;
  const int answer = zcedGetReal(prompt, &result);
  if (answer != RTNORM) return RecordNoValue(answer, table);
  *value = result;
  return 1;
}

int InputReal(int flags, const wchar_t* prompt, double* value) {
  return InputRealWithKeywords(flags, nullptr, nullptr, prompt, value);
}

int InputPoint(const wchar_t* prompt, double point[3]) {
  NewLine();
  zcedInitGet(0, nullptr);
  zds_point result = {0, 0, 0};
  const int answer = zcedGetPoint(nullptr, prompt, result);
  if (answer == RTNONE) return 1;
  if (answer != RTNORM) return 0;
  for (int i = 0; i < 3; ++i) point[i] = result[i];
  return 1;
}

int InputPointWithDefault(const wchar_t* format, double point[2]) {
  const int answer = AskPoint(format, point);
  return answer == RTNORM || answer == RTNONE ? 1 : 0;
}

int InputPointOrEnter(const wchar_t* format, double point[2]) {
  const int answer = AskPoint(format, point);
  if (answer == RTNONE) return RTNONE;
  return answer == RTNORM ? 1 : 0;
}

int InputPointRequired(const wchar_t* format, double point[2]) {
  return AskPoint(format, point) == RTNORM ? 1 : 0;
}

int InputBasePoint(double point[2]) {
  NewLine();
  zcedInitGet(RSG_NONULL, nullptr);
  zds_point result = {0, 0, 0};
  if (zcedGetPoint(nullptr, PromptText(prompt::kBasePointDisplacement), result) != RTNORM) return 0;
  point[0] = result[0];
  point[1] = result[1];
  return 1;
}

int InputSecondPoint(const double base[2], double point[2]) {
  NewLine();
  zcedInitGet(0, nullptr);
  const zds_point from = {base[0], base[1], 0};
  zds_point result = {0, 0, 0};
  if (zcedGetPoint(from, PromptText(prompt::kSecondPointDisplacement), result) != RTNORM) return 0;
  point[0] = result[0];
  point[1] = result[1];
  return 1;
}

int InputDisplacement(double base[2], double second[2]) {
  double first[2] = {0, 0};
  if (!InputBasePoint(first)) return 0;
  NewLine();
  zcedInitGet(0, nullptr);
  const zds_point from = {first[0], first[1], 0};
  zds_point result = {0, 0, 0};
  const int answer = zcedGetPoint(from, PromptText(prompt::kSecondPointDisplacement), result);
  if (answer == RTNONE) {
    second[0] = first[0];
    second[1] = first[1];
    base[0] = 0;
    base[1] = 0;
    return 1;
  }
  if (answer != RTNORM) return 0;
  base[0] = first[0];
  base[1] = first[1];
  second[0] = result[0];
  second[1] = result[1];
  return 1;
}

int InputFromBasePoint(int flags, const wchar_t* prompt, HostPointInput input, bool undoKeyword,
                       int* keywordFlag, const double base[2], double point[2]) {
  NewLine();
  zcedInitGet(flags, undoKeyword ? PromptText(prompt::kUndoKeyword) : nullptr);
  const zds_point from = {base[0], base[1], 0};
  zds_point result = {0, 0, 0};
  const int answer = input(from, prompt, result);
  switch (answer) {
    case RTNORM:
      point[0] = result[0];
      point[1] = result[1];
      *keywordFlag = 0;
      return 1;
    case RTNONE:
      SetInputStatus(kInputEmpty);
      return 0;
    case RTCAN:
      // Escape ends the command here as at any other prompt: a loop that asks shapes must not
      // read the script's next lines as points.
      SetInputStatus(kInputCancelled);
      return 0;
    case RTKWORD:
      if (zcedGetInput(InputTextBuffer, kInputTextCapacity) != RTNORM) {
        SetInputStatus(kInputFailed);
        return 0;
      }
      *keywordFlag = 1;
      return 1;
    default:
      return 0;
  }
}

int InputDistance(const wchar_t* prompt, const double* base, double* distance) {
  NewLine();
  zcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
  const zds_point from = {base != nullptr ? base[0] : 0, base != nullptr ? base[1] : 0, 0};
  double result = 0;
  const int answer = zcedGetDist(base != nullptr ? from : nullptr, prompt, &result);
  if (answer == RTNONE) return 1;
  if (answer != RTNORM) return 0;
  *distance = result;
  return 1;
}

int InputDistanceOrKeyword(const wchar_t* prompt, const double* base, double* distance,
                           const wchar_t* keywords) {
  NewLine();
  zcedInitGet(RSG_NOZERO | RSG_NONEG, keywords);
  const zds_point from = {base != nullptr ? base[0] : 0, base != nullptr ? base[1] : 0, 0};
  double result = 0;
  switch (zcedGetDist(base != nullptr ? from : nullptr, prompt, &result)) {
    case RTNORM:
      *distance = result;
      return 1;
    case RTNONE:
      return *distance == -1 ? RTKWORD : 1;
    case RTKWORD:
      *distance = -1;
      return RTKWORD;
    default:
      return 0;
  }
}

int InputInteger(int flags, const wchar_t* prompt, int* value) {
  NewLine();
  zcedInitGet(flags, nullptr);
  int result = 0;
  const int answer = zcedGetInt(prompt, &result);
  if (answer == RTNONE) return 1;
  if (answer != RTNORM) return 0;
  *value = result;
  return 1;
}

int InputString(int flags, const wchar_t* prompt, wchar_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  NewLine();
  zcedInitGet(flags, nullptr);
  const int answer = zcedGetString(0, prompt, buffer, static_cast<std::size_t>(size));
  return answer == RTNORM || answer == RTNONE ? 1 : 0;
}

int PauseForInput(const wchar_t* prompt) {
  wchar_t text[133];
  const int answer = zcedGetString(0, prompt, text, 133);
  return answer == RTNORM || answer == RTNONE ? 1 : 0;
}
