// Helpers for the tests of the tiled Group 4 formats: byte fields, parts of model pictures,
// tiles coded by the codec for hand-built files, and libtiff's fax2tiff as an independent
// decoder of the tiles the writers produce.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/rio/ccitt_test_rows.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/picture_model.h"
#include "tests/support/temp_file.h"

namespace tiled_test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t GetLittle(const Bytes& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes.at(at + std::size_t(i));
  return value;
}
inline std::uint32_t GetBig(const Bytes& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | bytes.at(at + std::size_t(i));
  return value;
}
inline void PutLittle(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
  if (bytes.size() < at + std::size_t(width)) bytes.resize(at + std::size_t(width));
  for (int i = 0; i < width; ++i) bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}
inline void PutBig(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
  if (bytes.size() < at + std::size_t(width)) bytes.resize(at + std::size_t(width));
  for (int i = 0; i < width; ++i) {
    bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * (width - 1 - i)));
  }
}
inline void AppendBig(Bytes& bytes, std::uint32_t value, int width = 4) {
  PutBig(bytes, bytes.size(), value, width);
}
inline void Append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// The part of the picture at (x0, y0) of the given size; pixels outside the picture are white.
// Copied row by row: the test files are compiled unoptimised, where a call per pixel took most of
// a whole-page conversion test's time.
inline BitPicture Region(const BitPicture& picture, std::uint32_t x0, std::uint32_t y0,
                         std::uint32_t columns, std::uint32_t rows) {
  BitPicture part(rows, columns);
  const std::uint32_t inside = x0 < picture.columns ? std::min(columns, picture.columns - x0) : 0;
  for (std::uint32_t y = 0; y < rows && y0 + y < picture.rows; ++y) {
    const auto from = picture.pixels.begin() + std::ptrdiff_t(std::size_t(y0 + y) * picture.columns + x0);
    std::copy(from, from + inside, part.pixels.begin() + std::ptrdiff_t(std::size_t(y) * columns));
  }
  return part;
}

// The picture widened with white columns.
inline BitPicture Widened(const BitPicture& picture, std::uint32_t columns) {
  return Region(picture, 0, 0, columns, picture.rows);
}

inline BitPicture Checkerboard(std::uint32_t columns, std::uint32_t rows) {
  BitPicture picture(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) picture.set(x, y, int((x + y) % 2));
  }
  return picture;
}

// The picture as one Group 4 page, as Group 3 rows with end-of-line codes, or as packed rows.
inline Bytes G4Of(const BitPicture& picture) {
  return ccitt_test::Encode(ccitt_test::Code::G4, ccitt_test::RowsOf(picture),
                            std::int32_t(picture.columns));
}
inline Bytes G3Of(const BitPicture& picture) {
  return ccitt_test::Encode(ccitt_test::Code::G3, ccitt_test::RowsOf(picture),
                            std::int32_t(picture.columns));
}
inline Bytes PackedOf(const BitPicture& picture) {
  const std::uint32_t rowBytes = (picture.columns + 7) / 8;
  Bytes bytes(std::size_t(rowBytes) * picture.rows, 0);
  for (std::uint32_t y = 0; y < picture.rows; ++y) {
    for (std::uint32_t x = 0; x < picture.columns; ++x) {
      if (picture.at(x, y)) bytes[y * rowBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
  return bytes;
}

inline bool Fax2TiffPresent() { return ToolAvailable("fax2tiff") && ToolAvailable("tifftopnm"); }

// libtiff's reading of one Group 4 page of the given width: its first `rows` rows.
inline std::optional<BitPicture> DecodeWithFax2Tiff(const Bytes& page, std::uint32_t columns,
                                                    std::uint32_t rows) {
  TempFile raw(".g4");
  TempFile tiff(".tif");
  if (!WriteFileBytes(raw.path(), page)) return std::nullopt;
  std::string command = "fax2tiff -4 -M -X " + std::to_string(columns) + " -o '" + tiff.path() +
                        "' '" + raw.path() + "' 2>/dev/null && tifftopnm '" + tiff.path() +
                        "' 2>/dev/null";
  std::optional<BitPicture> decoded = PbmFromCommand(command);
  if (!decoded || decoded->rows < rows) return std::nullopt;
  return Region(*decoded, 0, 0, columns, rows);
}

}  // namespace tiled_test
