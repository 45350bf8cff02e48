#include "raster/rio/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace rio_status_test {

namespace {

TEST(RioStatus, EveryCodeHasItsExactText) {
  const std::pair<int, const char*> texts[] = {
      {0, "successful operation"},
      {-1, "EOP in input data"},
      {-2, "unknown raster format type"},
      {-3, "out of memory"},
      {-4, "parameter out of range or illegal value"},
      {-5, "wrong mode for this operation"},
      {-7, "Stream not opened correctly"},
      {-8, "Stream I/O error"},
      {-9, "RCB not open correctly"},
      {-10, "unexpected input Stream EOF"},
      {-11, "bad header data"},
      {-12, "undecipherable or illegal raster data"},
      {-13, "raster format extension not supported"},
      {-14, "too many or too few columns"},
      {-15, "too many or too few rows"},
      {-16, "read or write function not implemented"},
      {-18, "internal or debugging error"},
  };
  for (const auto& [code, text] : texts) EXPECT_STREQ(rioErrorText(code), text) << code;
  for (int code : {-6, -17, -19, -100}) EXPECT_STREQ(rioErrorText(code), "unknown error") << code;
  EXPECT_STREQ(rioErrorText(ENOENT), std::strerror(ENOENT));
}

TEST(RioStatus, PrintErrorSplitsCallerTextAndCodeText) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  rioPrintError("export", -8);
  rioPrintError(nullptr, -16);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Stream I/O error\nread or write function not implemented\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "export: ");
}

}  // namespace

}  // namespace rio_status_test
