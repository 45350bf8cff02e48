#include "frame/ansi_text_alloc.h"

#include <new>
#include <string>

#include "frame/ansi_text.h"
#include "frame/error_reporter.h"
#include "raster/rastedit/redit_answers.h"

namespace {

template <typename Character>
std::unique_ptr<Character[]> CopyToBlock(const std::basic_string<Character>& text) {
  std::unique_ptr<Character[]> block(new (std::nothrow) Character[text.size() + 1]);
  if (!block) {
    ReportEditError(kReditEngineShutDown);
    return nullptr;
  }
  text.copy(block.get(), text.size());
  block[text.size()] = 0;
  return block;
}

}  // namespace

std::unique_ptr<wchar_t[]> AnsiToWideAlloc(const char* text) {
  if (text == nullptr) return nullptr;
  return CopyToBlock(AnsiToWide(std::string_view(text)));
}

std::unique_ptr<char[]> WideToAnsiAlloc(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  return CopyToBlock(WideToAnsi(std::wstring_view(text)));
}
