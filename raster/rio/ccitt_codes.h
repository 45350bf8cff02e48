// The code words of facsimile coding shared by the Group 3 and Group 4 codecs: the modified
// Huffman run-length codes (terminating codes for runs 0 to 63, make-up codes for multiples of 64
// up to 2560, the extended make-up codes shared by both colours), the end-of-line code, the
// two-dimensional mode codes, and the lookup tables that decode them.
#pragma once

#include <cstdint>

struct CcittCode {
  std::uint16_t bits;    // the code word in the low `length` bits
  std::uint8_t length;
};

// The end-of-line code: eleven 0 bits and a 1.
constexpr CcittCode kCcittEndOfLine = {0x001, 12};
// Longest run one make-up code stands for.
constexpr std::int32_t kCcittLargestMakeUp = 2560;

// Colour 0 is white, 1 black.
const CcittCode& ccittTerminatingCode(int colour, std::int32_t run);  // run 0 to 63
const CcittCode& ccittMakeUpCode(int colour, std::int32_t run);       // 64 to 2560, step 64

// What a run-length table entry found at the head of the coded bits.
enum class CcittRunKind : std::uint8_t {
  Terminating,  // a run of 0 to 63 that ends the colour's run
  MakeUp,       // 64 to 2560, to be added to the run that follows
  EndOfLine,    // 000000000001
  NotACode,     // a twelve-bit pattern 000000000010 to 000000001111, which is no code word
  ZeroFill,     // twelve 0 bits: an end-of-line code behind fill bits (scan on to the first 1)
};

struct CcittRunEntry {
  std::uint16_t run;
  std::uint8_t length;  // bits the entry consumes
  CcittRunKind kind;
};

// Bits the run-length tables look at: the longest code word (a black make-up code) has 13.
constexpr int kCcittRunLookupBits = 13;

// Indexed by the next 13 coded bits; every pattern has an entry.
const CcittRunEntry* ccittRunTable(int colour);

// Outcomes of a two-dimensional mode code.
enum class CcittMode : std::uint8_t {
  Pass,
  Horizontal,
  Vertical0,
  VerticalRight1,
  VerticalRight2,
  VerticalRight3,
  VerticalLeft1,
  VerticalLeft2,
  VerticalLeft3,
  Uncompressed,   // 0000001111: the extension that enters uncompressed mode
  OtherExtension, // 0000001 followed by a 0 within its next three bits
  EndOfLine,      // seven 0 bits: the start of an end-of-line code
};

struct CcittModeEntry {
  CcittMode mode;
  std::uint8_t length;
};

constexpr int kCcittModeLookupBits = 10;

// Indexed by the next 10 coded bits.
const CcittModeEntry* ccittModeTable();

// The code word of each mode, for the encoder (the extension codes are never written).
const CcittCode& ccittModeCode(CcittMode mode);
