// Bold letters converted with the settings the conversion command passes for everything, then
// erased: a bold letter is written whole or left whole. Recognition traces heavy type only in
// part (a few short arcs and lines across a letter); erasing keeps the letter's filled part
// whole, so those arcs and lines would stand in the drawing over ink that stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "raster/r2vtool/r2v_runs.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/bold_lettering.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/ink_stays.h"
#include "tests/support/pbm_bridge.h"

namespace r2vtool_bold_letters_test {

namespace {

using namespace fidelity;
using BoldLettersTest = Cr2vTest;
using ink_stays::OverInkThatStays;

// A crop (pamcut's left top width height) of a page of the shared real pages; nothing without
// the page or netpbm.
std::optional<BitPicture> CropOfRealPage(const std::string& name, const std::string& box) {
  const std::string page = std::string(JOV_SHARED_DIR) + "/testdata/real/" + name;
  if (!std::filesystem::exists(page) || !ToolAvailable("tifftopnm") || !ToolAvailable("pamcut"))
    return std::nullopt;
  return PbmFromCommand("tifftopnm '" + page + "' 2>/dev/null | pamcut " + box);
}

// Bold capitals on the invoice form of the shared real pages (200 dpi, pens of 4 to 9 px,
// letters touching): recognition wrote a short line across a letter whose filled part erasing
// kept whole, so its ink stayed under it.
TEST_F(BoldLettersTest, BoldWordsOfTheInvoiceFormAreWrittenWholeOrLeftWhole) {
  const auto cut = CropOfRealPage("ccitt3.tif", "1280 1050 220 70");
  if (!cut) GTEST_SKIP() << "needs ccitt3.tif (the shared sample pages) and netpbm";
  const Erasure e = ConvertAndErase(*cut, 200, CommandSettings());
  EXPECT_EQ(e.conversion.answer, 0);
  EXPECT_EQ(OverInkThatStays(*cut, e), "");
}

// A bold word of the same form whose letters hold no filled shape (pens of 4 to 6 px): recognition
// wrote a short line along a letter's rim, where erasing takes little of the ink under it.
TEST_F(BoldLettersTest, StrokesOfThinnerBoldLettersTakeTheirInkOrAreNotWritten) {
  const auto cut = CropOfRealPage("ccitt3.tif", "1490 1100 60 90");
  if (!cut) GTEST_SKIP() << "needs ccitt3.tif (the shared sample pages) and netpbm";
  const Erasure e = ConvertAndErase(*cut, 200, CommandSettings());
  EXPECT_EQ(e.conversion.answer, 0);
  EXPECT_EQ(OverInkThatStays(*cut, e), "");
}

// The headline "S" of a report page of the shared real pages (300 dpi, 113 px tall), alone:
// recognition wrote its bowls as thick arcs and nothing for its spine, and erasing took the arcs'
// bands out of the letter and left the rest.
TEST_F(BoldLettersTest, AHeadlineLetterTracedInPartIsWrittenWholeOrLeftWhole) {
  const auto cut = CropOfRealPage("unlv-8071_093.tif", "165 155 100 145");
  if (!cut) GTEST_SKIP() << "needs unlv-8071_093.tif (the shared sample pages) and netpbm";
  const Erasure e = ConvertAndErase(*cut, 300, CommandSettings());
  // The letter left whole, nothing may be written at all.
  EXPECT_TRUE(e.conversion.answer == 0 || e.conversion.answer == kR2vNothing) << e.conversion.answer;
  int ink = 0, taken = 0;
  for (std::uint32_t y = 0; y < cut->rows; ++y) {
    for (std::uint32_t x = 0; x < cut->columns; ++x) {
      ink += cut->at(x, y);
      taken += e.erased.at(x, y);
    }
  }
  EXPECT_TRUE(50 * taken <= ink || 50 * taken >= 49 * ink) << taken << " of " << ink << " px taken";
  EXPECT_EQ(OverInkThatStays(*cut, e), "");
}

// Bold capitals drawn in inches with pens too thin to hold a filled shape's core (0.5 to 0.76
// mm, letters a pen apart and touching) at the resolutions a form is faxed or scanned at, clean,
// and ragged at 150 dpi: every entity takes its own stroke's ink or is not written. At 100 dpi such pens
// are two to four pixels, and touching letters join into a piece of ink larger than any letter;
// a short stroke of such a letter is judged by the ink erasing would keep under it all the same.
TEST_F(BoldLettersTest, ThinBoldLettersAtEveryResolutionWriteNoStrokeOverInkThatStays) {
  constexpr double kHeaviestPenWithoutCore = 6;  // steps of 1/200 in
  struct Scan {
    double dpi;
    bool ragged;
  };
  for (const auto [dpi, ragged] : {Scan{100, false}, Scan{150, false}, Scan{200, false}, Scan{150, true}}) {
    const BitPicture page = bold_lettering::BoldLettering(dpi, 13, ragged, kHeaviestPenWithoutCore);
    const Erasure e = ConvertAndErase(page, dpi, CommandSettings());
    EXPECT_EQ(e.conversion.answer, 0);
    EXPECT_EQ(OverInkThatStays(page, e), "") << dpi << " dpi" << (ragged ? ", ragged" : ", clean");
  }
}

// Bold capitals drawn in inches with pens of 0.5 to 1.15 mm (letters 0.1 to 0.19 in high, a pen
// apart and touching), clean at 150 to 600 dpi. Touching letters join into a piece of ink larger
// than any letter; where a letter's pen holds a filled core (the heavy pens at 300 dpi and
// finer), erasing leaves a letter whole that touches one left whole, and a stroke running off its
// ink over it, or over the letter its dropped neighbour no longer draws whole, would stand over
// ink that stays. A heavy capital whose core spans more than half the largest shape (an N traced
// as two short stems, touching the C beside it) is judged as the large shapes are.
TEST_F(BoldLettersTest, TouchingBoldLettersWriteNoStrokeOverInkThatStays) {
  struct Scan {
    double dpi;
    bool ragged;
  };
  for (const auto [dpi, ragged] : {Scan{150, false}, Scan{200, false}, Scan{300, false},
                                   Scan{350, false}, Scan{400, false}, Scan{450, false},
                                   Scan{600, false}}) {
    const BitPicture page = bold_lettering::BoldLettering(dpi, 13, ragged);
    const Erasure e = ConvertAndErase(page, dpi, CommandSettings());
    EXPECT_EQ(e.conversion.answer, 0);
    EXPECT_EQ(OverInkThatStays(page, e), "") << dpi << " dpi" << (ragged ? ", ragged" : ", clean");
  }
}

}  // namespace

}  // namespace r2vtool_bold_letters_test
