#include "raster/rastedit/redit_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster/draw/warp.h"
#include "raster/picture/mirror.h"
#include "raster/picture/rounded_square_root.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_handler_steps.h"

namespace {

std::uint32_t RowWordCount(const TPicture* image) { return (image->columns + 31) / 32; }

// The row must exist in the working image.
int CheckRowWords(const reditRowWords* record) {
  const RasterEditState& e = Engine();
  if (e.workImage == nullptr) return kReditNoImage;
  if (record == nullptr || record->words == nullptr || record->row < 0 ||
      std::uint32_t(record->row) >= e.workImage->rows) {
    return kReditStepFailed;
  }
  return 0;
}

}  // namespace

int ReditReadRowWords(void* handle) {
  const auto* record = static_cast<const reditRowWords*>(handle);
  const int checked = CheckRowWords(record);
  if (checked != 0) return checked;
  TPicture* w = Engine().workImage;
  const std::uint32_t count = RowWordCount(w);
  std::memset(record->words, 0, count * sizeof(std::uint32_t));
  if (w->columns == 0) return 0;
  GetRowWordsTPicture(w, std::uint32_t(record->row), 0, w->columns - 1, nullptr, record->words);
  return 0;
}

int ReditWriteRowWords(void* handle) {
  const auto* record = static_cast<const reditRowWords*>(handle);
  const int checked = CheckRowWords(record);
  if (checked != 0) return checked;
  TPicture* w = Engine().workImage;
  return PutRowWordsTPicture(w, std::uint32_t(record->row), 0, record->words,
                             std::int32_t(RowWordCount(w))) != 0
             ? 0
             : kReditOutOfMemory;
}

int ReditWriteBandWords(std::int32_t firstRow, std::int32_t rows, const std::uint32_t* words,
                        std::size_t wordsPerRow) {
  rastClearLastError();
  TPicture* w = Engine().workImage;
  if (w == nullptr) return kReditNoImage;
  if (words == nullptr || firstRow < 0 || rows < 1 || wordsPerRow < RowWordCount(w) ||
      std::int64_t(firstRow) + rows > std::int64_t(w->rows) ||
      std::uint32_t(firstRow) / kTileSide != std::uint32_t(firstRow + rows - 1) / kTileSide) {
    return kReditStepFailed;
  }
  return PutBandWordsTPicture(w, std::uint32_t(firstRow), std::uint32_t(rows), words, wordsPerRow,
                              std::int32_t(RowWordCount(w))) != 0
             ? 0
             : kReditOutOfMemory;
}

int ReditWarp(void* handle) {
  auto* record = static_cast<reditWarp*>(handle);
  RasterEditState& e = Engine();
  if (record == nullptr || record->numberOfPoints == 0 || e.workImage == nullptr) return 0;
  // The warp reuses the selection image for the picture it replaces: a pending selection joins
  // the working image first, so that no selected pixel is lost.
  MergePendingSelection();
  const int status = WarpTPicture(record);
  return status;
}

namespace {

struct RunSpan {
  std::int32_t start;
  std::int32_t end;  // exclusive
};

// The runs of one row of the picture, read into the run list.
std::vector<RunSpan> RowRuns(TPicture* picture, std::int32_t row, std::int32_t* list) {
  std::vector<RunSpan> runs;
  if (row < 0 || std::uint32_t(row) >= picture->rows || picture->columns == 0) return runs;
  GetSlineTPicture(picture, std::uint32_t(row), list, 0, picture->columns - 1, nullptr);
  for (std::int32_t* p = list; p[0] != kSlineEnd; p += 2) runs.push_back({p[0], p[1]});
  return runs;
}

const RunSpan* RunContaining(const std::vector<RunSpan>& runs, std::int32_t x) {
  for (const RunSpan& run : runs) {
    if (run.start <= x && x < run.end) return &run;
  }
  return nullptr;
}

const RunSpan* RunOverlapping(const std::vector<RunSpan>& runs, std::int32_t from,
                              std::int32_t to) {
  for (const RunSpan& run : runs) {
    if (run.start < to && run.end > from) return &run;
  }
  return nullptr;
}

std::int32_t Nearest(double v) { return std::int32_t(std::floor(v + 0.5)); }

// The stroke's width across its direction, from the runs around the pixel.
std::int32_t MeasureStroke(TPicture* p, std::int32_t lx, std::int32_t ly, std::int32_t* list) {
  const auto rowRuns = RowRuns(p, ly, list);
  const RunSpan* horizontal = RunContaining(rowRuns, lx);
  if (horizontal == nullptr) return 0;
  const RunSpan rowRun = *horizontal;
  const std::int32_t hl = rowRun.end - rowRun.start;
  MirrorDiagonalTPicture(p);
  const auto columnRuns = RowRuns(p, lx, list);
  const RunSpan* vertical = RunContaining(columnRuns, ly);
  const std::int32_t vl = vertical != nullptr ? vertical->end - vertical->start : 0;
  std::int32_t width;
  RunSpan current;
  if (vertical != nullptr && hl >= vl) {
    width = vl;
    current = *vertical;
    std::swap(lx, ly);
  } else {
    MirrorDiagonalTPicture(p);
    width = hl;
    current = rowRun;
  }
  const RunSpan found = current;
  const std::int32_t rows = std::int32_t(p->rows);
  std::int32_t smallestStart = current.start;
  std::int32_t largestStart = current.start;
  std::int32_t smallestRow = ly;
  std::int32_t largestRow = ly;
  for (const int step : {-1, 1}) {
    current = found;
    const std::int32_t lowest = std::max(0, ly - 5);
    const std::int32_t highest = std::min(ly + 5, rows - 1);
    for (std::int32_t row = ly + step; row >= lowest && row <= highest; row += step) {
      const auto runs = RowRuns(p, row, list);
      const RunSpan* next = RunOverlapping(runs, std::max(0, current.start - 1), current.end);
      if (next == nullptr || std::abs((next->end - next->start) - width) > 4) break;
      current = *next;
      smallestStart = std::min(smallestStart, current.start);
      largestStart = std::max(largestStart, current.start);
      smallestRow = std::min(smallestRow, row);
      largestRow = std::max(largestRow, row);
    }
  }
  const std::int32_t s = largestStart - smallestStart;
  if (s != 0) {
    const std::int32_t r = largestRow - smallestRow;
    std::int32_t scaled =
        std::int32_t(std::int64_t(width) * 10 * r / std::max(RoundedSquareRoot(r * r + s * s), 1));
    if (scaled % 10 > 4) scaled += 10;
    width = scaled / 10;
  }
  return std::max(width, 1);
}

}  // namespace

int ReditWidth(void* handle) {
  RasterEditState& e = Engine();
  auto* record = static_cast<reditPoint*>(handle);
  if (record == nullptr || e.workImage == nullptr) return kReditNoImage;
  TPicture* w = e.workImage;
  if (!PointWithinReach(record->SOURCE)) return kReditNoImage;
  geoPoint p{};
  if (rastFindClosestBlackPixel(w, &record->SOURCE, &p) == 0) {
    if (rastTestLastError(1) == 1) {
      rastClearLastError();
      return kReditOutOfMemory;
    }
    return kReditNoImage;
  }
  const std::int32_t d = std::int32_t(rastGetImageRowDPI(w));
  const std::int32_t half = d / 2;
  const std::int32_t x0 = Nearest(std::max(e.viewport.xmin, p.x - half + 1));
  const std::int32_t y0 = Nearest(std::max(e.viewport.ymin, p.y - half + 1));
  // The window stays inside the picture whatever the viewport says.
  const std::int32_t x1 =
      std::min(Nearest(std::min(e.viewport.xmax, double(x0 + d))), std::int32_t(w->columns) - 1);
  const std::int32_t y1 =
      std::min(Nearest(std::min(e.viewport.ymax, double(y0 + d))), std::int32_t(w->rows) - 1);
  if (x1 < x0 || y1 < y0) return 0;
  geoBox window{double(x0), double(y0), double(x1), double(y1)};
  TPicture* piece = CopyImageWindow(w, window);
  if (piece == nullptr) return kReditOutOfMemory;
  // Room for a full row of the longer side, whichever way the piece is turned.
  std::int32_t* list = alloc_sline(std::max(piece->columns, piece->rows) + 3);
  int status = kReditOutOfMemory;
  if (list != nullptr) {
    const std::int32_t width =
        MeasureStroke(piece, std::int32_t(p.x) - x0, std::int32_t(p.y) - y0, list);
    if (width > 0) record->WIDTH = width;
    free_sline(list);
    status = 0;
  }
  rastFreeImage(piece);
  return status;
}

int ReditSpeckleSize(void* handle) {
  RasterEditState& e = Engine();
  auto* record = static_cast<reditPoint*>(handle);
  if (record == nullptr || e.workImage == nullptr) return kReditNothingToWorkOn;
  if (!PointWithinReach(record->SOURCE)) return kReditNothingToWorkOn;
  TPicture* a = e.scratchImageA;
  rastClearImage(a);
  geoBox window = e.viewport;
  if (rastSelectSegment(e.workImage, a, &record->SOURCE, &window) == 0) {
    if (rastTestLastError(1) == 1) {
      rastClearImage(a);
      return kReditOutOfMemory;
    }
    return kReditNothingToWorkOn;
  }
  std::int32_t* list = alloc_sline(a->columns);
  if (list == nullptr) return kReditOutOfMemory;
  std::int32_t smallestRow = -1;
  std::int32_t largestRow = -1;
  std::int32_t smallestStart = 0;
  std::int32_t largestEnd = 0;
  for (std::uint32_t row = 0; row < a->rows; ++row) {
    const auto runs = RowRuns(a, std::int32_t(row), list);
    if (runs.empty()) continue;
    if (smallestRow < 0) {
      smallestRow = std::int32_t(row);
      smallestStart = runs.front().start;
      largestEnd = runs.back().end;
    }
    largestRow = std::int32_t(row);
    smallestStart = std::min(smallestStart, runs.front().start);
    largestEnd = std::max(largestEnd, runs.back().end);
  }
  free_sline(list);
  if (smallestRow < 0) return kReditNothingToWorkOn;
  record->WIDTH = std::max(largestRow - smallestRow + 1, largestEnd - smallestStart);
  return 0;
}
