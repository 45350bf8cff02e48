#include "platform/host/editor/command_line.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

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
  std::wstring translated = TranslateFormat(format);
  std::vector<wchar_t> buffer(256);
  // vswprintf answers -1 both for a short buffer and a bad conversion: grow within a bound.
  while (buffer.size() <= (1u << 24)) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vswprintf(buffer.data(), buffer.size(), translated.c_str(), copy);
    va_end(copy);
    if (n >= 0) return std::wstring(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 4);
  }
  return L"<unprintable text>";
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<std::uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
      out += L'\uFFFD';
      ++i;
      continue;
    }
    std::uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    static const std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += L'\uFFFD';
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(c);
    i += extra + 1;
  }
  return out;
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
