// Multi-byte numbers in file layouts: the library's own formats are big-endian, outside formats
// keep their own order.
#pragma once

#include <cstdint>

inline std::uint32_t LoadBigEndian16(const std::uint8_t* bytes) {
  // Bytes are read singly, so any alignment will do; the bytes 12 34 (hex) give 0x1234.
  return std::uint32_t(bytes[0]) << 8 | bytes[1];
}
inline std::uint32_t LoadBigEndian32(const std::uint8_t* bytes) {
  // Widening before the shift matters: a byte promotes to signed int, and a first byte of 0x80 or
  // more shifted by 24 would reach the sign bit.
  return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
         std::uint32_t(bytes[2]) << 8 | bytes[3];
}
inline std::uint32_t LoadLittleEndian16(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[1]) << 8 | bytes[0];
}
inline std::uint32_t LoadLittleEndian32(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}
// Only the low 16 bits are kept, so 0x12345 is stored as 23 45.
inline void StoreBigEndian16(std::uint8_t* bytes, std::uint32_t value) {
  bytes[0] = std::uint8_t(value >> 8);
  bytes[1] = std::uint8_t(value);
}
inline void StoreBigEndian32(std::uint8_t* bytes, std::uint32_t value) {
  bytes[0] = std::uint8_t(value >> 24);
  bytes[1] = std::uint8_t(value >> 16);
  bytes[2] = std::uint8_t(value >> 8);
  bytes[3] = std::uint8_t(value);
}
inline void StoreLittleEndian16(std::uint8_t* bytes, std::uint32_t value) {
  bytes[0] = std::uint8_t(value);
  bytes[1] = std::uint8_t(value >> 8);
}
inline void StoreLittleEndian32(std::uint8_t* bytes, std::uint32_t value) {
  // Low half first, and each half low byte first: 0x11223344 becomes 44 33 22 11.
  StoreLittleEndian16(bytes, value & 0xFFFF);
  StoreLittleEndian16(bytes + 2, value >> 16);
}
