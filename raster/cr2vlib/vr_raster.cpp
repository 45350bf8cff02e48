#include "raster/cr2vlib/vr_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/cr2vlib/direction_angles.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/row_access.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrraster";
constexpr const char* kNoMemory = "VrRaster - Insufficient memory";

void ReportNoMemory(int line) {
  Err_Log(kSource, line, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
}

VrRasterRun* NewRun(int first, int last) {
  auto* run = static_cast<VrRasterRun*>(JOV_allocOGMM(sizeof(VrRasterRun)));
  if (run == nullptr) return nullptr;
  run->previous = run->next = nullptr;
  run->first = std::uint16_t(first);
  run->last = std::uint16_t(last);
  return run;
}

// Links run into row before `before` (null: after `after`, or as the row's only run).
void LinkBefore(VrRaster* raster, int row, VrRasterRun* run, VrRasterRun* before) {
  run->next = before;
  run->previous = before->previous;
  if (before->previous != nullptr) {
    before->previous->next = run;
  } else {
    raster->rowRuns[row] = run;
  }
  before->previous = run;
}

void LinkAfter(VrRasterRun* run, VrRasterRun* after) {
  run->previous = after;
  run->next = after->next;
  if (after->next != nullptr) after->next->previous = run;
  after->next = run;
}

void Unlink(VrRaster* raster, int row, VrRasterRun* run) {
  if (run->previous != nullptr) {
    run->previous->next = run->next;
  } else {
    raster->rowRuns[row] = run->next;
  }
  if (run->next != nullptr) run->next->previous = run->previous;
  JOV_freeOGMM(run);
}

bool Rejected(const VrRaster* raster, int x, int row, int length) {
  return raster == nullptr || row < 0 || row >= raster->rows || length <= 0 || x < 0 ||
         x >= raster->width || std::int64_t(x) + length - 1 >= raster->width;
}

// A span of the drawings, set or cleared by mode. Answers -1 when memory ran out.
int Span(int mode, VrRaster* raster, int x, int row, int length) {
  int answer = mode != 0 ? VrRasterAddRun(raster, x, row, length)
                         : VrRasterEraseRun(raster, x, row, length);
  return answer < 0 ? -1 : 1;
}

// The span a disc draws on its outer rows once the walk knows they are final; kept between
// the steps of one disc only.
struct PendingSpan {
  bool present = false;
  int start = 0, length = 0, centreRow = 0, x = 0;
};

int DrawPending(int mode, VrRaster* raster, const PendingSpan& pending) {
  if (Span(mode, raster, pending.start, pending.centreRow + pending.x, pending.length) < 0) {
    return -1;
  }
  return Span(mode, raster, pending.start, pending.centreRow - pending.x, pending.length);
}

// Fills the polygon as a convex one: for each row between the extreme corners, one run from the
// leftmost to the rightmost crossing of the non-horizontal edges, when there are two or more.
int FillConvex(int mode, VrRaster* raster, const int* xs, const int* ys, int count) {
  int minY = *std::min_element(ys, ys + count), maxY = *std::max_element(ys, ys + count);
  for (int row = minY; row <= maxY; ++row) {
    int lo = 0, hi = 0, found = 0;
    for (int k = 0; k < count; ++k) {
      std::int64_t xa = xs[k], ya = ys[k], xb = xs[(k + 1) % count], yb = ys[(k + 1) % count];
      if (ya == yb) continue;
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      if (row < ya || row > yb) continue;
      int column = int(xa + (xb - xa) * (row - ya) / (yb - ya));
      lo = found ? std::min(lo, column) : column;
      hi = found ? std::max(hi, column) : column;
      ++found;
    }
    if (found >= 2 && Span(mode, raster, lo, row, hi - lo + 1) < 0) return -1;
  }
  return 1;
}

}  // namespace

VrRaster* VrRasterCreate(int rows, int width) {
  if (rows < 0 || rows > 0xFFFF || width < 0 || width > 0xFFFF) {
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeInternal, "VrRaster - illegal size", nullptr, 0);
    return nullptr;
  }
  auto* raster = static_cast<VrRaster*>(JOV_allocOGMM(sizeof(VrRaster)));
  if (raster == nullptr) {
    ReportNoMemory(__LINE__);
    return nullptr;
  }
  raster->rows = std::uint16_t(rows);
  raster->width = std::uint16_t(width);
  raster->iteratorRow = 0xFFFF;
  raster->empty = 1;
  raster->iteratorRun = nullptr;
  raster->rowRuns = nullptr;
  if (rows > 0) {
    raster->rowRuns =
        static_cast<VrRasterRun**>(JOV_callocOGMM(std::uint32_t(rows), sizeof(VrRasterRun*)));
    if (raster->rowRuns == nullptr) {
      JOV_freeOGMM(raster);
      ReportNoMemory(__LINE__);
      return nullptr;
    }
  }
  return raster;
}

void VrRasterFree(VrRaster* raster) {
  if (raster == nullptr) return;
  for (int row = 0; row < raster->rows; ++row) {
    for (VrRasterRun* run = raster->rowRuns[row]; run != nullptr;) {
      VrRasterRun* next = run->next;
      JOV_freeOGMM(run);
      run = next;
    }
  }
  if (raster->rowRuns != nullptr) JOV_freeOGMM(raster->rowRuns);
  JOV_freeOGMM(raster);
}

int VrRasterAddRun(VrRaster* raster, int x, int row, int length) {
  if (Rejected(raster, x, row, length)) return 0;
  int last = x + length - 1;
  VrRasterRun* run = raster->rowRuns[row];
  if (run == nullptr) {
    VrRasterRun* added = NewRun(x, last);
    if (added == nullptr) {
      ReportNoMemory(__LINE__);
      return -1;
    }
    raster->rowRuns[row] = added;
    raster->empty = 0;
    return 1;
  }
  // Pass the runs that end more than one pixel left of the new one.
  while (run->last + 1 < x) {
    if (run->next == nullptr) {
      VrRasterRun* added = NewRun(x, last);
      if (added == nullptr) {
        ReportNoMemory(__LINE__);
        return -1;
      }
      LinkAfter(added, run);
      raster->empty = 0;
      return 1;
    }
    run = run->next;
  }
  if (last < run->first - 1) {
    VrRasterRun* added = NewRun(x, last);
    if (added == nullptr) {
      ReportNoMemory(__LINE__);
      return -1;
    }
    LinkBefore(raster, row, added, run);
    raster->empty = 0;
    return 1;
  }
  run->first = std::uint16_t(std::min<int>(run->first, x));
  run->last = std::uint16_t(std::max<int>(run->last, last));
  while (run->next != nullptr && run->next->first <= run->last + 1) {
    VrRasterRun* absorbed = run->next;
    run->last = std::max(run->last, absorbed->last);
    Unlink(raster, row, absorbed);
  }
  raster->empty = 0;
  return 1;
}

int VrRasterEraseRun(VrRaster* raster, int x, int row, int length) {
  if (Rejected(raster, x, row, length)) return 0;
  int e = x + length - 1;
  for (VrRasterRun* run = raster->rowRuns[row]; run != nullptr && run->first <= e;) {
    VrRasterRun* next = run->next;
    if (run->last < x) {
      // wholly left of the erased span
    } else if (run->first < x && run->last > e) {
      VrRasterRun* right = NewRun(e + 1, run->last);
      if (right == nullptr) {
        ReportNoMemory(__LINE__);
        return -1;
      }
      run->last = std::uint16_t(x - 1);
      LinkAfter(right, run);
      return 1;
    } else if (run->first < x) {
      run->last = std::uint16_t(x - 1);
    } else if (run->last > e) {
      run->first = std::uint16_t(e + 1);
    } else {
      Unlink(raster, row, run);
    }
    run = next;
  }
  return 1;
}

VrRasterRun* VrRasterNextRun(VrRaster* raster, int* x, int* row, int* length) {
  if (raster == nullptr || raster->empty) return nullptr;
  VrRasterRun* run = raster->iteratorRun;
  if (run == nullptr) {
    int next = raster->iteratorRow == 0xFFFF ? 0 : raster->iteratorRow + 1;
    while (next < raster->rows && raster->rowRuns[next] == nullptr) ++next;
    if (next >= raster->rows) {
      // Stay at the end: the next call looks past the last row again.
      if (raster->rows > 0) raster->iteratorRow = std::uint16_t(raster->rows - 1);
      return nullptr;
    }
    raster->iteratorRow = std::uint16_t(next);
    run = raster->rowRuns[next];
  }
  raster->iteratorRun = run->next;
  *x = run->first;
  *row = raster->iteratorRow;
  *length = run->last - run->first + 1;
  return run;
}

void VrRasterResetRuns(VrRaster* raster) {
  if (raster == nullptr) return;
  raster->iteratorRow = 0xFFFF;
  raster->iteratorRun = nullptr;
}

int VrRasterToTPicture(TPicture* picture, VrRaster* raster, int rowOffset) {
  if (raster == nullptr) return 0;
  if (raster->empty) return 1;
  for (int row = 0; row < raster->rows; ++row) {
    std::int64_t pictureRow = std::int64_t(rowOffset) + row;
    if (pictureRow < 0 || pictureRow > 0xFFFFFFFFll) continue;
    for (VrRasterRun* run = raster->rowRuns[row]; run != nullptr; run = run->next) {
      if (!PutSliceTPicture(picture, std::uint32_t(pictureRow), run->first, run->last, 1)) {
        return 0;
      }
    }
  }
  return 1;
}

int VrRasterDisc(int mode, VrRaster* raster, int cx, int cy, int diameter) {
  if (raster == nullptr) return 0;
  if (diameter < 2) return Span(mode, raster, cx, cy, 1);
  int r = diameter / 2;
  int x = r, d = -r, e = -2, i = -1;
  PendingSpan pending;
  do {
    ++i;
    d += 1 + e;
    e += 2;
    if (d > 0) {
      d += 2 - 2 * x;
      --x;
    }
    if (Span(mode, raster, cx - x, cy + i, 2 * x) < 0) return -1;
    if (pending.present && pending.x != x && DrawPending(mode, raster, pending) < 0) return -1;
    pending = PendingSpan{true, cx - i, 2 * i, cy, x};
    if (Span(mode, raster, cx - x, cy - i, 2 * x) < 0) return -1;
  } while (i + 1 < x);
  return DrawPending(mode, raster, pending) < 0 ? -1 : 1;
}

int VrRasterRect(int mode, VrRaster* raster, int x1, int y1, int x2, int y2) {
  if (raster == nullptr || y1 >= raster->rows || y2 < y1 || x2 < x1) return 0;
  for (int y = std::max(y1, 0); y <= y2 && y < raster->rows; ++y) {
    if (Span(mode, raster, x1, y, x2 - x1 + 1) < 0) return -1;
  }
  return 1;
}

int VrRasterLine(int mode, VrRaster* raster, int x1, int y1, int x2, int y2, int width) {
  if (raster == nullptr) return 0;
  int dx = x2 - x1, dy = y2 - y1;
  if (width <= 1) {
    int n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) return Span(mode, raster, x1, y1, 1);
    float sx = float(dx) / float(n), sy = float(dy) / float(n);
    float px = float(x1) + 0.499f, py = float(y1) + 0.499f;
    for (int k = 0; k <= n; ++k) {
      if (Span(mode, raster, int(px), int(py), 1) < 0) return -1;
      px += sx;
      py += sy;
    }
    return 1;
  }
  if (VrRasterDisc(mode, raster, x1, y1, width) < 0) return -1;
  if (VrRasterDisc(mode, raster, x2, y2, width) < 0) return -1;
  int h = std::max(width / 2, 1);
  if (dy == 0) {
    return VrRasterRect(mode, raster, std::min(x1, x2), y1 - h, std::max(x1, x2), y1 + h) < 0 ? -1
                                                                                               : 1;
  }
  if (dx == 0) {
    return VrRasterRect(mode, raster, x1 - h, std::min(y1, y2), x1 + h, std::max(y1, y2)) < 0 ? -1
                                                                                               : 1;
  }
  double length = std::sqrt(double(dx) * dx + double(dy) * dy);
  std::int64_t l = std::max<std::int64_t>(1, std::int64_t(length));
  std::int64_t t = -2 * std::int64_t(h) * dy / l;
  std::int64_t u = 2 * std::int64_t(h) * dx / l;
  if (t % 2 != 0) t += t > 0 ? 1 : -1;
  if (u % 2 != 0) u += u > 0 ? 1 : -1;
  int v = int(t / 2), w = int(u / 2);
  const int xs[4] = {x1 + v, x2 + v, x2 - v, x1 - v};
  const int ys[4] = {y1 + w, y2 + w, y2 - w, y1 - w};
  return FillConvex(mode, raster, xs, ys, 4);
}

int VrRasterPolygon(int mode, VrRaster* raster, const VrRasterPoint* points, int count) {
  if (raster == nullptr || count > 256) return 0;
  if (count <= 0) return 1;
  int xs[256], ys[256];
  for (int k = 0; k < count; ++k) {
    xs[k] = points[k].x;
    ys[k] = points[k].y;
  }
  return FillConvex(mode, raster, xs, ys, count);
}

int VrRasterArc(int mode, VrRaster* raster, int cx, int cy, int x1, int y1, int x2, int y2,
                int width) {
  if (raster == nullptr) return 0;
  float sweep = angle_between_directions(cx, cy, x1, y1, x2, y2);
  int v = std::abs(y2 - cy) + std::abs(x2 - cx);
  std::int64_t a = std::int64_t(float(v) * 51.2f + 0.5f);
  std::int64_t steps = std::int64_t(sweep * float(v) * 3.2f + 0.5f);
  if (steps < 0) return 1;
  std::int64_t first = std::int64_t(float(a) * 0.5f), second = first;
  int x = x2, y = y2, lastX = -10, lastY = -10;
  for (std::int64_t k = 0; k <= steps; ++k) {
    std::int64_t f = 16 * std::int64_t(cy - y);
    first += std::abs(f);
    if (first > a) {
      x += f > 0 ? 1 : -1;
      first -= a;
    }
    std::int64_t g = 16 * std::int64_t(x - cx);
    second += std::abs(g);
    if (second > a) {
      y += g > 0 ? 1 : -1;
      second -= a;
    }
    if (x != lastX || y != lastY) {
      if (VrRasterDisc(mode, raster, x, y, width) < 0) return -1;
      lastX = x;
      lastY = y;
    }
  }
  return 1;
}
