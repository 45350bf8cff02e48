// The variable switched off around typed host commands, when the host keeps it as a long: the
// exchange answers its whole value, so restoring it gives back what the user had.
#include <gtest/gtest.h>

#include "frame/prompt_tables.h"
#include "frame/system_variable_exchange.h"
#include "platform/host/editor/sysvars.h"
#include "tests/frame/frame_fixtures.h"

namespace rasterize_exchange_long_variable_test {

namespace {

TEST(ExchangeLongVariableTest, PreviousValueComesBackWhole) {
  InstallShippedPrompts();
  resbuf kept{};
  ASSERT_EQ(zcedGetVar(PromptText(262), &kept), RTNORM);
  ASSERT_EQ(kept.restype, RTSHORT);
  for (const wchar_t* start : {L"1", L"-3", L"70000"}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    jovhost::DefineSysVar(PromptText(262), jovhost::SysVarType::kLong, start);
    const int before = std::stoi(start);
    EXPECT_EQ(ExchangeSysVar(0), before);
    resbuf now{};
    ASSERT_EQ(zcedGetVar(PromptText(262), &now), RTNORM);
    EXPECT_EQ(now.resval.rlong, 0);
    EXPECT_EQ(ExchangeSysVar(before), 0);
    ASSERT_EQ(zcedGetVar(PromptText(262), &now), RTNORM);
    EXPECT_EQ(now.restype, RTLONG);
    EXPECT_EQ(now.resval.rlong, before);
  }
  jovhost::DefineSysVar(PromptText(262), jovhost::SysVarType::kShort,
                        std::to_wstring(kept.resval.rint));
}

}  // namespace

}  // namespace rasterize_exchange_long_variable_test
