#include "raster/r2vtool/lines_on_ink.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/picture/pixel_access.h"
#include "raster/r2vtool/line_ends.h"

namespace {

constexpr double kUnit = 1024;
// The longest white stretch a poor scan cuts into a stroke, pixels: a line runs on across it (a
// cut of 3 px across a slant spans four samples).
constexpr double kLongestCut = 4;

struct Point {
  double x, y;
};

bool Black(TPicture* picture, double x, double y) {
  if (x < 0 || y < 0 || x > double(picture->columns) - 1 || y > double(picture->rows) - 1)
    return false;
  const double point[2] = {x, y};
  return GetPixelAtTPicture(picture, point) != 0;
}

// Whether a black pixel of either picture lies within reach of p, looked for across the line
// (along its normal n, half a pixel either way along it), where a stroke's pixels lie. Pixel
// centres stand on whole coordinates.
bool Inked(TPicture* const pictures[2], Point p, Point u, double reach) {
  // Beyond the picture's pixels there is no ink.
  if (p.x < -0.5 || p.y < -0.5 || p.x > double(pictures[0]->columns) - 0.5 ||
      p.y > double(pictures[0]->rows) - 0.5)
    return false;
  const Point n{-u.y, u.x};
  for (int i = 0; i < 2; ++i) {
    TPicture* picture = pictures[i];
    if (i == 1 && picture == pictures[0]) continue;
    if (Black(picture, std::round(p.x), std::round(p.y))) return true;
    for (const double along : {-0.5, 0.0, 0.5}) {
      for (double t = 0; t <= reach + 0.25; t += 0.5) {
        for (const double side : {-t, t}) {
          const double x = std::round(p.x + along * u.x + side * n.x);
          const double y = std::round(p.y + along * u.y + side * n.y);
          if (std::hypot(x - p.x, y - p.y) <= reach && Black(picture, x, y)) return true;
        }
      }
    }
  }
  return false;
}

// The point t pixels from s along u.
Point At(Point s, Point u, double t) { return {s.x + u.x * t, s.y + u.y * t}; }

// The point moved into the picture's pixel centres: no record holds a point beyond them.
Point Within(const TPicture* picture, Point p) {
  return {std::clamp(p.x, 0.0, std::max(0.0, double(picture->columns) - 1)),
          std::clamp(p.y, 0.0, std::max(0.0, double(picture->rows) - 1))};
}

// A stretch of samples [first, last] along the line.
struct Stretch {
  int first, last;
};

// The longest part of the line on ink: stretches of ink joined across the white stretches a
// poor scan cuts and the joining passes bridge (with ink on both sides of the gap at least twice
// as long as it). Empty (first > last) when no sample is on ink.
Stretch PartOnInk(const std::vector<bool>& inked, double step, double gapLimit) {
  std::vector<Stretch> ink;
  for (int i = 0; i < int(inked.size()); ++i) {
    if (!inked[std::size_t(i)]) continue;
    if (!ink.empty() && ink.back().last == i - 1) {
      ink.back().last = i;
    } else {
      ink.push_back({i, i});
    }
  }
  const double total = double(std::count(inked.begin(), inked.end(), true));
  Stretch best{1, 0};
  Stretch part{0, -1};
  double before = 0;  // inked samples before the stretch k
  for (std::size_t k = 0; k < ink.size(); ++k) {
    if (k == 0) {
      part = ink[0];
    } else {
      const double white = (ink[k].first - ink[k - 1].last - 1) * step;
      const double after = total - before;
      const bool bridged = white <= kLongestCut || (white <= gapLimit && before * step >= white &&
                                                    after * step >= white);
      part = bridged ? Stretch{part.first, ink[k].last} : ink[k];
    }
    before += ink[k].last - ink[k].first + 1;
    if (best.first > best.last || part.last - part.first > best.last - best.first) best = part;
  }
  return best;
}

}  // namespace

void r2vKeepLinesOnInk(VrDatabaseHandle* handle, TPicture* traced, TPicture* scanned,
                       int gapLimit) {
  if (handle == nullptr || traced == nullptr || !handle->extended_integer) return;
  TPicture* const pictures[2] = {traced, scanned != nullptr ? scanned : traced};
  std::vector<VrRecord*> lines;
  vrStartRecordScan(handle, (1u << kVrLine) | (1u << kVrJoinedLine));
  while (VrRecord* r = vrNextRecord()) {
    if (r->style_mark == 0) lines.push_back(r);
  }
  vrEndRecordScan();
  std::vector<bool> inked;
  for (VrRecord* line : lines) {
    const VrLinkBody& l = line->link;
    const Point s{l.start_x / kUnit, l.start_y / kUnit}, e{l.end_x / kUnit, l.end_y / kUnit};
    const double length = std::hypot(e.x - s.x, e.y - s.y);
    if (!(length > 0)) continue;
    const Point u{(e.x - s.x) / length, (e.y - s.y) / length};
    const double pen = line->width / 5.0, reach = pen / 2 + 1;
    const int steps = std::max(1, int(std::ceil(length)));
    const double step = length / steps;
    inked.assign(std::size_t(steps) + 1, false);
    for (int i = 0; i <= steps; ++i) {
      inked[std::size_t(i)] = Inked(pictures, At(s, u, step * i), u, reach);
    }
    const Stretch part = PartOnInk(inked, step, gapLimit);
    const Point a = part.first == 0 ? s : At(s, u, step * part.first);
    const Point b = part.last == steps ? e : At(s, u, step * part.last);
    const Point from = Within(traced, a), to = Within(traced, b);
    if (from.x == s.x && from.y == s.y && to.x == e.x && to.y == e.y) continue;
    if (part.first > part.last || (part.last - part.first) * step < std::max(1.0, pen)) {
      line->style_mark = kR2vHiddenMark;
      continue;
    }
    r2vMoveLineEnd(line, true, from.x * kUnit, from.y * kUnit);
    r2vMoveLineEnd(line, false, to.x * kUnit, to.y * kUnit);
  }
}
