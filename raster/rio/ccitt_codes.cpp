/*
 * Turns the facsimile code words, kept as strings of 0s and 1s, into the numeric codes a writer
 * emits and the lookup tables a reader indexes. The writer's codes are parsed at compile time; the
 * reader's tables are expanded at run time, once each, on the first request. A reader indexes a
 * table with the next bits of its data, and the entry gives the meaning and how many of those bits
 * belong to it. Run codes for both directions come from the same strings.
 */
#include "raster/rio/ccitt_codes.h"

#include <array>
#include <string_view>

namespace {

// The code words as the recommendation tabulates them, run 0 to 63.
constexpr std::string_view kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",
    "1111",     "10011",    "10100",    "00111",    "01000",    "001000",   "000011",
    "110100",   "110101",   "101010",   "101011",   "0100111",  "0001100",  "0001000",
    "0010111",  "0000011",  "0000100",  "0101000",  "0101011",  "0010011",  "0100100",
    "0011000",  "00000010", "00000011", "00011010", "00011011", "00010010", "00010011",
    "00010100", "00010101", "00010110", "00010111", "00101000", "00101001", "00101010",
    "00101011", "00101100", "00101101", "00000100", "00000101", "00001010", "00001011",
    "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011",
    "00110100",
};

constexpr std::string_view kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",
    "0011",         "0010",         "00011",        "000101",       "000100",
    "0000100",      "0000101",      "0000111",      "00000100",     "00000111",
    "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",
    "00001101000",  "00001101100",  "00000110111",  "00000101000",  "00000010111",
    "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111",
    "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101",
    "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
    "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
};

// Runs 64 to 1728, step 64.
constexpr std::string_view kWhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",
};

constexpr std::string_view kBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101",
};

// Runs 1792 to 2560, step 64, the same for both colours.
constexpr std::string_view kExtendedMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111",
};

// Leading zeros vanish from the number, so the length has to travel with it: 0111 gives {7, 4} and
// 00111 gives {7, 5}.
constexpr CcittCode Parse(std::string_view text) {
  std::uint16_t bits = 0;
  for (char c : text) bits = std::uint16_t(bits << 1 | (c == '1' ? 1 : 0));
  return {bits, std::uint8_t(text.size())};
}

constexpr int kMakeUpCount = kCcittLargestMakeUp / 64;  // 40

// makeUp[0] stays a zero-length code, because runs under 64 have no make-up part.
struct ColourCodes {
  std::array<CcittCode, 64> terminating;
  std::array<CcittCode, kMakeUpCount + 1> makeUp;  // index run / 64, from 1
};

constexpr ColourCodes BuildColourCodes(const std::string_view (&terminating)[64],
                                       const std::string_view (&makeUp)[27]) {
  ColourCodes codes{};
  for (int run = 0; run < 64; ++run) codes.terminating[run] = Parse(terminating[run]);
  // String 0 stands for run 64, hence the shift by one: these words fill 1 to 27, and the shared
  // ones follow at 28 (run 1792) to 40 (run 2560).
  for (int i = 0; i < 27; ++i) codes.makeUp[i + 1] = Parse(makeUp[i]);
  for (int i = 0; i < 13; ++i) codes.makeUp[28 + i] = Parse(kExtendedMakeUp[i]);
  return codes;
}

// Index 0 is white and 1 is black, the colour numbering the run functions below expect.
constexpr ColourCodes kCodes[2] = {
    BuildColourCodes(kWhiteTerminating, kWhiteMakeUp),
    BuildColourCodes(kBlackTerminating, kBlackMakeUp),
};

constexpr int kRunTableSize = 1 << kCcittRunLookupBits;
constexpr int kModeTableSize = 1 << kCcittModeLookupBits;

// Fills every table index whose leading bits are the code word.
void Place(CcittRunEntry* table, CcittCode code, CcittRunEntry entry) {
  // The free low bits take every value, so whatever follows the word in the data leads to the same
  // entry. With a 13-bit index, 0111 leaves 9 bits free and fills 3584 to 4095. A word longer than
  // the index would make this shift count negative.
  int free = kCcittRunLookupBits - code.length;
  int first = code.bits << free;
  for (int i = 0; i < 1 << free; ++i) table[first + i] = entry;
}

struct RunTables {
  CcittRunEntry colour[2][kRunTableSize];
};

// No run code is the beginning of another, so the placed ranges do not overlap and their order is
// free.
RunTables BuildRunTables() {
  RunTables tables{};
  for (int colour = 0; colour < 2; ++colour) {
    CcittRunEntry* table = tables.colour[colour];
    const ColourCodes& codes = kCodes[colour];
    for (int run = 0; run < 64; ++run) {
      CcittCode code = codes.terminating[run];
      Place(table, code, {std::uint16_t(run), code.length, CcittRunKind::Terminating});
    }
    for (int i = 1; i <= kMakeUpCount; ++i) {
      CcittCode code = codes.makeUp[i];
      Place(table, code, {std::uint16_t(i * 64), code.length, CcittRunKind::MakeUp});
    }
    // Eight 0 bits lead to the end-of-line region: 0001 completes the code, 0000 is fill that
    // goes on to the first 1, anything else is no code word and is taken whole.
    table[1 << 1] = {0, 12, CcittRunKind::EndOfLine};
    // Twelve bits are decided against a 13-bit index, so each pattern takes two entries, one for
    // either value of the last bit.
    table[(1 << 1) | 1] = {0, 12, CcittRunKind::EndOfLine};
    table[0] = {0, 12, CcittRunKind::ZeroFill};
    table[1] = {0, 12, CcittRunKind::ZeroFill};
    // Patterns 2 to 15 take entries 4 to 31, which completes the 32 entries that begin with eight
    // 0 bits.
    for (int pattern = 2; pattern <= 15; ++pattern) {
      table[pattern << 1] = {0, 12, CcittRunKind::NotACode};
      table[(pattern << 1) | 1] = {0, 12, CcittRunKind::NotACode};
    }
  }
  return tables;
}

const RunTables& Runs() {
  // Built on the first call and kept until the program ends, so pointers into it stay valid.
  static const RunTables tables = BuildRunTables();
  return tables;
}

// Indexed by the numeric value of CcittMode, so the order here must follow that enumeration. The
// words 0000001 and 0000000 are only the openings of longer codes.
constexpr CcittCode kModeCodes[] = {
    Parse("0001"),    Parse("001"),     Parse("1"),      Parse("011"),
    Parse("000011"),  Parse("0000011"), Parse("010"),    Parse("000010"),
    Parse("0000010"), Parse("0000001111"), Parse("0000001"), Parse("0000000"),
};

std::array<CcittModeEntry, kModeTableSize> BuildModeTable() {
  std::array<CcittModeEntry, kModeTableSize> table{};
  auto place = [&](CcittCode code, CcittMode mode) {
    int free = kCcittModeLookupBits - code.length;
    for (int i = 0; i < 1 << free; ++i) table[(code.bits << free) + i] = {mode, code.length};
  };
  // Stops at VerticalLeft3, since the remaining modes need entries of their own: 0000001 alone
  // does not yet tell which extension follows.
  for (int m = 0; m <= int(CcittMode::VerticalLeft3); ++m) place(kModeCodes[m], CcittMode(m));
  place(Parse("0000000"), CcittMode::EndOfLine);
  // After 0000001 the extension is known at the first 0 among the next three bits.
  place(Parse("00000010"), CcittMode::OtherExtension);
  // The recorded length runs through the deciding 0, so these entries take 8, 9 or 10 bits.
  place(Parse("000000110"), CcittMode::OtherExtension);
  place(Parse("0000001110"), CcittMode::OtherExtension);
  place(Parse("0000001111"), CcittMode::Uncompressed);
  return table;
}

}  // namespace

// The run must be 0 to 63; it indexes the array unchecked.
const CcittCode& ccittTerminatingCode(int colour, std::int32_t run) {
  return kCodes[colour].terminating[run];
}

// The division rounds down, so a run need not be a multiple of 64: 200 gives index 3, the code for
// 192, and leaves 8 for the terminating code. Above 2623 the index would pass the last entry.
const CcittCode& ccittMakeUpCode(int colour, std::int32_t run) {
  return kCodes[colour].makeUp[run / 64];
}

const CcittRunEntry* ccittRunTable(int colour) { return Runs().colour[colour]; }

const CcittModeEntry* ccittModeTable() {
  static const std::array<CcittModeEntry, kModeTableSize> table = BuildModeTable();
  return table.data();
}

// Returns the word as listed in kModeCodes, so for an extension or end of line the caller has to
// supply the bits after the seven-bit opening.
const CcittCode& ccittModeCode(CcittMode mode) { return kModeCodes[int(mode)]; }
