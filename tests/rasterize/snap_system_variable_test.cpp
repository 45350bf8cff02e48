// The host's object snap bits as the raster snap reads them: the integer variable named by the
// prompt file, 0 while the host does not know it.
#include <gtest/gtest.h>

#include "frame/prompt_tables.h"
#include "frame/system_variable_exchange.h"
#include "platform/host/editor/sysvars.h"
#include "rasterize/snap_system_variable.h"
#include "tests/frame/frame_fixtures.h"

namespace rasterize_snap_system_variable_test {

namespace {

TEST(SnapSystemVariableTest, ReadsTheNamedVariable) {
  InstallShippedPrompts();
  resbuf value{};
  if (zcedGetVar(PromptText(668), &value) != RTNORM) {
    EXPECT_EQ(GetSnapSysVar(), 0);
    jovhost::DefineSysVar(PromptText(668), jovhost::SysVarType::kShort, L"0");
  }
  for (short bits : {33, 0, 16383}) {
    resbuf set{};
    set.restype = RTSHORT;
    set.resval.rint = bits;
    ASSERT_EQ(zcedSetVar(PromptText(668), &set), RTNORM);
    EXPECT_EQ(GetSnapSysVar(), bits);
  }
}

// The variable switched off around typed host commands: each exchange answers the value before it.
TEST(SnapSystemVariableTest, ExchangeAnswersThePreviousValue) {
  InstallShippedPrompts();
  resbuf kept{};
  ASSERT_EQ(zcedGetVar(PromptText(262), &kept), RTNORM);
  resbuf one{};
  one.restype = RTSHORT;
  one.resval.rint = 1;
  ASSERT_EQ(zcedSetVar(PromptText(262), &one), RTNORM);
  EXPECT_EQ(ExchangeSysVar(0), 1);
  resbuf now{};
  ASSERT_EQ(zcedGetVar(PromptText(262), &now), RTNORM);
  EXPECT_EQ(now.resval.rint, 0);
  EXPECT_EQ(ExchangeSysVar(1), 0);
  ASSERT_EQ(zcedGetVar(PromptText(262), &now), RTNORM);
  EXPECT_EQ(now.resval.rint, 1);
  zcedSetVar(PromptText(262), &kept);
}

}  // namespace

}  // namespace rasterize_snap_system_variable_test
