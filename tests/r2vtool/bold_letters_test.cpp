// Bold letters converted with the settings the conversion command passes for everything, then
// erased: a bold letter is written whole or left whole. Recognition traces heavy type only in
// part (a few short arcs and lines across a letter); erasing keeps the letter's filled part
// whole, so those arcs and lines would stand in the drawing over ink that stays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/pbm_bridge.h"

namespace r2vtool_bold_letters_test {

namespace {

using namespace fidelity;
using BoldLettersTest = Cr2vTest;

// The lines, arcs and circles written over ink that stays: more than half of the centre-line's
// pixels on ink are still black after erasing. Each is listed.
std::string OverInkThatStays(const BitPicture& page, const Erasure& e) {
  std::string found;
  for (const Entity& en : e.conversion.entities) {
    const std::vector<double>& v = en.v;
    double length = 0, a0 = 0, sweep = 0;
    if (en.kind == 1) {
      length = std::hypot(v[2] - v[0], v[3] - v[1]);
    } else if (en.kind == 2 || en.kind == 3) {
      a0 = en.kind == 2 ? UpAngle(v[0], v[1], v[3], v[4]) : 0;
      sweep = en.kind == 2 ? std::fmod(UpAngle(v[0], v[1], v[5], v[6]) - a0 +
                                           4 * std::numbers::pi,
                                       2 * std::numbers::pi)
                           : 2 * std::numbers::pi;
      length = v[2] * sweep;
    }
    if (!(length > 0)) continue;
    int inked = 0, staying = 0;
    for (double t = 0.5; t < length; t += 1) {
      double x = 0, y = 0;
      if (en.kind == 1) {
        x = v[0] + (v[2] - v[0]) * t / length, y = v[1] + (v[3] - v[1]) * t / length;
      } else {
        const double a = a0 + sweep * t / length;
        x = v[0] + v[2] * std::cos(a), y = v[1] - v[2] * std::sin(a);
      }
      const int px = int(std::floor(x)), py = int(std::floor(y));
      if (px < 0 || py < 0 || px >= int(page.columns) || py >= int(page.rows) || !page.at(px, py))
        continue;
      ++inked;
      staying += e.erased.at(std::uint32_t(px), std::uint32_t(py)) == 0;
    }
    if (2 * staying > inked && inked > 0)
      found += " kind " + std::to_string(en.kind) + " at (" + std::to_string(int(v[0])) + ", " +
               std::to_string(int(v[1])) + ");";
  }
  return found;
}

// Bold capitals on the invoice form of the shared real pages (200 dpi, pens of 4 to 9 px,
// letters touching): recognition wrote a short line across a letter whose filled part erasing
// kept whole, so its ink stayed under it.
TEST_F(BoldLettersTest, BoldWordsOfTheInvoiceFormAreWrittenWholeOrLeftWhole) {
  const std::string page = std::string(JOV_SHARED_DIR) + "/testdata/real/ccitt3.tif";
  if (!std::filesystem::exists(page) || !ToolAvailable("tifftopnm") || !ToolAvailable("pamcut"))
    GTEST_SKIP() << "needs " << page << " (the shared sample pages) and netpbm";
  const auto cut = PbmFromCommand("tifftopnm '" + page + "' 2>/dev/null | pamcut 1280 1050 220 70");
  ASSERT_TRUE(cut.has_value());
  const Erasure e = ConvertAndErase(*cut, 200, CommandSettings());
  EXPECT_EQ(e.conversion.answer, 0);
  EXPECT_EQ(OverInkThatStays(*cut, e), "");
}

// A bold word of the same form whose letters hold no filled shape (pens of 4 to 6 px): recognition
// wrote a short line along a letter's rim, where erasing takes little of the ink under it.
TEST_F(BoldLettersTest, StrokesOfThinnerBoldLettersTakeTheirInkOrAreNotWritten) {
  const std::string page = std::string(JOV_SHARED_DIR) + "/testdata/real/ccitt3.tif";
  if (!std::filesystem::exists(page) || !ToolAvailable("tifftopnm") || !ToolAvailable("pamcut"))
    GTEST_SKIP() << "needs " << page << " (the shared sample pages) and netpbm";
  const auto cut = PbmFromCommand("tifftopnm '" + page + "' 2>/dev/null | pamcut 1490 1100 60 90");
  ASSERT_TRUE(cut.has_value());
  const Erasure e = ConvertAndErase(*cut, 200, CommandSettings());
  EXPECT_EQ(e.conversion.answer, 0);
  EXPECT_EQ(OverInkThatStays(*cut, e), "");
}

}  // namespace

}  // namespace r2vtool_bold_letters_test
