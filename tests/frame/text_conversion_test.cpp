// Narrow and wide texts into fixed buffers, the reports of texts that cannot be converted, and
// the support-file search.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "frame/ansi_text.h"
#include "frame/ansi_text_alloc.h"
#include "frame/error_reporter.h"
#include "frame/prompt_tables.h"
#include "frame/support_file.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_text_conversion_test {

namespace {

TEST(TextConversion, BuffersTakeTheTextWithItsTerminatorOrNothing) {
  wchar_t wide[6];
  EXPECT_EQ(AnsiToWide("caf\xE9\x80", wide, 6), wide);
  EXPECT_STREQ(wide, L"caf\u00E9\u20AC");
  EXPECT_EQ(AnsiToWide("toolong", wide, 6), nullptr) << "7 characters and the terminator";
  EXPECT_EQ(AnsiToWide(nullptr, wide, 6), nullptr);

  char narrow[5] = "xxxx";
  EXPECT_EQ(WideToAnsi(L"\u20ACuro", narrow, 5), narrow);
  EXPECT_STREQ(narrow, "\x80uro");
  EXPECT_EQ(WideToAnsi(L"\u4E2D", narrow, 5), narrow) << "no byte for it: '?'";
  EXPECT_STREQ(narrow, "?");
  EXPECT_EQ(WideToAnsi(L"euros", narrow, 5), nullptr);
  EXPECT_STREQ(narrow, "") << "a failed conversion leaves the buffer empty";
  EXPECT_EQ(WideToAnsi(L"", narrow, 0), nullptr);
}

TEST(TextConversion, BlocksOfTheirOwnSize) {
  EXPECT_EQ(ActiveCodePage(), 1252);
  const std::string longText(3000, 'a');
  const std::unique_ptr<wchar_t[]> wide = AnsiToWideAlloc((longText + "\xE9\x80").c_str());
  ASSERT_TRUE(wide);
  EXPECT_EQ(std::wstring(wide.get()), std::wstring(3000, L'a') + L"\u00E9\u20AC");
  const std::unique_ptr<char[]> narrow = WideToAnsiAlloc(L"\u20ACuro\u4E2D");
  ASSERT_TRUE(narrow);
  EXPECT_STREQ(narrow.get(), "\x80uro?");
  const std::unique_ptr<char[]> empty = WideToAnsiAlloc(L"");
  ASSERT_TRUE(empty);
  EXPECT_STREQ(empty.get(), "");
  EXPECT_FALSE(AnsiToWideAlloc(nullptr));
  EXPECT_FALSE(WideToAnsiAlloc(nullptr));
}

TEST(TextConversion, FailuresAreReportedWithTheSystemError) {
  InstallShippedPrompts();
  TranscriptCapture transcript;
  errno = ERANGE;
  ReportConversionError(L"\u4E2D.tif");
  errno = 0;
  ReportNamedConversionError(L"layer");
  const std::string text = transcript.take();
  EXPECT_NE(text.find(jovhost::WideToUtf8(FormatPrompt(1130, {L"\u4E2D.tif"}))), std::string::npos);
  EXPECT_NE(text.find(std::strerror(ERANGE)), std::string::npos);
  EXPECT_NE(text.find(jovhost::WideToUtf8(FormatPrompt(1131, {L"layer"}))), std::string::npos);
}

TEST(TextConversion, SupportFilesOnTheSearchPath) {
  jovhost::SetSupportPath({JOV_SUPPORT_DIR});
  wchar_t found[1025];
  ASSERT_EQ(zcedFindFile(L"mova.pmt", found, 1025), RTNORM);
  EXPECT_EQ(jovhost::WideToUtf8(found), std::string(JOV_SUPPORT_DIR) + "/mova.pmt");
  EXPECT_NE(zcedFindFile(L"no_such_file.pmt", found, 1025), RTNORM);
  std::string path;
  ASSERT_EQ(jov_FindFile("jovrast.cfg", path), RTNORM);
  EXPECT_EQ(path, std::string(JOV_SUPPORT_DIR) + "/jovrast.cfg");
  jovhost::SetSupportPath({});
}

TEST(TextConversion, ShellStartsAreRecordedNeverRun) {
  TranscriptCapture transcript;
  const std::wstring program =
      jovhost::Utf8ToWide(std::string(JOV_SUPPORT_DIR) + "/jovrast.cfg");
  EXPECT_EQ(ShellOpenFile(program.c_str()), 1);
  EXPECT_EQ(transcript.take(), "\n[start: " + jovhost::WideToUtf8(program) + "]");
  errno = 0;
  EXPECT_EQ(ShellOpenFile(L"/no/such/JovImageDoc.exe"), 0);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ShellOpenFile(nullptr), 0);
  EXPECT_EQ(ShellOpenFile(L""), 0);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(transcript.take(), "") << "a start that fails is not recorded";
}

}  // namespace

}  // namespace frame_text_conversion_test
