/*
 * Sends messages of different levels, sizes and dumps to the error log and compares what reaches
 * the log file, standard error and the installed handlers. The fixture fixes the clock and the
 * time zone, so whole log texts can be compared with golden files or literals. The clock, the last
 * code and the open-failure state outlast a single call, so the fixture resets them around each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

#include "raster/cr2vlib/error_log.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/support/temp_file.h"

namespace cr2vlib_error_log_test {

namespace {

std::time_t Epoch() { return 0; }

std::string Golden(const char* name) {
  std::vector<std::uint8_t> bytes = ReadFileBytes(std::string(JOV_TEST_DATA_DIR) + "/cr2vlib/" + name);
  return std::string(bytes.begin(), bytes.end());
}

class ErrorLogTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    setenv("TZ", "UTC", 1);
    // The C library need not notice the changed TZ until this call; without UTC the epoch could
    // print as another hour or day.
    tzset();
    Err_Set_clock(Epoch);
    Err_Clear_last_code();
  }
  void TearDown() override {
    Err_Set_clock(nullptr);
    // A failed open is reported only once, so a test that provokes it must not leave later tests
    // silent.
    Err_Reset_open_failure();
    Cr2vTest::TearDown();
  }
};

TEST_F(ErrorLogTest, LevelsDecideWhatIsWrittenAndWhoIsCalled) {
  const char* source = "cr2vlib\\source\\vrparam";
  // The levels run upward because the last code persists: the 0 expected below level 4 holds only
  // while no higher level has been logged since SetUp cleared it.
  for (int level = 1; level <= 6; ++level) {
    std::string message = "level " + std::to_string(level);
    ReportedErrors().clear();
    Err_Log(source, 100 + level, level, 10 + level, message.c_str(), nullptr, 0);
    SCOPED_TRACE(level);
    EXPECT_EQ(ReportedErrors().size(), level >= 4 ? 1u : 0u);
    EXPECT_EQ(Err_Last_code(), level >= 4 ? 10 + level : 0);
  }
  EXPECT_EQ(ReportedErrors().back().level, 6);
  EXPECT_EQ(ReportedErrors().back().message, "level 6");
  Err_Log(source, 109, 9, 7, "level 9", nullptr, 0);
  Err_Log(source, 110, kErrFatal, 7, nullptr, nullptr, 0);
  Err_Rtn("Error: V_Get_topo_ref(): default case", 58);
  Err_Rtn("V_Get_topo_ref", 70000);
  EXPECT_EQ(Err_Last_code(), kErrCodeInternal);
  EXPECT_EQ(logText(), Golden("levels.err"));
}

TEST_F(ErrorLogTest, DumpsPrintWholeWordsWithoutReadingPastTheBuffer) {
  const int lengths[] = {10, 5000, 5};
  for (int i = 0; i < 3; ++i) {
    int length = lengths[i];
    // An exact-size heap block: a read past it is caught by the address sanitizer.
    std::unique_ptr<unsigned char[]> dump(new unsigned char[length]);
    // The cast keeps the low eight bits, so byte 37 is 260 - 256 = 4.
    for (int b = 0; b < length; ++b) dump[b] = static_cast<unsigned char>(b * 7 + 1);
    std::string message = "dump of " + std::to_string(length) + " bytes";
    Err_Log("cr2vlib\\source\\vrobjgb", 200 + i, kErrWarning, 0, message.c_str(), dump.get(),
            length);
  }
  EXPECT_EQ(logText(), Golden("dumps.err"));
}

TEST_F(ErrorLogTest, LogPastOneMebibyteMovesAside) {
  std::string log = stateDir() + "/kez.err";
  std::string old = stateDir() + "/kez.err.1";
  ASSERT_TRUE(WriteFileBytes(old, {'x'}));
  // One byte under the limit: the first message is still appended and takes the file past it, so
  // the second call moves it over the one-byte old log and starts afresh.
  ASSERT_TRUE(WriteFileBytes(log, std::vector<std::uint8_t>(kErrLogRotateBytes - 1, 'a')));
  Err_Log("f", 1, kErrAdvisory, 0, "still below", nullptr, 0);
  EXPECT_FALSE(std::filesystem::file_size(old) > 1);
  EXPECT_GT(std::filesystem::file_size(log), static_cast<std::uintmax_t>(kErrLogRotateBytes));
  Err_Log("f", 2, kErrAdvisory, 0, "after", nullptr, 0);
  EXPECT_GT(std::filesystem::file_size(old), static_cast<std::uintmax_t>(kErrLogRotateBytes));
  EXPECT_EQ(logText(), "Thu Jan  1 00:00:00 1970 in f, line 2 (advisory level)\n     after\n");
}

TEST_F(ErrorLogTest, UnopenableLogIsReportedOnceAndHandlersStillRun) {
  // A directory under the log's name makes opening it for writing fail.
  ASSERT_EQ(mkdir((stateDir() + "/kez.err").c_str(), 0700), 0);
  testing::internal::CaptureStderr();
  Err_Log("f", 1, kErrWarning, 0, "lost", nullptr, 0);
  Err_Log("f", 2, kErrFatal, 6, "lost too", nullptr, 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "KEZerror: Error log file kez.err cannot be opened.\n");
  ASSERT_EQ(ReportedErrors().size(), 1u);
  EXPECT_EQ(Err_Last_code(), 6);
}

TEST_F(ErrorLogTest, HandlerSlotsAnswerTheirPreviousHandler) {
  EXPECT_EQ(Err_Set_handler(EndRunOnError), RecordError);
  // The handler records the error before it throws, so the message can be read afterwards.
  EXPECT_THROW(Err_Rtn_text("checker"), RunEnded);
  EXPECT_EQ(ReportedErrors().back().message, "checker : Internal Error 57");
  EXPECT_EQ(Err_Set_handler(RecordError), EndRunOnError);
  ErrHandler initial = Err_Set_abort_handler(RecordError);
  EXPECT_NE(initial, nullptr);
  EXPECT_EQ(Err_Set_abort_handler(initial), RecordError);
}

}  // namespace

}  // namespace cr2vlib_error_log_test
