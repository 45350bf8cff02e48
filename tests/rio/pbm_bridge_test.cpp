#include "tests/support/pbm_bridge.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/temp_file.h"

namespace rio_pbm_bridge_test {

namespace {

// Our P4 files are read by netpbm, and netpbm's plain P1 output comes back unchanged.
TEST(PbmBridge, RoundTripsThroughNetpbm) {
  if (!ToolAvailable("pnmtopnm")) GTEST_SKIP() << "netpbm (pnmtopnm) is not installed";
  std::mt19937 random(3);
  for (auto [rows, columns] : {std::pair{1u, 1u}, {5u, 9u}, {33u, 70u}}) {
    BitPicture picture = RandomBlockPicture(rows, columns, random);
    TempFile file(".pbm");
    ASSERT_TRUE(WritePbmFile(file.path(), picture));
    auto plain = PbmFromCommand("pnmtopnm -plain '" + file.path() + "'");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, picture);
    auto raw = PbmFromCommand("pnmtopnm '" + file.path() + "'");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(*raw, picture);
  }
}

TEST(PbmBridge, RefusesOtherAndShortFiles) {
  EXPECT_FALSE(DecodePbm("P5\n1 1\n255\n\x01").has_value());
  EXPECT_FALSE(DecodePbm("P4\n16 2\n\x01").has_value());
  EXPECT_FALSE(DecodePbm("P4\n# only a comment").has_value());
  auto decoded = DecodePbm("P4\n# comment\n3 2\n\xA0\x40");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->at(0, 0), 1);
  EXPECT_EQ(decoded->at(2, 0), 1);
  EXPECT_EQ(decoded->at(1, 1), 1);
  EXPECT_EQ(decoded->blackCount(), 3u);
}

}  // namespace

}  // namespace rio_pbm_bridge_test
