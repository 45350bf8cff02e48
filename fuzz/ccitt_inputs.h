// Fuzz entries of the facsimile codecs and of the readers of the formats that hold their pages.
// Shared by the libFuzzer targets and the test that replays their corpora. Each answers 0 when
// every row it saw was well formed (ascending, separate runs inside the page) and, for the round
// trip, when the rows came back as coded; 1 otherwise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <vector>

#include "fuzz/rio_read_all.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g3.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_row_builder.h"
#include "raster/rio/row_buffer.h"

namespace ccitt_fuzz {

constexpr int kMaxRows = 2000;

// Values a row buffer of the library holds for `columns` after its prefix.
inline std::size_t RowCapacity(std::int32_t columns) {
  return (std::size_t(columns) * 4 + 16 + 7) / 8 * 8 / 4 - 2;
}

// One row decoded into `row`; a Group 4 row is decoded as coded into `coded`, which then becomes
// the next reference, and handed out into `row` without its empty runs.
inline int DecodeOneRow(bool group4, CoderState* coder, Stream* stream,
                        std::vector<std::int32_t>& reference, std::vector<std::int32_t>& coded,
                        std::vector<std::int32_t>& row, std::int32_t columns, bool first) {
  if (!group4) return ccittG3DecodeRow(coder, stream, row.data(), columns, first);
  int status = ccittG4DecodeRow(coder, stream, reference.data(), coded.data(), columns);
  if (status != 0) return status;
  rioCopyClippedSline(row.data(), coded.data(), columns);
  std::swap(reference, coded);
  return 0;
}

inline bool RowIsWellFormed(const std::vector<std::int32_t>& row, std::int32_t columns) {
  std::int64_t previousEnd = -1;
  for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
    if (row[i] == -1) return row[i + 1] == -1;
    if (row[i] <= previousEnd || row[i + 1] <= row[i] || row[i + 1] > columns) return false;
    previousEnd = row[i + 1];
  }
  return false;
}

// A Stream over a copy of the bytes (read) or over a growing memory file (write).
class MemoryStream {
 public:
  // At least one byte, so an empty input still has a buffer to open.
  MemoryStream(const std::uint8_t* data, std::size_t size) : bytes_(size > 0 ? size : 1, 0) {
    if (size > 0) std::memcpy(bytes_.data(), data, size);
    file_ = fmemopen(bytes_.data(), size, "rb");
    stream_ = file_ != nullptr ? rioOpenStream(file_, "r") : nullptr;
  }
  MemoryStream() {
    file_ = open_memstream(&written_, &writtenSize_);
    stream_ = file_ != nullptr ? rioOpenStream(file_, "w") : nullptr;
  }
  ~MemoryStream() {
    Close();
    std::free(written_);
  }
  Stream* get() const { return stream_; }
  // Closes a write Stream and answers what it wrote.
  std::vector<std::uint8_t> Written() {
    Close();
    return std::vector<std::uint8_t>(written_, written_ + writtenSize_);
  }

 private:
  void Close() {
    if (stream_ != nullptr) rioCloseStream(stream_);
    if (file_ != nullptr) std::fclose(file_);
    stream_ = nullptr;
    file_ = nullptr;
  }
  std::vector<std::uint8_t> bytes_;
  char* written_ = nullptr;
  std::size_t writtenSize_ = 0;
  std::FILE* file_ = nullptr;
  Stream* stream_ = nullptr;
};

// Bytes 0 and 1: columns - 1 (1 to 4096); byte 2: bit 0 bits stored least significant first,
// for Group 3 bit 1 rows without end-of-line codes and bit 2 rows on byte boundaries. The rest
// is coded data, decoded row by row as one page.
inline int DecodeInput(bool group4, const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::int32_t columns = std::int32_t((data[0] << 8 | data[1]) % 4096) + 1;
  RastScratchScope scope;
  MemoryStream input(data + 3, size - 3);
  if (input.get() == nullptr) return 0;
  CoderState coder{};
  coder.reverseBits = data[2] & 1;
  coder.noEol = data[2] >> 1 & 1;
  coder.byteAligned = data[2] >> 2 & 1;
  ccittRestartReader(&coder);
  std::vector<std::int32_t> reference(std::size_t(ccittCodedRowValues(columns)), -1);
  std::vector<std::int32_t> coded(reference.size(), -1);
  std::vector<std::int32_t> row(RowCapacity(columns), -1);
  for (int y = 0; y < kMaxRows; ++y) {
    int status = DecodeOneRow(group4, &coder, input.get(), reference, coded, row, columns, y == 0);
    if (status != 0) return 0;
    if (!RowIsWellFormed(row, columns)) return 1;
  }
  return 0;
}

inline int G3DecodeInput(const std::uint8_t* data, std::size_t size) {
  return DecodeInput(false, data, size);
}
inline int G4DecodeInput(const std::uint8_t* data, std::size_t size) {
  return DecodeInput(true, data, size);
}

// Bytes 0 and 1: columns - 1 (1 to 4096); byte 2: bit 0 bit order, bit 1 rows handed to the
// encoders as they come (not sorted), so only that coding ends and decodes to well-formed rows is
// checked. Then each byte is a run length of alternating colour from white, 0 ending a row.
inline int RoundTripInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::int32_t columns = std::int32_t((data[0] << 8 | data[1]) % 4096) + 1;
  bool raw = (data[2] & 2) != 0;
  std::vector<std::vector<std::int32_t>> rows(1);
  std::int32_t x = 0;
  for (std::size_t i = 3; i < size && rows.size() <= kMaxRows; ++i) {
    std::vector<std::int32_t>& row = rows.back();
    if (data[i] == 0) {
      if (row.size() % 2 != 0) row.push_back(columns);
      rows.emplace_back();
      x = 0;
    } else if (raw) {
      row.push_back(std::int32_t(data[i]) * 17 % (columns + 8) - 4);
    } else if (x < columns) {
      x = std::min(x + data[i], columns);
      // A run cut at the edge: a change at the edge to white is dropped, to black closes nothing.
      if (x < columns || row.size() % 2 != 0) row.push_back(x);
    }
  }
  if (rows.back().size() % 2 != 0) rows.back().push_back(columns);
  RastScratchScope scope;
  for (bool group4 : {false, true}) {
    CoderState coder{};
    coder.reverseBits = data[2] & 1;
    ccittRestartWriter(&coder);
    MemoryStream output;
    std::vector<std::int32_t> reference = {-1, -1};
    for (std::size_t y = 0; y < rows.size(); ++y) {
      std::vector<std::int32_t> row = rows[y];
      row.insert(row.end(), {-1, -1});
      if (group4) {
        ccittG4EncodeRow(&coder, output.get(), reference.data(), row.data(), columns);
      } else {
        ccittG3EncodeRow(&coder, output.get(), row.data(), columns, y == 0);
      }
      reference = row;
    }
    group4 ? ccittG4EndPage(&coder, output.get()) : ccittG3EndPage(&coder, output.get());
    std::vector<std::uint8_t> coded = output.Written();

    MemoryStream input(coded.data(), coded.size());
    CoderState decoder{};
    decoder.reverseBits = coder.reverseBits;
    ccittRestartReader(&decoder);
    std::vector<std::int32_t> previous(std::size_t(ccittCodedRowValues(columns)), -1);
    std::vector<std::int32_t> next(previous.size(), -1);
    std::vector<std::int32_t> current(RowCapacity(columns), -1);
    for (std::size_t y = 0; y < rows.size(); ++y) {
      int status = DecodeOneRow(group4, &decoder, input.get(), previous, next, current, columns,
                                y == 0);
      // Rows out of order are coded against themselves as the next reference, which the
      // decoder never sees: the page may then end early, but never in a malformed row.
      if (status != 0) {
        if (raw) break;
        return 1;
      }
      if (!RowIsWellFormed(current, columns)) return 1;
      if (!raw && (!std::equal(rows[y].begin(), rows[y].end(), current.begin()) ||
                   current[rows[y].size()] != -1)) {
        return 1;
      }
    }
  }
  return 0;
}

// The first byte picks one of the readers of the native G3 and G4, CALS, DI, fixed-page,
// 256-byte block and control-sequence formats; the rest is the file, read under that format.
inline int FormatInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr int kFormats[] = {4, 5, 6, 13, 30, 31, 34};
  return RioReadAllAs(data + 1, size - 1, kFormats[data[0] % 7]);
}

}  // namespace ccitt_fuzz
