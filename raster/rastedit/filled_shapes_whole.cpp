#include "raster/rastedit/filled_shapes_whole.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/draw/span_writers.h"
#include "raster/picture/pixel_access.h"

namespace {

// The page is worked through in bands of rows, each read with kWindowMargin rows above and below
// so that every shape whose core starts in the band lies whole in the window; a window holds
// about kWindowPixels pixels (one byte each in a few buffers), however wide the page.
constexpr int kWindowMargin = kLargestShape + kFilledDepth + 2;
constexpr std::size_t kWindowPixels = std::size_t(1) << 21;
// White enclosed by ink of up to this many pixels is a pin-hole; the hollow of an open note
// head (30 pixels and more at 300 dpi) is no pin-hole.
constexpr std::size_t kPinHole = 8;

bool BlackAt(const TPicture* p, int x, int y) {
  return x >= 0 && y >= 0 && std::uint32_t(x) < p->columns && std::uint32_t(y) < p->rows &&
         PixelIsBlackTPicture(p, std::uint32_t(x), std::uint32_t(y));
}

// The selection's pixels in the rows of a window, one byte each, and their depth.
struct Window {
  int top = 0, rows = 0, columns = 0;
  std::vector<std::uint8_t> ink, depth;
  std::size_t at(int x, int y) const { return std::size_t(y) * std::size_t(columns) + std::size_t(x); }
};

// Fills the window's pin-holes: 4-connected white pieces of up to kPinHole pixels that touch
// neither the window's edge nor the picture's. A piece's first pixel in row order has ink above
// it and to its left, so only such pixels start a search, and a search ends as soon as the
// piece grows past a pin-hole.
void FillPinHoles(Window& w) {
  std::vector<std::size_t> piece;
  for (int y = 1; y + 1 < w.rows; ++y) {
    for (int x = 1; x + 1 < w.columns; ++x) {
      const std::size_t start = w.at(x, y);
      if (w.ink[start] || !w.ink[start - 1] || !w.ink[start - std::size_t(w.columns)]) continue;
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
          if (w.ink[j] || std::find(piece.begin(), piece.end(), j) != piece.end()) continue;
          piece.push_back(j);
        }
        hole = piece.size() <= kPinHole;
      }
      if (hole) {
        for (const std::size_t i : piece) w.ink[i] = 1;
      }
    }
  }
}

// Chessboard distance of each ink pixel to white paper (outside the window counts as white),
// capped at 255.
void Depths(Window& w) {
  w.depth.assign(w.ink.size(), 0);
  auto get = [&](int x, int y) -> int {
    return x < 0 || y < 0 || x >= w.columns || y >= w.rows ? 0 : w.depth[w.at(x, y)];
  };
  for (int y = 0; y < w.rows; ++y) {
    for (int x = 0; x < w.columns; ++x) {
      if (!w.ink[w.at(x, y)]) continue;
      const int d = std::min({get(x - 1, y), get(x - 1, y - 1), get(x, y - 1), get(x + 1, y - 1)});
      w.depth[w.at(x, y)] = std::uint8_t(std::min(d + 1, 255));
    }
  }
  for (int y = w.rows - 1; y >= 0; --y) {
    for (int x = w.columns - 1; x >= 0; --x) {
      if (!w.ink[w.at(x, y)]) continue;
      const int d = std::min({get(x + 1, y), get(x + 1, y + 1), get(x, y + 1), get(x - 1, y + 1)});
      w.depth[w.at(x, y)] = std::uint8_t(std::min({int(w.depth[w.at(x, y)]), d + 1, 255}));
    }
  }
}

// One filled shape's core: its pixels (window positions) and how many of them solids cover.
struct Core {
  std::vector<std::size_t> pixels;
  int left, top, right, bottom;
  std::size_t solid = 0;
};

// Calls visit(from, to, row) (window positions) for the shape's rows of pixels: the square of ink
// about each of its core's pixels, which lies inside the window since the window's edge counts
// as white paper. A pixel with a deeper neighbour adds nothing: that neighbour's square holds
// its own.
template <typename Visit>
void ForShape(const Window& w, const Core& core, Visit visit) {
  for (const std::size_t i : core.pixels) {
    const int x = int(i % std::size_t(w.columns)), y = int(i / std::size_t(w.columns));
    const int reach = w.depth[i] - 1;
    bool deeper = false;
    for (int dy = -1; dy <= 1 && !deeper; ++dy) {
      for (int dx = -1; dx <= 1 && !deeper; ++dx) deeper = w.depth[w.at(x + dx, y + dy)] > w.depth[i];
    }
    if (deeper) continue;
    for (int row = y - reach; row <= y + reach; ++row) visit(x - reach, x + reach, row);
  }
}

// The shape's black pixels: how many the footprint takes, how many it leaves, and how many lie
// beyond the entities' bodies.
struct ShapeInk {
  std::size_t taken = 0, left = 0, beyond = 0;
};

ShapeInk InkOfShape(const TPicture* selection, const Window& w, const Core& core,
                    const TPicture* footprint, const TPicture* bodies,
                    std::vector<std::uint8_t>& mark) {
  ShapeInk ink;
  std::vector<std::size_t> marked;
  ForShape(w, core, [&](int from, int to, int row) {
    for (int x = from; x <= to; ++x) {
      const std::size_t i = w.at(x, row);
      if (mark[i]) continue;
      mark[i] = 1;
      marked.push_back(i);
      if (!BlackAt(selection, x, w.top + row)) continue;
      if (BlackAt(footprint, x, w.top + row)) ++ink.taken; else ++ink.left;
      ink.beyond += !BlackAt(bodies, x, w.top + row);
    }
  });
  for (const std::size_t i : marked) mark[i] = 0;
  return ink;
}

// Sets (colour 1) or clears (0) the footprint over the shape.
bool PaintShape(const Window& w, const Core& core, TPicture* footprint, std::int32_t colour) {
  bool done = true;
  ForShape(w, core, [&](int from, int to, int row) {
    done = done && PutClippedSpan(footprint, std::int64_t(w.top) + row, from, to, colour) != 0;
  });
  return done;
}

// Decides each shape whose core starts in rows first .. last - 1 of the picture.
bool KeepShapesOfBand(const TPicture* selection, TPicture* footprint, const TPicture* solids,
                      const TPicture* bodies, int first, int last) {
  Window w;
  w.top = std::max(0, first - kWindowMargin);
  w.rows = std::min(int(selection->rows), last + kWindowMargin) - w.top;
  w.columns = int(selection->columns);
  w.ink.assign(std::size_t(w.rows) * std::size_t(w.columns), 0);
  bool any = false;
  for (int y = 0; y < w.rows; ++y) {
    const std::uint32_t row = std::uint32_t(w.top + y);
    for (int x = 0; x < w.columns; ++x) {
      // Blank tiles are passed over whole.
      if (x % int(kTileSide) == 0 &&
          SlotIsWhite(selection->rowDirectory[row / kTileSide][std::uint32_t(x) / kTileSide])) {
        x += int(kTileSide) - 1;
        continue;
      }
      w.ink[w.at(x, y)] = PixelIsBlackTPicture(selection, std::uint32_t(x), row);
      any = any || w.ink[w.at(x, y)];
    }
  }
  if (!any) return true;
  FillPinHoles(w);
  Depths(w);
  std::vector<std::uint8_t> seen(w.ink.size(), 0), mark(w.ink.size(), 0);
  std::vector<std::size_t> stack;
  for (int y = first - w.top; y < last - w.top; ++y) {
    for (int x = 0; x < w.columns; ++x) {
      const std::size_t start = w.at(x, y);
      if (w.depth[start] < kFilledDepth || seen[start]) continue;
      Core core{{}, x, y, x, y};
      seen[start] = 1;
      stack.assign(1, start);
      bool above = false;
      while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        core.pixels.push_back(i);
        const int px = int(i % std::size_t(w.columns)), py = int(i / std::size_t(w.columns));
        core.left = std::min(core.left, px), core.right = std::max(core.right, px);
        core.top = std::min(core.top, py), core.bottom = std::max(core.bottom, py);
        above = above || py < first - w.top;
        core.solid += BlackAt(solids, px, w.top + py);
        for (int ny = py - 1; ny <= py + 1; ++ny) {
          for (int nx = px - 1; nx <= px + 1; ++nx) {
            if (nx < 0 || ny < 0 || nx >= w.columns || ny >= w.rows) continue;
            const std::size_t j = w.at(nx, ny);
            if (w.depth[j] < kFilledDepth || seen[j]) continue;
            seen[j] = 1;
            stack.push_back(j);
          }
        }
      }
      // A core reaching above the band belongs to the band before; a large one is no shape.
      if (above || core.right - core.left > kLargestShape || core.bottom - core.top > kLargestShape)
        continue;
      // Solids may cover a shape's core but fall short of its rim, and a wide stroke's erasing
      // may stop at a pin-hole in the shape it stands for: the rest is taken too.
      bool whole = 2 * core.solid >= core.pixels.size();
      if (!whole) {
        const ShapeInk ink = InkOfShape(selection, w, core, footprint, bodies, mark);
        if (ink.taken == 0 || ink.left == 0) continue;
        whole = 4 * ink.beyond <= ink.taken + ink.left;
      }
      if (!PaintShape(w, core, footprint, whole ? 1 : 0)) return false;
    }
  }
  return true;
}

}  // namespace

int KeepFilledShapesWhole(const TPicture* selection, TPicture* footprint, const TPicture* solids,
                          const TPicture* bodies) {
  if (selection == nullptr || footprint == nullptr || solids == nullptr || bodies == nullptr)
    return 0;
  const int band = std::max(kLargestShape, int(kWindowPixels / std::max<std::size_t>(
                                                  selection->columns, 1)) - 2 * kWindowMargin);
  for (int first = 0; first < int(selection->rows); first += band) {
    const int last = std::min(int(selection->rows), first + band);
    if (!KeepShapesOfBand(selection, footprint, solids, bodies, first, last)) return 0;
  }
  return 1;
}
