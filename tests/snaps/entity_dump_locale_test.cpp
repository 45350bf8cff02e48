// The host's entity listing ("@dump entities") writes numbers with a decimal point, also after a
// module switched the process to a locale with a decimal comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/editor_directives.h"
#include "platform/host/editor/script_answers.h"
#include "tests/host/transcript_capture.h"
#include "tests/support/decimal_comma_locale.h"

namespace snaps_entity_dump_locale_test {

namespace {

// Calls the handler found under "dump" directly, with "entities" as its one argument. The capture
// is local to the call, so the texts of two calls can be compared whole.
std::string DumpEntities() {
  TranscriptCapture transcript;
  jovhost::RegisterEditorDirectives();
  const jovhost::DirectiveInfo* dump = jovhost::FindScriptDirective("dump");
  std::string error;
  EXPECT_NE(dump, nullptr);
  if (dump != nullptr) {
    EXPECT_TRUE(dump->handler({L"entities"}, error)) << error;
  }
  jovhost::TranscriptFinish();
  return transcript.text;
}

TEST(EntityDumpLocale, NumbersKeepTheirDecimalPoint) {
  // The line goes into a database owned by this test. The previous working database is put back
  // before the test ends, because this one is destroyed with its pointer.
  auto database = std::make_unique<ZcDbDatabase>(true);
  ZcDbDatabase* previous = zcdbHostApplicationServices()->workingDatabase();
  zcdbHostApplicationServices()->setWorkingDatabase(database.get());
  // The values cover both notations: 1234567.5 is listed as 1.23457e+06, while 0.000125 stays in
  // plain decimals.
  const double from[3] = {1.5, -2.25, 0}, to[3] = {1234567.5, 0.000125, 3};
  resbuf* line = zcutBuildList(RTDXF0, L"LINE", 10, from, 11, to, 0);
  ASSERT_EQ(zcdbEntMake(line), RTNORM);
  zcutRelRb(line);

  const std::string inC = DumpEntities();
  EXPECT_NE(inC.find("LINE"), std::string::npos) << inC;
  EXPECT_NE(inC.find(" 10=1.5,-2.25,0 11=1.23457e+06,0.000125,3"), std::string::npos) << inC;

  // Set before setlocale, which looks for its locale files under LOCPATH.
  setenv("LOCPATH", JOV_SNAP_LOCALES, 1);
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  const std::string inGerman = comma ? DumpEntities() : std::string();
  // The locale and the working database are restored before ASSERT_TRUE, which leaves the test
  // when it fails.
  std::setlocale(LC_ALL, "C");
  zcdbHostApplicationServices()->setWorkingDatabase(previous);
  ASSERT_TRUE(comma) << kNoDecimalCommaLocale;
  EXPECT_EQ(inGerman, inC);
}

}  // namespace

}  // namespace snaps_entity_dump_locale_test
