#include "platform/host/editor/message_box.h"

#include <cwctype>
#include <string>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"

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
  std::wstring offered = L" " + ButtonsOf(style, &closeAnswer) + L" ";
  int answer = closeAnswer;
  if (auto scripted = jovhost::TakeAnswer("msgbox")) {
    std::wstring word = *scripted;
    for (wchar_t& c : word) c = static_cast<wchar_t>(std::towlower(c));
    if (word != L"close") {
      for (const auto& button : kButtons)
        if (word == button.name && offered.find(L" " + word + L" ") != std::wstring::npos)
          answer = button.id;
    }
  }
  jovhost::TranscriptNote(L"\n[message box " + std::wstring(caption != nullptr ? caption : L"") +
                          L"] " + (text != nullptr ? text : L"") + L" -> " + NameOf(answer));
  return answer;
}

HWND GetActiveWindow() { return nullptr; }
