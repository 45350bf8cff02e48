#include "raster/picture/ragged_edges.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "raster/picture/pixel_access.h"
#include "raster/picture/row_access.h"

namespace {

// Notches (white pixels with three or four black pixels beside them) per black edge pixel above
// which edges count as ragged: clean strokes and text of any size keep below 0.06, edges with a
// fifth of their pixels flipped reach 0.12 and more.
constexpr double kRaggedNotches = 0.08;

// The picture as rows of 32-pixel words, pixel 0 of a word in its top bit, with two white rows
// above and below and a white word either side, so that every neighbour read is in bounds.
class BitRows {
 public:
  BitRows(int columns, int rows)
      : stride_((columns + 31) / 32 + 2), words_(std::size_t(stride_) * std::size_t(rows + 4), 0) {}
  std::uint32_t* Row(int y) { return &words_[std::size_t(y + 2) * std::size_t(stride_) + 1]; }
  const std::uint32_t* Row(int y) const {
    return &words_[std::size_t(y + 2) * std::size_t(stride_) + 1];
  }

 private:
  int stride_;
  std::vector<std::uint32_t> words_;
};

// Row y of the picture into out (words words, pixel 0 of a word in its top bit); tileWords has
// room for words + 1 words.
void LoadRow(TPicture* picture, int y, int words, std::vector<std::uint32_t>& tileWords,
             std::uint32_t* out) {
  std::fill(tileWords.begin(), tileWords.end(), 0);
  GetRowWordsTPicture(picture, std::uint32_t(y), 0, std::uint32_t(picture->columns - 1), nullptr,
                      tileWords.data());
  for (int k = 0; k < words; ++k) out[k] = __builtin_bswap32(tileWords[std::size_t(k)]);
}

// Three rows of the picture about row y, laid out as BitRows lays them out, read as the window
// moves down: the measure needs no more, and most pictures are clean and need no copy at all.
class RowWindow {
 public:
  RowWindow(TPicture* picture, int words)
      : picture_(picture), words_(words), stride_(words + 2),
        rows_(std::size_t(stride_) * 3, 0), tileWords_(std::size_t(words) + 1) {}
  // Moves the window to row y (from -1, one row at a time).
  void MoveTo(int y) {
    std::uint32_t* incoming = Slot(y + 1);
    if (y + 1 < int(picture_->rows)) {
      LoadRow(picture_, y + 1, words_, tileWords_, incoming);
    } else {
      std::fill(incoming, incoming + words_, 0);
    }
  }
  const std::uint32_t* Row(int y) const {
    return &rows_[std::size_t((y + 3) % 3) * std::size_t(stride_) + 1];
  }

 private:
  std::uint32_t* Slot(int y) { return &rows_[std::size_t((y + 3) % 3) * std::size_t(stride_) + 1]; }
  TPicture* picture_;
  int words_, stride_;
  std::vector<std::uint32_t> rows_;
  std::vector<std::uint32_t> tileWords_;
};

// Word k of a row seen one pixel to the right (each bit holds its left neighbour) or the left.
inline std::uint32_t LeftOf(const std::uint32_t* row, int k) {
  return (row[k] >> 1) | (row[k - 1] << 31);
}
inline std::uint32_t RightOf(const std::uint32_t* row, int k) {
  return (row[k] << 1) | (row[k + 1] >> 31);
}
inline std::uint32_t AtLeastThree(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                  std::uint32_t d) {
  return (a & b & (c | d)) | (c & d & (a | b));
}
inline std::uint32_t AtLeastTwo(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                std::uint32_t d) {
  return (a & (b | c | d)) | (b & (c | d)) | (c & d);
}

// The eight neighbours of the 32 pixels of word k, round in order from the one above.
struct Neighbours {
  std::uint32_t ring[8];
  Neighbours(const std::uint32_t* up, const std::uint32_t* row, const std::uint32_t* down, int k)
      : ring{up[k],          RightOf(up, k),  RightOf(row, k), RightOf(down, k),
             down[k],        LeftOf(down, k), LeftOf(row, k),  LeftOf(up, k)} {}
  std::uint32_t N() const { return ring[0]; }
  std::uint32_t E() const { return ring[2]; }
  std::uint32_t S() const { return ring[4]; }
  std::uint32_t W() const { return ring[6]; }
  // Pixels whose ring holds two or more separate black runs: each joins strokes that would fall
  // apart without it.
  std::uint32_t TwoRunsOrMore() const {
    std::uint32_t one = 0, two = 0;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      const std::uint32_t runEnds = ring[i] & ~ring[(i + 1) % 8];
      two |= one & runEnds;
      one |= runEnds;
    }
    return two;
  }
};

// A row after the filling: notches (three or four black beside) and one-pixel cuts (black on
// both sides along the row or the column) made black; for strokes also pixels between black runs
// round them (a cut across a slanted stroke one pixel wide touches its two sides at corners) and
// cuts two pixels long along the row or the column.
void FillRow(const BitRows& source, int y, int words, EdgeRules rules, std::uint32_t* out) {
  const std::uint32_t* up = source.Row(y - 1);
  const std::uint32_t* row = source.Row(y);
  const std::uint32_t* down = source.Row(y + 1);
  for (int k = 0; k < words; ++k) {
    const Neighbours n(up, row, down, k);
    out[k] = row[k] | AtLeastThree(n.N(), n.S(), n.W(), n.E()) | (n.N() & n.S()) |
             (n.W() & n.E());
    if (rules == EdgeRules::kKeepStrokes) {
      // Cuts two pixels long along a row or a column: the piece beyond one is often too small
      // to be told from a speck, and the stroke would come out short.
      const std::uint32_t* up2 = source.Row(y - 2);
      const std::uint32_t* down2 = source.Row(y + 2);
      const std::uint32_t left2 = (row[k] >> 2) | (row[k - 1] << 30);
      const std::uint32_t right2 = (row[k] << 2) | (row[k + 1] >> 30);
      out[k] |= n.TwoRunsOrMore() | (n.W() & right2) | (left2 & n.E()) | (n.N() & down2[k]) |
                (up2[k] & n.S());
    }
  }
}

// The most pixels a fill across a cut or into a notch takes in one piece: a cut two pixels long
// across a stroke three pixels wide, or a few notches side by side.
constexpr long kLargestFill = 8;

int Pixel(const BitRows& rows, int x, int y) {
  const std::uint32_t* row = rows.Row(y);
  const int k = x >> 5;  // x may be -1: the white word before the row
  return int((row[k] >> (31 - (x & 31))) & 1);
}

// Whether a small fill piece spans a channel: in one of four directions (along a row, a column
// or a diagonal), black lies on both sides of the piece within two pixels of it, each side
// reaching past the piece on both flanks, while the channel itself runs on white past it. A
// pixel flipped into the white between two close strokes leaves a cut one or two pixels long to
// the other stroke; a cut across one stroke has beyond its ends only that stroke, no wider than
// the cut.
bool BridgesChannel(const BitRows& pixels, const std::vector<std::pair<int, int>>& piece,
                    int width, int height) {
  constexpr double kReach = 2.5, kFlank = 4.5;
  constexpr double kHalf = 0.70710678118654752;
  static constexpr double kAlong[4][2] = {{1, 0}, {0, 1}, {kHalf, kHalf}, {kHalf, -kHalf}};
  int left = width, top = height, right = -1, bottom = -1;
  for (const auto& [x, y] : piece) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  // A hole inside a stroke, black all round, is no channel however wide the stroke.
  bool hole = true;
  for (const auto& [x, y] : piece) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int qx = x + dx, qy = y + dy;
        const bool inPiece =
            std::find(piece.begin(), piece.end(), std::pair{qx, qy}) != piece.end();
        hole = hole && (inPiece || (qx >= 0 && qy >= 0 && qx < width && qy < height &&
                                    Pixel(pixels, qx, qy) == 1));
      }
    }
  }
  if (hole) return false;
  for (const auto& [dx, dy] : kAlong) {
    // The piece's extent along the channel (d) and across it (n = d turned a quarter).
    double dLow = 1e9, dHigh = -1e9, nLow = 1e9, nHigh = -1e9;
    for (const auto& [x, y] : piece) {
      const double d = x * dx + y * dy, n = y * dx - x * dy;
      dLow = std::min(dLow, d), dHigh = std::max(dHigh, d);
      nLow = std::min(nLow, n), nHigh = std::max(nHigh, n);
    }
    // Black pixels before and past the piece along d, on its low side across and its high side;
    // black and all pixels of the channel itself before and past it; and of the pixels right
    // beside the piece's line on either side, before and past it.
    int seen[4] = {0, 0, 0, 0}, channelBlack[2] = {0, 0}, channel[2] = {0, 0};
    int besideBlack[2] = {0, 0}, beside[2] = {0, 0};
    for (int y = std::max(0, top - 5); y <= std::min(height - 1, bottom + 5); ++y) {
      for (int x = std::max(0, left - 5); x <= std::min(width - 1, right + 5); ++x) {
        const double d = x * dx + y * dy, n = y * dx - x * dy;
        const int side = n < nLow - 0.5 && n >= nLow - kReach    ? 0
                         : n > nHigh + 0.5 && n <= nHigh + kReach ? 2
                         : n >= nLow - 0.5 && n <= nHigh + 0.5    ? 4
                                                                   : -1;
        const int flank = d < dLow - 0.5 && d >= dLow - kFlank    ? 0
                          : d > dHigh + 0.5 && d <= dHigh + kFlank ? 1
                                                                    : -1;
        if (side < 0 || flank < 0) continue;
        if (side == 4) {
          channelBlack[flank] += Pixel(pixels, x, y);
          ++channel[flank];
        } else {
          seen[side + flank] += Pixel(pixels, x, y);
          if (n >= nLow - 1 && n <= nHigh + 1) {
            besideBlack[side / 2] += Pixel(pixels, x, y);
            ++beside[side / 2];
          }
        }
      }
    }
    // Three pixels at least in each corner: a stroke, not pixels flipped at an edge. The channel
    // mostly white on both flanks: between the arms of a sharp junction it closes on one of them.
    // And wider than the piece: across a gap of one pixel the strokes' own edges lie right beside
    // it, and the scan bridges such a gap every few pixels whatever the smoothing does.
    if (std::min({seen[0], seen[1], seen[2], seen[3]}) >= 3 && 2 * channelBlack[0] < channel[0] &&
        2 * channelBlack[1] < channel[1] &&
        (2 * besideBlack[0] < beside[0] || 2 * besideBlack[1] < beside[1]))
      return true;
  }
  return false;
}

// Pixels the fill made black, in 4-connected pieces: a piece larger than a cut fills the white
// gap between two strokes running side by side (double borders, rails, close rules), which would
// merge them into one, and goes back to white; so does a smaller one that bridges such a channel.
// Answers how many pixels of the larger pieces went back (the smaller ones are a ragged edge's
// cuts, whatever they bridge).
long KeepChannelsOpen(const BitRows& pixels, BitRows& filled, int width, int height) {
  auto added = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const int k = x >> 5;
    const std::uint32_t bit = std::uint32_t(1) << (31 - (x & 31));
    return (filled.Row(y)[k] & ~pixels.Row(y)[k] & bit) != 0;
  };
  auto clear = [&](int x, int y) {
    filled.Row(y)[x >> 5] &= ~(std::uint32_t(1) << (31 - (x & 31)));
  };
  BitRows seen(width, height);
  std::vector<std::pair<int, int>> piece;
  long reopened = 0;
  const int words = (width + 31) / 32;
  for (int y = 0; y < height; ++y) {
    for (int k = 0; k < words; ++k) {
      for (std::uint32_t fresh = filled.Row(y)[k] & ~pixels.Row(y)[k] & ~seen.Row(y)[k];
           fresh != 0; fresh &= fresh - 1) {
        const int x = 32 * k + 31 - std::countr_zero(fresh);
        if (x >= width || (seen.Row(y)[k] >> (31 - (x & 31)) & 1) != 0) continue;
        piece.assign(1, {x, y});
        seen.Row(y)[k] |= std::uint32_t(1) << (31 - (x & 31));
        for (std::size_t i = 0; i < piece.size(); ++i) {
          const auto [px, py] = piece[i];
          for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int qx = px + dx, qy = py + dy;
            if (!added(qx, qy)) continue;
            std::uint32_t& word = seen.Row(qy)[qx >> 5];
            const std::uint32_t bit = std::uint32_t(1) << (31 - (qx & 31));
            if ((word & bit) != 0) continue;
            word |= bit;
            piece.push_back({qx, qy});
          }
        }
        if (long(piece.size()) <= kLargestFill) {
          if (BridgesChannel(pixels, piece, width, height))
            for (const auto& [px, py] : piece) clear(px, py);
          continue;
        }
        for (const auto& [px, py] : piece) clear(px, py);
        reopened += long(piece.size());
      }
    }
  }
  return reopened;
}

// The eight pixels around (x, y), taken round in order.
struct Ring {
  int runs = 0;   // separate black runs round the pixel
  int black = 0;  // black pixels round it
};
Ring RingAround(const BitRows& rows, int x, int y) {
  static constexpr int kRing[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                      {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
  int pixel[8];
  for (int i = 0; i < 8; ++i) pixel[i] = Pixel(rows, x + kRing[i][0], y + kRing[i][1]);
  Ring ring;
  for (int i = 0; i < 8; ++i) {
    ring.runs += pixel[i] == 1 && pixel[(i + 1) % 8] == 0;
    ring.black += pixel[i];
  }
  return ring;
}
// One run of one or two pixels: the pixel ends a stroke one pixel wide.
bool KeepsStroke(const BitRows& rows, int x, int y) {
  const Ring ring = RingAround(rows, x, y);
  return ring.runs >= 2 || (ring.runs == 1 && ring.black <= 2);
}

}  // namespace

EdgeSmoothing MeasureRaggedEdges(TPicture* picture, EdgeRules rules) {
  EdgeSmoothing smoothing;
  if (picture == nullptr || picture->columns == 0 || picture->rows == 0) return smoothing;
  const int width = int(picture->columns), height = int(picture->rows);
  const int words = (width + 31) / 32;
  long notches = 0, edges = 0;
  RowWindow window(picture, words);
  window.MoveTo(-1);
  for (int y = 0; y < height; ++y) {
    window.MoveTo(y);
    const std::uint32_t* up = window.Row(y - 1);
    const std::uint32_t* row = window.Row(y);
    const std::uint32_t* down = window.Row(y + 1);
    for (int k = 0; k < words; ++k) {
      if ((up[k] | row[k] | down[k] | row[k - 1] | row[k + 1]) == 0) continue;
      const Neighbours n(up, row, down, k);
      std::uint32_t notched = AtLeastThree(n.N(), n.S(), n.W(), n.E());
      if (rules == EdgeRules::kKeepStrokes) {
        // Strokes one pixel wide have no notches: cut, they leave white pixels with black on
        // both sides along a row or column, or between black runs with at most one black pixel
        // beside them (the corners of a clean slanted stroke have two).
        notched |= (n.N() & n.S()) | (n.W() & n.E()) |
                   (n.TwoRunsOrMore() & ~AtLeastTwo(n.N(), n.S(), n.W(), n.E()));
      }
      notches += std::popcount(~row[k] & notched);
      edges += std::popcount(row[k] & ~(n.N() & n.S() & n.W() & n.E()));
    }
  }
  smoothing.ragged = edges > 0 && double(notches) >= kRaggedNotches * double(edges);
  if (!smoothing.ragged) return smoothing;
  BitRows pixels(width, height);
  std::vector<std::uint32_t> tileWords(std::size_t(words) + 1);
  for (int y = 0; y < height; ++y) LoadRow(picture, y, words, tileWords, pixels.Row(y));
  // Then a pixel of the filled picture with at most one black pixel beside it is cleared.
  BitRows filled(width, height);
  for (int y = 0; y < height; ++y) FillRow(pixels, y, words, rules, filled.Row(y));
  if (rules == EdgeRules::kKeepStrokes) {
    const long channel = KeepChannelsOpen(pixels, filled, width, height);
    // A picture whose only notches were the gaps between close strokes has clean edges.
    if (double(notches - channel) < kRaggedNotches * double(edges)) {
      smoothing.ragged = false;
      return smoothing;
    }
  }
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* up = filled.Row(y - 1);
    const std::uint32_t* row = filled.Row(y);
    const std::uint32_t* down = filled.Row(y + 1);
    const std::uint32_t* before = pixels.Row(y);
    for (int k = 0; k < words; ++k) {
      std::uint32_t after = row[k] & AtLeastTwo(up[k], down[k], LeftOf(row, k), RightOf(row, k));
      if (rules == EdgeRules::kKeepStrokes) {
        // A stroke one pixel wide has pixels with at most one black pixel beside them all along
        // its slanted stretches and at its ends: those stay; pixels that only stick out go.
        for (std::uint32_t cleared = row[k] & ~after; cleared != 0; cleared &= cleared - 1) {
          const int bit = 31 - std::countr_zero(cleared);
          if (KeepsStroke(filled, 32 * k + bit, y)) after |= std::uint32_t(1) << (31 - bit);
        }
      }
      for (std::uint32_t changed = after ^ before[k]; changed != 0; changed &= changed - 1) {
        const int bit = 31 - std::countr_zero(changed);
        const int x = 32 * k + bit;
        if (x < width) smoothing.changes.push_back({x, y, std::uint8_t((after >> (31 - bit)) & 1)});
      }
    }
  }
  return smoothing;
}

int ApplyEdgeChanges(TPicture* picture, const std::vector<EdgeChange>& changes) {
  for (const EdgeChange& c : changes) {
    const double point[2] = {double(c.x), double(c.y)};
    if (SetPixelAtTPicture(picture, point, c.colour) == 0) return 0;
  }
  return 1;
}
