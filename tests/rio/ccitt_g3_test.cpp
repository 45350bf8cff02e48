#include "raster/rio/ccitt_g3.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"

namespace rio_ccitt_g3_test {

namespace {

using namespace ccitt_test;

const std::string kEol = "000000000001";

// Zero bits that make a code of `length` bits, put after `bits`, end on a byte boundary.
std::string FillBefore(const std::string& bits, std::size_t length) {
  return std::string((8 - (bits.size() + length) % 8) % 8, '0');
}

// A page as the encoder writes it: EOL, then per row its codes, fill and EOL; then five EOLs and
// zero bits to a whole 32-bit word.
std::string PageBits(const std::vector<std::string>& rowCodes) {
  std::string bits = kEol;
  for (const std::string& codes : rowCodes) {
    bits += codes;
    bits += FillBefore(bits, kEol.size()) + kEol;
  }
  for (int i = 0; i < 5; ++i) bits += kEol;
  bits += std::string((32 - bits.size() % 32) % 32, '0');
  return bits;
}

TEST(CcittG3, CodesRowsAsSpecified) {
  struct Case {
    const char* name;
    Row row;
    std::int32_t columns;
    std::string codes;
  };
  const Case cases[] = {
      {"empty row of 8", {}, 8, "10011"},
      // White 0, black make-up 2560, black 40, white make-up 384, white 16.
      {"black run of 2600",
       {0, 2600},
       3000,
       "00110101" "000000011111" "000001101100" "00110111" "101010"},
      // The last black run reaches the edge: no white run after it.
      {"black to the edge", {4, 8}, 8, "1011" "011"},
      {"black row", {0, 8}, 8, "00110101" "000101"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = Encode(Code::G3, {c.row}, c.columns);
    EXPECT_EQ(BitString(bytes), PageBits({c.codes})) << c.name;
    Decoded decoded = Decode(Code::G3, bytes, c.columns, 5);
    EXPECT_EQ(decoded.status, kRioEndOfPage) << c.name;
    EXPECT_EQ(decoded.rows, std::vector<Row>{c.row}) << c.name;
  }
}

TEST(CcittG3, RoundTripsRandomPages) {
  std::mt19937 random(3);
  for (std::int32_t columns : {1, 5, 64, 1728, 2561, 9000}) {
    for (bool reverse : {false, true}) {
      std::vector<Row> rows = RandomRows(random, 30, columns);
      CoderFlags flags{.reverseBits = reverse, .byteAligned = true};
      std::vector<std::uint8_t> bytes = Encode(Code::G3, rows, columns, flags);
      Decoded decoded = Decode(Code::G3, bytes, columns, 100, flags);
      EXPECT_EQ(decoded.status, kRioEndOfPage) << columns;
      EXPECT_EQ(decoded.rows, rows) << columns;
      // Without the alignment flag the fill bits before each end-of-line are read as fill.
      decoded = Decode(Code::G3, bytes, columns, 100, {.reverseBits = reverse});
      EXPECT_EQ(decoded.rows, rows) << columns;
    }
  }
}

TEST(CcittG3, DecoderAnswers) {
  const std::string white8 = "10011";
  struct Case {
    const char* name;
    std::string bits;
    std::int32_t columns;
    bool byteAligned;
    int status;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"two end-of-line codes end the page", kEol + white8 + kEol + kEol, 8, false, kRioEndOfPage,
       {{}}},
      // Twelve zero bits then 0011: the row ends at once; aligned, the next EOL ends the page.
      {"fill run ends the row", kEol + "000000000000" "0011" "0000" + kEol, 8, true,
       kRioEndOfPage, {{}}},
      // A pattern that is no code word counts as an end-of-line code.
      {"no code word", kEol + "1011" "000000000101" + kEol, 8, false, kRioEndOfPage, {{}}},
      // White 3, then an end-of-line code before the black run's length: the rest is white.
      {"open black run at an end-of-line", kEol + "1000" + kEol + kEol, 8, false, kRioEndOfPage,
       {{}}},
      {"runs beyond the row", kEol + "1011" "0011" + kEol, 8, false, kRioBadColumns, {}},
      {"data ends inside a row", kEol + "1011", 8, false, kRioUnexpectedEof, {}},
      {"no leading end-of-line", "0000000000", 8, false, kRioUnexpectedEof, {}},
      // Runs complete, the data ends before the row's end-of-line code: the row is kept.
      {"last row without its end-of-line", kEol + white8, 8, false, kRioUnexpectedEof, {{}}},
  };
  for (const Case& c : cases) {
    Decoded decoded =
        Decode(Code::G3, BytesOfBits(c.bits), c.columns, 5, {.byteAligned = c.byteAligned});
    EXPECT_EQ(decoded.status, c.status) << c.name;
    EXPECT_EQ(decoded.rows, c.rows) << c.name;
    EXPECT_TRUE(decoded.wellFormed) << c.name;
  }
}

TEST(CcittG3, RowsWithoutEndOfLineCodes) {
  // Each row starts on a byte boundary and is complete as soon as its runs reach the edge.
  std::string bits = "10011" "000" "1011" "011" "0";
  bits += "00110101" "000101";
  Decoded decoded =
      Decode(Code::G3, BytesOfBits(bits), 8, 3, {.noEol = true, .byteAligned = true});
  EXPECT_EQ(decoded.rows, (std::vector<Row>{{}, {4, 8}, {0, 8}}));
}

TEST(CcittG3, ZeroLengthRunsStayBounded) {
  // White 0 and black 0 repeated without end cannot grow the row past its buffer.
  std::string bits = kEol;
  for (int i = 0; i < 3000; ++i) bits += "00110101" "0000110111";
  bits += "1000" + kEol + kEol;
  Decoded decoded = Decode(Code::G3, BytesOfBits(bits), 3, 5);
  EXPECT_TRUE(decoded.wellFormed);
  EXPECT_EQ(decoded.rows, std::vector<Row>{{}});
  EXPECT_EQ(decoded.status, kRioEndOfPage);
}

TEST(CcittG3, HostileDataNeverOverrunsTheRow) {
  std::mt19937 random(12);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> bytes(64 + round);
    for (auto& b : bytes) b = std::uint8_t(byte(random));
    for (std::int32_t columns : {1, 3, 8, 100}) {
      for (bool noEol : {false, true}) {
        Decoded decoded = Decode(Code::G3, bytes, columns, 1000, {.noEol = noEol});
        EXPECT_TRUE(decoded.wellFormed);
      }
    }
  }
}

}  // namespace

}  // namespace rio_ccitt_g3_test
