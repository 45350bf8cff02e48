#include "raster/textrec/ragged_edges.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/picture/pixel_access.h"

namespace {

// Notches (white pixels with three or four black pixels beside them) per black edge pixel above
// which edges count as ragged: clean text of any size keeps below 0.06, edges with a fifth of
// their pixels flipped reach 0.12 and more.
constexpr double kRaggedNotches = 0.08;

constexpr int kBand = 32;   // rows taken at a time: one tile row
constexpr int kMargin = 2;  // rows and columns read beyond the band: the two steps reach two

// The rows of one band and its margins, one byte a pixel; columns and rows outside the picture
// read white.
class Band {
 public:
  Band(TPicture* picture, int top)
      : picture_(picture),
        top_(top - kMargin),
        width_(int(picture->columns) + 2 * kMargin),
        rows_(kBand + 2 * kMargin),
        cells_(std::size_t(width_) * std::size_t(rows_), 0) {
    for (int r = 0; r < rows_; ++r) {
      const int y = top_ + r;
      if (y < 0 || y >= int(picture->rows)) continue;
      const TileSlot* slots = picture->rowDirectory[y / 32];
      for (std::uint32_t tx = 0; tx < picture->tileColumns; ++tx) {
        if (SlotIsWhite(slots[tx])) continue;
        const std::uint32_t end = std::min(tx * 32 + 32, picture->columns);
        for (std::uint32_t x = tx * 32; x < end; ++x) {
          const double point[2] = {double(x), double(y)};
          Set(int(x), y, std::uint8_t(GetPixelAtTPicture(picture, point)));
        }
      }
    }
  }

  int At(int x, int y) const {
    const int c = x + kMargin, r = y - top_;
    if (c < 0 || c >= width_ || r < 0 || r >= rows_) return 0;
    return cells_[std::size_t(r) * std::size_t(width_) + std::size_t(c)];
  }
  void Set(int x, int y, std::uint8_t v) {
    cells_[std::size_t(y - top_) * std::size_t(width_) + std::size_t(x + kMargin)] = v;
  }
  int Beside(int x, int y) const { return At(x - 1, y) + At(x + 1, y) + At(x, y - 1) + At(x, y + 1); }
  // Whether the tile row of y holds black near column x (within one tile).
  bool NearBlack(int x, int y) const {
    if (y < 0 || y >= int(picture_->rows)) return false;
    const TileSlot* slots = picture_->rowDirectory[y / 32];
    const int tx = x / 32;
    for (int t = tx - 1; t <= tx + 1; ++t) {
      if (t >= 0 && t < int(picture_->tileColumns) && !SlotIsWhite(slots[t])) return true;
    }
    return false;
  }

 private:
  TPicture* picture_;
  int top_, width_, rows_;
  std::vector<std::uint8_t> cells_;
};

struct Change {
  std::int32_t x, y;
  std::uint8_t colour;
};

}  // namespace

int textSmoothRaggedEdges(TPicture* picture) {
  if (picture == nullptr) return 1;
  const int width = int(picture->columns), height = int(picture->rows);
  long notches = 0, edges = 0;
  std::vector<Change> changes;
  for (int top = 0; top < height; top += kBand) {
    const int bottom = std::min(top + kBand, height);
    Band band(picture, top);
    Band filled = band;
    // Fills over the band and one row either side: the clearing below looks one row out.
    for (int y = top - 1; y <= bottom; ++y) {
      for (int x = -1; x <= width; ++x) {
        if (!band.NearBlack(x, y) && !band.NearBlack(x, y - 1) && !band.NearBlack(x, y + 1)) {
          continue;
        }
        const int beside = band.Beside(x, y);
        const bool inside = y >= top && y < bottom && x >= 0 && x < width;
        if (band.At(x, y) == 0) {
          const bool between = band.At(x, y - 1) + band.At(x, y + 1) == 2 ||
                               band.At(x - 1, y) + band.At(x + 1, y) == 2;
          if (beside >= 3 || between) filled.Set(x, y, 1);
          if (beside >= 3 && inside) ++notches;
        } else if (inside && beside < 4) {
          ++edges;
        }
      }
    }
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!band.NearBlack(x, y) && !band.NearBlack(x, y - 1) && !band.NearBlack(x, y + 1)) {
          continue;
        }
        const int before = band.At(x, y);
        const int after = filled.At(x, y) == 1 && filled.Beside(x, y) >= 2 ? 1 : 0;
        if (after != before) changes.push_back({x, y, std::uint8_t(after)});
      }
    }
  }
  if (edges == 0 || double(notches) < kRaggedNotches * double(edges)) return 1;
  for (const Change& c : changes) {
    const double point[2] = {double(c.x), double(c.y)};
    if (SetPixelAtTPicture(picture, point, c.colour) == 0) return 0;
  }
  return 1;
}
