/*
 * Turns a start request into a transcript note: the request is checked first, then the file's
 * existence, and only then is the note written and success filled in.
 */
#include "platform/host/editor/shell_execute.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/host/editor/command_line.h"

int ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW) || info->lpFile == nullptr ||
      info->lpFile[0] == 0) {
    errno = EINVAL;
    return 0;
  }
  struct stat status {};
  // Whatever made stat fail, the caller sees ENOENT.
  if (stat(jovhost::WideToPathBytes(info->lpFile).c_str(), &status) != 0) {
    errno = ENOENT;
    return 0;
  }
  std::wstring shown = info->lpFile;
  if (info->lpParameters != nullptr && info->lpParameters[0] != 0)
    shown += L" " + std::wstring(info->lpParameters);
  jovhost::TranscriptNote(L"\n[start: " + shown + L"]");
  // The value the shell gives for a successful start.
  info->hInstApp = reinterpret_cast<void*>(static_cast<std::uintptr_t>(42));
  return 1;
}
