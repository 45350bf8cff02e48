#include "raster/textrec/text_characters.h"

#include <algorithm>

#include "raster/picture/rast_error.h"
#include "raster/textrec/textrec_memory.h"

namespace {

// Growable arrays of the C heap; false when memory runs out.
template <typename T>
struct TextArray {
  T* items = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;

  bool Push(const T& item) {
    if (count == capacity) {
      const std::uint32_t grown = capacity == 0 ? 16 : capacity * 2;
      auto* bigger = static_cast<T*>(TextRealloc(items, sizeof(T) * grown));
      if (bigger == nullptr) return false;
      items = bigger;
      capacity = grown;
    }
    items[count++] = item;
    return true;
  }
  void Release() {
    TextFree(items);
    items = nullptr;
    count = capacity = 0;
  }
};

class PixelGrid {
 public:
  explicit PixelGrid(TPicture* picture) : picture_(picture) {}

  bool Black(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || std::uint32_t(x) >= picture_->columns ||
        std::uint32_t(y) >= picture_->rows) {
      return false;
    }
    const TileSlot slot = picture_->rowDirectory[y / 32][x / 32];
    if (SlotIsWhite(slot)) return false;
    if (SlotIsBlack(slot)) return true;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&SlotTile(slot)->words[y % 32]);
    return ((bytes[(x % 32) / 8] >> (7 - x % 8)) & 1) != 0;
  }

  // Clears one pixel; false when a uniformly black block cannot get a tile of its own.
  bool Clear(std::int32_t x, std::int32_t y) {
    TileSlot& slot = picture_->rowDirectory[y / 32][x / 32];
    if (SlotIsBlack(slot)) {
      Tile* tile = AllocTPictureTile(picture_, -1);
      if (tile == nullptr) return false;
      slot = TileAsSlot(tile);
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(&SlotTile(slot)->words[y % 32]);
    bytes[(x % 32) / 8] &= std::uint8_t(~(1u << (7 - x % 8)));
    return true;
  }

 private:
  TPicture* picture_;
};

struct Span {
  std::int32_t row, first, last;
};

// Takes the run through (x, y) out of the picture and queues the rows above and below it.
bool TakeRun(PixelGrid& grid, std::int32_t x, std::int32_t y, TextArray<TextRun>& runs,
             TextArray<Span>& pending, const char*& failure) {
  std::int32_t first = x, last = x;
  while (grid.Black(first - 1, y)) --first;
  while (grid.Black(last + 1, y)) ++last;
  for (std::int32_t c = first; c <= last; ++c) {
    if (!grid.Clear(c, y)) {
      failure = "ERROR: Can't allocate stack space";
      return false;
    }
  }
  if (!runs.Push(TextRun{y, first, last})) {
    failure = "ERROR: Can't allocate new point list";
    return false;
  }
  if (!pending.Push(Span{y - 1, first - 1, last + 1}) ||
      !pending.Push(Span{y + 1, first - 1, last + 1})) {
    failure = "ERROR: Can't allocate stack space";
    return false;
  }
  return true;
}

// The component of (x, y) as runs; false after naming the failure.
bool FillComponent(PixelGrid& grid, std::int32_t x, std::int32_t y, TextArray<TextRun>& runs,
                   TextArray<Span>& pending, const char*& failure) {
  if (!TakeRun(grid, x, y, runs, pending, failure)) return false;
  while (pending.count > 0) {
    const Span span = pending.items[--pending.count];
    for (std::int32_t c = span.first; c <= span.last; ++c) {
      if (grid.Black(c, span.row) && !TakeRun(grid, c, span.row, runs, pending, failure)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

TextChar* textMakeCharacter(const TextRun* runs, std::uint32_t runCount) {
  if (runCount == 0) {
    RastFail(18, "ERROR: Null stack pointer");
    return nullptr;
  }
  auto* character = static_cast<TextChar*>(TextAlloc(1, sizeof(TextChar)));
  if (character == nullptr) {
    RastFail(19, "ERROR: Can't allocate new character node");
    return nullptr;
  }
  character->runs = static_cast<TextRun*>(TextAlloc(runCount, sizeof(TextRun)));
  if (character->runs == nullptr) {
    TextFree(character);
    RastFail(19, "ERROR: Can't allocate new point list");
    return nullptr;
  }
  std::copy(runs, runs + runCount, character->runs);
  std::sort(character->runs, character->runs + runCount, [](const TextRun& a, const TextRun& b) {
    return a.row != b.row ? a.row < b.row : a.first < b.first;
  });
  character->runCount = runCount;
  for (std::uint32_t i = 0; i < runCount; ++i) {
    character->pixelCount += std::uint32_t(runs[i].last - runs[i].first + 1);
  }
  return character;
}

void textFreeCharacters(TextChar* list) {
  while (list != nullptr) {
    TextChar* next = list->next;
    TextFree(list->runs);
    TextFree(list);
    list = next;
  }
}

TextBox textCharacterBox(const TextChar& character) {
  TextBox box{1000000, 0, 1000000, 0};
  for (std::uint32_t i = 0; i < character.runCount; ++i) {
    const TextRun& run = character.runs[i];
    box.xmin = std::min(box.xmin, run.first);
    box.xmax = std::max(box.xmax, run.last);
    box.ymin = std::min(box.ymin, run.row);
    box.ymax = std::max(box.ymax, run.row);
  }
  return box;
}

int textFindCharacters(TPicture* picture, TextChar** list) {
  *list = nullptr;
  if (picture == nullptr) return RastFail(7, "ERROR: Null image handle");
  PixelGrid grid(picture);
  TextArray<TextRun> runs;
  TextArray<Span> pending;
  TextChar** tail = list;
  const char* failure = nullptr;
  for (std::uint32_t ty = 0; ty < picture->tileRows && failure == nullptr; ++ty) {
    for (std::uint32_t tx = 0; tx < picture->tileColumns && failure == nullptr; ++tx) {
      if (SlotIsWhite(picture->rowDirectory[ty][tx])) continue;
      const std::int32_t x0 = std::int32_t(tx * 32), y0 = std::int32_t(ty * 32);
      const std::int32_t x1 = std::min<std::int32_t>(x0 + 32, std::int32_t(picture->columns));
      const std::int32_t y1 = std::min<std::int32_t>(y0 + 32, std::int32_t(picture->rows));
      for (std::int32_t y = y0; y < y1 && failure == nullptr; ++y) {
        for (std::int32_t x = x0; x < x1 && failure == nullptr; ++x) {
          if (!grid.Black(x, y)) continue;
          runs.count = 0;
          if (!FillComponent(grid, x, y, runs, pending, failure)) break;
          TextChar* character = textMakeCharacter(runs.items, runs.count);
          if (character == nullptr) {
            failure = "";
            break;
          }
          *tail = character;
          tail = &character->next;
        }
      }
    }
  }
  runs.Release();
  pending.Release();
  if (failure != nullptr) {
    if (*failure != '\0') RastFail(19, failure);
    textFreeCharacters(*list);
    *list = nullptr;
    return 0;
  }
  return 1;
}
