#include "raster/select/object_growth.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "raster/draw/rectangle_fill.h"
#include "raster/draw/thin_line.h"
#include "raster/picture/block_pool.h"
#include "raster/picture/booleans.h"
#include "raster/picture/row_access.h"
#include "raster/picture/row_slots.h"
#include "raster/picture/sline.h"
#include "raster/picture/uniformity.h"
#include "raster/picture/rast_error.h"

namespace {

// One pending piece of work: the columns first .. last (inclusive) of a row still to be searched.
struct RowInterval {
  std::int32_t first;
  std::int32_t last;
  std::int32_t row;
  RowInterval* next;
};

struct Growth {
  TPicture* source;
  TPicture* taken;  // receives every taken pixel black
  PixelWindow window;
  std::int32_t colour;
  std::int32_t* runs;  // one row's runs, reused
  BlockPool pool;
  RowInterval* pending;
  const RunRecorder* recorder;  // null when nothing is recorded
};

// A tile row word in register order: bit 31 is the word's first pixel.
std::uint32_t RegisterOrder(std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(word);
  return word;
}

// The row's word of a tile column with the followed colour as 1 bits.
std::uint32_t ColourWord(const Growth& growth, const TileSlot* slots, std::uint32_t row,
                         std::int32_t column) {
  std::uint32_t word = RegisterOrder(SlotRowWord(slots[column / kTileSide], row % kTileSide));
  return growth.colour != 0 ? word : ~word;
}

// The first column of the colour run that ends just before `from`, not left of `limit`. Whole
// words (whole tiles) of the colour are passed one step at a time.
std::int32_t ExtendLeft(const Growth& growth, std::uint32_t row, std::int32_t from,
                        std::int32_t limit) {
  const TileSlot* slots = RowSlots(growth.source, row);
  std::int32_t column = from - 1;
  while (column >= limit) {
    std::int32_t inWord = column % std::int32_t(kTileSide);
    std::uint32_t bits = ColourWord(growth, slots, row, column) >> (31 - inWord);
    std::int32_t count = std::min(std::countr_one(bits), inWord + 1);
    column -= count;
    if (count < inWord + 1) break;
  }
  return std::max(column + 1, limit);
}

// The end (exclusive) of the colour run that starts at `from`, not right of `limit`.
std::int32_t ExtendRight(const Growth& growth, std::uint32_t row, std::int32_t from,
                         std::int32_t limit) {
  const TileSlot* slots = RowSlots(growth.source, row);
  std::int32_t column = from;
  while (column <= limit) {
    std::int32_t inWord = column % std::int32_t(kTileSide);
    std::uint32_t bits = ColourWord(growth, slots, row, column) << inWord;
    std::int32_t count = std::min(std::countl_one(bits), 32 - inWord);
    column += count;
    if (count < 32 - inWord) break;
  }
  return std::min(column, limit + 1);
}

// The runs of the colour in row between first and last (inclusive), each {first, end}; answers
// a pointer past the last pair.
std::int32_t* ReadRuns(const Growth& growth, std::uint32_t row, std::int32_t first,
                       std::int32_t last) {
  std::int32_t* runs = growth.runs;
  if (growth.colour != 0) {
    std::int32_t* lastEnd;
    GetSlineTPicture(growth.source, row, runs, std::uint32_t(first), std::uint32_t(last), &lastEnd);
    return runs[0] == kSlineEnd ? runs : lastEnd + 1;
  }
  // The black runs are read one word in, and the white runs between them written over them.
  GetSlineTPicture(growth.source, row, runs + 1, std::uint32_t(first), std::uint32_t(last),
                   nullptr);
  const std::int32_t* black = runs + 1;
  std::int32_t* write = runs;
  std::int32_t position = first;
  while (black[0] != kSlineEnd) {
    std::int32_t start = black[0];
    std::int32_t end = black[1];
    black += 2;
    if (start > position) {
      write[0] = position;
      write[1] = start;
      write += 2;
    }
    position = end;
  }
  if (position <= last) {
    write[0] = position;
    write[1] = last + 1;
    write += 2;
  }
  write[0] = kSlineEnd;
  write[1] = kSlineEnd;
  return write;
}

bool RecordRuns(const Growth& growth, std::uint32_t row, const std::int32_t* runsEnd) {
  const RunRecorder* recorder = growth.recorder;
  if (recorder == nullptr) return true;
  const std::int64_t recordedRow = std::int64_t(row) - recorder->rowOffset;
  if (recordedRow < INT32_MIN || recordedRow > INT32_MAX) return false;
  for (const std::int32_t* run = growth.runs; run < runsEnd; run += 2) {
    if (recorder->addRun(recorder->raster, run[0], std::int32_t(recordedRow), run[1] - run[0]) == 0)
      return false;
  }
  return true;
}

bool Push(Growth& growth, std::int32_t first, std::int32_t end, std::int32_t row) {
  auto* interval = static_cast<RowInterval*>(GetPoolElement(&growth.pool));
  // The pool reports nothing itself; a stack element that cannot be had is a shortage.
  if (interval == nullptr) {
    RastFail(1, "SelectObjectTPicture");
    return false;
  }
  interval->first = std::max(first - 1, growth.window.left);
  interval->last = std::min(end, growth.window.right);
  interval->row = row;
  interval->next = growth.pending;
  growth.pending = interval;
  return true;
}

// Extends the first and last run over the colour before and after them inside the window, moves
// every run out of the source into the taken picture and queues the rows next to each run.
bool TakeRuns(Growth& growth, std::uint32_t row, std::int32_t* runsEnd) {
  std::int32_t* runs = growth.runs;
  runs[0] = ExtendLeft(growth, row, runs[0], growth.window.left);
  runsEnd[-1] = ExtendRight(growth, row, runsEnd[-1], growth.window.right);
  if (PutSlineTPicture(growth.source, row, runs, 1 - growth.colour) == 0) return false;
  if (PutSlineTPicture(growth.taken, row, runs, 1) == 0) return false;
  if (!RecordRuns(growth, row, runsEnd)) return false;
  for (const std::int32_t* run = runs; run < runsEnd; run += 2) {
    if (!Push(growth, run[0], run[1], std::int32_t(row))) return false;
  }
  return true;
}

bool SearchRow(Growth& growth, std::int32_t row, std::int32_t first, std::int32_t last) {
  std::int32_t* runsEnd = ReadRuns(growth, std::uint32_t(row), first, last);
  if (runsEnd == growth.runs) return true;
  return TakeRuns(growth, std::uint32_t(row), runsEnd);
}

bool GrowFromSeed(Growth& growth, const SeedPoint& seed) {
  const PixelWindow& window = growth.window;
  if (seed.column < window.left || seed.column > window.right || seed.row < window.top ||
      seed.row > window.bottom) {
    return true;
  }
  // A pixel taken for an earlier seed no longer has the colour.
  if (!SearchRow(growth, seed.row, seed.column, seed.column)) return false;
  while (growth.pending != nullptr) {
    RowInterval interval = *growth.pending;
    PutPoolElement(&growth.pool, growth.pending);
    growth.pending = interval.next;
    if (interval.row - 1 >= window.top &&
        !SearchRow(growth, interval.row - 1, interval.first, interval.last)) {
      return false;
    }
    if (interval.row + 1 <= window.bottom &&
        !SearchRow(growth, interval.row + 1, interval.first, interval.last)) {
      return false;
    }
  }
  return true;
}

// Puts every taken pixel back into the source and leaves the taken picture white.
void RestoreSource(TPicture* source, TPicture* taken, std::int32_t colour) {
  if (colour != 0)
    TPictureOrTPicture(source, taken, 1);
  else
    TPictureAndNotTPicture(source, taken, 1);
}

PixelWindow ClipToPicture(PixelWindow window, const TPicture* picture) {
  window.left = std::max(window.left, 0);
  window.top = std::max(window.top, 0);
  window.right = std::min<std::int64_t>(window.right, std::int64_t(picture->columns) - 1);
  window.bottom = std::min<std::int64_t>(window.bottom, std::int64_t(picture->rows) - 1);
  return window;
}

bool IsEmpty(const PixelWindow& window) {
  return window.left > window.right || window.top > window.bottom;
}

int Grow(Growth& growth, const SeedList* seeds) {
  std::uint32_t width = std::uint32_t(growth.window.right - growth.window.left + 1);
  growth.runs = alloc_sline(width + 3);
  if (growth.runs == nullptr) return 0;
  InitPool(&growth.pool, sizeof(RowInterval));
  growth.pending = nullptr;
  bool grown = true;
  for (std::int32_t i = 0; grown && i < seeds->count; ++i)
    grown = GrowFromSeed(growth, seeds->points[i]);
  ResetPool(&growth.pool);
  free_sline(growth.runs);
  return grown ? 1 : 0;
}

}  // namespace

int SelectObjectRecordingRuns(TPicture* source, TPicture* target, PixelWindow window,
                              std::int32_t colour, const SeedList* seeds,
                              const RunRecorder* recorder) {
  window = ClipToPicture(window, source);
  if (IsEmpty(window) || seeds == nullptr || seeds->count <= 0 || seeds->points == nullptr)
    return 1;
  colour = colour != 0 ? 1 : 0;
  // The source is restored from what the growth took; pixels the target held before must not
  // count, so a target that is not white gets the object through a picture of its own.
  TPicture* taken = target;
  if (IsAllWhiteTPicture(target) == 0) {
    taken = AllocRegisterTPicture(source);
    if (taken == nullptr) return 0;
  }
  Growth growth{source, taken, window, colour, nullptr, {}, nullptr, recorder};
  int result = Grow(growth, seeds);
  if (result != 0 && recorder != nullptr)
    result = recorder->writeBack(source, recorder->raster, recorder->rowOffset) != 0 ? 1 : 0;
  // Copied, not moved: should the copy fail, the whole object is still there to restore.
  if (result != 0 && taken != target) result = TPictureOrTPicture(target, taken, 0);
  if (result == 0) RestoreSource(source, taken, colour);
  if (taken != target) FreeTPicture(taken);
  return result;
}

int SelectObjectTPicture(TPicture* source, TPicture* target, PixelWindow window,
                         std::int32_t colour, const SeedList* seeds) {
  return SelectObjectRecordingRuns(source, target, window, colour, seeds, nullptr);
}

namespace {

bool DrawPolyline(TPicture* picture, const SeedList* polyline) {
  for (std::int32_t i = 0; i + 1 < polyline->count; ++i) {
    const SeedPoint& a = polyline->points[i];
    const SeedPoint& b = polyline->points[i + 1];
    if (DrawThinLineTPicture(picture, a.column, a.row, b.column, b.row, 1) == 0) return false;
  }
  return true;
}

// The first pixel of the picture in row order inside the window; false when there is none or
// memory ran out.
bool FindSeed(TPicture* picture, const PixelWindow& window, SeedPoint* seed) {
  std::int32_t* runs = alloc_sline(std::uint32_t(window.right - window.left + 1));
  if (runs == nullptr) return false;
  bool found = false;
  for (std::int32_t row = window.top; !found && row <= window.bottom; ++row) {
    GetSlineTPicture(picture, std::uint32_t(row), runs, std::uint32_t(window.left),
                     std::uint32_t(window.right), nullptr);
    if (runs[0] != kSlineEnd) {
      *seed = {runs[0], row};
      found = true;
    }
  }
  free_sline(runs);
  return found;
}

// Draws the polyline (the scratch) into the source in the colour, grows from the seed and takes
// the polyline out of the source and the selection again.
int GrowAcrossPolyline(TPicture* source, TPicture* target, TPicture* scratch, PixelWindow window,
                       std::int32_t colour, SeedPoint seed) {
  SeedList one{1, &seed};
  if (colour != 0) {
    // The polyline pixels that are white in the source, drawn black.
    if (TPictureAndNotTPicture(scratch, source, 0) == 0) return 0;
    if (TPictureOrTPicture(source, scratch, 0) == 0 ||
        SelectObjectTPicture(source, target, window, colour, &one) == 0) {
      TPictureAndNotTPicture(source, scratch, 1);
      return 0;
    }
    if (TPictureAndNotTPicture(source, scratch, 0) == 0) return 0;
  } else {
    // The polyline pixels that are black in the source, drawn white.
    if (TPictureAndTPicture(scratch, source, 0) == 0) return 0;
    if (TPictureAndNotTPicture(source, scratch, 0) == 0 ||
        SelectObjectTPicture(source, target, window, colour, &one) == 0) {
      TPictureOrTPicture(source, scratch, 1);
      return 0;
    }
    if (TPictureOrTPicture(source, scratch, 0) == 0) return 0;
  }
  if (TPictureAndNotTPicture(target, scratch, 1) == 0) return 0;
  return IsAllWhiteTPicture(target) == 0 ? 1 : 0;
}

}  // namespace

int SelectObjectPolyLinesTPicture(TPicture* source, TPicture* target, PixelWindow window,
                                  std::int32_t colour, const SeedList* polyline) {
  TPicture* scratch = AllocRegisterTPicture(source);
  if (scratch == nullptr) return 0;
  if (polyline != nullptr && polyline->points != nullptr && !DrawPolyline(scratch, polyline)) {
    FreeTPicture(scratch);
    return 0;
  }
  window = ClipToPicture(window, source);
  // The target becomes the window's mask, and the scratch keeps the polyline inside it; the
  // target is left white either way.
  bool masked =
      !IsEmpty(window) &&
      FillRectangleTPicture(target, std::uint32_t(window.left), std::uint32_t(window.top),
                            std::uint32_t(window.right), std::uint32_t(window.bottom), 1) != 0 &&
      TPictureAndTPicture(scratch, target, 1) != 0;
  if (!masked) {
    ClearTPicture(target);
    FreeTPicture(scratch);
    return 0;
  }
  SeedPoint seed{};
  int result = 0;
  if (FindSeed(scratch, window, &seed)) {
    result = GrowAcrossPolyline(source, target, scratch, window, colour != 0 ? 1 : 0, seed);
  }
  FreeTPicture(scratch);
  return result;
}
