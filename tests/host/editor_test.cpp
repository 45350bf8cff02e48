#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/registry_file_input.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/message_box.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "tests/host/transcript_capture.h"
#include "tests/support/fuzz_corpus.h"

namespace host_editor_test {

namespace {

// Turns a variadic call into the va_list that FormatWide takes. The result is an owned string, so
// it stays valid after va_end.
std::wstring Format(const ZCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = jovhost::FormatWide(format, args);
  va_end(args);
  return text;
}

TEST(HostCommandLine, WideFormatsTakeWideAndNarrowText) {
  // The letter picks the argument's width: %s and %c read wide text, %hs, %S and %C narrow. A
  // mismatched pair would read the argument as the wrong type.
  EXPECT_EQ(Format(L"%s|%hs|%S|%c|%C", L"wide", "narrow", "also", L'w', 'n'),
            L"wide|narrow|also|w|n");
  EXPECT_EQ(Format(L"%5.2f|%-3d|%I64d|%%|%x", 3.14159, 7, 1234567890123LL, 255),
            L" 3.14|7  |1234567890123|%|ff");
  std::wstring longText(5000, L'x');
  // 5,000 letters and the two angle brackets: the result is not cut at a fixed buffer size.
  EXPECT_EQ(Format(L"<%s>", longText.c_str()).size(), 5002u);
}

// Text beyond ASCII, in a narrow argument (a system message naming a file) as in a wide one,
// prints as it is in any locale (the tests run in the C locale), however long the message.
TEST(HostCommandLine, WideFormatsPrintEveryLetter) {
  // The narrow literal is split before "e/" because a hex escape takes every hex digit that
  // follows, so \x9F would swallow the e.
  EXPECT_EQ(Format(L"%hs|%s|%.1f", "Gr\xC3\xB6\xC3\x9F" "e/\xD0\xA7 \xE5\x9B\xB3\xF0\x9F\x93\x90", L"\u00e4\U0001F4D0", 0.5),
            L"Gr\u00f6\u00dfe/\u0427 \u56f3\U0001F4D0|\u00e4\U0001F4D0|0.5");
  const std::string longText(1 << 20, 'x');
  EXPECT_EQ(Format(L"%hs\u00e4", longText.c_str()).size(), longText.size() + 1);
}

TEST(HostCommandLine, Utf8BothWays) {
  std::wstring text = L"Zeichen \u00e4\u20ac\U0001F600";
  EXPECT_EQ(jovhost::Utf8ToWide(jovhost::WideToUtf8(text)), text);
  // A byte outside valid UTF-8 stands for itself: as text it is U+FFFD, as a file name the byte.
  struct Case {
    const char* bytes;
    // An invalid byte b is held as the single unit 0xDC00 + b, so 0xE4 becomes 0xDCE4.
    // WideToPathBytes undoes this, which lets a file name survive the round trip unchanged.
    std::wstring wide;
  } cases[] = {
      {"a\xC3", L"a\xDCC3"},                    // cut short
      {"\xC0\xAF", L"\xDCC0\xDCAF"},             // overlong
      {"\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},  // a surrogate
      {"Gr\xE4n.dxf", L"Gr\xDCE4n.dxf"},         // Latin-1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jovhost::Utf8ToWide(c.bytes), c.wide) << c.bytes;
    EXPECT_EQ(WideToPathBytes(jovhost::Utf8ToWide(c.bytes)), c.bytes);
  }
  // As text the held byte is lost: EF BF BD is U+FFFD in UTF-8, whichever byte stood there.
  EXPECT_EQ(jovhost::WideToUtf8(L"Gr\xDCE4n"), "Gr\xEF\xBF\xBDn");
}

TEST(HostCommandLine, AnswersAndHostLinesStartTheirOwnLines) {
  TranscriptCapture transcript;
  zcedPrompt(L"\nPoint: ");
  jovhost::TranscriptEcho(L"1,2");
  zcutPrintf(L"text without a line end");
  jovhost::TranscriptNote(L"\n= note");
  zcutPrintf(L"more");
  jovhost::TranscriptFinish();
  // The echo ends the prompt's line, the note's own leading break adds no blank line after the
  // open text, and the finish closes the last line.
  EXPECT_EQ(transcript.text, "\nPoint: 1,2\ntext without a line end\n= note\nmore\n");
}

TEST(HostSysVars, TypesReadOnlyAndUnknownNames) {
  resbuf value{};
  ASSERT_EQ(zcedGetVar(L"vernum", &value), RTNORM);
  ASSERT_EQ(value.restype, RTSTR);
  EXPECT_EQ(std::wstring(value.resval.rstring).substr(0, 2), L"25");
  // The caller owns a returned string and releases it with free.
  std::free(value.resval.rstring);
  EXPECT_EQ(zcedGetVar(L"NOSUCHVAR", &value), RTERROR);

  resbuf set{nullptr, RTSHORT, {}};
  set.resval.rint = 0;
  EXPECT_EQ(zcedSetVar(L"CMDDIA", &set), RTNORM);
  EXPECT_EQ(zcedSetVar(L"DWGNAME", &set), RTERROR);    // read-only
  EXPECT_EQ(zcedSetVar(L"TEXTSTYLE", &set), RTERROR);  // wrong type
  // Still the 0 set above: the two refused calls left it alone.
  ASSERT_EQ(zcedGetVar(L"CMDDIA", &value), RTNORM);
  EXPECT_EQ(value.restype, RTSHORT);
  EXPECT_EQ(value.resval.rint, 0);

  std::string error;
  // 40000 exceeds 32767, the largest value of a 16-bit short.
  EXPECT_FALSE(jovhost::SetSysVarFromText(L"CMDDIA", L"40000", error));
  EXPECT_FALSE(jovhost::SetSysVarFromText(L"EXTMAX", L"1,2", error));  // read-only
  EXPECT_FALSE(jovhost::SetSysVarFromText(L"LASTPOINT", L"1", error));
  // Setting from text creates an unknown name and takes the type from the text: 2.5 makes a real.
  EXPECT_TRUE(jovhost::SetSysVarFromText(L"TESTNEWVAR", L"2.5", error));
  ASSERT_EQ(zcedGetVar(L"TESTNEWVAR", &value), RTNORM);
  EXPECT_EQ(value.restype, RTREAL);
  EXPECT_EQ(value.resval.rreal, 2.5);
  // Drops the 0 set above, so CMDDIA reads its default 1 again.
  jovhost::ResetSysVars();
  EXPECT_EQ(jovhost::SysVarAsText(L"CMDDIA"), L"1");
}

TEST(HostFileSearch, SearchPathInOrderOnly) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("jovhost_search_" + std::to_string(::getpid()));
  fs::create_directories(root / "one");
  fs::create_directories(root / "two");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // search.
  std::ofstream(root / "two" / "mova.pmt") << "x";
  std::ofstream(root / "one" / "jovrast.cfg") << "x";
  std::ofstream(root / "two" / "jovrast.cfg") << "x";
  jovhost::SetSupportPath({(root / "one").string(), (root / "two").string()});
  ZCHAR found[1024];
  ASSERT_EQ(zcedFindFile(L"jovrast.cfg", found, 1024), RTNORM);
  EXPECT_EQ(jovhost::WideToUtf8(found), (root / "one" / "jovrast.cfg").string());
  ASSERT_EQ(zcedFindFile(L"mova.pmt", found, 1024), RTNORM);
  EXPECT_EQ(zcedFindFile(L"mova.pmt", found, 8), RTERROR);  // the path does not fit
  EXPECT_EQ(zcedFindFile(L"missing.dcl", found, 1024), RTERROR);
  std::wstring absolute = jovhost::Utf8ToWide((root / "two" / "mova.pmt").string());
  EXPECT_EQ(zcedFindFile(absolute.c_str(), found, 1024), RTNORM);
  jovhost::SetSupportPath({});
  EXPECT_EQ(zcedFindFile(L"mova.pmt", found, 1024), RTERROR);
  fs::remove_all(root);
}

TEST(HostMessageBox, ScriptedAnswersAndClosedBoxes) {
  TranscriptCapture transcript;
  jovhost::ScriptError failure;
  jovhost::TakeScriptFailure(failure);  // what earlier tests left
  struct Case {
    const wchar_t* queued;
    unsigned int style;
    int answer;
  } cases[] = {
      {nullptr, MB_OK, IDOK},
      {nullptr, MB_OKCANCEL, IDCANCEL},
      {nullptr, MB_YESNO, IDNO},
      {nullptr, MB_YESNOCANCEL, IDCANCEL},
      {L"yes", MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
      {L"No", MB_YESNO, IDNO},
      {L"yes", MB_OKCANCEL, IDCANCEL},  // not offered: closed
      {L"close", MB_YESNOCANCEL, IDCANCEL},
      {L"retry", MB_RETRYCANCEL, IDRETRY},
  };
  for (const Case& c : cases) {
    if (c.queued != nullptr) jovhost::QueueAnswer("msgbox", c.queued);
    EXPECT_EQ(MessageBoxW(GetActiveWindow(), L"Text", L"Caption", c.style), c.answer)
        << (c.queued ? jovhost::WideToUtf8(c.queued) : "none") << " " << c.style;
  }
  // Even the "yes" that the OK/Cancel box did not offer was used up, so it cannot answer a later
  // box.
  EXPECT_TRUE(jovhost::PendingAnswers().empty());
  EXPECT_NE(transcript.text.find("[message box Caption (retry cancel)] Text -> retry"), std::string::npos);
  // A box that asks and finds no answer (or one that is not its button) fails the script with
  // its text; the first such box is the one reported. A box with OK alone asks nothing.
  ASSERT_TRUE(jovhost::TakeScriptFailure(failure));
  // The second case is the first to fail, since the OK box before it asks nothing.
  EXPECT_EQ(failure.message, "no @msgbox line answers the message box \"Caption (ok cancel)\": Text");
  EXPECT_FALSE(jovhost::TakeScriptFailure(failure));
}

TEST(HostRegistry, FuzzCorpusReplays) {
  namespace fs = std::filesystem;
  const fs::path state = fs::temp_directory_path() / ("jov-registry-" + std::to_string(getpid()));
  fs::create_directories(state);
  const char* previous = std::getenv("JOV_STATE_DIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string kept = previous != nullptr ? previous : "";
  setenv("JOV_STATE_DIR", state.c_str(), 1);
  ReplayFuzzCorpus("registry_file", ReadRegistryFileInput);
  // An unset variable is removed again rather than left empty, which getenv would tell apart.
  if (previous != nullptr) setenv("JOV_STATE_DIR", kept.c_str(), 1);
  else unsetenv("JOV_STATE_DIR");
  fs::remove_all(state);
}

}  // namespace

}  // namespace host_editor_test
