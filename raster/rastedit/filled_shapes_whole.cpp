#include "raster/rastedit/filled_shapes_whole.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/draw/span_writers.h"
#include "raster/picture/mask_tables.h"
#include "raster/picture/pixel_access.h"
#include "raster/picture/tile_kernels.h"

namespace {

// The page is worked through in bands of rows, each read in a window with FilledShapeMargin rows
// above and below it, so that a shape whose core starts in the band lies whole in the window with
// all that is judged with it. A shape whose core runs down more than kTallShapeMargins margins
// (over an inch: a thick border, a heavy wire running down the page) is left as the footprint
// has it. A band is at least that tall, so that at any resolution the rows read twice are no more
// than 2 / kTallShapeMargins of those read once (beyond that a window holds about the pixels
// asked for, a dozen bytes each, however wide the page), and so that a core the window's lower
// edge cuts off is whole in the window of a band starting at its first row: the band ends there
// instead. Whether a shape is tall, and how a shape that is not is judged, then never depends on
// where the windows' edges fall.
constexpr int kTallShapeMargins = 5;
// Depths are capped here so that a claim (below) fits the same byte.
constexpr int kDeepest = 253;
// A core of the scanned ink (pin-holes white, as the page shows it) is cut when a tenth or more
// of it stays and a tenth or more goes.
constexpr std::size_t kCutShare = 10;
// A piece of a long shape that nothing draws and that runs on farther than this many widths of
// the widest stroke it holds is a stroke of its own, no end past a line.
constexpr int kBareStrokeWidths = 6;
// The written ink a piece leaves is read within this many of the piece's stroke widths of where
// it touches it: a leg's last pens, a beam's last widths.
constexpr double kWrittenReachWidths = 1.5;
// A piece reaching across the written stroke's line farther than this many of that stroke's
// widths beyond its edge leaves it at an angle (a foot pressed sideways at the end of a leg); a
// beam's end past its line stays within the beam's band, a ragged pixel or a slant's few beyond.
constexpr double kAngledReachWidths = 0.75;
// Such a piece runs along the written stroke no farther than this many of its widths, or than it
// reaches beyond its edge: a rim or an arm of a heavy letter running on beside the stroke written
// for it, reaching out little, is no foot.
constexpr double kAngledRunWidths = 2.5;

// A tile word's byte (its first column in the top bit) as eight bytes of 0 or 1, the first
// column's first.
using ColumnBytes = std::array<std::uint8_t, 8>;
constexpr std::array<ColumnBytes, 256> MakeColumnBytes() {
  std::array<ColumnBytes, 256> table{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    for (std::uint32_t i = 0; i < 8; ++i) table[v][i] = std::uint8_t((v >> (7 - i)) & 1);
  }
  return table;
}
constexpr std::array<ColumnBytes, 256> kColumnBytes = MakeColumnBytes();

bool BlackAt(const TPicture* p, int x, int y) {
  return x >= 0 && y >= 0 && std::uint32_t(x) < p->columns && std::uint32_t(y) < p->rows &&
         PixelIsBlackTPicture(p, std::uint32_t(x), std::uint32_t(y));
}

// The window's ink as bits, row by row, 64 columns a word (bit i of word j column 64 j + i),
// whose pixels at least `depth` from white paper are being found. Only the words listed in
// `held` (their indices, in row order) can hold pixels; every other word is 0.
struct InkBits {
  int words = 0;  // per row
  std::vector<std::uint64_t> rows;
  std::vector<std::size_t> held;
  // Scratch: each held word's pixels one step deeper, and those whose left and right
  // neighbours are ink too.
  std::vector<std::uint64_t> deeper, across;
  std::uint64_t* row(int y) { return rows.data() + std::size_t(y) * std::size_t(words); }
};

// The selection's pixels in the rows of a window, one byte each: 1 for ink, then its depth, then
// its claim. Each ink pixel of a filled shape is claimed by the core pixel whose square of ink
// holds it deepest (the claim is two more than the square's reach less the pixel's distance from
// its centre; 1 where no square holds it, 0 on white) and belongs to that pixel's shape (`owner`,
// an index into the window's cores; set only where a core or a claim stands). Only the columns
// from[row] .. to[row] of a row can hold a shape's pixels.
struct Window {
  DrawingMeasures measures;
  int top = 0, rows = 0, columns = 0;
  // The tiles' words (kTileSide columns of a row) that hold ink, row by row: row y's are
  // inkWords[rowWords[y]] .. inkWords[rowWords[y + 1] - 1], their tile columns left to right.
  // Only there do ink and depth hold anything but 0, since a pin-hole's run along a row lies in
  // a word with the ink on one side of it.
  // inkBits: each word in register order (bit 31 the first column).
  std::vector<std::uint32_t> inkWords, inkBits;
  std::vector<std::size_t> rowWords;
  std::vector<std::uint8_t> ink;  // the selection's pixels as the page shows them (1 ink)
  std::vector<std::uint8_t> depth;
  std::vector<std::int32_t> owner;
  std::vector<int> from, to;
  // Within the spans, the columns the cores' squares can reach, row by row: row y's are the
  // merged ranges reach[rowReach[y]] .. reach[rowReach[y + 1] - 1], left to right. Only there
  // does a claim above 1 stand.
  std::vector<std::size_t> rowReach;
  std::vector<std::pair<int, int>> reach;
  // The pixels a shape taken whole keeps (1).
  std::vector<std::uint8_t> kept;
  // Whether kept, and pageDepth and pageCore, were written in this window: like ink and depth,
  // they hold other than 0 only in the ink words, and are cleared there for the next window.
  bool keptUsed = false, pageCoresUsed = false;
  // The ink being eroded (Depths) and the core pixels as bits, in InkBits' layout.
  InkBits bits;
  // The words holding core pixels (their indices in InkBits' layout, in row order) and those
  // pixels.
  std::vector<std::size_t> coreWords;
  std::vector<std::uint64_t> cores;
  // Of the scanned ink's pixels asked about, whether each lies in a core and the core's number
  // (PageCores), valid within the spans only (0 beyond).
  std::vector<std::uint8_t> pageDepth;
  std::vector<std::int32_t> pageCore;
  // The pin-holes' pixels FillPinHoles filled (their indices), so that the ink to erode is read
  // from the words as read and these, not from the bytes.
  std::vector<std::size_t> pinHoles;
  std::vector<std::uint32_t> inkTiles;  // ReadInk's scratch
  // Of each ink word, its ink (as ink holds it) and its ink with the pin-holes filled (where
  // depth is not 0, whatever Depths and Claims write there): bit i its column wordFirst + i.
  std::vector<std::uint32_t> inkColumns, filledColumns;
  std::size_t at(int x, int y) const { return std::size_t(y) * std::size_t(columns) + std::size_t(x); }
  const std::uint8_t* row(const std::vector<std::uint8_t>& bytes, int y) const {
    return bytes.data() + at(0, y);
  }
  // The columns first .. end - 1 of ink word k.
  int wordFirst(std::size_t k) const { return int(inkWords[k] * kTileSide); }
  int wordEnd(std::size_t k) const { return std::min(columns, wordFirst(k) + int(kTileSide)); }
};

// The first index in from .. end - 1 whose byte is not 0, else end; eight bytes at a time.
int FirstSet(const std::uint8_t* bytes, int from, int end) {
  for (; end - from >= 8; from += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes + from, sizeof eight);
    if (eight == 0) continue;
    if constexpr (std::endian::native == std::endian::little) return from + std::countr_zero(eight) / 8;
    while (bytes[from] == 0) ++from;
    return from;
  }
  while (from < end && bytes[from] == 0) ++from;
  return from;
}

// A word as read (register order, bit 31 its first column) as columns: bit i set where its
// column i is ink, for its first `count` columns.
std::uint32_t ColumnBits(std::uint32_t word, int count) {
  std::uint32_t columns = 0;
  for (int byte = 0; byte < 4; ++byte)
    columns |= std::uint32_t(BitReverseTable[(word >> (24 - 8 * byte)) & 0xFF]) << (8 * byte);
  return count >= 32 ? columns : columns & ((std::uint32_t(1) << count) - 1);
}

// Most of a window is white paper, and every pass below has nothing to do on a pixel whose byte
// is 0: only the bytes of a row's ink words can be other than 0, so these walk a row's ink words
// left to right and read the bytes of those alone.
class InkWordCursor {
 public:
  InkWordCursor(const Window& w, int y)
      : w_(w), first_(w.rowWords[std::size_t(y)]), end_(w.rowWords[std::size_t(y) + 1]),
        forward_(first_) {}

  // The first index in from .. end - 1 whose byte in `line` is not 0, else end; `from` may only
  // grow from one call to the next.
  int Next(const std::uint8_t* line, int from, int end) {
    for (; forward_ < end_; ++forward_) {
      const int wordEnd = w_.wordEnd(forward_);
      if (wordEnd <= from) continue;
      const int start = std::max(from, w_.wordFirst(forward_));
      if (start >= end) return end;
      const int stop = std::min(wordEnd, end);
      const int x = FirstSet(line, start, stop);
      if (x < stop) return x;
      if (stop == end) return end;
    }
    return end;
  }

 private:
  const Window& w_;
  std::size_t first_, end_, forward_;
};

// Calls visit(x, y) for each pixel within the cores' reach whose byte in `bytes` is not 0, in
// row order: enough for a pass that has nothing to do where no claim above 1 stands. Each byte
// is read when its turn comes, so a visit may change those after it.
template <class Visit>
void EachSetInReach(const Window& w, const std::vector<std::uint8_t>& bytes, Visit visit) {
  for (int y = 0; y < w.rows; ++y) {
    const std::uint8_t* line = w.row(bytes, y);
    InkWordCursor words(w, y);
    for (std::size_t r = w.rowReach[std::size_t(y)]; r < w.rowReach[std::size_t(y) + 1]; ++r) {
      const int end = w.reach[r].second + 1;
      for (int x = words.Next(line, w.reach[r].first, end); x < end; x = words.Next(line, x + 1, end))
        visit(x, y);
    }
  }
}

// Bits first .. last of a word (either may lie beyond it).
std::uint32_t ColumnsBetween(int first, int last) {
  const std::uint32_t from = first <= 0 ? ~0u : first >= 32 ? 0u : ~0u << first;
  const std::uint32_t to = last >= 31 ? ~0u : last < 0 ? 0u : ~0u >> (31 - last);
  return from & to;
}

// As EachSetInReach, for the pixels set in `columns` (inkColumns or filledColumns), which no
// visit changes: read a word at a time.
template <class Visit>
void EachColumnInReach(const Window& w, const std::vector<std::uint32_t>& columns, Visit visit) {
  for (int y = 0; y < w.rows; ++y) {
    std::size_t k = w.rowWords[std::size_t(y)];
    const std::size_t end = w.rowWords[std::size_t(y) + 1];
    for (std::size_t r = w.rowReach[std::size_t(y)]; r < w.rowReach[std::size_t(y) + 1]; ++r) {
      const int low = w.reach[r].first, high = w.reach[r].second;
      while (k < end && w.wordEnd(k) <= low) ++k;
      for (std::size_t m = k; m < end && w.wordFirst(m) <= high; ++m) {
        const int first = w.wordFirst(m);
        for (std::uint32_t set = columns[m] & ColumnsBetween(low - first, high - first); set != 0;
             set &= set - 1)
          visit(first + std::countr_zero(set), y);
      }
    }
  }
}

// As EachColumnInReach, each row from right to left, the rows from the last.
template <class Visit>
void EachColumnInReachBackward(const Window& w, const std::vector<std::uint32_t>& columns,
                               Visit visit) {
  for (int y = w.rows - 1; y >= 0; --y) {
    const std::size_t begin = w.rowWords[std::size_t(y)];
    std::size_t k = w.rowWords[std::size_t(y) + 1];
    for (std::size_t r = w.rowReach[std::size_t(y) + 1]; r > w.rowReach[std::size_t(y)]; --r) {
      const int low = w.reach[r - 1].first, high = w.reach[r - 1].second;
      while (k > begin && w.wordFirst(k - 1) > high) --k;
      for (std::size_t m = k; m > begin && w.wordEnd(m - 1) > low; --m) {
        const int first = w.wordFirst(m - 1);
        for (std::uint32_t set = columns[m - 1] & ColumnsBetween(low - first, high - first);
             set != 0; set &= ~(0x80000000u >> std::countl_zero(set)))
          visit(first + 31 - std::countl_zero(set), y);
      }
    }
  }
}

// Sets the bytes of the window's ink words to 0 in `bytes`: what a window leaves there is
// cleared for the next, so that no window's whole bytes need clearing. A whole word is cleared
// with stores of a size known here, not a call.
template <class Byte>
void ClearInkWords(const Window& w, std::vector<Byte>& bytes) {
  for (int y = 0; y < w.rows; ++y) {
    for (std::size_t k = w.rowWords[std::size_t(y)]; k < w.rowWords[std::size_t(y) + 1]; ++k) {
      Byte* const first = bytes.data() + w.at(w.wordFirst(k), y);
      const int count = w.wordEnd(k) - w.wordFirst(k);
      if (count == int(kTileSide)) std::memset(first, 0, kTileSide * sizeof(Byte));
      else std::fill(first, first + count, Byte(0));
    }
  }
}

// Reads the window's rows a tile's row of 32 pixels at a time; false when it holds no ink.
bool ReadInk(const TPicture* selection, int top, int rows, Window& w) {
  if (!w.rowWords.empty()) {
    ClearInkWords(w, w.ink);
    ClearInkWords(w, w.depth);
    if (w.keptUsed) ClearInkWords(w, w.kept);
    if (w.pageCoresUsed) ClearInkWords(w, w.pageDepth), ClearInkWords(w, w.pageCore);
  }
  w.keptUsed = w.pageCoresUsed = false;
  w.top = top, w.rows = rows, w.columns = int(selection->columns);
  const std::size_t size = std::size_t(w.rows) * std::size_t(w.columns);
  if (w.ink.size() < size) w.ink.resize(size, 0), w.depth.resize(size, 0);
  w.inkWords.clear();
  w.inkBits.clear();
  w.rowWords.assign(1, 0);
  const std::uint32_t tiles = (std::uint32_t(w.columns) + kTileSide - 1) / kTileSide;
  // The tiles of the row of tiles being read that are not white, found once for its 32 rows.
  std::vector<std::uint32_t>& inkTiles = w.inkTiles;
  for (int y = 0; y < w.rows; ++y) {
    const std::uint32_t row = std::uint32_t(w.top + y);
    std::uint8_t* line = w.ink.data() + w.at(0, y);
    std::uint8_t* depthLine = w.depth.data() + w.at(0, y);
    const TileSlot* slots = selection->rowDirectory[row / kTileSide];
    if (y == 0 || row % kTileSide == 0) {
      inkTiles.clear();
      for (std::uint32_t t = 0; t < tiles; ++t) {
        if (!SlotIsWhite(slots[t])) inkTiles.push_back(t);
      }
    }
    for (const std::uint32_t t : inkTiles) {
      const TileSlot slot = slots[t];
      const std::uint32_t word = SlotIsBlack(slot) ? ~0u : SlotTile(slot)->words[row % kTileSide];
      if (word == 0) continue;
      w.inkWords.push_back(t);
      w.inkBits.push_back(SwapBytes32(word));
      const std::uint32_t end = std::min(kTileSide, std::uint32_t(w.columns) - t * kTileSide);
      // A tile word's bytes in memory hold its columns eight at a time, the first in the top bit.
      std::uint8_t bytes[sizeof word];
      std::memcpy(bytes, &word, sizeof word);
      for (std::uint32_t b = 0; b < end; b += 8) {
        const ColumnBytes& eight = kColumnBytes[bytes[b / 8]];
        std::uint8_t* const inkAt = line + t * kTileSide + b;
        std::uint8_t* const depthAt = depthLine + t * kTileSide + b;
        // All but the picture's last byte of columns are whole: eight bytes, one store each.
        if (end - b >= 8) {
          std::memcpy(inkAt, eight.data(), 8);
          std::memcpy(depthAt, eight.data(), 8);
          continue;
        }
        std::memcpy(inkAt, eight.data(), end - b);
        std::memcpy(depthAt, eight.data(), end - b);
      }
    }
    w.rowWords.push_back(w.inkWords.size());
  }
  return !w.inkWords.empty();
}

// The white columns as read from bit b of ink word k on along its row (the row's ink words end
// before `end`), where that bit is white: at least a word beyond a word that holds no ink.
int WhiteRun(const Window& w, std::size_t k, std::size_t end, int b) {
  const std::uint32_t rest = w.inkBits[k] << b;
  if (rest != 0) return std::countl_zero(rest);
  const bool inkNext = k + 1 < end && w.inkWords[k + 1] == w.inkWords[k] + 1;
  return int(kTileSide) - b + (inkNext ? std::countl_zero(w.inkBits[k + 1]) : int(kTileSide));
}

// Fills the window's pin-holes: 4-connected white pieces of up to kPinHolePixels that touch
// neither the window's edge nor the picture's. A piece's first pixel in row order has ink above
// it and to its left, so only such pixels start a search, and a search ends as soon as the
// piece grows past a pin-hole. A pixel left of a start is ink as read, not a filled pin-hole (a
// white pixel beside a pin-hole is of it), so the starts are looked for where the words as read
// turn from ink to white.
void FillPinHoles(Window& w) {
  w.pinHoles.clear();
  std::vector<std::size_t> piece;
  const auto search = [&](int x, int y) {
    if (x + 1 >= w.columns) return;
    const std::size_t start = w.at(x, y);
    if (w.depth[start] || !w.depth[start - 1] || !w.depth[start - std::size_t(w.columns)]) return;
    piece.assign(1, start);
    bool hole = true;
    for (std::size_t k = 0; hole && k < piece.size(); ++k) {
      const int px = int(piece[k] % std::size_t(w.columns));
      const int py = int(piece[k] / std::size_t(w.columns));
      if (px == 0 || py == 0 || px == w.columns - 1 || py == w.rows - 1) {
        hole = false;
        break;
      }
      const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
      for (const auto& [nx, ny] : next) {
        const std::size_t j = w.at(nx, ny);
        if (w.depth[j] || std::find(piece.begin(), piece.end(), j) != piece.end()) continue;
        piece.push_back(j);
      }
      hole = piece.size() <= kPinHolePixels;
    }
    if (hole) {
      for (const std::size_t i : piece) w.depth[i] = 1;
      w.pinHoles.insert(w.pinHoles.end(), piece.begin(), piece.end());
    }
  };
  constexpr std::uint32_t kFirstColumn = 0x80000000u;
  for (int y = 1; y + 1 < w.rows; ++y) {
    const std::size_t first = w.rowWords[std::size_t(y)], end = w.rowWords[std::size_t(y) + 1];
    for (std::size_t k = first; k < end; ++k) {
      const std::uint32_t t = w.inkWords[k], word = w.inkBits[k];
      const bool inkBefore = k > first && w.inkWords[k - 1] + 1 == t && (w.inkBits[k - 1] & 1) != 0;
      const std::uint32_t leftInk = word >> 1 | (inkBefore ? kFirstColumn : 0);
      // A piece holds the white run it starts along its row: a run longer than a pin-hole (a
      // stroke's edge facing open paper) starts none. So does the first column of a next word
      // that holds no ink: its run is a whole word, or reaches the picture's edge.
      for (std::uint32_t starts = ~word & leftInk; starts != 0;) {
        const int b = std::countl_zero(starts);
        if (WhiteRun(w, k, end, b) <= int(kPinHolePixels)) search(int(t * kTileSide) + b, y);
        starts &= ~(kFirstColumn >> b);
      }
    }
  }
}

// Finds in b.deeper, for each held word, its pixels whose three by three square is whole (one
// step deeper; rows beyond the window count as white). Whether any is.
bool Erode(InkBits& b, int rowCount) {
  b.deeper.resize(b.held.size());
  bool any = false;
  // Row y's pixels of word j whose left and right neighbours are set too.
  const auto across = [&](int y, int j) -> std::uint64_t {
    if (y < 0 || y >= rowCount) return 0;
    const std::uint64_t* r = b.row(y);
    const std::uint64_t left = r[j] << 1 | (j > 0 ? r[j - 1] >> 63 : 0);
    const std::uint64_t right = r[j] >> 1 | (j + 1 < b.words ? r[j + 1] << 63 : 0);
    return r[j] & left & right;
  };
  // Each held word's row is read once; a word not held is 0, and so is what it gives. The held
  // words of the rows above and below are found walking the list alongside, since it is in
  // index order.
  const std::size_t count = b.held.size(), words = std::size_t(b.words);
  const std::size_t end = std::size_t(rowCount) * words;
  b.across.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    b.across[k] = across(int(b.held[k] / words), int(b.held[k] % words));
  }
  const auto heldAcross = [&](std::size_t& from, std::size_t at) -> std::uint64_t {
    while (from < count && b.held[from] < at) ++from;
    return from < count && b.held[from] == at ? b.across[from] : 0;
  };
  std::size_t above = 0, below = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = b.held[k];
    std::uint64_t deeper = b.across[k];
    if (deeper != 0) deeper &= at >= words ? heldAcross(above, at - words) : 0;
    if (deeper != 0) deeper &= at + words < end ? heldAcross(below, at + words) : 0;
    b.deeper[k] = deeper;
    any = any || deeper != 0;
  }
  return any;
}

// Calls visit(x, y) for each pixel of bits[k] (the pixels of word held[k] in InkBits' layout,
// `words` a row), in row order.
template <class Visit>
void EachBit(const std::vector<std::size_t>& held, int words, const std::vector<std::uint64_t>& bits,
             Visit visit) {
  for (std::size_t k = 0; k < held.size(); ++k) {
    const int y = int(held[k] / std::size_t(words)), j = int(held[k] % std::size_t(words));
    for (std::uint64_t set = bits[k]; set != 0; set &= set - 1) visit(64 * j + std::countr_zero(set), y);
  }
}

// The depth (chessboard distance to white paper, outside the window counting as white, below
// kDeepest) of every core pixel, in place of its ink mark, found by eroding the ink a square
// at a time; a core pixel is given no owner yet. Other ink keeps its mark: no rule reads how
// deep ink short of a core lies. Each step reads only the words that still hold pixels.
void Depths(Window& w) {
  w.owner.resize(w.depth.size());
  w.coreWords.clear();
  w.cores.clear();
  InkBits& b = w.bits;
  b.words = (w.columns + 63) / 64;
  b.rows.assign(std::size_t(w.rows) * std::size_t(b.words), 0);
  b.held.clear();
  // A filled pin-hole lies in an ink word (a white run along a row reaching a word with no ink
  // is longer than a pin-hole), so the held words are those of the ink words alone.
  for (const std::size_t i : w.pinHoles) {
    const std::size_t x = i % std::size_t(w.columns), y = i / std::size_t(w.columns);
    b.row(int(y))[x / 64] |= std::uint64_t(1) << (x % 64);
  }
  w.inkColumns.resize(w.inkWords.size());
  w.filledColumns.resize(w.inkWords.size());
  for (int y = 0; y < w.rows; ++y) {
    std::uint64_t* bits = b.row(y);
    // Only the ink words can hold ink: a tile word is half of a 64-column word.
    int last = -1;
    for (std::size_t k = w.rowWords[std::size_t(y)]; k < w.rowWords[std::size_t(y) + 1]; ++k) {
      const int first = w.wordFirst(k), j = first / 64;
      w.inkColumns[k] = ColumnBits(w.inkBits[k], w.wordEnd(k) - first);
      bits[j] |= std::uint64_t(w.inkColumns[k]) << (first % 64);
      if (j != last && bits[j] != 0) {
        b.held.push_back(std::size_t(y) * std::size_t(b.words) + std::size_t(j));
        last = j;
      }
    }
    for (std::size_t k = w.rowWords[std::size_t(y)]; k < w.rowWords[std::size_t(y) + 1]; ++k) {
      const int first = w.wordFirst(k);
      w.filledColumns[k] = std::uint32_t(bits[first / 64] >> (first % 64));
    }
  }
  std::vector<std::uint64_t> here;
  // b.rows holds the pixels at least `depth` deep; each core pixel is given its depth once, at
  // the last step that holds it.
  const int filledDepth = w.measures.filledDepth;
  for (int depth = 1; depth < kDeepest; ++depth) {
    if (depth == filledDepth) {
      w.coreWords = b.held;
      w.cores.resize(b.held.size());
      for (std::size_t k = 0; k < b.held.size(); ++k) w.cores[k] = b.rows[b.held[k]];
    }
    const bool deeper = Erode(b, w.rows);
    if (depth >= filledDepth) {
      here.resize(b.held.size());
      for (std::size_t k = 0; k < b.held.size(); ++k) here[k] = b.rows[b.held[k]] & ~b.deeper[k];
      EachBit(b.held, b.words, here, [&](int x, int y) {
        w.depth[w.at(x, y)] = std::uint8_t(depth);
        w.owner[w.at(x, y)] = -1;
      });
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < b.held.size(); ++k) {
      b.rows[b.held[k]] = b.deeper[k];
      if (b.deeper[k] != 0) b.held[kept++] = b.held[k];
    }
    b.held.resize(kept);
    if (!deeper) break;
  }
}

// One filled shape's core: its rows in the picture and its columns in the window, its size, how
// many of its pixels solids cover, whether the window's edge bounds its depth, and what becomes
// of the shape.
struct Core {
  int top, bottom, leftmost = 0, rightmost = 0, deepest = 0;
  std::size_t pixels = 0, solid = 0;
  bool cutOff = false, large = false;
  // The shape's black pixels the footprint takes, those it leaves, those beyond the bodies.
  std::size_t taken = 0, left = 0, beyond = 0;
  int paint = -1;  // 1 take the shape whole, 0 leave it whole, -1 leave it as it is
  bool drawn = false;  // of the band, taken whole since solids or the entities' bodies cover it
};

// Whether the shape is more than largestShape pixels across: long enough to hold strokes side by
// side.
bool Large(const Core& c, const DrawingMeasures& m) {
  return c.rightmost - c.leftmost > m.largestShape || c.bottom - c.top > m.largestShape;
}

// Whether the shape's core spans more than half largestShape (8/75 in): a large shape's core a
// pin-hole split, or a heavy capital's, whose neighbours touching it join it into a piece of ink
// larger than a letter.
bool SpansHalfTheLargest(const Core& c, const DrawingMeasures& m) {
  return 2 * (c.rightmost - c.leftmost) > m.largestShape || 2 * (c.bottom - c.top) > m.largestShape;
}

// Gathers the core whose first pixel in row order is `start` (numbered `index`), naming each of
// its pixels' owner.
Core GrowCore(const TPicture* picture, const TPicture* solids, Window& w, std::size_t start,
              std::int32_t index, std::vector<std::size_t>& stack) {
  const bool roomAbove = w.top > 0, roomBelow = w.top + w.rows < int(picture->rows);
  Core core{int(start / std::size_t(w.columns)) + w.top, 0};
  core.leftmost = core.rightmost = int(start % std::size_t(w.columns));
  w.owner[start] = index;
  stack.assign(1, start);
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    ++core.pixels;
    const int px = int(i % std::size_t(w.columns)), py = int(i / std::size_t(w.columns));
    const int d = w.depth[i];
    core.bottom = std::max(core.bottom, w.top + py);
    core.deepest = std::max(core.deepest, d);
    core.leftmost = std::min(core.leftmost, px), core.rightmost = std::max(core.rightmost, px);
    core.cutOff = core.cutOff || (roomAbove && d > py) || (roomBelow && d >= w.rows - py);
    core.solid += BlackAt(solids, px, w.top + py);
    for (int ny = std::max(0, py - 1); ny <= std::min(w.rows - 1, py + 1); ++ny) {
      for (int nx = std::max(0, px - 1); nx <= std::min(w.columns - 1, px + 1); ++nx) {
        const std::size_t j = w.at(nx, ny);
        if (w.depth[j] < w.measures.filledDepth || w.owner[j] >= 0) continue;
        w.owner[j] = index;
        stack.push_back(j);
      }
    }
  }
  return core;
}

// Finds the window's cores (ink at least filledDepth from white, joined 8-wise), naming each
// core pixel's owner.
std::vector<Core> FindCores(const TPicture* picture, const TPicture* solids, Window& w) {
  std::vector<Core> cores;
  std::vector<std::size_t> stack;
  EachBit(w.coreWords, w.bits.words, w.cores, [&](int x, int y) {
    const std::size_t start = w.at(x, y);
    if (w.owner[start] >= 0) return;
    cores.push_back(GrowCore(picture, solids, w, start, std::int32_t(cores.size()), stack));
  });
  return cores;
}

// The columns of each row of the window that the cores' squares can reach.
void Spans(Window& w, const std::vector<Core>& cores) {
  w.from.assign(std::size_t(w.rows), w.columns);
  w.to.assign(std::size_t(w.rows), -1);
  // Each core's reach in each of its rows: row, first and last column.
  std::vector<std::array<int, 3>> ranges;
  for (const Core& c : cores) {
    const int reach = c.deepest - 1;
    const int left = std::max(0, c.leftmost - reach), right = std::min(w.columns - 1, c.rightmost + reach);
    for (int y = std::max(0, c.top - w.top - reach); y <= std::min(w.rows - 1, c.bottom - w.top + reach); ++y) {
      w.from[std::size_t(y)] = std::min(w.from[std::size_t(y)], left);
      w.to[std::size_t(y)] = std::max(w.to[std::size_t(y)], right);
      ranges.push_back({y, left, right});
    }
  }
  std::sort(ranges.begin(), ranges.end());
  w.reach.clear();
  w.rowReach.assign(std::size_t(w.rows) + 1, 0);
  // Ranges that overlap or touch are merged, so that a run of claimed pixels lies in one.
  std::size_t k = 0;
  for (int y = 0; y < w.rows; ++y) {
    const std::size_t rowFirst = w.reach.size();
    w.rowReach[std::size_t(y)] = rowFirst;
    for (; k < ranges.size() && ranges[k][0] == y; ++k) {
      const int left = ranges[k][1], right = ranges[k][2];
      if (w.reach.size() > rowFirst && w.reach.back().second + 1 >= left)
        w.reach.back().second = std::max(w.reach.back().second, right);
      else
        w.reach.emplace_back(left, right);
    }
  }
  w.rowReach[std::size_t(w.rows)] = w.reach.size();
}

// Claims, in place of the depths: every core pixel's square of ink (reaching its depth less one
// each way) spread over the ink in two passes, as a chessboard distance is; where squares of two
// shapes overlap, the deeper claim wins, and a core pixel keeps its own shape's. No square
// reaches white paper, so white is passed over.
void Claims(Window& w) {
  EachColumnInReach(w, w.filledColumns, [&](int x, int y) {
    std::uint8_t& d = w.depth[w.at(x, y)];
    d = d >= w.measures.filledDepth ? std::uint8_t(d + 1) : 1;
  });
  // Pixel (x, y) takes the claims of its neighbours (x + dx, y), (x + dx, y + dy), (x, y + dy)
  // and (x - dx, y + dy), in that order. Beyond the cores' reach the depths stand unchanged, at
  // 1 or 0 (every core pixel lies within its core's reach), and no claim takes those: only the
  // window's edges bound the neighbours read.
  const auto spread = [&w](int x, int y, int dx, int dy) {
    const std::size_t i = w.at(x, y);
    std::uint8_t& claim = w.depth[i];
    const auto take = [&](int nx, int ny) {
      const std::size_t j = w.at(nx, ny);
      if (w.depth[j] > claim + 1) claim = std::uint8_t(w.depth[j] - 1), w.owner[i] = w.owner[j];
    };
    const bool ahead = x + dx >= 0 && x + dx < w.columns, behind = x - dx >= 0 && x - dx < w.columns;
    if (ahead) take(x + dx, y);
    const int ny = y + dy;
    if (ny < 0 || ny >= w.rows) return;
    if (ahead) take(x + dx, ny);
    take(x, ny);
    if (behind) take(x - dx, ny);
  };
  EachColumnInReach(w, w.filledColumns, [&](int x, int y) { spread(x, y, -1, -1); });
  EachColumnInReachBackward(w, w.filledColumns, [&](int x, int y) { spread(x, y, 1, 1); });
}

// The cores of the scanned ink (pin-holes white, as the page shows it; joined 8-wise) within the
// spans, each numbered from 1 in w.pageCore (0 for none) and its pixels counted in `sizes` when
// one of its pixels is first asked about: only the cores holding pieces' pixels are ever needed.
// A core pixel is ink whose chessboard distance to white paper or to the spans' edge is at least
// w.measures.filledDepth: the square about it (2 filledDepth - 1 pixels a side) is ink within
// the spans.
// The pieces' depths were read with pin-holes filled, so a core of the page itself may lie partly
// in a piece and partly under the bodies. Only the spans are read (every square of a shape's
// core lies in them); w.pageDepth remembers of each ink pixel asked about whether it is of a core
// (2) or not (1).
class PageCores {
 public:
  explicit PageCores(Window& w) : w_(w) {
    if (w.pageDepth.size() < w.depth.size()) {
      w.pageDepth.resize(w.depth.size(), 0);
      w.pageCore.resize(w.depth.size(), 0);
    }
    w.pageCoresUsed = true;
  }

  // The number of the core holding pixel i, 0 for none.
  std::int32_t Of(std::size_t i) {
    if (w_.pageCore[i] != 0) return w_.pageCore[i];
    const int x = int(i % std::size_t(w_.columns)), y = int(i / std::size_t(w_.columns));
    if (!Deep(x, y)) return 0;
    const std::int32_t number = std::int32_t(sizes.size());
    sizes.push_back(0);
    stack_.assign(1, i);
    w_.pageCore[i] = number;
    while (!stack_.empty()) {
      const std::size_t j = stack_.back();
      stack_.pop_back();
      ++sizes.back();
      const int px = int(j % std::size_t(w_.columns)), py = int(j / std::size_t(w_.columns));
      for (int ny = std::max(0, py - 1); ny <= std::min(w_.rows - 1, py + 1); ++ny) {
        for (int nx = std::max(0, px - 1); nx <= std::min(w_.columns - 1, px + 1); ++nx) {
          if (w_.pageCore[w_.at(nx, ny)] != 0 || !Deep(nx, ny)) continue;
          w_.pageCore[w_.at(nx, ny)] = number;
          stack_.push_back(w_.at(nx, ny));
        }
      }
    }
    return number;
  }

  // Each core's pixels, by its number (0 unused).
  std::vector<std::size_t> sizes = {0};

 private:
  bool InSpans(int x, int y) const {
    return y >= 0 && y < w_.rows && x >= w_.from[std::size_t(y)] && x <= w_.to[std::size_t(y)];
  }

  bool Deep(int x, int y) {
    if (!InSpans(x, y) || w_.ink[w_.at(x, y)] == 0) return false;
    std::uint8_t& known = w_.pageDepth[w_.at(x, y)];
    if (known == 0) {
      const int reach = w_.measures.filledDepth - 1;
      bool deep = true;
      for (int ny = y - reach; deep && ny <= y + reach; ++ny) {
        deep = InSpans(x - reach, ny) && InSpans(x + reach, ny);
        for (int nx = x - reach; deep && nx <= x + reach; ++nx) deep = w_.ink[w_.at(nx, ny)] != 0;
      }
      known = deep ? 2 : 1;
    }
    return known == 2;
  }

  Window& w_;
  std::vector<std::size_t> stack_;
};

// The width of the widest stroke running through the piece being gathered (its pixels marked 2,
// within the box left .. right, top .. bottom): 2 d - 1 for d the largest chessboard distance
// from a pixel of the piece to one outside it.
int PieceStrokeWidth(const Window& w, const std::vector<std::size_t>& piece, int left, int right,
                     int top, int bottom) {
  const int columns = right - left + 3, rows = bottom - top + 3;  // a pixel outside all round
  std::vector<int> distance(std::size_t(columns) * std::size_t(rows), 0);
  const auto at = [&](int x, int y) -> int& {
    return distance[std::size_t(y) * std::size_t(columns) + std::size_t(x)];
  };
  for (const std::size_t i : piece) {
    const int px = int(i % std::size_t(w.columns)), py = int(i / std::size_t(w.columns));
    at(px - left + 1, py - top + 1) = columns + rows;
  }
  for (int y = 1; y + 1 < rows; ++y) {
    for (int x = 1; x + 1 < columns; ++x) {
      int& d = at(x, y);
      if (d == 0) continue;
      d = std::min({d, at(x - 1, y) + 1, at(x - 1, y - 1) + 1, at(x, y - 1) + 1, at(x + 1, y - 1) + 1});
    }
  }
  int deepest = 0;
  for (int y = rows - 2; y >= 1; --y) {
    for (int x = columns - 2; x >= 1; --x) {
      int& d = at(x, y);
      if (d == 0) continue;
      d = std::min({d, at(x + 1, y) + 1, at(x + 1, y + 1) + 1, at(x, y + 1) + 1, at(x - 1, y + 1) + 1});
      deepest = std::max(deepest, d);
    }
  }
  return 2 * deepest - 1;
}

// Whether the piece being gathered (its pixels marked 2) leaves the written ink it touches at an
// angle, as a foot pressed sideways at the end of a leg does, rather than running on along it as a
// beam's end past its line does: it reaches across the written stroke's line farther than
// kAngledReachWidths of the stroke's width beyond its edge, and runs along it no farther than
// kAngledRunWidths of that width or than it reaches beyond the edge. The written ink is the core of
// the piece's shapes that the entities took (squares of ink filledDepth deep, so that a thin stroke
// written into the shape, a stem, holds none) within kWrittenReachWidths of the piece's stroke
// widths (`pieceWidth`) of the middle of the pixels where the piece touches its shapes' taken ink;
// of that, the largest part joined 8-wise that comes within filledDepth of the piece. Its axis is
// read from its second moments and its width as a band's (the root of twelve times its variance
// across), widened by the squares' reach each side.
bool PieceLeavesWrittenInkAtAnAngle(const Window& w, const std::vector<std::size_t>& piece,
                                    int pieceWidth) {
  const auto xOf = [&w](std::size_t i) { return int(i % std::size_t(w.columns)); };
  const auto yOf = [&w](std::size_t i) { return int(i / std::size_t(w.columns)); };
  std::vector<std::int32_t> owners;
  for (const std::size_t i : piece) {
    if (std::find(owners.begin(), owners.end(), w.owner[i]) == owners.end()) owners.push_back(w.owner[i]);
  }
  const auto taken = [&](std::size_t i) {
    return w.depth[i] >= 2 && w.kept[i] == 0 &&
           std::find(owners.begin(), owners.end(), w.owner[i]) != owners.end();
  };
  double touchX = 0, touchY = 0;
  int touching = 0;
  for (const std::size_t i : piece) {
    const int px = xOf(i), py = yOf(i);
    bool touches = false;
    for (int ny = std::max(0, py - 1); !touches && ny <= std::min(w.rows - 1, py + 1); ++ny) {
      for (int nx = std::max(0, px - 1); !touches && nx <= std::min(w.columns - 1, px + 1); ++nx) {
        const std::size_t j = w.at(nx, ny);
        touches = taken(j) && w.owner[j] == w.owner[i];
      }
    }
    if (touches) touchX += px, touchY += py, ++touching;
  }
  if (touching == 0) return false;
  touchX /= touching, touchY /= touching;
  // The box about the touching pixels' middle that the written ink is read in, and its pixels:
  // 1 written ink, 2 written ink within filledDepth of the piece, 3 gathered.
  const double radius = kWrittenReachWidths * pieceWidth;
  const int reach = w.measures.filledDepth - 1;
  const int left = std::max(reach, int(std::floor(touchX - radius)));
  const int right = std::min(w.columns - 1 - reach, int(std::ceil(touchX + radius)));
  const int top = std::max(reach, int(std::floor(touchY - radius)));
  const int bottom = std::min(w.rows - 1 - reach, int(std::ceil(touchY + radius)));
  if (left > right || top > bottom) return false;
  const int columns = right - left + 1;
  std::vector<std::uint8_t> box(std::size_t(columns) * std::size_t(bottom - top + 1), 0);
  const auto boxAt = [&](int x, int y) -> std::uint8_t& {
    return box[std::size_t(y - top) * std::size_t(columns) + std::size_t(x - left)];
  };
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (std::hypot(x - touchX, y - touchY) > radius || !taken(w.at(x, y))) continue;
      bool deep = true;
      for (int ny = y - reach; deep && ny <= y + reach; ++ny) {
        for (int nx = x - reach; deep && nx <= x + reach; ++nx) deep = w.ink[w.at(nx, ny)] != 0;
      }
      boxAt(x, y) = deep ? 1 : 0;
    }
  }
  const int near = w.measures.filledDepth;
  for (const std::size_t i : piece) {
    const int px = xOf(i), py = yOf(i);
    for (int y = std::max(top, py - near); y <= std::min(bottom, py + near); ++y) {
      for (int x = std::max(left, px - near); x <= std::min(right, px + near); ++x) {
        if (boxAt(x, y) == 1) boxAt(x, y) = 2;
      }
    }
  }
  std::vector<std::pair<int, int>> part, written;
  for (int sy = top; sy <= bottom; ++sy) {
    for (int sx = left; sx <= right; ++sx) {
      if (boxAt(sx, sy) != 2) continue;
      part.assign(1, {sx, sy});
      boxAt(sx, sy) = 3;
      for (std::size_t k = 0; k < part.size(); ++k) {
        const int px = part[k].first, py = part[k].second;
        for (int y = std::max(top, py - 1); y <= std::min(bottom, py + 1); ++y) {
          for (int x = std::max(left, px - 1); x <= std::min(right, px + 1); ++x) {
            if (boxAt(x, y) == 0 || boxAt(x, y) == 3) continue;
            boxAt(x, y) = 3;
            part.push_back({x, y});
          }
        }
      }
      if (part.size() > written.size()) written.swap(part);
    }
  }
  if (written.empty()) return false;
  double meanX = 0, meanY = 0;
  for (const auto& [x, y] : written) meanX += x, meanY += y;
  const double count = double(written.size());
  meanX /= count, meanY /= count;
  double xx = 0, yy = 0, xy = 0;
  for (const auto& [x, y] : written) {
    xx += (x - meanX) * (x - meanX), yy += (y - meanY) * (y - meanY), xy += (x - meanX) * (y - meanY);
  }
  const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
  const double acrossX = -std::sin(angle), acrossY = std::cos(angle);
  double variance = 0;
  for (const auto& [x, y] : written) {
    const double v = (x - meanX) * acrossX + (y - meanY) * acrossY;
    variance += v * v;
  }
  const double width = std::sqrt(12 * variance / count) + 2 * reach;
  double farthest = 0, first = 0, last = 0;
  for (std::size_t k = 0; k < piece.size(); ++k) {
    const double dx = xOf(piece[k]) - meanX, dy = yOf(piece[k]) - meanY;
    farthest = std::max(farthest, std::abs(dx * acrossX + dy * acrossY));
    const double along = dx * acrossY - dy * acrossX;
    first = k == 0 ? along : std::min(first, along), last = k == 0 ? along : std::max(last, along);
  }
  const double beyond = farthest - width / 2;
  return beyond > kAngledReachWidths * width && last - first <= std::max(kAngledRunWidths * width, beyond);
}

// Whether the piece being gathered (its pixels marked 2) holds strokes of its own: the pixels
// whose square of the piece's pixels reaches filledDepth - 1 each way spread across and down
// over more than the shape's thickest stroke (`deepest`, its depth), as a letter's arms on the
// stem joining them do; or the piece runs on farther than kBareStrokeWidths of the widest stroke
// it holds, a stroke that nothing draws beside the one written (a beam leaning on a staff line
// where only the line and the beam's upper part were traced). The end of a stroke past the line
// written along it (a beam's end) spreads no farther than the stroke is thick one way, and reaches
// along it a few of its own widths at most; a foot pressed sideways at the end of a leg, which
// nothing draws, leaves the leg's written ink at an angle and is a stroke of its own too.
bool PieceHoldsStrokes(const Window& w, const std::vector<std::size_t>& piece, int deepest) {
  const int reach = w.measures.filledDepth - 1;
  const int strokeWidth = 2 * deepest;
  int left = w.columns, right = -1, top = w.rows, bottom = -1;
  int spanLeft = w.columns, spanRight = -1, spanTop = w.rows, spanBottom = -1;
  for (const std::size_t i : piece) {
    const int px = int(i % std::size_t(w.columns)), py = int(i / std::size_t(w.columns));
    spanLeft = std::min(spanLeft, px), spanRight = std::max(spanRight, px);
    spanTop = std::min(spanTop, py), spanBottom = std::max(spanBottom, py);
    if (px < reach || py < reach || px + reach >= w.columns || py + reach >= w.rows) continue;
    bool full = true;
    for (int y = py - reach; full && y <= py + reach; ++y) {
      for (int x = px - reach; full && x <= px + reach; ++x) full = w.kept[w.at(x, y)] == 2;
    }
    if (!full) continue;
    left = std::min(left, px), right = std::max(right, px);
    top = std::min(top, py), bottom = std::max(bottom, py);
  }
  if (right - left >= strokeWidth && bottom - top >= strokeWidth) return true;
  const int length = std::max(spanRight - spanLeft, spanBottom - spanTop);
  const int own = PieceStrokeWidth(w, piece, spanLeft, spanRight, spanTop, spanBottom);
  return length > kBareStrokeWidths * own || PieceLeavesWrittenInkAtAnAngle(w, piece, own);
}

// Settles each piece of the kept ink (joined 8-wise) that holds pixels of a core of the scanned
// ink that keeping them would cut: a tenth or more of the core kept and a tenth or more taken.
// No entity stands for such a piece, so giving it up would lose its ink: the shapes it lies in
// are left whole instead (all their pixels kept, none given up), a head whose solids, small
// circle or short wide line fall short of its rim as a letter touching the next one. Only a
// piece of a shape more than largestShape pixels across that holds no strokes of its own (a
// beam's end past its line) goes with the shape, since leaving a long shape whole would leave
// the strokes written along it over ink that stays. Settling a piece may leave another core
// cut that it held a part of, so this repeats until no core is; the other pieces of the shape
// (a rim elsewhere along a row of touching letters) stay.
void SettlePiecesCuttingCores(std::vector<Core>& cores, Window& w) {
  PageCores pageCores(w);
  const std::vector<std::size_t>& sizes = pageCores.sizes;
  const std::vector<std::int32_t>& core = w.pageCore;
  std::vector<std::size_t> kept, piece;
  std::vector<char> cut, whole(cores.size(), 0);
  // Only within the cores' reach can a piece's pixels lie (and those of a shape left whole).
  const auto eachSet = [&w](const std::vector<std::uint8_t>& bytes, const auto& visit) {
    EachSetInReach(w, bytes, [&](int x, int y) { visit(w.at(x, y)); });
  };
  for (;;) {
    eachSet(w.kept, [&](std::size_t i) { pageCores.Of(i); });
    kept.assign(sizes.size(), 0);
    eachSet(w.kept, [&](std::size_t i) { kept[std::size_t(core[i])] += w.kept[i]; });
    cut.assign(sizes.size(), 0);
    bool any = false;
    for (std::size_t c = 1; c < sizes.size(); ++c) {
      cut[c] = kCutShare * kept[c] >= sizes[c] && kCutShare * (sizes[c] - kept[c]) >= sizes[c];
      any = any || cut[c];
    }
    if (!any) return;
    bool changed = false;
    // Pixels being gathered into a piece are marked 2, those of a piece that stays 3.
    eachSet(w.kept, [&](std::size_t start) {
      if (w.kept[start] != 1) return;
      piece.assign(1, start);
      w.kept[start] = 2;
      bool cuts = false, ofWhole = false;
      for (std::size_t k = 0; k < piece.size(); ++k) {
        const int px = int(piece[k] % std::size_t(w.columns)), py = int(piece[k] / std::size_t(w.columns));
        cuts = cuts || cut[std::size_t(core[piece[k]])];
        ofWhole = ofWhole || whole[std::size_t(w.owner[piece[k]])];
        for (int ny = std::max(0, py - 1); ny <= std::min(w.rows - 1, py + 1); ++ny) {
          for (int nx = std::max(0, px - 1); nx <= std::min(w.columns - 1, px + 1); ++nx) {
            if (w.kept[w.at(nx, ny)] != 1) continue;
            w.kept[w.at(nx, ny)] = 2;
            piece.push_back(w.at(nx, ny));
          }
        }
      }
      const auto ofLarge = [&] {
        return std::any_of(piece.begin(), piece.end(),
                           [&](std::size_t i) { return Large(cores[std::size_t(w.owner[i])], w.measures); });
      };
      const int deepest = cores[std::size_t(w.owner[piece[0]])].deepest;
      if (cuts && !ofWhole && (!ofLarge() || PieceHoldsStrokes(w, piece, deepest))) {
        for (const std::size_t i : piece) {
          Core& c = cores[std::size_t(w.owner[i])];
          whole[std::size_t(w.owner[i])] = 1;
          c.paint = 0, c.drawn = false;
        }
        ofWhole = true;
      }
      changed = changed || (cuts && !ofWhole);
      for (const std::size_t i : piece) w.kept[i] = cuts && !ofWhole ? 0 : 3;
    });
    // Every pixel of a shape left whole stays.
    EachColumnInReach(w, w.filledColumns, [&](int x, int y) {
      const std::size_t i = w.at(x, y);
      if (w.depth[i] < 2 || !whole[std::size_t(w.owner[i])] || w.kept[i] == 3) return;
      w.kept[i] = 3;
      changed = true;
    });
    eachSet(w.kept, [&](std::size_t i) { w.kept[i] = w.kept[i] == 3; });
    if (!changed) return;
  }
}

// A shape the entities draw is taken whole though solids cover only the most of its core, or up
// to a quarter of it lies beyond their bodies: a head written as one stroke, strokes crossing.
// Its ink beyond every body (a rim the pens fall short of, a serif past a stem's line, a stem's
// foot past the bowl it meets, a letter's arch past the solids of its stem) is ink no entity
// stands for: it stays (marked in w.kept), since erasing it would lose it. Whether any stays.
bool KeepPiecesNothingDraws(const TPicture* bodies, std::vector<Core>& cores, Window& w) {
  if (std::none_of(cores.begin(), cores.end(), [](const Core& c) { return c.drawn; })) return false;
  if (w.kept.size() < w.depth.size()) w.kept.resize(w.depth.size(), 0);
  w.keptUsed = true;
  bool any = false;
  EachColumnInReach(w, w.inkColumns, [&](int x, int y) {
    const std::size_t i = w.at(x, y);
    if (w.depth[i] < 2 || !cores[std::size_t(w.owner[i])].drawn || BlackAt(bodies, x, w.top + y))
      return;
    w.kept[i] = 1;
    any = true;
  });
  if (any) SettlePiecesCuttingCores(cores, w);
  return any;
}

// The rows below a core's first row that a shape not too tall to judge may reach.
int TallShapeRows(const DrawingMeasures& m) { return kTallShapeMargins * FilledShapeMargin(m); }

// What came of a band read in a window.
enum class BandOutcome { kDone, kWindowTooShort, kFailed };

// Decides each shape whose core starts in rows first .. last - 1 of the picture, read in a window
// from FilledShapeMargin rows above them down to row `bottom` (excluded), and marks in
// `largeLeftWhole` (when given) the large ones it leaves whole. A core of the band that the
// window's lower edge cuts off may yet be no taller than TallShapeRows: the band then ends at
// the first row of the first such core (`last` is moved up), or, where that core starts the band
// (a blob so deep its squares reach the edge), nothing is decided and the band is to be read in
// a window reaching TallShapeRows below it.
BandOutcome KeepShapesOfBand(const TPicture* selection, TPicture* footprint, const TPicture* solids,
                             const TPicture* bodies, int first, int& last, int bottom, Window& w,
                             TPicture* largeLeftWhole) {
  const int top = std::max(0, first - FilledShapeMargin(w.measures));
  if (!ReadInk(selection, top, bottom - top, w)) return BandOutcome::kDone;
  FillPinHoles(w);
  Depths(w);
  std::vector<Core> cores = FindCores(selection, solids, w);
  const int tallRows = TallShapeRows(w.measures);
  const auto startsInBand = [&](const Core& c) { return c.top >= first && c.top < last; };
  const bool reachesFarEnough =
      bottom >= std::min(int(selection->rows), last + tallRows + FilledShapeMargin(w.measures));
  if (!reachesFarEnough) {
    int end = last;
    for (const Core& c : cores) {
      if (startsInBand(c) && c.cutOff && c.bottom - c.top <= tallRows) end = std::min(end, c.top);
    }
    if (end == first) return BandOutcome::kWindowTooShort;
    last = end;
  }
  // A core reaching above the band belongs to the band before; one running down past the
  // window's edge or more than tallRows is a shape too tall to judge.
  auto ofBand = [&](const Core& c) {
    return startsInBand(c) && !c.cutOff && c.bottom - c.top <= tallRows;
  };
  if (std::none_of(cores.begin(), cores.end(), ofBand)) return BandOutcome::kDone;
  Spans(w, cores);
  Claims(w);
  EachColumnInReach(w, w.inkColumns, [&](int x, int y) {
    const std::size_t i = w.at(x, y);
    if (w.depth[i] < 2 || !ofBand(cores[std::size_t(w.owner[i])])) return;
    Core& c = cores[std::size_t(w.owner[i])];
    if (BlackAt(footprint, x, w.top + y)) ++c.taken; else ++c.left;
    c.beyond += !BlackAt(bodies, x, w.top + y);
  });
  for (Core& c : cores) {
    if (!ofBand(c)) continue;
    // Solids may cover a shape's core but fall short of its rim, and a wide stroke's erasing
    // may stop at a pin-hole in the shape it stands for: the rest within the bodies is taken too.
    if (2 * c.solid >= c.pixels) {
      c.paint = 1;
    } else if (c.taken > 0 && c.left > 0) {
      const std::size_t ink = c.taken + c.left;
      const bool drawn = 4 * c.beyond <= ink;
      c.large = Large(c, w.measures);
      // A long shape may be two strokes side by side of which one was written, the other's ink
      // lying within the written one's body but not in its footprint: it is taken whole only
      // when the footprint takes most of it too, and else left as the footprint has it, since
      // a line running along it (a beam leaning on a staff line) must keep taking its ink. One
      // the entities do not draw is left whole, however large: recognition writes no stroke
      // lying mostly on it (shape_strokes.h).
      if (!c.large || !drawn) c.paint = drawn ? 1 : 0;
      else if (4 * c.left <= ink) c.paint = 1;
    }
    c.drawn = c.paint == 1;
  }
  const bool anyKept = KeepPiecesNothingDraws(bodies, cores, w);
  // Each shape's pixels are set or cleared in runs along the rows; a shape left whole whose core
  // spans more than half largestShape is marked too.
  const auto mark = [&](std::size_t i) {
    if (w.depth[i] < 2) return -1;
    const Core& c = cores[std::size_t(w.owner[i])];
    if (c.paint == 0 && SpansHalfTheLargest(c, w.measures) && largeLeftWhole != nullptr) return 2;
    return anyKept && w.kept[i] ? 0 : c.paint;
  };
  for (int y = 0; y < w.rows; ++y) {
    const std::uint8_t* line = w.row(w.depth, y);
    InkWordCursor words(w, y);
    for (std::size_t r = w.rowReach[std::size_t(y)]; r < w.rowReach[std::size_t(y) + 1]; ++r) {
      const int last = w.reach[r].second;
      for (int x = words.Next(line, w.reach[r].first, last + 1); x <= last;) {
        const int paint = mark(w.at(x, y));
        int end = x + 1;
        if (paint >= 0) {
          while (end <= last && mark(w.at(end, y)) == paint) ++end;
          const std::int64_t row = std::int64_t(w.top) + y;
          if (PutClippedSpan(footprint, row, x, end - 1, paint == 1) == 0)
            return BandOutcome::kFailed;
          if (paint == 2 && PutClippedSpan(largeLeftWhole, row, x, end - 1, 1) == 0)
            return BandOutcome::kFailed;
        }
        x = words.Next(line, end, last + 1);
      }
    }
  }
  return BandOutcome::kDone;
}

// Works through the page band by band, marking the large shapes left whole when asked.
int KeepShapesWhole(const TPicture* selection, TPicture* footprint, const TPicture* solids,
                    const TPicture* bodies, TPicture* largeLeftWhole, const DrawingMeasures& m,
                    std::size_t windowPixels) {
  const int rows = int(selection->rows), margin = FilledShapeMargin(m);
  // A window of the whole page or more reads it in one band.
  const std::size_t pageWindowRows = std::size_t(rows) + 2 * std::size_t(margin);
  const int windowRows = int(std::min(
      windowPixels / std::max<std::size_t>(selection->columns, 1), pageWindowRows));
  const int band = std::max(TallShapeRows(m), windowRows - 2 * margin);
  Window w;  // its buffers serve every band
  w.measures = m;
  for (int first = 0; first < rows;) {
    int last = std::min(rows, first + band);
    BandOutcome outcome = KeepShapesOfBand(selection, footprint, solids, bodies, first, last,
                                           std::min(rows, last + margin), w, largeLeftWhole);
    if (outcome == BandOutcome::kWindowTooShort) {
      const int bottom = std::min(rows, last + TallShapeRows(m) + margin);
      outcome = KeepShapesOfBand(selection, footprint, solids, bodies, first, last, bottom, w,
                                 largeLeftWhole);
    }
    if (outcome == BandOutcome::kFailed) return 0;
    first = last;
  }
  return 1;
}

}  // namespace

int TakeOrLeaveFilledShapesWhole(const TPicture* selection, TPicture* footprint,
                                 const TPicture* solids, const TPicture* bodies,
                                 const DrawingMeasures& measures, std::size_t windowPixels) {
  if (selection == nullptr || footprint == nullptr || solids == nullptr || bodies == nullptr)
    return 0;
  return KeepShapesWhole(selection, footprint, solids, bodies, nullptr, measures, windowPixels);
}

int MarkLargeShapesLeftWhole(const TPicture* selection, const TPicture* solids, TPicture* bodies,
                             TPicture* leftWhole, const DrawingMeasures& measures,
                             std::size_t windowPixels) {
  if (selection == nullptr || solids == nullptr || bodies == nullptr || leftWhole == nullptr)
    return 0;
  TPicture* footprint = CopyTPicture(bodies);
  if (footprint == nullptr) return 0;
  const int done =
      KeepShapesWhole(selection, footprint, solids, bodies, leftWhole, measures, windowPixels);
  FreeTPicture(footprint);
  return done;
}
