#include "platform/host/editor/command_line.h"
#include "platform/numbers/classic_numbers.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace jovhost {
namespace {

class StdoutSink : public TranscriptSink {
 public:
  void write(const std::string& utf8) override {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
  }
};

StdoutSink& DefaultSink() {
  static StdoutSink sink;
  return sink;
}

TranscriptSink* currentSink = nullptr;
bool lineOpen = false;    // an echoed answer waits for its line end
bool atLineStart = true;  // the last character written ended a line
unsigned long writeCount = 0;

TranscriptSink& Sink() { return currentSink != nullptr ? *currentSink : DefaultSink(); }

// Rewrites one conversion of the host's wide-format convention into the C library's.
std::wstring TranslateFormat(const ZCHAR* format) {
  std::wstring out;
  for (const ZCHAR* p = format; *p != 0; ++p) {
    out += *p;
    if (*p != L'%') continue;
    ++p;
    if (*p == 0) break;
    if (*p == L'%') {
      out += L'%';
      continue;
    }
    while (*p != 0 && std::wcschr(L"-+ #0123456789.*", *p) != nullptr) out += *p++;
    if (*p == 0) break;
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
      out += L"ll";
      p += 3;
    } else if (p[0] == L'h' && (p[1] == L's' || p[1] == L'c' || p[1] == L'S' || p[1] == L'C')) {
      out += static_cast<wchar_t>(std::towlower(p[1]));
      ++p;
      continue;
    } else if (*p == L'S' || *p == L'C') {
      out += static_cast<wchar_t>(std::towlower(*p));
      continue;
    } else if (*p == L's' || *p == L'c') {
      out += L'l';
      out += *p;
      continue;
    }
    while (*p != 0 && std::wcschr(L"hlLqjzt", *p) != nullptr) out += *p++;
    if (*p == 0) break;
    out += *p;
  }
  return out;
}

}  // namespace

std::wstring FormatWide(const ZCHAR* format, va_list args) {
  if (format == nullptr) return {};
  const std::wstring translated = TranslateFormat(format);
  // A memory stream takes exactly what the text needs: vswprintf into a buffer answers -1 both
  // for a buffer too short and for a text it cannot convert, so a buffer grown on guesses grew
  // without end for the second.
  // Printing leaves errno as it found it: a caller prints its message, then the system's reason.
  const int callerErrno = errno;
  wchar_t* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_wmemstream(&text, &size);
  if (stream == nullptr) return L"<unprintable text>";
  int written = 0;
  {
    const ClassicNumbers classic;
    va_list copy;
    va_copy(copy, args);
    written = std::vfwprintf(stream, translated.c_str(), copy);
    va_end(copy);
  }
  std::fclose(stream);
  std::wstring result = written >= 0 ? std::wstring(text, size) : std::wstring(L"<unprintable text>");
  std::free(text);
  errno = callerErrno;
  return result;
}

void SetTranscriptSink(TranscriptSink* sink) {
  currentSink = sink;
  lineOpen = false;
  atLineStart = true;
}

void TranscriptWrite(const std::wstring& text) {
  if (text.empty()) return;
  if (lineOpen && text[0] != L'\n') Sink().write("\n");
  lineOpen = false;
  Sink().write(WideToUtf8(text));
  atLineStart = text.back() == L'\n';
  ++writeCount;
}

void TranscriptNote(const std::wstring& text) {
  TranscriptWrite(text);
  lineOpen = true;
}

void TranscriptEcho(const std::wstring& text) {
  Sink().write(WideToUtf8(text));
  lineOpen = true;
  atLineStart = false;
}

unsigned long TranscriptWriteCount() { return writeCount; }

void TranscriptFinish() {
  if (!atLineStart) Sink().write("\n");
  lineOpen = false;
  atLineStart = true;
}

}  // namespace jovhost

int zcutPrintf(const ZCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = jovhost::FormatWide(format, args);
  va_end(args);
  jovhost::TranscriptWrite(text);
  return RTNORM;
}

int zcedPrompt(const ZCHAR* text) {
  if (text != nullptr) jovhost::TranscriptWrite(text);
  return RTNORM;
}

int zcedGraphScr() { return RTNORM; }
int zcedTextPage() { return RTNORM; }
int zcedRedraw(const zds_name, int) { return RTNORM; }
int zcedGrDraw(const zds_point, const zds_point, int, int) { return RTNORM; }

int zcedHelp(const ZCHAR* file, const ZCHAR* topic, int) {
  zcutPrintf(L"\n[help: %s%s%s]\n", file != nullptr ? file : L"", topic != nullptr ? L" " : L"",
             topic != nullptr ? topic : L"");
  return RTNORM;
}
