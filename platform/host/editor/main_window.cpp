#include "platform/host/editor/main_window.h"

#include <cwchar>
#include <string>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_session.h"

namespace {

constexpr std::uintptr_t kCommandLineText = 1;

// Any distinct address serves: the handle is only ever compared.
char MainWindowTag;

// What has been typed on the command line and not yet ended with Enter.
std::wstring& PendingLine() {
  static std::wstring line;
  return line;
}

bool IsEnter(const std::wstring& text) { return text == L" " || text == L"\n" || text == L"\r"; }

}  // namespace

HWND zcedGetMainWindow() { return &MainWindowTag; }

LRESULT SendMainWindowMessage(HWND window, unsigned int message, WPARAM, LPARAM lParam) {
  if (window != zcedGetMainWindow() || message != WM_COPYDATA || lParam == 0) return 0;
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (data->dwData != kCommandLineText || data->lpData == nullptr ||
      data->cbData < sizeof(wchar_t) || data->cbData % sizeof(wchar_t) != 0)
    return 0;
  // The text must end within the bytes given.
  const auto* text = static_cast<const wchar_t*>(data->lpData);
  const std::size_t capacity = data->cbData / sizeof(wchar_t);
  const std::size_t length = wcsnlen(text, capacity);
  if (length == capacity) return 0;
  const std::wstring typed(text, length);
  if (!IsEnter(typed)) {
    PendingLine() += typed;
    return 1;
  }
  std::wstring line;
  line.swap(PendingLine());
  jovhost::TranscriptNote(L"\n[typed: " + line + L"]");
  jovhost::TypeAhead(line);
  return 1;
}
