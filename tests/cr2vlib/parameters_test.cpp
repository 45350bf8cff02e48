/*
 * Pins down the default values and pixel conversions of the recognition, map and CAD parameter
 * sets. The recognition records are created, altered, reset and freed one at a time, while the map
 * and CAD sets are shared state reached through free functions. A map test therefore starts by
 * resetting the converted pixels and setting the units, and its first read fixes the resolution
 * for the reads after it. Bad units and ids are checked through the errors the fixture collects.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "raster/cr2vlib/cad_param.h"
#include "raster/cr2vlib/map_param.h"
#include "raster/cr2vlib/param_records.h"
#include "raster/cr2vlib/recog_param.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"

namespace cr2vlib_parameters_test {

namespace {

class ParametersTest : public Cr2vTest {};

// One row of expected values for the fields that depend on the kind asked for. Fields that are the
// same in each row are compared with literals in the test body.
struct RecogDefaults {
  int kindAsked;
  std::uint8_t kind;
  std::int16_t noiseSpan, maxLineWidth;
  std::int16_t widths[kWidthClassCount];
  std::int16_t mapTolerance;
  std::int32_t desegVec, desegArc, junctionCleanup;
};

TEST_F(ParametersTest, RecordsOfBothKindsHaveTheirDefaultsFieldByField) {
  // The row for kind 0 expects a record of kind 2 with the same values as the kind 2 row, so 0
  // falls back to that kind. In each width list, -1 follows the eight widths.
  const RecogDefaults cases[] = {
      {1, 1, 4, 32, {5, 10, 15, 20, 25, 30, 32, 32, -1}, 0, 1, 1, 1},
      {2, 2, 2, 20, {3, 6, 9, 12, 15, 18, 20, 20, -1}, 2, 0, 0, 0},
      {0, 2, 2, 20, {3, 6, 9, 12, 15, 18, 20, 20, -1}, 2, 0, 0, 0},
  };
  for (const RecogDefaults& want : cases) {
    SCOPED_TRACE(want.kindAsked);
    vrRecogParam* p = vrCreateVrRecogParam(want.kindAsked);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, want.kind);
    EXPECT_EQ(p->spare0, 0);
    EXPECT_EQ(p->resolution, 400);
    EXPECT_EQ(p->minObjectSpan, 0);
    EXPECT_EQ(p->noiseSpan, want.noiseSpan);
    EXPECT_EQ(p->spare1, 1);
    EXPECT_EQ(p->maxLineWidth, want.maxLineWidth);
    EXPECT_EQ(p->gapLimit, 0);
    EXPECT_EQ(0, std::memcmp(p->widthClasses, want.widths, sizeof want.widths));
    EXPECT_EQ(p->smallMinSpan, 0);
    EXPECT_EQ(p->smallSpan, 32);
    EXPECT_EQ(p->spare2, 2);
    EXPECT_EQ(p->smallListMode, 2);
    EXPECT_EQ(p->spatialFlag, 0);
    EXPECT_EQ(p->mapTolerance, want.mapTolerance);
    EXPECT_EQ(p->spare3, 0);
    EXPECT_EQ(p->DesegVec, want.desegVec);
    EXPECT_EQ(p->DesegArc, want.desegArc);
    EXPECT_EQ(p->junctionCleanup, want.junctionCleanup);
    // Overwrites the width classes so that the comparison after the reset can only pass if the
    // reset wrote them back. The check of entry 7 shows that the change had really landed.
    vrSetLineWidthClasses(p, 1, 2, 3, 4, 5, 6, 7, 8, -1);
    EXPECT_EQ(p->widthClasses[7], 8);
    EXPECT_EQ(vrResetVrRecogParam(p, want.kindAsked), -1);
    EXPECT_EQ(0, std::memcmp(p->widthClasses, want.widths, sizeof want.widths));
    vrFreeVrRecogParam(p);
  }
}

TEST_F(ParametersTest, LengthsBecomePixelsRoundedHalfAwayFromZero) {
  ResetMapParamPixels();
  SetMapParamUnits('I');
  // Called for its side effect: the read leaves 300 as the resolution, which MapLengthToPixels
  // uses because it takes none itself. For example 2.54 mm is 0.1 inch, and 0.1 * 300 gives 30
  // pixels.
  get_mapparam(0, 300.0);
  struct Case {
    double length;
    char units;
    int pixels;
  } cases[] = {
      {2.54, 'M', 30}, {-2.5, 'P', -3}, {2.5, 'P', 3}, {0.1, 'I', 30}, {-0.1, 'I', -30},
      {1.0, 'X', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    // Clearing for each case keeps the counts separate. After the loop the list still holds the
    // error of the last case, so the 'X' row has to stay last for the checks below.
    ReportedErrors().clear();
    EXPECT_EQ(MapLengthToPixels(c.length, c.units), c.pixels);
    EXPECT_EQ(ReportedErrors().size(), c.units == 'X' ? 1u : 0u);
  }
  EXPECT_EQ(ReportedErrors()[0].level, kErrSevereWarning);
  EXPECT_EQ(ReportedErrors()[0].message, "get_param - invalid Units");
  EXPECT_NE(logText().find("in cr2vlib\\source\\mapparam, line 97 (severe warning level)"),
            std::string::npos);
}

TEST_F(ParametersTest, MapSetConvertsOncePerRunAtTheRunsResolution) {
  ResetMapParamPixels();
  SetMapParamUnits('I');
  SetMapLineWidths(0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08);
  set_mapparam_val(7, 0.16);
  // A plain number rather than a length: it is read back as 3, so it is cut down, not rounded, and
  // is not multiplied by the resolution.
  set_mapparam_val(2, 3.9);
  set_mapparam_bol(3, 1);
  const int* widths = GetMapLineWidths(0, 400.0);
  // The widths are in inches, so at 400 per inch 0.01 becomes 4 pixels and 0.08 becomes 32.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(widths[i], 4 * (i + 1));
  EXPECT_EQ(get_mapparam(7, 400.0), 64);
  EXPECT_EQ(get_mapparam(2, 400.0), 3);
  EXPECT_EQ(GetMapParamSwitch(3, 400.0), 1);
  // Later reads keep the first conversion until the next run resets the set.
  EXPECT_EQ(get_mapparam(7, 200.0), 64);
  ResetMapParamPixels();
  EXPECT_EQ(get_mapparam(7, 200.0), 32);
  // The 400 passed here has no effect, because the read before it already converted the set at
  // 200: 0.08 * 200 is 16, where 400 would give 32.
  EXPECT_EQ(GetMapLineWidths(0, 400.0)[7], 16);
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(ParametersTest, BadIdsAreLoggedWithTheirFallbacks) {
  ResetMapParamPixels();
  SetMapParamUnits('P');
  struct Case {
    int answer, want;
    const char* message;
  };
  // The calls run while the array is being initialised, and a braced list is evaluated from left
  // to right, so error i belongs to case i. The comma expressions supply a 0 for calls whose
  // result is not under test.
  const Case cases[] = {
      {get_mapparam(8, 300), 1, "get_mapparam() - illegal param id"},
      {GetMapParamSwitch(1, 300), 0, "get_mapparam - invalid param id"},
      {(GetMapLineWidths(1, 300), 0), 0, "get_mapparam - invalid param id"},
      {(set_mapparam_val(-1, 1.0), 0), 0, "set_mapparam_val() - illegal param id"},
      {(set_mapparam_bol(6, 1), 0), 0, "set_mapparam_bol() - illegal param id"},
  };
  ASSERT_EQ(ReportedErrors().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].answer, cases[i].want) << i;
    EXPECT_EQ(ReportedErrors()[i].message, cases[i].message) << i;
    EXPECT_EQ(ReportedErrors()[i].level, kErrSevereWarning);
  }
  EXPECT_EQ(Err_Last_code(), kErrCodeInternal);
}

TEST_F(ParametersTest, CadTwinHasNoUnitsUntilSomeoneSetsThem) {
  // Nothing sets the CAD set: its units letter is 0, so every length logs and reads 1.
  EXPECT_EQ(get_param(3, 300), 1);
  // One read converts the whole set, so a single call logs one error for each of its 16 lengths.
  // They do not come back after the clear below, since the conversion is not repeated.
  EXPECT_EQ(ReportedErrors().size(), 16u);
  EXPECT_EQ(ReportedErrors()[0].message, "get_param - invalid Units");
  ReportedErrors().clear();
  EXPECT_EQ(get_param(8, 300), 1);
  EXPECT_EQ(GetCadParamSwitch(6, 300), 0);
  EXPECT_EQ(GetCadParamSwitch(7, 300), 0);
  // Three calls but two errors: switch 6 is a valid id that is simply off, while parameter 8 and
  // switch 7 are out of range.
  ASSERT_EQ(ReportedErrors().size(), 2u);
  EXPECT_EQ(ReportedErrors()[0].message, "get_param() - illegal param id");
  EXPECT_EQ(ReportedErrors()[1].message, "get_param - invalid param id");
  // With the units given explicitly the conversion works, at the 300 left by the first read.
  EXPECT_EQ(CadLengthToPixels(1.0, 'I'), 300);
}

TEST_F(ParametersTest, UnusedRecordsCarryTheirDefaults) {
  MAPPARAMS* map = CreateMAPPARAMS();
  R2VPARAMS* r2v = CreateR2VPARAMS();
  ASSERT_TRUE(map && r2v);
  EXPECT_EQ(map->units, 'I');
  EXPECT_EQ(map->value1, 0.01);
  EXPECT_EQ(map->switch2, 1);
  EXPECT_EQ(map->value7, 0.08);
  EXPECT_EQ(map->widths[2], 0.036);
  EXPECT_EQ(map->value6, 2);
  EXPECT_EQ(map->tail.word2, 32);
  EXPECT_STREQ(map->tail.name, "cad");
  EXPECT_EQ(map->tail.limit, 80);
  EXPECT_EQ(r2v->switches[2], 1);
  EXPECT_EQ(r2v->switches[3], 0);
  EXPECT_EQ(r2v->value3, 0.08);
  EXPECT_EQ(r2v->tail.units2, 'I');
  vrEnvironment* environment = vrEnvironmentHandle(3);
  ASSERT_NE(environment, nullptr);
  ASSERT_EQ(environment->count, 3);
  // The seven values expected in the upload block of each entry, compared as raw 32-bit words.
  const std::int32_t upload[7] = {1, 0, 1, 1, 0, 1, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0, std::memcmp(environment->entries[i].upload->values, upload, sizeof upload));
    EXPECT_EQ(environment->entries[i].param->kind, kRecogCad);
  }
  vrFreeEnvironmentHandle(environment);
}

}  // namespace

}  // namespace cr2vlib_parameters_test
