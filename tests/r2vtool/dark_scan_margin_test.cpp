// The shared engineering sheet converted as the conversion command runs it with ortho snapping
// and nothing else: its dark scan margin's rim is read as short thick bars, and a bar written in
// one round of the filled-shapes pass meets the margin as a shape in the next and is cut there.
// The run must finish and write its entities, never end as if memory ran short.
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/pbm_bridge.h"

namespace r2vtool_dark_scan_margin_test {

namespace {

using namespace fidelity;
using DarkScanMargin = Cr2vTest;

TEST_F(DarkScanMargin, EngineeringSheetWithItsMarginConverts) {
  const std::string page = std::string(JOV_SHARED_DIR) + "/testdata/real/unlv-8071_093.tif";
  if (!std::filesystem::exists(page) || !ToolAvailable("tifftopnm"))
    GTEST_SKIP() << "needs " << page << " (the shared sample pages) and netpbm";
  const auto sheet = PbmFromCommand("tifftopnm '" + page + "' 2>/dev/null");
  ASSERT_TRUE(sheet.has_value());
  RunOptions ortho;
  ortho.rectify = {{0, 0}, {0, 0}, {0, 0}, {std::numbers::pi / 2, 0}};
  const Conversion c = Convert(*sheet, 300, ortho);
  EXPECT_EQ(c.answer, 0);
  EXPECT_GT(c.entities.size(), 0u);
}

}  // namespace

}  // namespace r2vtool_dark_scan_margin_test
