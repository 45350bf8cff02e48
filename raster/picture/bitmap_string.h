// Packed rows: one bilevel row as a plain bit string of 32-bit words in tile-word bit order
// (pixel x is byte x / 8 in memory, bit 7 - x mod 8; 1 is black), so word k of a packed row is
// the row's word in tile column k. The caller keeps the length in words. Packed rows live on
// the scratch heap.
#pragma once

#include <cstdint>

// Words holding n pixels.
std::int32_t BitmapStringWords(std::int32_t n);
// words zeroed words from the scratch heap; null after reporting error 1 under
// "AllocBitmapString".
std::uint32_t* AllocBitmapString(std::uint32_t words);
// Non-zero on success.
int FreeBitmapString(std::uint32_t* string);
// Stores value into n words; nothing when n <= 0.
void FillBitmapString(std::uint32_t* words, std::int32_t n, std::int32_t value);
void CopyBitmapString(const std::uint32_t* source, std::uint32_t* destination, std::int32_t n);
void OrBitmapString(std::uint32_t* destination, const std::uint32_t* source, std::int32_t n);
// k < 0 moves pixels -k places towards pixel 0, k > 0 k places away from it; n >= 1, |k| <= 31.
void ShiftBitmapString(std::uint32_t* string, std::int32_t n, std::int16_t k);
// Pixels move k places towards pixel 0 within the n words; the last k pixels become white.
void ShiftLeftBitmapString(std::uint32_t* string, std::int32_t n, std::int32_t k);
// Pixels move k places away from pixel 0; the first k become white, those pushed past the last
// word are lost.
void ShiftRightBitmapString(std::uint32_t* string, std::int32_t n, std::int32_t k);
// Colour 1 sets the pixels of every run, any other value clears them; runs are not clipped.
void SlineToBitmapString(std::uint32_t* string, const std::int32_t* runs, std::int32_t colour);
// The black runs between the two bits (both included) as a run list; a run reaching the last
// bit ends at last bit + 1.
void BitmapStringToSline(const std::uint32_t* string, std::int32_t* runs, std::uint32_t firstBit,
                         std::uint32_t lastBit);
