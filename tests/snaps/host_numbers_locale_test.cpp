// The host stand-in reads and writes numbers with a decimal point, also after a module switched the
// process to a locale with a decimal comma: points handed to host commands, the drawing's
// variables set and read, and a drag's typed samples and preview.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frame/jigs.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/host_commands.h"
#include "platform/host/editor/jig.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "tests/frame/frame_fixtures.h"
#include "tests/support/decimal_comma_locale.h"

namespace snaps_host_numbers_locale_test {

namespace {

// What the host made of a LINE drawn by command and of an arc dragged, the line type scale and the
// user x axis set as variables, and the drawing's extents read back: every number the host took.
std::vector<double> RoundTrip() {
  auto database = std::make_unique<ZcDbDatabase>(true);
  ZcDbDatabase* previous = zcdbHostApplicationServices()->workingDatabase();
  zcdbHostApplicationServices()->setWorkingDatabase(database.get());
  std::vector<double> seen;
  const double from[3] = {1.5, -2.25, 0}, to[3] = {10.125, 3.75, 0.5};
  resbuf* command = zcutBuildList(RTSTR, L"_LINE", RT3DPOINT, from, RT3DPOINT, to, RTSTR, L"", 0);
  EXPECT_EQ(zcedCommandS(command), RTNORM);
  zcutRelRb(command);
  zds_name last = {0, 0};
  if (zcdbEntLast(last) == RTNORM) {
    resbuf* line = zcdbEntGet(last);
    for (const resbuf* rb = line; rb != nullptr; rb = rb->rbnext)
      if (rb->restype == 10 || rb->restype == 11) seen.insert(seen.end(), rb->resval.rpoint, rb->resval.rpoint + 3);
    zcutRelRb(line);
  }
  // A drag with a typed cursor sample, ended by a typed point: the arc made and its preview.
  const double first[2] = {1.5, 0}, second[2] = {0, 1.5};
  geoArc arc{};
  jovhost::QueueAnswer("drag", L"0,-1.5");
  {
    jovhost::ScopedAnswers pick({L"-1.5,0"});
    EXPECT_EQ(JigArc(first, second, L"End: ", arc), 1);
  }
  for (const double value : {arc.cx, arc.cy, arc.radius}) seen.push_back(std::round(value * 1e9) / 1e9);
  const std::wstring& preview = jovhost::LastDrag().preview;
  EXPECT_EQ(std::string(preview.begin(), preview.end()),
            "ARC centre (0,0) radius 1.5 angles 0 3.14159 colour 256 ltscale 1");
  resbuf scale{};
  scale.restype = RTREAL;
  scale.resval.rreal = 0.375;
  EXPECT_EQ(zcedSetVar(L"CELTSCALE", &scale), RTNORM);
  resbuf axis{};
  axis.restype = RT3DPOINT;
  axis.resval.rpoint[0] = 0.6;
  axis.resval.rpoint[1] = 0.8;
  axis.resval.rpoint[2] = 0;
  EXPECT_EQ(zcedSetVar(L"UCSXDIR", &axis), RTNORM);
  for (const wchar_t* name : {L"CELTSCALE", L"UCSXDIR", L"EXTMIN", L"EXTMAX"}) {
    resbuf value{};
    EXPECT_EQ(zcedGetVar(name, &value), RTNORM) << name;
    if (value.restype == RTREAL) seen.push_back(value.resval.rreal);
    if (value.restype == RT3DPOINT) seen.insert(seen.end(), value.resval.rpoint, value.resval.rpoint + 3);
  }
  zcdbHostApplicationServices()->setWorkingDatabase(previous);
  return seen;
}

TEST(HostNumbersLocale, CommandsVariablesAndDragsKeepTheirDecimalPoint) {
  InstallShippedPrompts();
  TranscriptCapture transcript;
  const std::vector<double> inC = RoundTrip();
  const std::vector<double> want = {1.5, -2.25, 0, 10.125, 3.75, 0.5,  // the line's ends
                                    0, 0, 1.5,                           // the dragged arc
                                    0.375, 0.6, 0.8, 0,                  // scale and x axis
                                    1.5, -2.25, 0, 10.125, 3.75, 0.5};   // extents
  EXPECT_EQ(inC, want);

  setenv("LOCPATH", JOV_SNAP_LOCALES, 1);
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  const std::vector<double> inGerman = comma ? RoundTrip() : std::vector<double>();
  std::setlocale(LC_ALL, "C");
  ASSERT_TRUE(comma) << kNoDecimalCommaLocale;
  EXPECT_EQ(inGerman, want);
}

}  // namespace

}  // namespace snaps_host_numbers_locale_test
