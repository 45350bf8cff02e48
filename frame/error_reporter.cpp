#include "frame/error_reporter.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "frame/command_output.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/raster_file_reason.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/redit_answers.h"

namespace {

constexpr std::size_t kSystemTextMax = 1023;

}  // namespace

void PrintSystemError(int error) {
  if (error == 0) return;
  std::string text = std::strerror(error);
  if (text.size() > kSystemTextMax) text.resize(kSystemTextMax);
  zcutPrintf(L"%s\n", jovhost::Utf8ToWide(text).c_str());
}

void PrintLastSystemError() { PrintSystemError(errno); }

void ReportEditError(int code) {
  const int systemError = errno;
  ShowMessage(PromptText(code));
  if (code == kReditFileUnreadable) PrintRasterFileReason();
  if (code == kReditEngineShutDown || code == kReditImageDropped) CurrentImageRecord->errorLock = 1;
  PrintSystemError(systemError);
}

void ReportConversionError(const wchar_t* text) {
  zcutPrintf(L"%s", FormatPrompt(prompt::kCannotConvertText, {text}).c_str());
  PrintLastSystemError();
}

void ReportNamedConversionError(const wchar_t* name) {
  zcutPrintf(L"%s", FormatPrompt(prompt::kCannotConvertName, {name}).c_str());
  PrintLastSystemError();
}
