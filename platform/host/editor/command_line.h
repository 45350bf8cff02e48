// The command line: everything the host and its modules print goes into the transcript, which
// the headless host writes to standard output as UTF-8.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/host/database/resbuf.h"
#include "platform/host/database/utf8_text.h"

// Prints a formatted text. Formats follow the host's wide-text convention: %s and %c take wide
// text, %hs / %S and %hc / %C narrow text; everything else as in printf. Answers RTNORM.
int zcutPrintf(const ZCHAR* format, ...);
// Prints a text as it stands. Answers RTNORM.
int zcedPrompt(const ZCHAR* text);

// Cosmetic screen calls of a graphical host; headless they change nothing and answer RTNORM.
int zcedGraphScr();
int zcedTextPage();
int zcedRedraw(const zds_name entity, int mode);
int zcedGrDraw(const zds_point from, const zds_point to, int colour, int highlight);
// Opens a help file: recorded on the command line as "[help: FILE TOPIC]", never shown.
int zcedHelp(const ZCHAR* file, const ZCHAR* topic, int command);

namespace jovhost {
// Formats with the host's wide-text convention (see zcutPrintf) into a string of any length.
std::wstring FormatWide(const ZCHAR* format, va_list args);
using ::Utf8ToWide;
using ::WideToUtf8;
using ::WideToPathBytes;

// Where the transcript goes. The default sink writes to standard output.
class TranscriptSink {
 public:
  virtual ~TranscriptSink() = default;
  virtual void write(const std::string& utf8) = 0;
};
void SetTranscriptSink(TranscriptSink* sink);
// Writes to the transcript. An echoed answer leaves the line open; the next text that does not
// start a new line itself starts one first, so answers and prompts read as they were typed.
void TranscriptWrite(const std::wstring& text);
// Writes a line of the host's own (it starts with a line end and leaves the line open, so the
// next text starts a new line whether or not it begins with one).
void TranscriptNote(const std::wstring& text);
// Echoes typed input after its prompt (the line stays open, see TranscriptWrite).
void TranscriptEcho(const std::wstring& text);
// How many pieces have been written so far (a prompt that sees others written after it asks
// again before its answer is echoed).
unsigned long TranscriptWriteCount();
// Ends an open line; called before the host exits.
void TranscriptFinish();
}  // namespace jovhost
