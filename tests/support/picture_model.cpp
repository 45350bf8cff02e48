/*
 * Keeps a plain model of a picture, one byte per pixel, and converts between it and the tiled
 * picture by going to the tile slots directly. A tile covers 32 by 32 pixels with one word per
 * row, and a slot holds either a tile or a marker for all white or all black. Set operations on
 * models work pixel by pixel, without tiles. Error reports go into one list shared by the whole
 * file, so only one ErrorCapture should live at a time.
 */
#include "tests/support/picture_model.h"

#include <algorithm>
#include <cstring>

#include "raster/picture/rast_error.h"

std::size_t BitPicture::blackCount() const {
  // Counts bytes equal to 1, so a model's pixels have to be exactly 0 or 1.
  return std::size_t(std::count(pixels.begin(), pixels.end(), 1));
}

// Goes by the bytes in memory, not the word's value: on a little-endian machine pixel 0 is 0x80
// and pixel 8 is 0x8000.
int TileWordPixel(std::uint32_t word, std::uint32_t x) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&word);
  return (bytes[x / 8] >> (7 - x % 8)) & 1;
}

std::uint32_t TileWordWithPixel(std::uint32_t word, std::uint32_t x, int colour) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(&word);
  std::uint8_t bit = std::uint8_t(1u << (7 - x % 8));
  if (colour) bytes[x / 8] |= bit;
  else bytes[x / 8] &= std::uint8_t(~bit);
  return word;
}

namespace {

// Slot by slot along each row: the tests that rerun a page once per allocation read the whole
// page each time, and a slot lookup per pixel was most of their time.
BitPicture ReadArea(TPicture* picture, std::uint32_t rows, std::uint32_t columns) {
  BitPicture out(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y) {
    std::uint8_t* row = out.pixels.data() + std::size_t(y) * columns;
    for (std::uint32_t x0 = 0; x0 < columns; x0 += 32) {
      const TileSlot slot = picture->rowDirectory[y / 32][x0 / 32];
      // With 70 columns the last block starts at 64 and has 6 pixels.
      const std::uint32_t count = std::min<std::uint32_t>(32, columns - x0);
      // Skipping relies on a new BitPicture being all white.
      if (SlotIsWhite(slot)) continue;
      if (SlotIsBlack(slot)) {
        std::fill_n(row + x0, count, std::uint8_t(1));
        continue;
      }
      const std::uint32_t word = SlotTile(slot)->words[y % 32];
      for (std::uint32_t c = 0; c < count; ++c) row[x0 + c] = std::uint8_t(TileWordPixel(word, c));
    }
  }
  return out;
}

// Row y of tile column tc as a tile word, from the model's pixels inside the picture; adds its
// black pixels to blacks. Built in its bytes rather than a pixel at a time through the word.
std::uint32_t ModelTileWord(const BitPicture& model, std::uint32_t tc, std::uint32_t y, int* blacks) {
  const std::uint32_t x0 = tc * 32;
  // A tile column wholly past the model is white; without this test the unsigned subtraction below
  // would wrap.
  if (x0 >= model.columns) return 0;
  const std::uint32_t count = std::min<std::uint32_t>(32, model.columns - x0);
  const std::uint8_t* pixels = model.pixels.data() + std::size_t(y) * model.columns + x0;
  std::uint8_t bytes[sizeof(std::uint32_t)] = {};
  for (std::uint32_t c = 0; c < count; ++c) {
    if (pixels[c] == 0) continue;
    bytes[c / 8] |= std::uint8_t(0x80u >> (c % 8));
    ++*blacks;
  }
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Both models must have the same size, as the loop follows a alone. The mask keeps results at 0 or
// 1: for Not, ~0 is -1 and becomes 1, ~1 is -2 and becomes 0.
template <typename Op>
BitPicture Combine(const BitPicture& a, const BitPicture& b, Op op) {
  BitPicture out(a.rows, a.columns);
  for (std::size_t i = 0; i < a.pixels.size(); ++i) out.pixels[i] = std::uint8_t(op(a.pixels[i], b.pixels[i]) & 1);
  return out;
}

std::vector<std::pair<int, std::string>> captured;

// A null name is kept as an empty string, since std::string cannot be built from null.
void Capture(int code, const char* name) { captured.emplace_back(code, name ? name : ""); }

}  // namespace

BitPicture ReadPixels(TPicture* picture) { return ReadArea(picture, picture->rows, picture->columns); }

// Takes in the padding of the edge tiles, which ReadPixels leaves out.
BitPicture ReadTileGrid(TPicture* picture) {
  return ReadArea(picture, picture->tileRows * 32, picture->tileColumns * 32);
}

// The caller gets a complete picture or null, never one that is partly filled.
TPicture* MakePicture(const BitPicture& model, UniformTiles uniform) {
  TPicture* picture = AllocTPicture(model.rows, model.columns);
  if (picture == nullptr) return nullptr;
  for (std::uint32_t tr = 0; tr < picture->tileRows; ++tr) {
    for (std::uint32_t tc = 0; tc < picture->tileColumns; ++tc) {
      Tile content{};
      int blacks = 0, cells = 0;
      const std::uint32_t x0 = tc * 32;
      const int columns = x0 < model.columns ? int(std::min<std::uint32_t>(32, model.columns - x0)) : 0;
      for (std::uint32_t r = 0; r < 32 && tr * 32 + r < model.rows; ++r) {
        content.words[r] = ModelTileWord(model, tc, tr * 32 + r, &blacks);
        cells += columns;
      }
      TileSlot& slot = picture->rowDirectory[tr][tc];
      // Cells counts only pixels inside the model, so an edge tile 6 columns wide and 32 rows high
      // is all black at 192.
      bool allWhite = blacks == 0, allBlack = blacks == cells;
      if (uniform == UniformTiles::AsMarkers && allWhite) {
        slot = kWhiteSlot;
      } else if (uniform == UniformTiles::AsMarkers && allBlack) {
        slot = kBlackSlot;
      } else {
        // ModelTileWord leaves pixels past the edge white, so a black block has to be filled out
        // here.
        if (allBlack) {
          for (auto& word : content.words) word = 0xFFFFFFFFu;  // padding follows the block
        }
        Tile* tile = GetTPictureTile(picture);
        if (tile == nullptr) {
          FreeTPicture(picture);
          return nullptr;
        }
        *tile = content;
        slot = TileAsSlot(tile);
      }
    }
  }
  return picture;
}

BitPicture RandomBlockPicture(std::uint32_t rows, std::uint32_t columns, std::mt19937& random) {
  BitPicture out(rows, columns);
  std::uint32_t tileRows = (rows + 31) / 32, tileColumns = (columns + 31) / 32;
  for (std::uint32_t tr = 0; tr < tileRows; ++tr) {
    for (std::uint32_t tc = 0; tc < tileColumns; ++tc) {
      // One kind for each tile-sized block: 0 white, 1 black, 2 about one black pixel in sixteen,
      // 3 an even mix. About half the blocks are therefore uniform, and the same generator state
      // gives the same picture.
      int kind = int(random() % 4);
      for (std::uint32_t y = tr * 32; y < std::min(rows, tr * 32 + 32); ++y) {
        for (std::uint32_t x = tc * 32; x < std::min(columns, tc * 32 + 32); ++x) {
          int v = kind == 1 ? 1 : kind == 2 ? (random() % 16 == 0) : kind == 3 ? int(random() % 2) : 0;
          out.set(x, y, v);
        }
      }
    }
  }
  return out;
}

BitPicture Or(const BitPicture& a, const BitPicture& b) { return Combine(a, b, [](int p, int q) { return p | q; }); }
BitPicture And(const BitPicture& a, const BitPicture& b) { return Combine(a, b, [](int p, int q) { return p & q; }); }
BitPicture Xor(const BitPicture& a, const BitPicture& b) { return Combine(a, b, [](int p, int q) { return p ^ q; }); }
BitPicture AndNot(const BitPicture& a, const BitPicture& b) {
  return Combine(a, b, [](int p, int q) { return p & ~q; });
}
BitPicture Not(const BitPicture& a) { return Combine(a, a, [](int p, int) { return ~p; }); }

SlotCensus CountSlots(TPicture* picture) {
  SlotCensus census;
  const TileSlot* slots = TPictureSlots(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    // The mark is counted apart from the content, so a marked slot also adds to one of the three
    // counts below, which together make up tileCount.
    if (slots[i] & kJournalMark) ++census.marked;
    if (SlotIsWhite(slots[i])) ++census.white;
    else if (SlotIsBlack(slots[i])) ++census.black;
    else ++census.tiles;
  }
  return census;
}

// Empties the list before the observer is set, so reports from an earlier capture do not show up
// in this one.
ErrorCapture::ErrorCapture() {
  captured.clear();
  rastSetErrorObserver(Capture);
}

// Removes the observer altogether and does not bring back an earlier one.
ErrorCapture::~ErrorCapture() { rastSetErrorObserver(nullptr); }

// Refers to the shared list itself, so later reports appear in it and the next ErrorCapture
// empties it.
const std::vector<std::pair<int, std::string>>& ErrorCapture::reports() const { return captured; }

// Code and name must match in the same report; order and repeats do not matter.
bool ErrorCapture::reported(int code, const std::string& name) const {
  return std::find(captured.begin(), captured.end(), std::make_pair(code, name)) != captured.end();
}
