#include "raster/rastedit/filled_shapes_whole.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/draw/span_writers.h"
#include "raster/picture/mask_tables.h"
#include "raster/picture/pixel_access.h"

namespace {

// The page is worked through in bands of rows, each read with kWindowMargin rows above and below
// so that every shape whose core starts in the band and reaches no more than kLargestShape rows
// down lies whole in the window; a window holds about kWindowPixels pixels (five bytes each),
// however wide the page.
constexpr int kWindowMargin = kLargestShape + kFilledDepth + 2;
constexpr std::size_t kWindowPixels = std::size_t(1) << 21;
// White enclosed by ink of up to this many pixels is a pin-hole; the hollow of an open note
// head (30 pixels and more at 300 dpi) is no pin-hole.
constexpr std::size_t kPinHole = 8;
// Depths are capped here so that a claim (below) fits the same byte.
constexpr int kDeepest = 253;
// A core of the scanned ink (pin-holes white, as the page shows it) is cut when a tenth or more
// of it stays and a tenth or more goes.
constexpr std::size_t kCutShare = 10;

bool BlackAt(const TPicture* p, int x, int y) {
  return x >= 0 && y >= 0 && std::uint32_t(x) < p->columns && std::uint32_t(y) < p->rows &&
         PixelIsBlackTPicture(p, std::uint32_t(x), std::uint32_t(y));
}

// The selection's pixels in the rows of a window, one byte each: 1 for ink, then its depth, then
// its claim. Each ink pixel of a filled shape is claimed by the core pixel whose square of ink
// holds it deepest (the claim is two more than the square's reach less the pixel's distance from
// its centre; 1 where no square holds it, 0 on white) and belongs to that pixel's shape (`owner`,
// an index into the window's cores; set only where a core or a claim stands). Only the columns
// from[row] .. to[row] of a row can hold a shape's pixels.
struct Window {
  int top = 0, rows = 0, columns = 0;
  std::vector<std::uint8_t> depth;
  std::vector<std::int32_t> owner;
  std::vector<int> from, to;
  // The pixels a shape taken whole keeps (1).
  std::vector<std::uint8_t> kept;
  std::size_t at(int x, int y) const { return std::size_t(y) * std::size_t(columns) + std::size_t(x); }
};

// Reads the window's rows a tile's row of 32 pixels at a time; false when it holds no ink.
bool ReadInk(const TPicture* selection, Window& w) {
  w.depth.assign(std::size_t(w.rows) * std::size_t(w.columns), 0);
  bool any = false;
  const std::uint32_t tiles = (std::uint32_t(w.columns) + kTileSide - 1) / kTileSide;
  for (int y = 0; y < w.rows; ++y) {
    const std::uint32_t row = std::uint32_t(w.top + y);
    std::uint8_t* line = w.depth.data() + w.at(0, y);
    for (std::uint32_t t = 0; t < tiles; ++t) {
      const TileSlot slot = selection->rowDirectory[row / kTileSide][t];
      if (SlotIsWhite(slot)) continue;
      const std::uint32_t word = SlotIsBlack(slot) ? ~0u : SlotTile(slot)->words[row % kTileSide];
      if (word == 0) continue;
      any = true;
      const std::uint32_t end = std::min(kTileSide, std::uint32_t(w.columns) - t * kTileSide);
      for (std::uint32_t b = 0; b < end; ++b) line[t * kTileSide + b] = (word & PixelMaskTable[b]) != 0;
    }
  }
  return any;
}

// Fills the window's pin-holes: 4-connected white pieces of up to kPinHole pixels that touch
// neither the window's edge nor the picture's. A piece's first pixel in row order has ink above
// it and to its left, so only such pixels start a search, and a search ends as soon as the
// piece grows past a pin-hole.
void FillPinHoles(Window& w) {
  std::vector<std::size_t> piece;
  for (int y = 1; y + 1 < w.rows; ++y) {
    for (int x = 1; x + 1 < w.columns; ++x) {
      const std::size_t start = w.at(x, y);
      if (w.depth[start] || !w.depth[start - 1] || !w.depth[start - std::size_t(w.columns)]) continue;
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
        hole = piece.size() <= kPinHole;
      }
      if (hole) {
        for (const std::size_t i : piece) w.depth[i] = 1;
      }
    }
  }
}

// Chessboard distance of each ink pixel to white paper (outside the window counts as white),
// capped at kDeepest, in place of the ink marks; a core pixel is given no owner yet.
void Depths(Window& w) {
  w.owner.resize(w.depth.size());
  auto get = [&](int x, int y) -> int {
    return x < 0 || y < 0 || x >= w.columns || y >= w.rows ? 0 : w.depth[w.at(x, y)];
  };
  for (int y = 0; y < w.rows; ++y) {
    for (int x = 0; x < w.columns; ++x) {
      if (!w.depth[w.at(x, y)]) continue;
      const int d = std::min({get(x - 1, y), get(x - 1, y - 1), get(x, y - 1), get(x + 1, y - 1)});
      w.depth[w.at(x, y)] = std::uint8_t(std::min(d + 1, kDeepest));
    }
  }
  for (int y = w.rows - 1; y >= 0; --y) {
    for (int x = w.columns - 1; x >= 0; --x) {
      if (!w.depth[w.at(x, y)]) continue;
      const int d = std::min({get(x + 1, y), get(x + 1, y + 1), get(x, y + 1), get(x - 1, y + 1)});
      w.depth[w.at(x, y)] = std::uint8_t(std::min({int(w.depth[w.at(x, y)]), d + 1, kDeepest}));
      if (w.depth[w.at(x, y)] >= kFilledDepth) w.owner[w.at(x, y)] = -1;
    }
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

// Finds the window's cores (ink at least kFilledDepth from white, joined 8-wise), naming each
// core pixel's owner.
std::vector<Core> FindCores(const TPicture* picture, const TPicture* solids, Window& w) {
  std::vector<Core> cores;
  std::vector<std::size_t> stack;
  const bool roomAbove = w.top > 0, roomBelow = w.top + w.rows < int(picture->rows);
  for (std::size_t start = 0; start < w.depth.size(); ++start) {
    if (w.depth[start] < kFilledDepth || w.owner[start] >= 0) continue;
    const std::int32_t index = std::int32_t(cores.size());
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
          if (w.depth[j] < kFilledDepth || w.owner[j] >= 0) continue;
          w.owner[j] = index;
          stack.push_back(j);
        }
      }
    }
    cores.push_back(core);
  }
  return cores;
}

// The columns of each row of the window that the cores' squares can reach.
void Spans(Window& w, const std::vector<Core>& cores) {
  w.from.assign(std::size_t(w.rows), w.columns);
  w.to.assign(std::size_t(w.rows), -1);
  for (const Core& c : cores) {
    const int reach = c.deepest - 1;
    const int left = std::max(0, c.leftmost - reach), right = std::min(w.columns - 1, c.rightmost + reach);
    for (int y = std::max(0, c.top - w.top - reach); y <= std::min(w.rows - 1, c.bottom - w.top + reach); ++y) {
      w.from[std::size_t(y)] = std::min(w.from[std::size_t(y)], left);
      w.to[std::size_t(y)] = std::max(w.to[std::size_t(y)], right);
    }
  }
}

// Claims, in place of the depths: every core pixel's square of ink (reaching its depth less one
// each way) spread over the ink in two passes, as a chessboard distance is; where squares of two
// shapes overlap, the deeper claim wins, and a core pixel keeps its own shape's. No square
// reaches white paper, so white is passed over.
void Claims(Window& w) {
  for (int y = 0; y < w.rows; ++y) {
    for (int x = w.from[std::size_t(y)]; x <= w.to[std::size_t(y)]; ++x) {
      std::uint8_t& d = w.depth[w.at(x, y)];
      if (d) d = d >= kFilledDepth ? std::uint8_t(d + 1) : 1;
    }
  }
  auto spread = [&](int x, int y, const int (&from)[4][2]) {
    const std::size_t i = w.at(x, y);
    if (w.depth[i] == 0) return;
    for (const auto& [dx, dy] : from) {
      const int nx = x + dx, ny = y + dy;
      // Beyond the spans the depths stand unchanged.
      if (ny < 0 || ny >= w.rows || nx < w.from[std::size_t(ny)] || nx > w.to[std::size_t(ny)]) continue;
      const std::size_t j = w.at(nx, ny);
      if (w.depth[j] > w.depth[i] + 1) w.depth[i] = std::uint8_t(w.depth[j] - 1), w.owner[i] = w.owner[j];
    }
  };
  static constexpr int kBefore[4][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  static constexpr int kAfter[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  for (int y = 0; y < w.rows; ++y) {
    for (int x = w.from[std::size_t(y)]; x <= w.to[std::size_t(y)]; ++x) spread(x, y, kBefore);
  }
  for (int y = w.rows - 1; y >= 0; --y) {
    for (int x = w.to[std::size_t(y)]; x >= w.from[std::size_t(y)]; --x) spread(x, y, kAfter);
  }
}

// Numbers the cores of the scanned ink (pin-holes white, as the page shows it; joined 8-wise)
// in the spans from 1, answering each pixel's core (0 for none) and in `sizes` each core's pixels.
// The pieces' depths were read with pin-holes filled, so a core of the page itself may lie partly
// in a piece and partly under the bodies. Only the spans are read (every square of a shape's core
// lies in them).
std::vector<std::int32_t> PageCores(const TPicture* selection, const Window& w,
                                    std::vector<std::size_t>& sizes) {
  std::vector<std::uint8_t> depth(w.depth.size(), 0);
  auto get = [&](int x, int y) -> int {
    if (y < 0 || y >= w.rows || x < w.from[std::size_t(y)] || x > w.to[std::size_t(y)]) return 0;
    return depth[w.at(x, y)];
  };
  for (int y = 0; y < w.rows; ++y) {
    for (int x = w.from[std::size_t(y)]; x <= w.to[std::size_t(y)]; ++x) {
      if (!BlackAt(selection, x, w.top + y)) continue;
      const int d = std::min({get(x - 1, y), get(x - 1, y - 1), get(x, y - 1), get(x + 1, y - 1)});
      depth[w.at(x, y)] = std::uint8_t(std::min(d + 1, kDeepest));
    }
  }
  for (int y = w.rows - 1; y >= 0; --y) {
    for (int x = w.to[std::size_t(y)]; x >= w.from[std::size_t(y)]; --x) {
      std::uint8_t& here = depth[w.at(x, y)];
      if (!here) continue;
      const int d = std::min({get(x + 1, y), get(x + 1, y + 1), get(x, y + 1), get(x - 1, y + 1)});
      here = std::uint8_t(std::min(int(here), d + 1));
    }
  }
  std::vector<std::int32_t> core(depth.size(), 0);
  sizes.assign(1, 0);
  std::vector<std::size_t> stack;
  for (int y = 0; y < w.rows; ++y) {
    for (int x = w.from[std::size_t(y)]; x <= w.to[std::size_t(y)]; ++x) {
      if (get(x, y) < kFilledDepth || core[w.at(x, y)] != 0) continue;
      const std::int32_t number = std::int32_t(sizes.size());
      sizes.push_back(0);
      stack.assign(1, w.at(x, y));
      core[stack[0]] = number;
      while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        ++sizes.back();
        const int px = int(i % std::size_t(w.columns)), py = int(i / std::size_t(w.columns));
        for (int ny = std::max(0, py - 1); ny <= std::min(w.rows - 1, py + 1); ++ny) {
          for (int nx = std::max(0, px - 1); nx <= std::min(w.columns - 1, px + 1); ++nx) {
            if (get(nx, ny) < kFilledDepth || core[w.at(nx, ny)] != 0) continue;
            core[w.at(nx, ny)] = number;
            stack.push_back(w.at(nx, ny));
          }
        }
      }
    }
  }
  return core;
}

// Whether the piece being gathered (its pixels marked 2) holds strokes of its own: the pixels
// whose square of the piece's pixels reaches kFilledDepth - 1 each way spread across and down
// over more than the shape's thickest stroke (`deepest`, its depth), as a letter's arms on the
// stem joining them do. The end of a stroke past the line written along it (a beam's end) spreads
// no farther than the stroke is thick one way.
bool PieceHoldsStrokes(const Window& w, const std::vector<std::size_t>& piece, int deepest) {
  constexpr int reach = kFilledDepth - 1;
  int left = w.columns, right = -1, top = w.rows, bottom = -1;
  for (const std::size_t i : piece) {
    const int px = int(i % std::size_t(w.columns)), py = int(i / std::size_t(w.columns));
    if (px < reach || py < reach || px + reach >= w.columns || py + reach >= w.rows) continue;
    bool full = true;
    for (int y = py - reach; full && y <= py + reach; ++y) {
      for (int x = px - reach; full && x <= px + reach; ++x) full = w.kept[w.at(x, y)] == 2;
    }
    if (!full) continue;
    left = std::min(left, px), right = std::max(right, px);
    top = std::min(top, py), bottom = std::max(bottom, py);
  }
  return right - left >= 2 * deepest && bottom - top >= 2 * deepest;
}

// Whether the piece being gathered (its pixels marked 2) runs on into a stroke beyond every shape
// that the footprint leaves in the image: more than kRunsOn pixels of such ink joined 8-wise to
// it (an arm of an "E" whose stem the shape holds where the bowl of the "D" before it meets the
// stem), which giving the piece up would cut off and erase in part. A pixel or two of a ragged
// rim lying in no square of the shape is no stroke.
constexpr std::size_t kRunsOn = 4 * kFilledDepth;

bool PieceRunsOnIntoKeptInk(const TPicture* footprint, const Window& w,
                            const std::vector<std::size_t>& piece) {
  const auto kept = [&](std::size_t j) {
    return w.depth[j] == 1 && !BlackAt(footprint, int(j % std::size_t(w.columns)),
                                       w.top + int(j / std::size_t(w.columns)));
  };
  // The kept ink met, spread 8-wise until it holds more than kRunsOn pixels.
  std::vector<std::size_t> met;
  const auto spread = [&](std::size_t i) {
    const int px = int(i % std::size_t(w.columns)), py = int(i / std::size_t(w.columns));
    for (int ny = std::max(0, py - 1); ny <= std::min(w.rows - 1, py + 1); ++ny) {
      for (int nx = std::max(0, px - 1); nx <= std::min(w.columns - 1, px + 1); ++nx) {
        const std::size_t j = w.at(nx, ny);
        if (!kept(j) || std::find(met.begin(), met.end(), j) != met.end()) continue;
        met.push_back(j);
        if (met.size() > kRunsOn) return true;
      }
    }
    return false;
  };
  for (const std::size_t i : piece) {
    met.clear();
    if (spread(i)) return true;
    for (std::size_t k = 0; k < met.size(); ++k) {
      if (spread(met[k])) return true;
    }
  }
  return false;
}

// Gives up each piece of the kept ink (joined 8-wise) that holds pixels of a core of the scanned
// ink that keeping them would cut: a tenth or more of the core kept and a tenth or more taken.
// Giving a piece up may leave another core cut that it held a part of, so this repeats until no
// core is; the other pieces of the shape (a rim elsewhere along a row of touching letters) stay.
// A piece holding strokes of its own (a letter touching the next one, whose arms no entity
// stands for), or of a shape no more than kLargestShape pixels across running on into ink that
// stays beyond every shape, would be lost if given up: the shapes it lies in are left whole
// instead (all their pixels kept, none given up). The end of a long shape past the line written
// along it (a beam's) still goes.
void GiveUpPiecesCuttingCores(const TPicture* selection, const TPicture* footprint,
                              std::vector<Core>& cores, Window& w) {
  std::vector<std::size_t> sizes;
  const std::vector<std::int32_t> core = PageCores(selection, w, sizes);
  std::vector<std::size_t> kept, piece;
  std::vector<char> cut, whole(cores.size(), 0);
  for (;;) {
    kept.assign(sizes.size(), 0);
    for (std::size_t i = 0; i < core.size(); ++i) kept[std::size_t(core[i])] += w.kept[i];
    cut.assign(sizes.size(), 0);
    bool any = false;
    for (std::size_t c = 1; c < sizes.size(); ++c) {
      cut[c] = kCutShare * kept[c] >= sizes[c] && kCutShare * (sizes[c] - kept[c]) >= sizes[c];
      any = any || cut[c];
    }
    if (!any) return;
    bool changed = false;
    // Pixels being gathered into a piece are marked 2, those of a piece that stays 3.
    for (std::size_t start = 0; start < w.kept.size(); ++start) {
      if (w.kept[start] != 1) continue;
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
      if (cuts && !ofWhole &&
          (PieceHoldsStrokes(w, piece, cores[std::size_t(w.owner[piece[0]])].deepest) ||
           (!cores[std::size_t(w.owner[piece[0]])].large &&
            PieceRunsOnIntoKeptInk(footprint, w, piece)))) {
        for (const std::size_t i : piece) {
          Core& c = cores[std::size_t(w.owner[i])];
          whole[std::size_t(w.owner[i])] = 1;
          c.paint = 0, c.drawn = false;
        }
        ofWhole = true;
      }
      changed = changed || (cuts && !ofWhole);
      for (const std::size_t i : piece) w.kept[i] = cuts && !ofWhole ? 0 : 3;
    }
    // Every pixel of a shape left whole stays.
    for (int y = 0; y < w.rows; ++y) {
      for (int x = w.from[std::size_t(y)]; x <= w.to[std::size_t(y)]; ++x) {
        const std::size_t i = w.at(x, y);
        if (w.depth[i] < 2 || !whole[std::size_t(w.owner[i])] || w.kept[i] == 3) continue;
        w.kept[i] = 3;
        changed = true;
      }
    }
    for (std::uint8_t& k : w.kept) k = k == 3;
    if (!changed) return;
  }
}

// A shape the entities draw is taken whole though solids cover only the most of its core, or up
// to a quarter of it lies beyond their bodies: a head written as one stroke, strokes crossing.
// Its ink beyond every body (a rim the pens fall short of, a serif past a stem's line, a stem's
// foot past the bowl it meets, a letter's arch past the solids of its stem) is ink no entity
// stands for: it stays, since erasing it would lose it.
void KeepPiecesNothingDraws(const TPicture* selection, const TPicture* footprint,
                            const TPicture* bodies, std::vector<Core>& cores, Window& w) {
  w.kept.assign(w.depth.size(), 0);
  if (std::none_of(cores.begin(), cores.end(), [](const Core& c) { return c.drawn; })) return;
  bool any = false;
  for (int y = 0; y < w.rows; ++y) {
    for (int x = w.from[std::size_t(y)]; x <= w.to[std::size_t(y)]; ++x) {
      const std::size_t i = w.at(x, y);
      if (w.depth[i] < 2 || !cores[std::size_t(w.owner[i])].drawn ||
          !BlackAt(selection, x, w.top + y) || BlackAt(bodies, x, w.top + y))
        continue;
      w.kept[i] = 1;
      any = true;
    }
  }
  if (any) GiveUpPiecesCuttingCores(selection, footprint, cores, w);
}

// Decides each shape whose core starts in rows first .. last - 1 of the picture, and marks in
// `largeLeftWhole` (when given) the large ones it leaves whole; false when drawing failed.
bool KeepShapesOfBand(const TPicture* selection, TPicture* footprint, const TPicture* solids,
                      const TPicture* bodies, int first, int last, Window& w,
                      TPicture* largeLeftWhole) {
  w.top = std::max(0, first - kWindowMargin);
  w.rows = std::min(int(selection->rows), last + kWindowMargin) - w.top;
  w.columns = int(selection->columns);
  if (!ReadInk(selection, w)) return true;
  FillPinHoles(w);
  Depths(w);
  std::vector<Core> cores = FindCores(selection, solids, w);
  // A core reaching above the band belongs to the band before; one the window's edge bounds is
  // a shape too tall to decide here.
  auto ofBand = [&](const Core& c) { return c.top >= first && c.top < last && !c.cutOff; };
  if (std::none_of(cores.begin(), cores.end(), ofBand)) return true;
  Spans(w, cores);
  Claims(w);
  for (int y = 0; y < w.rows; ++y) {
    for (int x = w.from[std::size_t(y)]; x <= w.to[std::size_t(y)]; ++x) {
      const std::size_t i = w.at(x, y);
      if (w.depth[i] < 2 || !ofBand(cores[std::size_t(w.owner[i])])) continue;
      if (!BlackAt(selection, x, w.top + y)) continue;
      Core& c = cores[std::size_t(w.owner[i])];
      if (BlackAt(footprint, x, w.top + y)) ++c.taken; else ++c.left;
      c.beyond += !BlackAt(bodies, x, w.top + y);
    }
  }
  for (Core& c : cores) {
    if (!ofBand(c)) continue;
    // Solids may cover a shape's core but fall short of its rim, and a wide stroke's erasing
    // may stop at a pin-hole in the shape it stands for: the rest within the bodies is taken too.
    if (2 * c.solid >= c.pixels) {
      c.paint = 1;
    } else if (c.taken > 0 && c.left > 0) {
      const std::size_t ink = c.taken + c.left;
      const bool drawn = 4 * c.beyond <= ink;
      c.large = c.rightmost - c.leftmost > kLargestShape || c.bottom - c.top > kLargestShape;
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
  KeepPiecesNothingDraws(selection, footprint, bodies, cores, w);
  // Each shape's pixels are set or cleared in runs along the rows; a large shape left whole is
  // marked too.
  const auto mark = [&](std::size_t i) {
    if (w.depth[i] < 2) return -1;
    const Core& c = cores[std::size_t(w.owner[i])];
    if (c.paint == 0 && c.large && largeLeftWhole != nullptr) return 2;
    return w.kept[i] ? 0 : c.paint;
  };
  for (int y = 0; y < w.rows; ++y) {
    for (int x = w.from[std::size_t(y)]; x <= w.to[std::size_t(y)];) {
      const int paint = mark(w.at(x, y));
      int end = x + 1;
      while (end <= w.to[std::size_t(y)] && mark(w.at(end, y)) == paint) ++end;
      const std::int64_t row = std::int64_t(w.top) + y;
      if (paint >= 0 && PutClippedSpan(footprint, row, x, end - 1, paint == 1) == 0) return false;
      if (paint == 2 && PutClippedSpan(largeLeftWhole, row, x, end - 1, 1) == 0) return false;
      x = end;
    }
  }
  return true;
}

// Works through the page band by band, marking the large shapes left whole when asked.
int KeepShapesWhole(const TPicture* selection, TPicture* footprint, const TPicture* solids,
                    const TPicture* bodies, TPicture* largeLeftWhole) {
  const int band = std::max(kLargestShape, int(kWindowPixels / std::max<std::size_t>(
                                                  selection->columns, 1)) - 2 * kWindowMargin);
  Window w;  // its buffers serve every band
  for (int first = 0; first < int(selection->rows); first += band) {
    const int last = std::min(int(selection->rows), first + band);
    if (!KeepShapesOfBand(selection, footprint, solids, bodies, first, last, w, largeLeftWhole))
      return 0;
  }
  return 1;
}

}  // namespace

int KeepFilledShapesWhole(const TPicture* selection, TPicture* footprint, const TPicture* solids,
                          const TPicture* bodies) {
  if (selection == nullptr || footprint == nullptr || solids == nullptr || bodies == nullptr)
    return 0;
  return KeepShapesWhole(selection, footprint, solids, bodies, nullptr);
}

int MarkLargeShapesLeftWhole(const TPicture* selection, const TPicture* solids, TPicture* bodies,
                             TPicture* leftWhole) {
  if (selection == nullptr || solids == nullptr || bodies == nullptr || leftWhole == nullptr)
    return 0;
  TPicture* footprint = CopyTPicture(bodies);
  if (footprint == nullptr) return 0;
  const int done = KeepShapesWhole(selection, footprint, solids, bodies, leftWhole);
  FreeTPicture(footprint);
  return done;
}
