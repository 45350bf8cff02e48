// Bit-level reading and writing of facsimile-coded data through a Stream. Code bits are taken
// and put most significant bit first; data stored least significant bit first is mirrored byte
// by byte through the reversal table as it passes. The state between rows lives in a CoderState:
// a reader keeps its unconsumed bits in `runWindow` (next bit in bit 31) with `runWindowUsed`
// low bits holding no data; a writer fills `bitAccumulator` from `bitPosition` down (31 = empty).
#pragma once

#include <bit>
#include <cstdint>

#include "raster/picture/mask_tables.h"
#include "raster/rio/ccitt_codes.h"
#include "raster/rio/coder_state.h"
#include "raster/rio/stream.h"

// Empties the bit window, so that decoding continues at the Stream's next byte: the start of a
// page or of any further coded segment (a strip, a tile, a piece).
inline void ccittRestartReader(CoderState* coder) {
  coder->runWindow = 0;
  coder->runWindowUsed = 32;
  coder->counter = 0;
}

// Empties the output word, for the start of a page or of any further coded segment.
inline void ccittRestartWriter(CoderState* coder) {
  coder->bitAccumulator = 0;
  coder->bitPosition = 31;
}

// A row's working copy of the reader state; Save puts it back into the CoderState.
class CcittBitReader {
 public:
  CcittBitReader(CoderState* coder, Stream* stream)
      : stream_(stream),
        reverse_(coder->reverseBits != 0),
        window_(coder->runWindow),
        valid_(32 - coder->runWindowUsed) {}

  void Save(CoderState* coder) const {
    coder->runWindow = window_;
    coder->runWindowUsed = 32 - valid_;
  }

  // Tops the window up to at least 25 bits while the Stream has bytes.
  void Fill() {
    while (valid_ <= 24) {
      if (stream_->next == stream_->end && rioStreamFill(stream_) <= 0) return;
      std::uint32_t byte = *stream_->next++;
      if (reverse_) byte = BitReverseTable[byte];
      window_ |= byte << (24 - valid_);
      valid_ += 8;
    }
  }

  // Bits in the window; fewer than 25 after Fill only at the end of the data.
  int Valid() const { return valid_; }
  // The next n bits (1 to 25); bits past the end of the data read as 0.
  std::uint32_t Peek(int n) const { return window_ >> (32 - n); }
  void Consume(int n) {
    window_ <<= n;
    valid_ -= n;
  }
  // Drops the bits up to the next byte boundary of the coded data.
  void AlignToByte() { Consume(valid_ % 8); }

  // Consumes any number of 0 bits and the 1 after them; false when the data ends first.
  bool SkipThroughNextOne() {
    while (true) {
      Fill();
      if (valid_ == 0) return false;
      if (window_ != 0) {
        // Bits past the end of the data are 0, so the first 1 lies within the valid bits.
        Consume(std::countl_zero(window_));
        Consume(1);
        return true;
      }
      window_ = 0;
      valid_ = 0;
    }
  }

 private:
  Stream* stream_;
  bool reverse_;
  std::uint32_t window_;
  int valid_;
};

// A row's working copy of the writer state.
class CcittBitWriter {
 public:
  CcittBitWriter(CoderState* coder, Stream* stream)
      : stream_(stream),
        reverse_(coder->reverseBits != 0),
        word_(coder->bitAccumulator),
        free_(coder->bitPosition + 1) {}

  void Save(CoderState* coder) const {
    coder->bitAccumulator = word_;
    coder->bitPosition = std::int16_t(free_ - 1);
  }

  // Appends the low `length` bits of code (length 1 to 25).
  void Put(std::uint32_t code, int length) {
    if (length < free_) {
      free_ -= length;
      word_ |= code << free_;
      return;
    }
    int rest = length - free_;
    word_ |= code >> rest;
    WriteWord();
    free_ = 32 - rest;
    word_ = rest == 0 ? 0 : code << free_;
  }

  // Zero bits up to the next byte boundary.
  void PadToByte() {
    int pad = free_ % 8;
    if (pad != 0) Put(0, pad);
  }

  // Writes out a partly filled word whole, its unused low bits 0.
  void FlushWord() {
    if (free_ == 32) return;
    WriteWord();
    word_ = 0;
    free_ = 32;
  }

  // Bits still free in the current word.
  int Free() const { return free_; }

 private:
  void WriteWord() {
    std::uint8_t bytes[4] = {std::uint8_t(word_ >> 24), std::uint8_t(word_ >> 16),
                             std::uint8_t(word_ >> 8), std::uint8_t(word_)};
    if (reverse_) {
      for (std::uint8_t& byte : bytes) byte = BitReverseTable[byte];
    }
    if (stream_->end - stream_->next >= 4) {
      for (std::uint8_t byte : bytes) *stream_->next++ = byte;
    } else {
      // A short write shows in the Stream's ok flag, which the finish reports.
      rioStreamWrite(bytes, 4, stream_);
    }
  }

  Stream* stream_;
  bool reverse_;
  std::uint32_t word_;
  int free_;
};

inline void ccittPutCode(CcittBitWriter& out, const CcittCode& code) {
  out.Put(code.bits, code.length);
}

// A run of one colour: 2560 make-up codes while the run is that long, the make-up code of the
// remaining multiple of 64, then the terminating code of the rest.
inline void ccittPutRun(CcittBitWriter& out, int colour, std::int32_t run) {
  while (run >= kCcittLargestMakeUp) {
    ccittPutCode(out, ccittMakeUpCode(colour, kCcittLargestMakeUp));
    run -= kCcittLargestMakeUp;
  }
  if (run >= 64) {
    ccittPutCode(out, ccittMakeUpCode(colour, run));
    run %= 64;
  }
  ccittPutCode(out, ccittTerminatingCode(colour, run));
}
