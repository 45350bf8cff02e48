/*
 * Checks the lookup tables that decode facsimile run and mode codes against the code words used
 * for encoding. Each table is indexed by the next bits of input, so a code word is shifted left to
 * fill the index and the entry found must give back its meaning and its length. The run tables are
 * checked for both colours, including end-of-line and fill patterns, and the mode table also for
 * extension codes.
 */
#include "raster/rio/ccitt_codes.h"

#include <gtest/gtest.h>

namespace rio_ccitt_codes_test {

namespace {

// Every 13-bit pattern decodes to something, and each code word the encoder writes decodes
// back to its own run with its own length.
TEST(CcittCodes, RunTablesCoverEveryPatternAndMatchTheEncoder) {
  for (int colour = 0; colour < 2; ++colour) {
    const CcittRunEntry* table = ccittRunTable(colour);
    for (int index = 0; index < 1 << kCcittRunLookupBits; ++index) {
      // An entry of length 0 would leave a reader standing at the same bit, and one above the
      // lookup width would claim bits it never saw.
      ASSERT_GE(table[index].length, 1) << colour << " " << index;
      ASSERT_LE(table[index].length, kCcittRunLookupBits) << colour << " " << index;
    }
    auto check = [&](const CcittCode& code, int run, CcittRunKind kind) {
      // The code moves to the top of the index with zeros below it: the 4-bit code 1011 in a
      // 13-bit index becomes 1011000000000, entry 5632.
      const CcittRunEntry& entry = table[code.bits << (kCcittRunLookupBits - code.length)];
      EXPECT_EQ(entry.run, run) << colour;
      EXPECT_EQ(entry.length, code.length) << colour << " run " << run;
      EXPECT_EQ(entry.kind, kind) << colour << " run " << run;
    };
    for (int run = 0; run < 64; ++run) {
      check(ccittTerminatingCode(colour, run), run, CcittRunKind::Terminating);
    }
    for (int run = 64; run <= kCcittLargestMakeUp; run += 64) {
      check(ccittMakeUpCode(colour, run), run, CcittRunKind::MakeUp);
    }
    // End-of-line has 12 bits, eleven zeros and a one, so a shift by one fills the index. Thirteen
    // zeros hold no complete end-of-line and count as fill.
    EXPECT_EQ(table[kCcittEndOfLine.bits << 1].kind, CcittRunKind::EndOfLine);
    EXPECT_EQ(table[0].kind, CcittRunKind::ZeroFill);
  }
}

TEST(CcittCodes, ModeTableMatchesTheModeCodes) {
  const CcittModeEntry* table = ccittModeTable();
  for (CcittMode mode : {CcittMode::Pass, CcittMode::Horizontal, CcittMode::Vertical0,
                         CcittMode::VerticalRight1, CcittMode::VerticalRight2,
                         CcittMode::VerticalRight3, CcittMode::VerticalLeft1,
                         CcittMode::VerticalLeft2, CcittMode::VerticalLeft3,
                         CcittMode::Uncompressed, CcittMode::EndOfLine}) {
    const CcittCode& code = ccittModeCode(mode);
    const CcittModeEntry& entry = table[code.bits << (kCcittModeLookupBits - code.length)];
    EXPECT_EQ(entry.mode, mode);
    EXPECT_EQ(entry.length, code.length);
  }
  // 0000001 and a 0 within the next three bits is an extension other than uncompressed mode.
  EXPECT_EQ(table[0b0000001000].mode, CcittMode::OtherExtension);
  // The length runs up to and including the first 0 after 0000001: the eighth bit here, the ninth
  // for 101 and the tenth for 110.
  EXPECT_EQ(table[0b0000001000].length, 8);
  EXPECT_EQ(table[0b0000001101].length, 9);
  EXPECT_EQ(table[0b0000001110].length, 10);
}

}  // namespace

}  // namespace rio_ccitt_codes_test
