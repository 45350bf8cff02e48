#include "raster/cleantool/deskew.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "raster/cleantool/line_skew.h"
#include "raster/cleantool/object_lifting.h"
#include "raster/cleantool/row_halves.h"
#include "raster/cleantool/skew_clusters.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/block_pool.h"
#include "raster/picture/booleans.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_transforms.h"
#include "raster/rastedit/rast_undo.h"
#include "raster/rastedit/redit_engine_steps.h"

namespace {

// Two halves of the page whose rows disagreed, in the page's own axes.
enum class PageHalves { kAgree, kLeftAndRight, kTopAndBottom };

// The row passes' angle and the count of its cluster (two per row), 0 without rows; and which
// halves of the page disagreed.
struct RowVerdict {
  double angle;
  std::int32_t count;
  PageHalves halvesApart;
};

// The halves the rows found apart, from the rows' axes (transposed when orientation is 1) into
// the page's.
PageHalves InPageAxes(HalvesSplit split, int orientation) {
  if (split == HalvesSplit::kNone) return PageHalves::kAgree;
  const bool sideBySide = split == HalvesSplit::kSideBySide;
  return sideBySide == (orientation == 0) ? PageHalves::kLeftAndRight : PageHalves::kTopAndBottom;
}

// Whether the halves that disagreed are one sheet after all: a straight line of the page runs
// from one into the other, so the page was turned as a whole and its rows only measured it
// unevenly (short rows at a low resolution).
bool LinesJoin(PageHalves halves, int lineKind, const LineSkew& lines) {
  if (lineKind != kLineSkewFromLines && lineKind != kLineSkewFromOneObject) return false;
  return halves == PageHalves::kLeftAndRight ? lines.joinsLeftAndRight : lines.joinsTopAndBottom;
}

// Rows whose best cluster holds fewer do not stand against lines.
constexpr std::int32_t kFewestAgreeingRows = 3;
// How far text may sit off the rules it was printed between (0.15 degree).
constexpr double kRowsOffRules = 0.0026179938779914945;
// How far the two halves of a page (the pages of a spread) may differ: no one turn leaves both
// within the deskew's accuracy beyond it.
constexpr double kHalvesApart = 0.0017453292519943296;  // 0.1 degree
constexpr double kRowMaximumAngle = 0.3490658503988659;  // 20 degrees
constexpr double kSmallestAngle = 0.0005;
constexpr double kSampleTolerance = 0.005;
constexpr std::int32_t kHistogramBins = 512;
constexpr std::int32_t kLargePageInches = 14;
// The in-place rotation holds the whole page unpacked; beyond this the engine rotates it.
constexpr std::uint64_t kRotationBufferLimit = std::uint64_t(256) << 20;

std::uint64_t RotationBufferBytes(const TPicture* picture) {
  return (std::uint64_t(picture->rows) + 1) * ((std::uint64_t(picture->columns) + 31) / 32) * 4;
}

// Packed rows are bytes in pixel order, the first pixel of a byte in its high bit; spans of up
// to 56 pixels move through one 64-bit register. Rows carry a word of padding at the end.
inline std::uint64_t LoadBigEndian(const std::uint8_t* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return __builtin_bswap64(value);
}

inline void StoreBigEndian(std::uint8_t* bytes, std::uint64_t value) {
  value = __builtin_bswap64(value);
  std::memcpy(bytes, &value, sizeof value);
}

// ORs count pixels of the source row from pixel `from` into the white target row at pixel `to`.
void OrPixelSpan(const std::uint8_t* source, std::int64_t from, std::uint8_t* target,
                 std::int64_t to, std::int64_t count) {
  while (count > 0) {
    const std::int64_t n = std::min<std::int64_t>(count, 56);
    const std::uint64_t bits =
        (LoadBigEndian(source + from / 8) << (from % 8)) & (~std::uint64_t(0) << (64 - n));
    std::uint8_t* at = target + to / 8;
    StoreBigEndian(at, LoadBigEndian(at) | (bits >> (to % 8)));
    from += n;
    to += n;
    count -= n;
  }
}

// Steps from a position p (fixed point, 15 bits of fraction) by `step` per pixel until p >> 15
// leaves the value it has now; at most `limit`.
std::int64_t StepsInCell(std::int64_t p, std::int64_t step, std::int64_t limit) {
  const std::int64_t cell = p >> 15;
  std::int64_t steps = limit;
  if (step > 0) steps = (((cell + 1) << 15) - p + step - 1) / step;
  if (step < 0) steps = (p - (cell << 15)) / -step + 1;
  return std::min(steps, limit);
}

void SwapAxes(scObject* o, int orientation) {
  if (o->orientation == orientation) return;
  std::swap(o->xmin, o->ymin);
  std::swap(o->xmax, o->ymax);
  std::swap(o->width, o->height);
  o->orientation = std::uint8_t(orientation);
}

void SwapObjectAxes(scObjectSet* set, int orientation) {
  for (std::int32_t i = 0; i < set->count; ++i) SwapAxes(set->array[i], orientation);
}

// The line method after the row passes: what MeasureLineSkew answers.
int MeasureLines(scObjectSet* set, int rowsOrientation, LineSkew* lines) {
  // The lines are measured in the page's own axes.
  for (scObject* o = set->largeObjects; o != nullptr; o = o->next) SwapAxes(o, 0);
  return MeasureLineSkew(set, rowsOrientation, lines);
}

// The angle the rows and the lines settle on. Long straight lines (table ruling, drawing frames,
// title blocks) are the most exact evidence a page holds: they win where the rows are few or
// agree with them within the slack of text printed off its rules, and where three or more lines
// agree and outweigh every other direction of lines twice over. Otherwise the two measures
// disagree: turning the page either way could leave it more askew than it came, so it stays as
// it is (disagree set).
double Settle(const RowVerdict& rows, int lineKind, const LineSkew& lines, bool* disagree) {
  *disagree = false;
  if (lineKind != kLineSkewFromLines && lineKind != kLineSkewFromOneObject) return rows.angle;
  if (rows.count < kFewestAgreeingRows * 2) return lines.angle;
  if (std::fabs(lines.angle - rows.angle) <= kRowsOffRules) return lines.angle;
  if (lines.lines >= 3 && lines.length >= 2 * lines.rivalLength) return lines.angle;
  *disagree = true;
  return 0.0;
}

// A letter's strokes are at least a fifteenth of its height wide, in every face and at every
// resolution. An object whose ink would not make a stroke that wide along its longer side, and
// whose box is eight such strokes wide both ways, is a piece of a thin slanting line: hatching
// breaks into such pieces where the page was turned, and the pieces of neighbouring lines line up
// along the pattern of the breaks, whose slope is not the page's. An upright thin stroke (an l
// drawn thin by the turn) is about one stroke wide and stays a letter.
constexpr std::int64_t kLetterHeightsPerStroke = 15;
constexpr std::int64_t kStrokesAcrossASlant = 8;

bool IsHairlinePiece(const scObject* o) {
  const std::int64_t longer = std::max(o->width, o->height), shorter = std::min(o->width, o->height);
  const std::int64_t mass = o->mass;  // a stroke of mass / longer pixels along the longer side
  const bool thin = kLetterHeightsPerStroke * mass < std::int64_t(o->height) * longer;
  const bool slanting = shorter * longer > kStrokesAcrossASlant * mass;
  return thin && slanting;
}

// The cell grid of the objects that may be letters: hairline pieces are left out of it.
int BuildLetterGrid(scObjectSet* set, int orientation, std::int32_t minimumHeight,
                    std::int32_t maximumSize, CellGrid* grid) {
  if (BuildCellGrid(set, orientation, minimumHeight, maximumSize, grid) == 0) return 0;
  for (std::int32_t i = 0; i < grid->cellCount; ++i) {
    for (scObject* o = grid->lists[i].head; o != nullptr;) {
      scObject* next = o->next;
      if (IsHairlinePiece(o)) UnlinkCellObject(o);
      o = next;
    }
  }
  return 1;
}

void RelinkInGrabOrder(scObjectSet* set) {
  scObject* previous = nullptr;
  set->objects = set->count > 0 ? set->array[0] : nullptr;
  for (std::int32_t i = 0; i < set->count; ++i) {
    scObject* o = set->array[i];
    o->prev = previous;
    o->next = i + 1 < set->count ? set->array[i + 1] : nullptr;
    previous = o;
  }
}

// Least-squares line y = a + b x through the centres of a row's members.
struct RowLineFit {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  void Add(double x, double y) {
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  double Slope(double fallback) const {
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : fallback;
  }
};

// The slope of the line through the members that lie on the first fit: a row whose band holds
// both tall letters and letters that descend has two lines of centres, and the fit through both
// leans toward whichever ends the row.
double RefitOnTheLine(scObject* row, const scObject* last, const RowLineFit& first,
                      std::int32_t delta) {
  const double slope = first.Slope(0.0);
  const double intercept = (first.sy - slope * first.sx) / first.n;
  const double tolerance = std::max(1.5, 0.5 * delta);
  RowLineFit fit;
  for (scObject* o = row; o != nullptr; o = o->next) {
    if (o->mark == 1) {
      const double xc = 0.5 * (o->xmin + o->xmax), yc = 0.5 * (o->ymin + o->ymax);
      if (std::fabs(yc - intercept - slope * xc) <= tolerance) fit.Add(xc, yc);
    }
    if (o == last) break;
  }
  return fit.n >= 6 ? fit.Slope(slope) : slope;
}

// How far a height may stray from a band's common height.
std::int32_t BandSlack(std::int32_t a) { return a >= 30 ? a / 10 : 2; }

bool InBand(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

// Marks the row's objects of the band: counts the upright ones in upright and the members in
// members, and finds the first and last member.
std::int32_t MarkBand(scObject* row, std::int32_t low, std::int32_t high, std::int32_t* upright,
                      scObject** first, scObject** last) {
  std::int32_t members = 0;
  *upright = 0;
  *first = *last = nullptr;
  for (scObject* o = row; o != nullptr; o = o->next) {
    if (o->height <= o->width / 2) continue;
    ++*upright;
    o->mark = 0;
    if (!InBand(o->height, low, high)) continue;
    o->mark = 1;
    ++members;
    if (*first == nullptr) *first = o; else *last = o;
  }
  if (*last == nullptr) *last = *first;
  return members;
}

void EvaluateRow(scObject* row, std::int32_t a, std::int32_t b, std::int32_t delta,
                 std::int32_t halfInch, int orientation, RowHalves* halves) {
  std::int32_t upright = 0;
  scObject *first = nullptr, *last = nullptr;
  std::int32_t members = MarkBand(row, a - delta, a + delta, &upright, &first, &last);
  if (members < 6) {
    if (upright - members < 6) return;
    members = MarkBand(row, b - delta, b + delta, &upright, &first, &last);
    if (members < 6) return;
  }
  const std::int32_t x0 = (first->xmin + first->xmax) / 2, y0 = (first->ymin + first->ymax) / 2;
  const std::int32_t dx = (last->xmin + last->xmax) / 2 - x0;
  const std::int32_t dy = (last->ymin + last->ymax) / 2 - y0;
  if (dx < halfInch) return;
  const double slope = double(dy) / double(dx);
  std::int32_t count = 0;
  RowLineFit fit;
  for (scObject* o = first; o != nullptr; o = o->next) {
    if (o->mark != 1) continue;
    const std::int32_t xc = (o->xmin + o->xmax) / 2, yc = (o->ymin + o->ymax) / 2;
    const std::int64_t offset = std::int64_t(yc) - std::int64_t(double(xc - x0) * slope) - y0;
    if (std::llabs(offset) > delta) continue;
    if (o != last) ++count;
    fit.Add(0.5 * (o->xmin + o->xmax), 0.5 * (o->ymin + o->ymax));
    if (o == last) break;
  }
  // The two end members only place the row; its angle is that of the line through all the
  // members on it, and a slope is turned into its angle.
  if (count >= 6) {
    const double angle = std::atan(RefitOnTheLine(row, last, fit, delta));
    const double sample = orientation == 1 ? -angle : angle;
    AddSkewSample(sample, kSampleTolerance, count);
    if (halves != nullptr) KeepRowForHalves(halves, sample, count, x0, x0 + dx, y0 + dy / 2.0);
  }
}

// The object of the cell with a height in the band and the smallest xmin, the first of equals.
scObject* TakeSeed(CellList* cell, std::int32_t low, std::int32_t high) {
  scObject* seed = nullptr;
  for (scObject* o = cell->head; o != nullptr; o = o->next) {
    if (InBand(o->height, low, high) && (seed == nullptr || o->xmin < seed->xmin)) seed = o;
  }
  if (seed != nullptr) UnlinkCellObject(seed);
  return seed;
}

// The rows measured on the band of two common heights: the best cluster's angle, count and
// weight, how many objects of those heights the grid held, and which halves of the page
// disagreed.
struct RowTrial {
  double angle;
  std::int32_t count;
  std::int64_t weight;
  std::int64_t objects;
  PageHalves halvesApart;
};

RowTrial MeasureRowBand(scObjectSet* set, CellGrid* grid, std::int32_t p0, std::int32_t p1,
                        int orientation, RowHalves* halves) {
  // The rows are measured on the smaller common height, the letters without ascenders, also
  // where square blobs dominate: the band of the taller letters holds the ascending and the
  // descending ones, whose centres lie on two lines, and a short row fitted through both tilts.
  const std::int32_t a = p0 > 0 && p1 > 0 ? std::min(p0, p1) : std::max(p0, p1);
  const std::int32_t b = std::max(p0, p1);
  const std::int32_t delta = BandSlack(a);
  RowTrial trial{0.0, 0, 0, 0, PageHalves::kAgree};
  for (std::int32_t i = 0; i < grid->cellCount; ++i) {
    for (const scObject* o = grid->lists[i].head; o != nullptr; o = o->next)
      trial.objects += InBand(o->height, a - delta, b + delta) ? 1 : 0;
  }
  MeasureRowSkew(set, grid, a, b, orientation, halves);
  trial.count = BestSkewCluster(1, &trial.angle);
  for (int i = 0; i < kSkewClusterSlots; ++i)
    trial.weight = std::max<std::int64_t>(trial.weight, SkewClusterSlots()[i].weight);
  trial.halvesApart = InPageAxes(RowHalvesDisagree(halves, kHalvesApart), orientation);
  return trial;
}

// Rotated rows go into a new picture; only when all are there do they replace the content, so a
// failure leaves the page as it was. Every output pixel takes the source pixel its fixed-point
// mapping lands on; along a row the mapping moves one source column per pixel, except where its
// source row changes or it repeats a column, so it is copied span by span between those points.
TPicture* RotatedCopy(TPicture* picture, double angle, const std::uint8_t* source,
                      std::uint8_t* output, std::uint64_t bytesPerRow) {
  TPicture* rotated = AllocRegisterTPicture(picture);
  if (rotated == nullptr) return nullptr;
  const std::int64_t w = picture->columns, h = picture->rows;
  const std::int64_t s = std::int64_t(std::sin(angle) * 32768 + 0.5);
  const std::int64_t c = std::int64_t(std::cos(angle) * 32768 + 0.5);
  const std::int64_t cx = w / 2, cy = h / 2;
  const std::int32_t words = std::int32_t(bytesPerRow / 4);
  for (std::int64_t y = 0; y < h; ++y) {
    std::fill(output, output + bytesPerRow, std::uint8_t(0));
    const std::int64_t sx = (cx << 15) - cx * c - (y - cy) * s;
    const std::int64_t sy = (cy << 15) - cx * s + (y - cy) * c;
    for (std::int64_t x = 0; x < w;) {
      // The source row and the offset column - x stay put for the span.
      const std::int64_t rowPosition = sy + x * s;
      const std::int64_t offsetPosition = sx + x * c - (x << 15);
      const std::int64_t span = StepsInCell(
          offsetPosition, c - 32768, StepsInCell(rowPosition, s, w - x));
      const std::int64_t row = rowPosition >> 15, offset = offsetPosition >> 15;
      if (row >= 0 && row < h) {
        const std::int64_t first = std::max(x, -offset);
        const std::int64_t end = std::min(x + span, w - offset);
        if (first < end)
          OrPixelSpan(source + std::uint64_t(row) * bytesPerRow, first + offset, output, first,
                      end - first);
      }
      x += span;
    }
    if (PutRowWordsTPicture(rotated, std::uint32_t(y), 0,
                            reinterpret_cast<const std::uint32_t*>(output), words) == 0) {
      FreeTPicture(rotated);
      return nullptr;
    }
  }
  return rotated;
}

}  // namespace

std::uint64_t CountTiles(TPicture* picture) {
  std::uint64_t tiles = 0;
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    if (SlotIsTile(TPictureSlots(picture)[i])) ++tiles;
  }
  return tiles;
}

bool ReserveTiles(TPicture* picture, std::uint64_t extra) {
  std::vector<Tile*> taken;
  bool ok = true;
  for (std::uint64_t i = 0; i < extra; ++i) {
    Tile* tile = GetTPictureTile(picture);
    if (tile == nullptr) {
      ok = false;
      break;
    }
    taken.push_back(tile);
  }
  for (Tile* tile : taken) FreeTPictureTile(picture, tile);
  return ok;
}

int RotateImage(TPicture* picture, double angle) {
  if (picture == nullptr || TPictureRecords(picture)) return 0;
  if (RotationBufferBytes(picture) > kRotationBufferLimit) return 0;
  HANDLE heap = CreateNamedHeap(0, "RotateImage");
  if (heap == nullptr) return 0;
  const std::uint64_t wordsPerRow = (std::uint64_t(picture->columns) + 31) / 32;
  const std::uint64_t bytesPerRow = wordsPerRow * 4;
  // One word of padding after the last row lets a span read and write whole 64-bit registers.
  const std::uint64_t bufferBytes = RotationBufferBytes(picture) + 8;
  auto* buffer = static_cast<std::uint8_t*>(HeapAlloc(heap, 0, bufferBytes));
  int done = 0;
  if (buffer != nullptr) {
    std::fill(buffer, buffer + bufferBytes, std::uint8_t(0));
    // Row 0 of the buffer takes each output row; the last span of a row may load and store bytes
    // of the first source row, which it leaves as they are.
    std::uint8_t* source = buffer + bytesPerRow;
    for (std::uint32_t row = 0; row < picture->rows && picture->columns > 0; ++row) {
      GetRowWordsTPicture(picture, row, 0, picture->columns - 1, nullptr,
                          reinterpret_cast<std::uint32_t*>(source + std::uint64_t(row) * bytesPerRow));
    }
    TPicture* rotated = RotatedCopy(picture, angle, source, buffer, bytesPerRow);
    if (rotated != nullptr) {
      const std::uint64_t needed = CountTiles(rotated), held = CountTiles(picture);
      if (needed <= held || ReserveTiles(picture, needed - held)) {
        ClearTPicture(picture);
        done = TPictureOrTPicture(picture, rotated, 1);
      }
      FreeTPicture(rotated);
    }
  }
  TraceCheckpoint("After Rotate, before freeing RPool", 2);
  HeapDestroy(heap);
  return done;
}

std::int32_t ChainRowObjects(scObject* seed, CellGrid* grid, std::int32_t a) {
  std::int32_t count = 1;
  scObject* current = seed;
  current->next = nullptr;
  for (;;) {
    const std::int32_t h = current->height;
    std::int64_t reach = std::int64_t(current->xmax) + 2 * std::int64_t(h);
    const std::int64_t firstColumn = std::max<std::int64_t>((current->xmin + 1) / grid->cellWidth, 0);
    const std::int64_t lastColumn = std::min<std::int64_t>(reach / grid->cellWidth, grid->columns - 1);
    const std::int64_t firstRow =
        std::max<std::int64_t>((std::int64_t(current->ymin) - 4 * std::int64_t(a)) / grid->cellHeight, 0);
    const std::int64_t lastRow = std::min<std::int64_t>(current->ymax / grid->cellHeight, grid->rows - 1);
    scObject* best = nullptr;
    for (std::int64_t cy = firstRow; cy <= lastRow; ++cy) {
      for (std::int64_t cx = firstColumn; cx <= lastColumn; ++cx) {
        for (scObject* o = grid->lists[cy * grid->columns + cx].head; o != nullptr; o = o->next) {
          if (o->xmin <= current->xmin || o->xmin >= reach) continue;
          if (o->ymin > current->ymax || o->ymax < current->ymin) continue;
          if (std::min(o->ymax, current->ymax) - std::max(o->ymin, current->ymin) < h / 3) continue;
          best = o;
          reach = o->xmin;
        }
      }
    }
    if (best == nullptr) return count;
    UnlinkCellObject(best);
    current->next = best;
    best->prev = current;
    best->next = nullptr;
    current = best;
    ++count;
  }
}

int MeasureRowSkew(scObjectSet* set, CellGrid* grid, std::int32_t a, std::int32_t b,
                   int orientation, RowHalves* halves) {
  ResetSkewClusters(kRowMaximumAngle, 0, std::int32_t(set->picture->columns),
                    std::int32_t(set->picture->rows));
  const std::int32_t columns = std::int32_t(set->picture->columns), rows = std::int32_t(set->picture->rows);
  if (halves != nullptr) {
    if (orientation == 1) ResetRowHalves(halves, rows, columns); else ResetRowHalves(halves, columns, rows);
  }
  const std::int32_t delta = BandSlack(a);
  const std::int32_t halfInch = std::int32_t(SetResolution(set)) / 2;
  for (std::int32_t cx = 0; cx < grid->columns; ++cx) {
    for (std::int32_t cy = 0; cy < grid->rows; ++cy) {
      CellList* cell = &grid->lists[std::int64_t(cy) * grid->columns + cx];
      while (scObject* seed = TakeSeed(cell, a - delta, b + delta)) {
        if (ChainRowObjects(seed, grid, a) > 1)
          EvaluateRow(seed, a, b, delta, halfInch, orientation, halves);
      }
    }
  }
  return 1;
}

TPicture* Deskew(TPicture* picture, double* angle) {
  DeskewVerdict verdict;
  TPicture* answer = DeskewWithVerdict(picture, &verdict);
  *angle = verdict.angle;
  return answer;
}

TPicture* DeskewWithVerdict(TPicture* picture, DeskewVerdict* verdict) {
  *verdict = DeskewVerdict{};
  if (picture == nullptr) return nullptr;
  if (std::min(picture->rows, picture->columns) < kSmallestDeskewSide) {
    verdict->tooSmall = true;
    return picture;
  }
  const double dpi = GuardedResolution(double(picture->columnDpi));
  const std::int32_t wholeDpi = std::max(std::int32_t(dpi), 1);
  const std::int64_t inches = std::int64_t(std::max(picture->rows, picture->columns)) / wholeDpi;

  HANDLE heap = CreateNamedHeap(0, "Deskew");
  if (heap == nullptr) return nullptr;
  const std::int32_t g = std::max(std::int32_t(float(dpi) / 101.0f), 2);
  const std::size_t bins = std::size_t(2 * g + 522);
  auto* histogram = static_cast<std::int32_t*>(HeapAlloc(heap, 0, bins * sizeof(std::int32_t)));
  auto* smoothing = histogram != nullptr
                        ? static_cast<std::int32_t*>(HeapAlloc(heap, 0, bins * sizeof(std::int32_t)))
                        : nullptr;
  RowHalves halves{nullptr, nullptr, kRowHalvesCapacity, 0, 0, 0};
  if (smoothing != nullptr) {
    const std::size_t rowBytes = std::size_t(kRowHalvesCapacity) * sizeof(KeptRow);
    halves.kept = static_cast<KeptRow*>(HeapAlloc(heap, 0, rowBytes));
    halves.picked = halves.kept != nullptr ? static_cast<KeptRow*>(HeapAlloc(heap, 0, rowBytes)) : nullptr;
  }
  if (halves.picked == nullptr) {
    Err_Log("deskew", histogram == nullptr ? 696 : 698, 6, 6, "vrobjsch - Insufficient memory",
            nullptr, 0);
    HeapDestroy(heap);
    return nullptr;
  }
  scObjectSet* set = NewObjectSet(picture, 2);
  // A level whose grab ran out of memory would change what is measured: no answer is better.
  if (set == nullptr || FindObjectSetLevel(set, 2)->grab == nullptr) {
    FreeObjectSets(set);
    HeapDestroy(heap);
    return nullptr;
  }
  ObjectSetOrientation(set, 2);
  int o = set->verticalText;
  double measured = 0.0;
  double passAngle[2] = {0.0, 0.0};
  std::int32_t passCount[2] = {0, 0};
  PageHalves passHalvesApart[2] = {PageHalves::kAgree, PageHalves::kAgree};
  std::int32_t finalCount = 0;
  bool final = false;
  int finalPass = 0;
  bool outOfMemory = false;
  CellGrid grid{};
  const std::int32_t minimumHeight = dpi < 180 ? 5 : wholeDpi / 30;
  for (int pass = 0; pass < 2 && !final; ++pass) {
    std::fill(histogram, histogram + bins, 0);
    std::fill(smoothing, smoothing + bins, 0);
    if (pass == 1) RelinkInGrabOrder(set);
    SwapObjectAxes(set, o);
    if (BuildLetterGrid(set, o, minimumHeight, wholeDpi, &grid) == 0) {
      outOfMemory = true;
      break;
    }
    for (std::int32_t i = 0; i < grid.cellCount; ++i) {
      for (const scObject* obj = grid.lists[i].head; obj != nullptr; obj = obj->next) {
        const std::int64_t h = obj->height, w = obj->width;
        if (h < kHistogramBins && h < 8 * w && w < 8 * h) histogram[h] += 1;
      }
    }
    SmoothHistogramPeaks(histogram, smoothing, kHistogramBins, g);
    std::int32_t value = 0, peaks[4] = {};
    for (std::int32_t& peak : peaks) peak = TakeHistogramPeak(histogram, kHistogramBins, &value);
    RowTrial trial = MeasureRowBand(set, &grid, peaks[0], peaks[1], o, &halves);
    // Heights that abound without lining up in rows (the dots of a halftone photograph) hide the
    // text's: its rows are then looked for on the next two common heights as well.
    if (peaks[2] > 0 && trial.weight * 8 < trial.objects) {
      RelinkInGrabOrder(set);
      FreeCellGrid(&grid);
      if (BuildLetterGrid(set, o, minimumHeight, wholeDpi, &grid) == 0) {
        outOfMemory = true;
        break;
      }
      const RowTrial next = MeasureRowBand(set, &grid, peaks[2], peaks[3], o, &halves);
      if (next.weight > trial.weight) trial = next;
    }
    const double found = trial.angle;
    passCount[pass] = trial.count;
    passHalvesApart[pass] = trial.halvesApart;
    // Agreeing rows settle the angle when they hold a fair share of the objects of their heights;
    // a few chance rows among many such objects (the first letters of a facing page's lines
    // along its edge, read across) leave the other orientation to be measured as well.
    if (passCount[pass] >= 3 && trial.weight * 4 >= trial.objects) {
      measured = found;
      finalCount = passCount[pass];
      final = true;
      finalPass = pass;
    } else if (passCount[pass] >= 1) {
      passAngle[pass] = found;
    }
    if (pass == 0) {
      FreeCellGrid(&grid);
      o = 1 - o;
    }
  }
  bool disagree = false, halvesDisagree = false;
  if (!outOfMemory) {
    const int decisive = final ? finalPass : (passCount[1] > passCount[0] ? 1 : 0);
    RowVerdict rows{measured, finalCount, passHalvesApart[decisive]};
    if (!final) rows = RowVerdict{passCount[decisive] >= 1 ? passAngle[decisive] : 0.0, passCount[decisive], passHalvesApart[decisive]};
    LineSkew lines{};
    // The rows of the deciding pass lie along the page's rows, or across them in the second
    // orientation; without rows the orientation estimate stands for them.
    const int rowsOrientation = passCount[decisive] > 0 && decisive == 1 ? 1 - set->verticalText : set->verticalText;
    const int lineKind = MeasureLines(set, rowsOrientation, &lines);
    if (lineKind == kLineSkewNoMemory) {
      outOfMemory = true;
    } else if (rows.halvesApart != PageHalves::kAgree && !LinesJoin(rows.halvesApart, lineKind, lines)) {
      // Two pages turned apart: one turn would leave one of them askew, maybe one that was
      // straight.
      halvesDisagree = true;
      measured = 0.0;
    } else {
      measured = Settle(rows, lineKind, lines, &disagree);
    }
  }
  FreeObjectSets(set);
  FreeCellGrid(&grid);
  FreePickPool();
  if (std::fabs(measured) < kSmallestAngle) measured = 0.0;
  TraceCheckpoint("Deskew, before freeing", 2);
  HeapDestroy(heap);
  if (outOfMemory) return nullptr;
  if (disagree) {
    verdict->measuresDisagreed = true;
    Err_Log("deskew", 0, kErrWarning, 0,
            "Deskew - the text rows and the lines disagree on the skew; the page is left as it is",
            nullptr, 0);
  }
  if (halvesDisagree) {
    verdict->measuresDisagreed = verdict->halvesDisagreed = true;
    Err_Log("deskew", 0, kErrWarning, 0,
            "Deskew - the two halves of the page disagree on the skew; the page is left as it is",
            nullptr, 0);
  }

  if (measured == 0.0) return picture;
  rastUndoAbandonImage(picture);
  rastPackWhiteImage(picture);
  rastPackBlackImage(picture);
  TPicture* answer = picture;
  if (inches < kLargePageInches && RotationBufferBytes(picture) <= kRotationBufferLimit) {
    if (RotateImage(picture, measured) == 0) return nullptr;
  } else {
    // A distinct picture: the caller frees the one it handed in.
    const geoPoint centre{double(picture->columns / 2), double(picture->rows / 2)};
    answer = rastRotateImageData(picture, &centre, measured, 1);
    if (answer == nullptr) return nullptr;
  }
  verdict->angle = measured;
  return answer;
}
