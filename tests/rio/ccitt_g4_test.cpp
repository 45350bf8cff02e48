#include "raster/rio/ccitt_g4.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"

namespace rio_ccitt_g4_test {

namespace {

using namespace ccitt_test;

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(std::uint8_t(v));
  return bytes;
}

TEST(CcittG4, GoldenPages) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::int32_t columns;
    bool reverse;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty page", {}, 8, false, Bytes({0x00, 0x10, 0x01, 0x00})},
      {"empty page reversed", {}, 8, true, Bytes({0x00, 0x08, 0x80, 0x00})},
      {"one row 4-8", {{4, 8}}, 8, false, Bytes({0x36, 0xC0, 0x04, 0x00, 0x40, 0, 0, 0})},
      {"row 4-8 twice", {{4, 8}, {4, 8}}, 8, false, Bytes({0x36, 0xF0, 0x01, 0x00, 0x10, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(Code::G4, c.rows, c.columns, {.reverseBits = c.reverse}), c.bytes) << c.name;
    Decoded decoded = Decode(Code::G4, c.bytes, c.columns, 10, {.reverseBits = c.reverse});
    EXPECT_EQ(decoded.status, kRioEndOfPage) << c.name;
    EXPECT_EQ(decoded.rows, c.rows) << c.name;
  }
}

// Codes one row against a reference and answers the bits before the end-of-facsimile block.
std::string RowBits(const Row& reference, const Row& row, std::int32_t columns) {
  std::string bits = BitString(Encode(Code::G4, {reference, row}, columns));
  std::string referenceBits = BitString(Encode(Code::G4, {reference}, columns));
  const std::string eofb = "000000000001000000000001";
  std::size_t referenceLength = referenceBits.find(eofb);
  return bits.substr(referenceLength, bits.find(eofb, referenceLength) - referenceLength);
}

TEST(CcittG4, ModeSequences) {
  struct Case {
    const char* name;
    Row reference;
    Row row;
    std::int32_t columns;
    std::string bits;
  };
  const Case cases[] = {
      // VL3, VL2, pass, VL2 (b1 is 5 again, left of the previous b1), V0.
      {"worked example", {5, 6}, {2, 4, 10, 12}, 12, "0000010" "000010" "0001" "000010" "1"},
      {"white on white", {}, {}, 16, "1"},
      // Horizontal, white 8 (10011), black 0 (0000110111).
      {"white against a run", {4, 8}, {}, 8, "001" "10011" "0000110111"},
      // Horizontal: a white run of 5000 (make-up 2560, make-up 2432, terminating 8) and a
      // black run of 1; then V0 to the edge.
      {"white run of 5000",
       {},
       {5000, 5001},
       10000,
       "001" "000000011111" "000000011101" "10011" "010" "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowBits(c.reference, c.row, c.columns), c.bits) << c.name;
    Decoded decoded = Decode(Code::G4, Encode(Code::G4, {c.reference, c.row}, c.columns),
                             c.columns, 2);
    ASSERT_EQ(decoded.rows.size(), 2u) << c.name;
    EXPECT_EQ(decoded.rows[1], c.row) << c.name;
  }
}

TEST(CcittG4, RoundTripsRandomPages) {
  std::mt19937 random(4);
  for (std::int32_t columns : {1, 2, 7, 33, 1728, 5000, 14000}) {
    for (bool reverse : {false, true}) {
      std::vector<Row> rows = RandomRows(random, 40, columns);
      std::vector<std::uint8_t> bytes = Encode(Code::G4, rows, columns, {.reverseBits = reverse});
      EXPECT_EQ(bytes.size() % 4, 0u);
      Decoded decoded = Decode(Code::G4, bytes, columns, 100, {.reverseBits = reverse});
      EXPECT_EQ(decoded.status, kRioEndOfPage) << columns;
      EXPECT_EQ(decoded.rows, rows) << columns << (reverse ? " reversed" : "");
      if (rows.size() > 1 && !rows[0].empty()) {
        // Read in the other bit order, the page is not the one written.
        Decoded wrong = Decode(Code::G4, bytes, columns, 100, {.reverseBits = !reverse});
        EXPECT_TRUE(wrong.status != kRioEndOfPage || wrong.rows != rows) << columns;
      }
    }
  }
}

TEST(CcittG4, BlackRunsAtTheEdges) {
  // Rows that start black, end black, or are black all through, against each other.
  const std::int32_t columns = 40;
  std::vector<Row> rows = {{0, 40}, {0, 3, 37, 40}, {38, 40}, {0, 1}, {39, 40}, {0, 40}, {}, {0, 40}};
  Decoded decoded = Decode(Code::G4, Encode(Code::G4, rows, columns), columns, 20);
  EXPECT_EQ(decoded.rows, rows);
  EXPECT_EQ(decoded.status, kRioEndOfPage);
}

TEST(CcittG4, DecoderAnswers) {
  struct Case {
    const char* name;
    std::string bits;
    std::int32_t columns;
    int status;
    std::size_t rows;
  };
  const Case cases[] = {
      {"uncompressed mode", "0000001111", 8, kRioExtensionUnsupported, 0},
      {"other extension", "0000001000", 8, kRioBadData, 0},
      {"end-of-line at a row start", "1" "0000000" "1", 8, kRioEndOfPage, 1},
      {"data ends inside a row", "001" "1011", 8, kRioUnexpectedEof, 0},
      {"no data", "", 8, kRioUnexpectedEof, 0},
      // Row 1 is 6-7 (horizontal white 6, black 1; V0); in row 2, V0 puts a0 at 6 and VL3
      // against b1 = 7 would go back to 4: refused.
      {"change left of a0", "001" "1110" "010" "1" "1" "0000010", 8, kRioBadData, 1},
  };
  for (const Case& c : cases) {
    Decoded decoded = Decode(Code::G4, BytesOfBits(c.bits), c.columns, 5);
    EXPECT_EQ(decoded.status, c.status) << c.name;
    EXPECT_EQ(decoded.rows.size(), c.rows) << c.name;
  }
}

TEST(CcittG4, EdgeCasesOfMalformedRowsStayWellFormed) {
  struct Case {
    const char* name;
    std::string bits;
    std::int32_t columns;
    Row row;
  };
  const Case cases[] = {
      // Horizontal white 5, black 7 in a row of 8: the black run is cut at the edge.
      {"horizontal past the edge", "001" "1100" "00011", 8, {5, 8}},
      // VR3 against b1 = 8 (empty reference): cut at the edge, nothing black.
      {"vertical right past the edge", "0000011", 8, {}},
      // Horizontal white 0 black 0 repeated: zero-length runs cancel out; then V0 to the edge.
      {"zero-length runs", "001" "00110101" "0000110111" "001" "00110101" "0000110111" "1",
       8, {}},
      // Horizontal white 2 black 2, horizontal white 0 black 3: the touching runs merge.
      {"touching runs merge", "001" "0111" "11" "001" "00110101" "10" "1", 16, {2, 7}},
  };
  for (const Case& c : cases) {
    Decoded decoded = Decode(Code::G4, BytesOfBits(c.bits), c.columns, 1);
    ASSERT_TRUE(decoded.wellFormed) << c.name;
    ASSERT_EQ(decoded.rows.size(), 1u) << c.name << " status " << decoded.status;
    EXPECT_EQ(decoded.rows[0], c.row) << c.name;
  }
}

TEST(CcittG4, HostileDataNeverOverrunsTheRow) {
  // Random bytes, and runs of terminating-0 and pass codes, decode to well-formed rows or stop
  // with an error; the row buffers are exactly as large as the library's.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> bytes(64 + round);
    for (auto& b : bytes) b = std::uint8_t(byte(random));
    for (std::int32_t columns : {1, 3, 8, 100}) {
      Decoded decoded = Decode(Code::G4, bytes, columns, 1000);
      EXPECT_TRUE(decoded.wellFormed);
    }
  }
  std::string zeros;
  for (int i = 0; i < 2000; ++i) zeros += "001" "00110101" "0000110111" "0001";
  Decoded decoded = Decode(Code::G4, BytesOfBits(zeros), 3, 10);
  EXPECT_TRUE(decoded.wellFormed);
}

TEST(CcittG4, RestartedSegmentsDecodeAgainstWhite) {
  // Two segments back to back, each coded from an empty reference: the reader restarts at the
  // second one and its first row does not depend on the first segment's last row.
  std::vector<Row> first = {{1, 5}, {2, 6}};
  std::vector<Row> second = {{3, 4}, {0, 8}};
  std::vector<std::uint8_t> bytes = Encode(Code::G4, first, 8);
  std::size_t firstLength = bytes.size();
  std::vector<std::uint8_t> more = Encode(Code::G4, second, 8);
  bytes.insert(bytes.end(), more.begin(), more.end());

  RastScratchScope scope;
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  Stream* stream = rioOpenStream(file, "r");
  ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
  CoderState coder{};
  std::vector<std::int32_t> reference(std::size_t(ccittCodedRowValues(8)), -1);
  std::vector<std::int32_t> row = reference;
  ccittRestartReader(&coder);
  ASSERT_EQ(ccittG4DecodeRow(&coder, stream, reference.data(), row.data(), 8), 0);
  reference = row;
  ASSERT_EQ(rioStreamSeek(stream, std::int32_t(firstLength)), 0);
  ccittRestartReader(&coder);
  std::vector<std::int32_t> white = {-1, -1};
  ASSERT_EQ(ccittG4DecodeRow(&coder, stream, white.data(), row.data(), 8), 0);
  EXPECT_EQ(Row(row.begin(), row.begin() + 2), second[0]);
  reference = row;
  ASSERT_EQ(ccittG4DecodeRow(&coder, stream, reference.data(), row.data(), 8), 0);
  EXPECT_EQ(Row(row.begin(), row.begin() + 2), second[1]);
  rioCloseStream(stream);
  std::fclose(file);
}

}  // namespace

}  // namespace rio_ccitt_g4_test
