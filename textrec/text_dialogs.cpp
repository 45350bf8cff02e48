#include "textrec/text_dialogs.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "frame/ansi_text.h"
#include "frame/error_reporter.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "platform/companions/text_verify_dialog.h"
#include "raster/rastedit/redit_answers.h"

namespace {

int CurrentVerificationMode = 0;

// Control keys of the two closed libraries and the dialog prompts that hold their texts.
struct ControlText {
  int key;
  int prompt;
};
constexpr ControlText kControlTexts[] = {
    {102, 37},   {1007, 38},  {1008, 39},  {1009, 40},  {1013, 41},  {1014, 42},  {1015, 43},
    {1016, 44},  {1022, 45},  {1067, 46},  {1068, 47},  {1069, 48},  {1070, 49},  {1071, 50},
    {1, 51},     {2, 52},     {1072, 56},  {1073, 57},  {3001, 58},  {3002, 59},  {3003, 60},
    {3004, 61},  {3005, 62},  {3006, 63},  {3008, 64},  {3007, 65},  {3009, 66},  {3010, 67},
    {3011, 68},  {3012, 69},  {3013, 70},  {3014, 71},  {3015, 72},  {3016, 73},  {3017, 74},
    {3018, 75},  {3019, 76},  {3020, 77},  {3021, 78},  {3022, 60},  {3023, 61},  {3024, 79},
    {3025, 80},  {3026, 81},  {3027, 82},  {3028, 63},  {3029, 65},  {3030, 64},  {3031, 66},
    {3032, 84},  {3033, 83},  {3034, 85},  {3035, 86},  {3036, 87},  {3037, 88},  {3038, 92},
    {3039, 93},  {3040, 91},  {3041, 89},  {3042, 90},  {3043, 94},  {3044, 95},  {3045, 96},
    {3046, 97},  {3047, 98},  {3048, 99},  {3049, 100}, {3050, 101}, {3051, 102}, {3052, 103},
    {3053, 104}, {3054, 105}, {3055, 106}, {3056, 107}, {3057, 108}, {3058, 109}, {3059, 110},
    {3060, 111}, {3061, 112}, {3062, 113}, {3063, 114}, {3064, 115}, {3065, 116}, {3066, 117},
    {3067, 118}, {3068, 178}, {3069, 179}, {3070, 180},
};
static_assert(std::size(kControlTexts) == 88);

// The values the library's display takes for its colours and frame; always the same.
constexpr int kDisplay[9] = {255, 0, 0, 0, 0, 0, 0, 255, 0};

// The dialog edits its text in place: a buffer for the text shown, with room for what the person
// may type (at least 1024 characters, as the dialog's own fields never need more).
constexpr std::size_t kEditChars = 1024;


int ShowDialog(int mode, int kind, std::vector<wchar_t>& text, int capacity, double* value,
               double* orientation, int confidence, TextCanvasDraw context, TextCanvasDraw second,
               int* train, int* keep) {
  int scratch = 0;
  return JovDlg28Ordinal(1)(nullptr, mode, kind, text.data(), capacity, value, orientation,
                            confidence, kDisplay[0], kDisplay[1], kDisplay[2], kDisplay[3],
                            kDisplay[4], kDisplay[5], kDisplay[6], kDisplay[7], kDisplay[8],
                            context, second, &scratch, train, keep, DialogTextLookup);
}

// The narrow text as a wide buffer the dialog can edit: false when memory runs out.
bool EditBuffer(std::string_view narrow, int capacity, std::vector<wchar_t>& buffer) {
  try {
    const std::wstring wide = AnsiToWide(narrow);
    buffer.assign(std::max({kEditChars, wide.size() + 1, static_cast<std::size_t>(capacity)}), 0);
    std::copy(wide.begin(), wide.end(), buffer.begin());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

const wchar_t* DialogTextLookup(int key) {
  for (const ControlText& entry : kControlTexts) {
    if (entry.key == key) return DialogPromptText(entry.prompt);
  }
  return nullptr;
}

void SetVerificationMode(int flag) { CurrentVerificationMode = flag != 0 ? 1 : 0; }

int VerificationMode() { return CurrentVerificationMode; }

int VerifyCharacterCallback(int mode, char* id, int idSize, double* height, double* orientation,
                            int confidence, TextCanvasDraw context, TextCanvasDraw character,
                            int* train) {
  if (id == nullptr || idSize < 1 || height == nullptr || orientation == nullptr ||
      train == nullptr) {
    return 0;
  }
  std::vector<wchar_t> text;
  if (!EditBuffer(std::string_view(id, strnlen(id, static_cast<std::size_t>(idSize))), idSize,
                  text)) {
    ReportEditError(kReditOutOfMemory);
    return 0;
  }
  *height = PixelLengthToUcs(*height);
  int keep = 0;
  const int answer = ShowDialog(mode, CurrentVerificationMode, text, idSize, height, orientation,
                                confidence, context, character, train, &keep);
  *height = UcsLengthToPixel(*height);
  if (keep == 0) {
    // The id holds idSize bytes, padded with zeros; a full id has no terminator.
    std::vector<char> narrow(static_cast<std::size_t>(idSize) + 1);
    if (WideToAnsi(text.data(), narrow.data(), narrow.size()) == nullptr) {
      ReportConversionError(text.data());
      return 0;
    }
    std::memset(id, 0, static_cast<std::size_t>(idSize));
    std::memcpy(id, narrow.data(), std::strlen(narrow.data()));
  }
  return answer;
}

int VerifyWordCallback(const char*, const char*, const char* candidate, char* result,
                       int capacity, double* orientation, int similarity, TextCanvasDraw context,
                       TextCanvasDraw frame, int* train) {
  if (candidate == nullptr || result == nullptr || capacity < 1 || orientation == nullptr ||
      train == nullptr) {
    return 0;
  }
  const std::string_view copy(candidate,
                              strnlen(candidate, static_cast<std::size_t>(capacity) - 1));
  double length = static_cast<double>(copy.size());
  const int mode = *train == 0 ? 2 : 0;
  *train = 0;
  std::vector<wchar_t> text;
  if (!EditBuffer(copy, capacity, text)) {
    ReportEditError(kReditOutOfMemory);
    return 0;
  }
  int keep = 0;
  const int answer = ShowDialog(mode, kVerifyWord, text, capacity, &length, orientation,
                                similarity, context, frame, train, &keep);
  if (answer < 0) {
    copy.copy(result, copy.size());
    result[copy.size()] = 0;
    *train = 0;
    return answer;
  }
  if (WideToAnsi(text.data(), result, static_cast<std::size_t>(capacity)) == nullptr) {
    ReportNamedConversionError(L"TextWord");
    return 0;
  }
  return answer;
}
