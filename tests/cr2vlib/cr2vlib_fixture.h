// Shared set-up of the recognition library's tests: a live pooled heap and scratch heap, and an
// error handler that records what was reported (optionally ending the operation the way a run's
// handler does, by throwing).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/scratch_heap.h"

struct ReportedError {
  int level;
  std::string message;
};

// Thrown by the throwing handler, as a run's handler leaves the failing pass.
struct RunEnded {
  std::string message;
};

inline std::vector<ReportedError>& ReportedErrors() {
  static std::vector<ReportedError> errors;
  return errors;
}

inline void RecordError(int level, const char* message, const void*, int) {
  ReportedErrors().push_back({level, message ? message : ""});
}

inline void EndRunOnError(int level, const char* message, const void* dump, int length) {
  RecordError(level, message, dump, length);
  throw RunEnded{message ? message : ""};
}

// Each test gets its own state folder, so the log it writes is its own.
class Cr2vTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cr2vlib-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    stateDir_ = pattern;
    setenv("JOV_STATE_DIR", stateDir_.c_str(), 1);
    ASSERT_EQ(JOV_initOGMMPool(), 1);
    ReportedErrors().clear();
    previous_ = Err_Set_handler(RecordError);
    V_Set_first_object(nullptr);
    V_Set_work_object(nullptr);
    V_End_scan();
  }
  void TearDown() override {
    Err_Set_handler(previous_);
    V_Set_first_object(nullptr);
    V_Set_work_object(nullptr);
    JOV_destroyOGMMPool();
    std::error_code ignored;
    std::filesystem::remove_all(stateDir_, ignored);
    unsetenv("JOV_STATE_DIR");
  }
  const std::string& stateDir() const { return stateDir_; }
  std::string logText() const;

 private:
  RastScratchScope scratch_;
  std::string stateDir_;
  ErrHandler previous_ = nullptr;
};

inline std::string Cr2vTest::logText() const {
  std::FILE* file = std::fopen((stateDir_ + "/kez.err").c_str(), "rb");
  if (!file) return {};
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}
