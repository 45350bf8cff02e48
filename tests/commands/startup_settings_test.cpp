// The information page, the help file, the hybrid switch, the raster object-snap list, the burn
// of every entity and the message-only commands.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <dlfcn.h>

#include "commands/settings_commands.h"
#include "frame/help_file.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/script_session.h"
#include "rasterize/rasterize_entities.h"
#include "tests/commands/edit_fixture.h"

namespace commands_startup_settings_test {

namespace {

using jovhost::ScopedAnswers;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
std::string Prompt(int n) { return Narrow(PromptText(n)); }

class SettingsCommandsTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    RasterOsnapMode = 0;
    CurrentImageRecord->hybridMode = 0;
  }
};

TEST_F(SettingsCommandsTest, SnapListsSetClearOrAreAskedAgain) {
  struct Case {
    std::int32_t before;
    std::vector<std::wstring> answers;
    int answer;
    std::int32_t after;
    bool refused;
  };
  // The short names: END 1, MIDA 512, PER 32, NO 2048; OFF and NONE clear.
  const Case cases[] = {
      {0, {L"END,PER"}, 1, 33, false},
      {0, {L"end,per,"}, 1, 33, false},
      {0, {L"ENDPOINTS,PER", L"MIDA"}, 1, 512, true},  // nine characters
      {0, {L"END,,PER", L"NO"}, 1, 2048, true},        // an empty item
      {0, {L"END,BOGUS", L"^C"}, 0, 0, true},
      {33, {L"END,OFF,PER"}, 1, 0, false},
      {33, {L"NONE"}, 1, 0, false},
      {33, {L""}, 1, 33, false},  // Enter keeps the snaps: no failure
      {33, {L"^C"}, 0, 33, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.answers[0]));
    RasterOsnapMode = c.before;
    {
      ScopedAnswers answers(c.answers);
      EXPECT_EQ(CmdJOSNAP(), c.answer);
    }
    EXPECT_EQ(RasterOsnapMode, c.after);
    EXPECT_EQ(transcript.take().find(Prompt(508)) != std::string::npos, c.refused);
  }
}

TEST_F(SettingsCommandsTest, HybridSwitchTakesOnlyZeroOrOne) {
  {
    ScopedAnswers answers({L""});
    EXPECT_EQ(CmdJHYBRIDMODE(), 1);
  }
  EXPECT_EQ(CurrentImageRecord->hybridMode, 0);
  EXPECT_NE(transcript.take().find("<0>,1"), std::string::npos);
  {
    // Refused, said so, and the command fails.
    ScopedAnswers answers({L"2"});
    EXPECT_EQ(CmdJHYBRIDMODE(), 0);
  }
  EXPECT_EQ(CurrentImageRecord->hybridMode, 0);
  EXPECT_NE(transcript.take().find(Prompt(44) + ": 2"), std::string::npos);
  {
    ScopedAnswers answers({L"1"});
    EXPECT_EQ(CmdJHYBRIDMODE(), 1);
  }
  EXPECT_EQ(CurrentImageRecord->hybridMode, 1);
  {
    ScopedAnswers answers({L"0"});
    EXPECT_EQ(CmdJHYBRIDMODE(), 1);
  }
  EXPECT_NE(transcript.take().find("0,<1>"), std::string::npos);
  EXPECT_EQ(CurrentImageRecord->hybridMode, 0);
}

TEST_F(SettingsCommandsTest, InformationWithoutAnImageListsTheDrawing) {
  AttachThreeImages();
  CurrentImageRecord->units = 1;
  {
    ScopedAnswers answers({L""});
    EXPECT_EQ(CmdJINFO(), 1);
  }
  const std::string page = transcript.take();
  EXPECT_NE(page.find(Prompt(65)), std::string::npos) << page;
  EXPECT_NE(page.find(Prompt(1243) + ": " + Prompt(229)), std::string::npos) << page;
  EXPECT_NE(page.find("plan_a"), std::string::npos) << page;
  EXPECT_NE(page.find("------"), std::string::npos) << page;
  for (int format : {68, 69, 70, 71, 492, 493, 494, 573, 665}) EXPECT_EQ(page.find(Prompt(format)), std::string::npos);
}

TEST_F(SettingsCommandsTest, MessageOnlyCommandsPrintTheirText) {
  for (int (*command)() : {CmdJKEZ, CmdJSCAN, CmdJVSCAN}) {
    EXPECT_EQ(command(), 1);
    EXPECT_NE(transcript.take().find(Prompt(1060)), std::string::npos);
  }
}

TEST_F(SettingsCommandsTest, HelpOpensTheFileBesideThePluginOnly) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&OpenHelpFile), &info), 0);
  // The program may have been started through a relative path; the help file is named by its
  // absolute, normal path.
  const std::filesystem::path help = std::filesystem::absolute(info.dli_fname).lexically_normal().parent_path() / "vudured.chm";
  std::filesystem::remove(help);
  EXPECT_EQ(OpenHelpFile(), 1);
  EXPECT_EQ(transcript.take().find("[help:"), std::string::npos);
  std::FILE* file = std::fopen(help.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(OpenHelpFile(), 1);
  const std::string said = transcript.take();
  EXPECT_NE(said.find("[help: " + help.string() + "]"), std::string::npos) << said;
  std::filesystem::remove(help);
}

class BurnCommandTest : public EditCommandTest {};

TEST_F(BurnCommandTest, BurnAsksTheRasterizerForEveryEntity) {
  BurnAllEntities = 0;
  EXPECT_EQ(CmdJBURN(), 0);
  // The rasterizer took every entity (its one-shot flag is spent); its width question was not
  // answered, so nothing was burnt, and the command answers that it did not burn.
  EXPECT_EQ(BurnAllEntities, 0);
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  BurnAllEntities = 0;
}

TEST_F(BurnCommandTest, InformationWithAnImageShowsItActiveAndTheExtents) {
  CurrentImageRecord->units = 2;
  {
    ScopedAnswers answers({L""});
    EXPECT_EQ(CmdJINFO(), 1);
  }
  const std::string page = transcript.take();
  EXPECT_NE(page.find(Prompt(1243) + ": " + Prompt(231)), std::string::npos) << page;
  EXPECT_NE(page.find("(active)"), std::string::npos) << page;
  EXPECT_NE(page.find(Narrow(FormatPrompt(76, {0.0, 0.0, double(kWidth), double(kHeight)}))), std::string::npos)
      << page;
  // The picture came from the host image, not from a raster file of the engine: no format name.
  EXPECT_EQ(page.find("Loaded from"), std::string::npos) << page;
}

}  // namespace

}  // namespace commands_startup_settings_test
