#include "raster/draw/edge_image.h"

#include <cstdint>

#include "raster/picture/tile_kernels.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_images.h"

namespace {

constexpr std::uint32_t kAllBlack = ~0u;

// One tile slot of the work picture as the outline sees it: outside the grid counts as black.
struct Block {
  bool white = false;
  const Tile* tile = nullptr;  // null for a uniform block
  // Row k in register order (bit 31 = pixel 0).
  std::uint32_t row(std::uint32_t k) const {
    if (tile != nullptr) return SwapBytes32(tile->words[k]);
    return white ? 0u : kAllBlack;
  }
  bool blackMarker() const { return !white && tile == nullptr; }
};

Block BlockAt(TPicture* work, std::uint32_t i, std::uint32_t j, bool exists) {
  Block block;
  if (!exists) return block;
  TileSlot slot = work->rowDirectory[i][j];
  block.white = SlotIsWhite(slot);
  if (SlotIsTile(slot)) block.tile = SlotTile(slot);
  return block;
}

// The edge tile of slot (i, j), made white from the edge picture's pool when the slot has none.
Tile* EdgeTile(TPicture* edge, std::uint32_t i, std::uint32_t j) {
  TileSlot& slot = edge->rowDirectory[i][j];
  if (SlotIsTile(slot)) return SlotTile(slot);
  Tile* tile = GetTPictureTile(edge);
  if (tile == nullptr) return nullptr;
  FillTile(tile, 0);
  slot = TileAsSlot(tile) | (slot & kJournalMark);
  return tile;
}

// Marks the black pixels of the block that have a white pixel left, right, above or below,
// 32 pixels of a row at a time.
void MarkOutline(const Block& self, const Block& left, const Block& right, const Block& up,
                 const Block& down, Tile* out) {
  for (std::uint32_t k = 0; k < kTileSide; ++k) {
    std::uint32_t here = self.row(k);
    if (here == 0) continue;
    std::uint32_t leftNeighbours = (here >> 1) | ((left.row(k) & 1u) << 31);
    std::uint32_t rightNeighbours = (here << 1) | (right.row(k) >> 31);
    std::uint32_t above = k > 0 ? self.row(k - 1) : up.row(kTileSide - 1);
    std::uint32_t below = k < kTileSide - 1 ? self.row(k + 1) : down.row(0);
    std::uint32_t inner = leftNeighbours & rightNeighbours & above & below;
    out->words[k] |= SwapBytes32(here & ~inner);
  }
}

}  // namespace

void AbandonEdgeTPicture(TPicture* current, TPicture* work, TPicture* edge) {
  if (!rastOrImage(current, work, 0)) return;
  rastClearImage(work);
  rastClearImage(edge);
}

int EdgeTPicture(TPicture* current, TPicture* work, TPicture* edge) {
  if (current == nullptr || work == nullptr || edge == nullptr) return 0;
  std::uint32_t columns = CeilToUnsigned(work->columns / 32.0);
  std::uint32_t rows = CeilToUnsigned(work->rows / 32.0);
  if (edge->tileColumns < columns || edge->tileRows < rows) return 0;
  rastClearImage(edge);

  for (std::uint32_t i = 0; i < rows; ++i) {
    for (std::uint32_t j = 0; j < columns; ++j) {
      Block self = BlockAt(work, i, j, true);
      if (self.white) continue;
      Block left = BlockAt(work, i, j - 1, j > 0);
      Block right = BlockAt(work, i, j + 1, j + 1 < columns);
      Block up = BlockAt(work, i - 1, j, i > 0);
      Block down = BlockAt(work, i + 1, j, i + 1 < rows);
      // A black block surrounded by black needs no edge tile at all.
      if (self.blackMarker() && left.blackMarker() && right.blackMarker() && up.blackMarker() &&
          down.blackMarker())
        continue;
      Tile* out = EdgeTile(edge, i, j);
      if (out == nullptr) {
        AbandonEdgeTPicture(current, work, edge);
        return 0;
      }
      MarkOutline(self, left, right, up, down, out);
    }
  }
  return 1;
}
