#include "platform/host/editor/message_box.h"

#include <cwctype>
#include <string>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"

namespace {
struct ButtonName {
  const wchar_t* name;
  int id;
};
constexpr ButtonName kButtons[] = {{L"ok", IDOK},       {L"cancel", IDCANCEL}, {L"abort", IDABORT},
                                   {L"retry", IDRETRY}, {L"ignore", IDIGNORE}, {L"yes", IDYES},
                                   {L"no", IDNO},       {L"close", 0}};

const wchar_t* NameOf(int id) {
  for (const auto& button : kButtons)
    if (button.id == id) return button.name;
  return L"?";
}

// The buttons a style offers, and the answer of closing the box.
std::wstring ButtonsOf(unsigned int style, int* closeAnswer) {
  switch (style & 0xF) {
    case MB_OKCANCEL:
      *closeAnswer = IDCANCEL;
      return L"ok cancel";
    case MB_ABORTRETRYIGNORE:
      *closeAnswer = IDABORT;
      return L"abort retry ignore";
    case MB_YESNOCANCEL:
      *closeAnswer = IDCANCEL;
      return L"yes no cancel";
    case MB_YESNO:
      *closeAnswer = IDNO;
      return L"yes no";
    case MB_RETRYCANCEL:
      *closeAnswer = IDCANCEL;
      return L"retry cancel";
    default:
      *closeAnswer = IDOK;
      return L"ok";
  }
}
}  // namespace

int MessageBoxW(HWND, const ZCHAR* text, const ZCHAR* caption, unsigned int style) {
  int closeAnswer = IDOK;
  std::wstring buttons = ButtonsOf(style, &closeAnswer);
  std::wstring offered = L" " + buttons + L" ";
  std::wstring shown = std::wstring(caption != nullptr ? caption : L"") + L" (" + buttons + L")";
  std::wstring body = text != nullptr ? text : L"";
  int answer = closeAnswer;
  // A box that asks something must have its answer in the script: taking the default would let
  // an unexpected question pass unseen and shift every later answer of the script.
  std::string unanswered;
  if (auto scripted = jovhost::TakeAnswer("msgbox")) {
    std::wstring word = *scripted;
    for (wchar_t& c : word) c = static_cast<wchar_t>(std::towlower(c));
    bool offeredWord = word == L"close";
    for (const auto& button : kButtons)
      if (word == button.name && offered.find(L" " + word + L" ") != std::wstring::npos) {
        answer = button.id;
        offeredWord = true;
      }
    if (!offeredWord)
      unanswered = "the @msgbox answer \"" + jovhost::WideToUtf8(*scripted) +
                   "\" is not a button of the message box";
  } else if (buttons != L"ok") {
    unanswered = "no @msgbox line answers the message box";
  }
  jovhost::TranscriptNote(L"\n[message box " + shown + L"] " + body + L" -> " + NameOf(answer));
  if (!unanswered.empty())
    jovhost::UnansweredMessageBox(unanswered + " \"" + jovhost::WideToUtf8(shown) + "\": " +
                                  jovhost::WideToUtf8(body));
  return answer;
}

HWND GetActiveWindow() { return nullptr; }
