/*
 * Plays the Windows open and save file dialogs from answers queued by a script, without showing a
 * window. RunDialog takes an answer, lets the caller's hook react as it would to a real dialog,
 * settles the name and filter type, and copies the result to the caller's buffer. The window
 * handle given to the hook is really a pointer to the DialogSession on RunDialog's stack, which
 * GetParent and SendMessageW use to reach the name box. Such a handle is therefore valid only
 * while the hook is being called.
 */
#include "platform/host/editor/file_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"

namespace {

// One dialog on screen: what its file-name box holds.
struct DialogSession {
  // The caller's structure, not owned; RunDialog writes the chosen filter index and file name back
  // into it.
  OPENFILENAMEW* request;
  std::wstring nameBox;
};

// Reads description and pattern pairs, each string closed by a null and the list by one more:
// "TIFF", "*.TIF", then an empty string gives one pair. A null list gives none. Every description
// needs its pattern, or the walk runs past the closing null.
std::vector<std::pair<std::wstring, std::wstring>> Filters(const wchar_t* list) {
  std::vector<std::pair<std::wstring, std::wstring>> filters;
  while (list != nullptr && *list != 0) {
    std::wstring description = list;
    list += description.size() + 1;
    std::wstring pattern = list;
    list += pattern.size() + 1;
    filters.emplace_back(description, pattern);
  }
  return filters;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The extensions ("tif") that a pattern such as "*.TIF;*.TIFF" lists, lower-cased.
std::vector<std::wstring> PatternExtensions(const std::wstring& pattern) {
  std::vector<std::wstring> extensions;
  std::size_t start = 0;
  // For the last item end is the pattern's size, so start becomes size + 1 and the loop stops.
  // Items such as "*.*" add nothing, which leaves an "all files" type with an empty list.
  while (start <= pattern.size()) {
    std::size_t end = pattern.find(L';', start);
    if (end == std::wstring::npos) end = pattern.size();
    const std::wstring item = pattern.substr(start, end - start);
    if (item.size() > 2 && item.compare(0, 2, L"*.") == 0 && item != L"*.*")
      extensions.push_back(Lower(item.substr(2)));
    start = end + 1;
  }
  return extensions;
}

// The first extension of a pattern as written ("TIF" of "*.TIF;*.TIFF").
std::wstring FirstPatternExtension(const std::wstring& pattern) {
  const std::size_t end = pattern.find(L';');
  // The first two characters are dropped unseen, so the pattern must start with "*.". In
  // "*.TIF;*.TIFF" the semicolon is at 5, and 5 - 2 = 3 characters remain.
  return pattern.substr(2, end == std::wstring::npos ? std::wstring::npos : end - 2);
}

// Sends a WM_NOTIFY to the hook with the session as the sending window. Both the hook pointer and
// the OFN_ENABLEHOOK flag are required; without either, the result is 0.
UINT_PTR Notify(DialogSession& session, int code) {
  OPENFILENAMEW* request = session.request;
  if (request->lpfnHook == nullptr || (request->Flags & OFN_ENABLEHOOK) == 0) return 0;
  OFNOTIFYW notice{{&session, 0, code}, request, nullptr};
  return request->lpfnHook(&session, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

// Windows separators are turned into slashes on a copy for the test only; the name returned to the
// caller keeps its own. A folder also counts as existing.
bool Exists(const std::wstring& path) {
  std::wstring unix = path;
  for (wchar_t& c : unix) if (c == L'\\') c = L'/';
  return access(jovhost::WideToPathBytes(unix).c_str(), F_OK) == 0;
}

int RunDialog(OPENFILENAMEW* request, bool save) {
  const auto filters = Filters(request->lpstrFilter);
  std::wstring title = request->lpstrTitle != nullptr ? request->lpstrTitle : (save ? L"Save As" : L"Open");
  std::wstring offered;
  for (const auto& filter : filters) offered += (offered.empty() ? L"" : L" | ") + filter.first;
  jovhost::TranscriptNote(L"\n[file dialog " + title + L"] " + offered);
  while (true) {
    const std::wstring answer = jovhost::TakeAnswerOrCancel("filedialog");
    // The word is recognised in any case, so a file called just "cancel" cannot be chosen by that
    // answer.
    if (Lower(answer) == L"cancel") {
      jovhost::TranscriptNote(L"\n[file dialog " + title + L"] -> cancel");
      jovhost::NoteInputCancelled();
      return 0;
    }
    std::wstring text = answer;
    unsigned int type = request->nFilterIndex;
    // "type=2 plan" selects the second filter and leaves "plan" as the name. "type=2" alone leaves
    // the text empty, so the name already in the box is used.
    if (text.compare(0, 5, L"type=") == 0) {
      const std::size_t blank = text.find(L' ');
      type = unsigned(std::wcstoul(text.c_str() + 5, nullptr, 10));
      text = blank == std::wstring::npos ? std::wstring() : text.substr(blank + 1);
    }
    // The user picks the type first (the hook may rename what the box holds), then types the name.
    DialogSession session{request, request->lpstrFile != nullptr ? request->lpstrFile : L""};
    if (request->lpfnHook != nullptr && (request->Flags & OFN_ENABLEHOOK) != 0)
      request->lpfnHook(&session, WM_INITDIALOG, 0, 0);
    // Filter numbers start at 1. A number outside the list is ignored, and the hook hears of the
    // type only when it really changes.
    if (type != request->nFilterIndex && type >= 1 && type <= filters.size()) {
      request->nFilterIndex = type;
      Notify(session, CDN_TYPECHANGE);
    }
    if (!text.empty()) session.nameBox = text;
    Notify(session, CDN_FILEOK);
    // The name is read back after CDN_FILEOK because the hook may have changed the box through
    // SendMessageW during that call.
    std::wstring chosen = session.nameBox;
    // Extensions are handled only when saving, and only if the caller gave a default extension.
    // Its text is not used; the extension added comes from the selected filter.
    if (save && request->lpstrDefExt != nullptr && request->nFilterIndex >= 1 &&
        request->nFilterIndex <= filters.size()) {
      const std::size_t dot = chosen.rfind(L'.');
      const std::size_t slash = chosen.find_last_of(L"/\\");
      // A dot before the last separator belongs to a folder: "a.b/plan" has no extension, while
      // "a/plan.TIF" has "tif".
      const std::wstring extension =
          dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)
              ? std::wstring()
              : Lower(chosen.substr(dot + 1));
      const auto lists = [&](unsigned int index) {
        for (const auto& candidate : PatternExtensions(filters[index - 1].second))
          if (candidate == extension) return true;
        return false;
      };
      // With the filter "*.TIF;*.TIFF" the name "plan" becomes "plan.TIF". An "all files" type
      // lists no extension, so the name stays as typed.
      if (extension.empty()) {
        const std::wstring& pattern = filters[request->nFilterIndex - 1].second;
        if (!PatternExtensions(pattern).empty()) chosen += L"." + FirstPatternExtension(pattern);
      } else if (!lists(request->nFilterIndex)) {
        // A name typed with the extension of another type chooses that type.
        for (unsigned int index = 1; index <= filters.size(); ++index) {
          if (!lists(index)) continue;
          request->nFilterIndex = index;
          break;
        }
      }
    }
    // The missing file is reported and the next queued answer is tried. A filter index changed in
    // this round is kept for the next.
    if (!save && (request->Flags & OFN_FILEMUSTEXIST) != 0 && !Exists(chosen)) {
      jovhost::TranscriptNote(L"\n[file dialog " + title + L"] " + chosen + L" does not exist");
      continue;
    }
    jovhost::TranscriptNote(L"\n[file dialog " + title + L"] -> " + chosen + L" (type " +
                            std::to_wstring(request->nFilterIndex) + L")");
    // nMaxFile counts characters including the closing null, so 260 leaves room for 259. A name
    // that does not fit returns 0 and leaves the buffer unchanged.
    if (request->lpstrFile == nullptr || chosen.size() + 1 > request->nMaxFile) return 0;
    std::wmemcpy(request->lpstrFile, chosen.c_str(), chosen.size() + 1);
    return 1;
  }
}

}  // namespace

// A null request returns 0 without taking an answer from the queue.
int GetOpenFileNameW(OPENFILENAMEW* dialog) { return dialog != nullptr && RunDialog(dialog, false); }
int GetSaveFileNameW(OPENFILENAMEW* dialog) { return dialog != nullptr && RunDialog(dialog, true); }

// Hooks usually send dialog messages to the parent of the window they are given. Returning the
// same handle makes that parent the session too.
HWND GetParent(HWND window) { return window; }

LRESULT SendMessageW(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
  auto* session = static_cast<DialogSession*>(window);
  if (session == nullptr) return 0;
  if (message == CDM_GETSPEC) {
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    const std::size_t capacity = wParam;
    // Without a buffer only the needed size is returned, closing null included, so a hook can ask
    // first and allocate afterwards.
    if (buffer == nullptr || capacity == 0) return LRESULT(session->nameBox.size() + 1);
    // One place is kept for the null. With room for 4, "plan" is cut to "pla" and the return value
    // is still 5, which tells the caller that the name was shortened.
    const std::size_t count = std::min(session->nameBox.size(), capacity - 1);
    std::wmemcpy(buffer, session->nameBox.c_str(), count);
    buffer[count] = 0;
    return LRESULT(session->nameBox.size() + 1);
  }
  // Only the file-name box can be set; null text empties it. The change reaches RunDialog because
  // it alters the session itself.
  if (message == CDM_SETCONTROLTEXT && wParam == WPARAM(edt1)) {
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    session->nameBox = text != nullptr ? text : L"";
    return 1;
  }
  return 0;
}
