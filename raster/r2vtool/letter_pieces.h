// The small pieces of ink about short strokes: 8-connected ink no more than largestShape pixels
// across (a bold letter, a dot, a head standing alone), met at pixels asked in any order. A
// staff line, a stem, a curve or a wire through a shape joins it into a larger piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/rastedit/drawing_measures.h"

class SmallInkPieces {
 public:
  using Pixel = std::pair<std::int64_t, std::int64_t>;

  explicit SmallInkPieces(const TPicture* scanned);

  // Follows the piece of ink under (x, y) when no piece holding it was followed before: true when
  // it is small, its pixels then in Piece() (row by row, left to right) and its box from (Left(),
  // Top()) to (Right(), Bottom()). False where (x, y) is white or outside the picture, its piece
  // was followed already, or it spans more than largestShape either way. Each piece is followed a
  // row's run of ink at a time, and a large one only until it is known to be large (ink followed
  // into a large piece before makes it large at once).
  bool Follow(std::int64_t x, std::int64_t y);

  const std::vector<Pixel>& Piece() const { return piece_; }
  std::int64_t Left() const { return left_; }
  std::int64_t Top() const { return top_; }
  std::int64_t Right() const { return right_; }
  std::int64_t Bottom() const { return bottom_; }

  // Marks the last piece Follow found small as chosen; Chosen answers by pixel.
  void ChoosePiece();
  bool Chosen(std::int64_t x, std::int64_t y) const;

 private:
  // Three bits a pixel of a tile (followed already; followed into a piece found too large; of a
  // piece chosen), made only for the tiles a piece is followed through: the pieces lie about the
  // short strokes.
  struct Marks {
    std::uint32_t known[kTileSide], large[kTileSide], chosen[kTileSide];
  };
  bool Inside(std::int64_t x, std::int64_t y) const {
    // A place left of or above the picture wraps to beyond its width or height.
    return std::uint64_t(x) < scanned_->columns && std::uint64_t(y) < scanned_->rows;
  }
  bool Ink(std::int64_t x, std::int64_t y) const;
  std::size_t Tile(std::int64_t x, std::int64_t y) const {
    return std::size_t(y) / kTileSide * tilesAcross_ + std::size_t(x) / kTileSide;
  }
  Marks& MarksAt(std::int64_t x, std::int64_t y);
  // The bit of a tile's row for column x: column c of a tile at bit 31 - c, in the marks as in the
  // ink read from the picture's words.
  static std::uint32_t Bit(std::int64_t x) { return kFirstColumn >> (std::uint64_t(x) % kTileSide); }
  static constexpr std::uint32_t kFirstColumn = std::uint32_t(1) << (kTileSide - 1);
  // The columns from .. to (of one tile) as bits.
  static std::uint32_t Columns(std::uint32_t from, std::uint32_t to) {
    return (~std::uint32_t(0) >> from) & (~std::uint32_t(0) << (kTileSide - 1 - to));
  }
  // The ink of row y in tile column t, as bits.
  std::uint32_t InkBits(std::uint64_t t, std::int64_t y) const;
  const Marks* MarksOf(std::uint64_t t, std::int64_t y) const {
    return marks_[std::size_t(y) / kTileSide * tilesAcross_ + t].get();
  }
  bool Known(std::int64_t x, std::int64_t y) const;
  // The last column of the run of ink of row y from column x on.
  std::int64_t RunEnd(std::int64_t x, std::int64_t y) const;
  // The first column of the run of ink of row y up to column x.
  std::int64_t RunStart(std::int64_t x, std::int64_t y) const;
  // Takes the run of ink of row y about column x into the piece; false when the piece is then
  // known to be large.
  bool TakeRun(std::int64_t x, std::int64_t y);
  // A run of ink of a row, columns first to last.
  struct Run {
    std::int64_t y, first, last;
  };
  using Rows = std::uint32_t[kTileSide];
  // Sets the run's bits in the marks `rows` of each tile it crosses, a word a tile.
  void MarkRun(Rows Marks::*rows, const Run& run);

  const TPicture* scanned_;
  DrawingMeasures measures_;
  std::size_t tilesAcross_;
  std::vector<std::unique_ptr<Marks>> marks_;  // by tile, row by row
  std::vector<Run> runs_;                      // the piece being followed, run by run as taken
  std::vector<Pixel> piece_, seeds_;           // kept between pieces
  std::int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};
