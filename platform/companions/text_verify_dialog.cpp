#include "platform/companions/text_verify_dialog.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_replacement.h"
#include "platform/host/database/utf8_text.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/numbers/classic_numbers.h"

namespace {

// Keys of the controls whose texts the transcript shows.
constexpr int kTitleKey = 102;
constexpr int kTextKey = 1007;
constexpr int kHeightKey = 1008;
constexpr int kOrientationKey = 1009;
constexpr int kConfidenceKey = 1013;
constexpr int kTrainKey = 1014;
constexpr int kSimilarityKey = 1022;

// Showings scripted further ahead than this are refused as a mistake in the script.
constexpr long kFarthestShowing = 1000000;

struct ScriptedAnswer {
  int result = 1;  // 1 accept, -1 ignore, 0 cancel
  bool keep = false;
  std::optional<std::wstring> text;
  std::optional<double> height;
  std::optional<double> orientation;
  std::optional<int> train;
};

long Showings = 0;
std::map<long, ScriptedAnswer> Scripted;
std::string CanvasFolder;  // empty: canvases are not written

std::wstring Number(double value) {
  std::wostringstream out;
  out << value;
  return out.str();
}

bool ParseWord(const std::wstring& word, ScriptedAnswer& answer) {
  if (word == L"accept") return true;
  if (word == L"ignore") return answer.result = -1, true;
  if (word == L"cancel") return answer.result = 0, true;
  if (word == L"keep") return answer.keep = true, true;
  const std::size_t equals = word.find(L'=');
  if (equals == std::wstring::npos) return false;
  const std::wstring name = word.substr(0, equals);
  const std::wstring value = word.substr(equals + 1);
  double number = 0;
  if (name == L"text") {
    answer.text = value;
    return true;
  }
  if (name == L"height") {
    if (!ReadNumber(value, number) || number <= 0) return false;
    answer.height = number;
    return true;
  }
  if (name == L"orientation") {
    // The recognition truncates the orientation to whole degrees: ten turns either way is
    // already more than a person types.
    if (!ReadNumber(value, number) || std::fabs(number) > 3600) return false;
    answer.orientation = number;
    return true;
  }
  if (name == L"train" && (value == L"0" || value == L"1")) {
    answer.train = value == L"1" ? 1 : 0;
    return true;
  }
  return false;
}

bool VerifierDirective(const std::vector<std::wstring>& arguments, std::string& error) {
  static const char* const kUsage =
      "@verifier N WORD... (accept, ignore, cancel, keep, text=TEXT, height=H, "
      "orientation=DEGREES, train=0|1) or @verifier canvases DIR|off";
  if (!jovhost::CheckArgumentCount(arguments, 2, 64, kUsage, error)) return false;
  if (arguments[0] == L"canvases") {
    if (arguments.size() != 2 || arguments[1].empty()) {
      error = std::string("usage: ") + kUsage;
      return false;
    }
    CanvasFolder = arguments[1] == L"off" ? std::string() : WideToPathBytes(arguments[1]);
    return true;
  }
  double ahead = 0;
  if (!ReadNumber(arguments[0], ahead) || ahead < 1 || ahead > kFarthestShowing ||
      ahead != std::floor(ahead)) {
    error = "@verifier: the showing must be a whole number from 1 to 1000000";
    return false;
  }
  ScriptedAnswer answer;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (!ParseWord(arguments[i], answer)) {
      error = "@verifier: cannot use \"" + WideToUtf8(arguments[i]) + "\"; usage: " + kUsage;
      return false;
    }
  }
  const long showing = Showings + static_cast<long>(ahead);
  if (!Scripted.emplace(showing, answer).second) {
    error = "@verifier: that showing has an answer already";
    return false;
  }
  return true;
}

[[maybe_unused]] const bool kRegistered =
    (jovhost::RegisterScriptDirective("verifier", {VerifierDirective, false,
                                                   "@verifier N WORD... | @verifier canvases DIR|off "
                                                   "(answers of the text verification dialog)"}),
     true);

// ---- Canvases ----

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // 255 white, 0 black, row by row
};
Canvas* Drawing = nullptr;

void DrawRun(int first, int last, int row) {
  if (Drawing == nullptr || row < 0 || row >= Drawing->height) return;
  if (first < 0) first = 0;
  if (last >= Drawing->width) last = Drawing->width - 1;
  for (int x = first; x <= last; ++x)
    Drawing->pixels[static_cast<std::size_t>(row) * Drawing->width + x] = 0;
}

// Replaces the file by the one rule of every save, so that a failed write leaves nothing half
// written under the name.
bool WritePgm(const std::string& path, const Canvas& canvas) {
  const std::string header = "P5\n" + std::to_string(canvas.width) + " " + std::to_string(canvas.height) + "\n255\n";
  std::string error;
  return ReplaceFileWithBytes(path, header + std::string(canvas.pixels.begin(), canvas.pixels.end()), "", error);
}

void WriteCanvas(VerifyCanvasDraw draw, int side, const char* name) {
  if (draw == nullptr) return;
  Canvas canvas;
  canvas.width = canvas.height = side;
  canvas.pixels.assign(static_cast<std::size_t>(side) * side, 255);
  Drawing = &canvas;
  draw(side, side, DrawRun);
  Drawing = nullptr;
  const std::string path =
      CanvasFolder + "/verify-" + std::to_string(Showings) + "-" + name + ".pgm";
  if (!WritePgm(path, canvas))
    jovhost::TranscriptNote(L"\n  cannot write " + Utf8ToWide(path));
}

// ---- The dialog ----

std::wstring Label(VerifyControlText controlText, int key, const wchar_t* fallback) {
  const wchar_t* text = controlText != nullptr ? controlText(key) : nullptr;
  return text != nullptr && text[0] != 0 ? text : fallback;
}

const wchar_t* KindWord(int kind) {
  switch (kind) {
    case kVerifyRecognisedCharacter: return L"character";
    case kVerifyTrainedCharacter: return L"training character";
    case kVerifyWord: return L"word";
    default: return L"unknown";
  }
}

std::wstring Shown(int mode, int kind, const wchar_t* text, const double* height,
                   const double* orientation, int confidence, const int* train,
                   VerifyControlText controlText) {
  std::wstring note = L"\n[" + Label(controlText, kTitleKey, L"verify") + L"] " + KindWord(kind) +
                      L" " + std::to_wstring(Showings) + L" (mode " + std::to_wstring(mode) +
                      L"): " +
                      Label(controlText, kTextKey, L"Text:") + L" \"" + text + L"\"";
  if (kind != kVerifyWord)
    note += L" " + Label(controlText, kHeightKey, L"Height:") + L" " + Number(*height);
  note += L" " + Label(controlText, kOrientationKey, L"Orientation:") + L" " + Number(*orientation);
  note += L" " +
          (kind == kVerifyWord ? Label(controlText, kSimilarityKey, L"Similarity:")
                               : Label(controlText, kConfidenceKey, L"Confidence:")) +
          L" " + std::to_wstring(confidence);
  note += L" " + Label(controlText, kTrainKey, L"Train") + L" " + std::to_wstring(*train);
  return note;
}

int Verify(void*, int mode, int kind, wchar_t* text, int capacity, double* height, double* orientation,
           int confidence, int, int, int, int, int, int, int, int, int, VerifyCanvasDraw context,
           VerifyCanvasDraw character, int*, int* train, int* keep,
           VerifyControlText controlText) {
  if (text == nullptr || capacity < 1 || height == nullptr || orientation == nullptr ||
      train == nullptr || keep == nullptr) {
    return 0;
  }
  ++Showings;
  jovhost::TranscriptNote(Shown(mode, kind, text, height, orientation, confidence, train, controlText));
  if (!CanvasFolder.empty()) {
    WriteCanvas(context, kVerifyContextCanvas, "context");
    WriteCanvas(character, kVerifyCharacterCanvas, "character");
  }
  ScriptedAnswer answer;
  if (auto found = Scripted.find(Showings); found != Scripted.end()) {
    answer = found->second;
    Scripted.erase(found);
  } else if (jovhost::LenientScript()) {
    // A lenient script keeps what the dialog shows, as its message boxes take their default.
    jovhost::TranscriptNote(L"\n  -> accept (no @verifier answer, lenient)");
  } else {
    // Accepting unasked would take whatever the dialog shows, an empty text for a character
    // that matched nothing among it: the character would vanish from the result unseen.
    jovhost::TranscriptNote(L"\n  -> cancel (no @verifier answer)");
    jovhost::UnansweredMessageBox("no @verifier line answers showing " + std::to_string(Showings));
    return 0;
  }
  std::wstring taken;
  if (answer.text) {
    // The edit box takes no more than its capacity.
    const std::size_t room = static_cast<std::size_t>(capacity) - 1;
    const std::wstring typed = answer.text->substr(0, room);
    std::wmemcpy(text, typed.c_str(), typed.size() + 1);
    taken += L"text \"" + typed + L"\" ";
  }
  if (answer.height) {
    *height = *answer.height;
    taken += L"height " + Number(*height) + L" ";
  }
  if (answer.orientation) {
    *orientation = *answer.orientation;
    taken += L"orientation " + Number(*orientation) + L" ";
  }
  if (answer.train) {
    *train = *answer.train;
    taken += L"train " + std::to_wstring(*train) + L" ";
  }
  if (answer.keep) {
    *keep = 1;
    taken += L"keep ";
  }
  taken += answer.result > 0 ? L"accept" : answer.result < 0 ? L"ignore" : L"cancel";
  jovhost::TranscriptNote(L"\n  -> " + taken);
  return answer.result;
}

}  // namespace

JovDlg28Verify JovDlg28Ordinal(int ordinal) { return ordinal == 1 ? Verify : nullptr; }
