// Test helpers for the facsimile codecs: whole pages coded and decoded through the codec entries
// on a Stream over a temporary file, rows as run-list vectors, and coded bytes as bit strings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g3.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_row_builder.h"
#include "raster/rio/coder_state.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/stream.h"
#include "tests/support/picture_model.h"

namespace ccitt_test {

using Row = std::vector<std::int32_t>;  // pairs, without the end pair

enum class Code { G3, G4 };

struct CoderFlags {
  bool reverseBits = false;
  bool noEol = false;        // Group 3 only
  bool byteAligned = false;  // Group 3 only
};

inline std::vector<std::uint8_t> FileBytes(std::FILE* file) {
  std::vector<std::uint8_t> bytes;
  std::rewind(file);
  std::uint8_t block[4096];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes.insert(bytes.end(), block, block + count);
  }
  return bytes;
}

// Codes the rows as one page: each row against the one before, then the page end.
inline std::vector<std::uint8_t> Encode(Code code, const std::vector<Row>& rows,
                                        std::int32_t columns, CoderFlags flags = {}) {
  RastScratchScope scope;
  std::FILE* file = std::tmpfile();
  Stream* stream = rioOpenStream(file, "w");
  CoderState coder{};
  coder.reverseBits = flags.reverseBits ? 1 : 0;
  ccittRestartWriter(&coder);
  std::vector<std::int32_t> reference = {-1, -1};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::int32_t> row = rows[i];
    row.push_back(-1);
    row.push_back(-1);
    if (code == Code::G4) {
      ccittG4EncodeRow(&coder, stream, reference.data(), row.data(), columns);
    } else {
      ccittG3EncodeRow(&coder, stream, row.data(), columns, i == 0);
    }
    reference = row;
  }
  if (code == Code::G4) {
    ccittG4EndPage(&coder, stream);
  } else {
    ccittG3EndPage(&coder, stream);
  }
  rioCloseStream(stream);
  std::vector<std::uint8_t> bytes = FileBytes(file);
  std::fclose(file);
  return bytes;
}

struct Decoded {
  std::vector<Row> rows;
  int status = 0;  // the answer that stopped decoding (0 when maxRows were decoded)
  bool wellFormed = true;
};

inline bool WellFormed(const std::int32_t* row, std::int32_t columns, std::size_t capacity,
                       Row* runs) {
  std::int64_t previousEnd = -1;
  for (std::size_t i = 0; i + 1 < capacity; i += 2) {
    if (row[i] == -1) return true;
    if (row[i] <= previousEnd || row[i + 1] <= row[i] || row[i + 1] > columns) return false;
    runs->push_back(row[i]);
    runs->push_back(row[i + 1]);
    previousEnd = row[i + 1];
  }
  return false;
}

// Whether a Group 4 row as coded keeps its elements in order inside the row, in pairs, with its
// end pair within `capacity` values.
inline bool CodedInOrder(const std::int32_t* row, std::int32_t columns, std::size_t capacity) {
  std::int32_t previous = 0;
  for (std::size_t i = 0; i + 1 < capacity; i += 2) {
    if (row[i] == -1) return row[i + 1] == -1;
    if (row[i] < previous || row[i + 1] < row[i] || row[i + 1] > columns) return false;
    previous = row[i + 1];
  }
  return false;
}

// Decodes up to maxRows rows; every delivered row is checked to be ascending, separate runs
// inside the row with its end pair within the row buffer's capacity (columns + 2 values). Group 4
// rows are decoded as coded, kept as the next reference, and delivered without empty runs, as
// every reader of the library does.
inline Decoded Decode(Code code, const std::vector<std::uint8_t>& bytes, std::int32_t columns,
                      int maxRows, CoderFlags flags = {}) {
  RastScratchScope scope;
  Decoded result;
  std::FILE* file = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  Stream* stream = rioOpenStream(file, "r");
  CoderState coder{};
  coder.reverseBits = flags.reverseBits ? 1 : 0;
  coder.noEol = flags.noEol ? 1 : 0;
  coder.byteAligned = flags.byteAligned ? 1 : 0;
  ccittRestartReader(&coder);
  // Room exactly as a row buffer has it, so an overrun shows under the address sanitizer.
  std::size_t capacity = (std::size_t(columns) * 4 + 16 + 7) / 8 * 8 / 4 - 2;
  std::size_t codedCapacity = std::size_t(ccittCodedRowValues(columns));
  std::vector<std::int32_t> reference(codedCapacity, -1);
  std::vector<std::int32_t> coded(codedCapacity, -1);
  std::vector<std::int32_t> current(capacity, -1);
  for (int i = 0; i < maxRows; ++i) {
    int status = 0;
    if (code == Code::G4) {
      status = ccittG4DecodeRow(&coder, stream, reference.data(), coded.data(), columns);
      if (status == 0 && !CodedInOrder(coded.data(), columns, codedCapacity)) {
        result.wellFormed = false;
        break;
      }
      if (status == 0) rioCopyClippedSline(current.data(), coded.data(), columns);
    } else {
      status = ccittG3DecodeRow(&coder, stream, current.data(), columns, i == 0);
    }
    if (status != 0) {
      result.status = status;
      break;
    }
    Row runs;
    if (!WellFormed(current.data(), columns, capacity, &runs)) {
      result.wellFormed = false;
      break;
    }
    result.rows.push_back(runs);
    std::swap(reference, coded);
  }
  rioCloseStream(stream);
  std::fclose(file);
  return result;
}

// "0110..." for the bytes, most significant bit first.
inline std::string BitString(const std::vector<std::uint8_t>& bytes) {
  std::string bits;
  for (std::uint8_t byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) bits.push_back((byte >> bit & 1) != 0 ? '1' : '0');
  }
  return bits;
}

// Bytes of a bit string, the last byte padded with 0 bits.
inline std::vector<std::uint8_t> BytesOfBits(const std::string& bits) {
  std::vector<std::uint8_t> bytes((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '1') bytes[i / 8] |= std::uint8_t(0x80 >> (i % 8));
  }
  return bytes;
}

inline Row RowOf(const BitPicture& picture, std::uint32_t y) {
  Row runs;
  for (std::uint32_t x = 0; x < picture.columns;) {
    if (picture.at(x, y) == 0) {
      ++x;
      continue;
    }
    std::uint32_t start = x;
    while (x < picture.columns && picture.at(x, y) != 0) ++x;
    runs.push_back(std::int32_t(start));
    runs.push_back(std::int32_t(x));
  }
  return runs;
}

inline std::vector<Row> RowsOf(const BitPicture& picture) {
  std::vector<Row> rows;
  for (std::uint32_t y = 0; y < picture.rows; ++y) rows.push_back(RowOf(picture, y));
  return rows;
}

inline BitPicture PictureOf(const std::vector<Row>& rows, std::uint32_t columns) {
  BitPicture picture(std::uint32_t(rows.size()), columns);
  for (std::uint32_t y = 0; y < picture.rows; ++y) {
    for (std::size_t i = 0; i + 1 < rows[y].size(); i += 2) {
      for (std::int32_t x = rows[y][i]; x < rows[y][i + 1]; ++x) picture.set(std::uint32_t(x), y, 1);
    }
  }
  return picture;
}

// Rows of runs whose lengths are drawn from a mix of short, medium and long runs, so that every
// code word and the make-up codes beyond 2560 occur.
inline std::vector<Row> RandomRows(std::mt19937& random, int rows, std::int32_t columns) {
  std::vector<Row> result;
  std::uniform_int_distribution<int> kind(0, 9);
  for (int y = 0; y < rows; ++y) {
    Row row;
    std::int32_t x = 0;
    int colour = 0;
    while (true) {
      int k = kind(random);
      std::int32_t length = k < 6   ? std::uniform_int_distribution<std::int32_t>(1, 70)(random)
                            : k < 9 ? std::uniform_int_distribution<std::int32_t>(1, 2700)(random)
                                    : std::uniform_int_distribution<std::int32_t>(1, 6000)(random);
      if (x + length >= columns) {
        if (colour == 1) row.push_back(columns);
        break;
      }
      x += length;
      row.push_back(x);
      colour ^= 1;
    }
    // The list begins with a change to black, so a row starting black has 0 first.
    if (!row.empty() && std::uniform_int_distribution<int>(0, 7)(random) == 0 && row[0] > 0) {
      row.insert(row.begin(), 0);
      // Keep pairs: drop the last change when that made the count odd, or close at the edge.
      if (row.size() % 2 != 0) {
        if (row.back() == columns) {
          row.pop_back();
        } else {
          row.push_back(columns);
        }
      }
    }
    if (row.size() % 2 != 0) row.push_back(columns);
    result.push_back(row);
  }
  return result;
}

}  // namespace ccitt_test
