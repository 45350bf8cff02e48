#include "raster/cleantool/line_skew.h"

#include <algorithm>
#include <cmath>

#include "raster/cleantool/line_tracks.h"
#include "raster/cleantool/scan_borders.h"
#include "raster/cleantool/skew_clusters.h"

namespace {

constexpr double kLineMaximumAngle = 0.3490658503988659;  // 20 degrees
constexpr double kSampleTolerance = 0.005;
constexpr std::int64_t kLeastElongation = 100;
// Lines across the rows that lean further from those along them than the deskew's accuracy
// (0.1 degree) were sheared apart from them.
constexpr double kShearedApart = 0.0017453292519943296;

// Whether a line that counted joins the halves of the page.
struct HalvesJoined {
  bool leftAndRight = false;
  bool topAndBottom = false;
};

// The lines across the rows (upright ones when the rows are level), held back until those
// along the rows have spoken; beyond kLines the rest are left out.
struct AcrossLines {
  static constexpr std::int32_t kLines = 1024;
  struct Line {
    double angle;
    std::int32_t length;
  } lines[kLines];
  std::int32_t count = 0;
};

// What tells the scan's lines from the page's: within a tenth of the picture of an edge and
// running off the picture (a margin's edge, the gutter of a facing page), or lying in the
// scanner's black border along an edge, however deep, or on its inner edge. The lines along the
// rows go to the clusters, those across them are held back.
struct ScanEdges {
  double columns, rows;
  const ScanBorders* borders;
  double slack;
  HalvesJoined* joined;
  bool rowsHorizontal;
  AcrossLines* across;
};

// A line joins two halves when it reaches a tenth of the page beyond the middle on both sides.
bool RunsAcrossMiddle(const LineTrack& line, double extent) {
  const double centre = line.horizontal ? line.centreX : line.centreY;
  return centre - line.length / 2.0 < extent * 0.4 && centre + line.length / 2.0 > extent * 0.6;
}

// Whether most of the line lies in the scanner's borders: nine points spread along it.
bool InBorders(const LineTrack& line, const ScanEdges& edges) {
  constexpr int kPoints = 9;
  const double t = std::tan(line.angle);
  int inside = 0;
  for (int i = 0; i < kPoints; ++i) {
    const double along = line.length * ((i + 0.5) / kPoints - 0.5);
    const double x = line.horizontal ? line.centreX + along : line.centreX - along * t;
    const double y = line.horizontal ? line.centreY + along * t : line.centreY + along;
    if (InScanBorder(*edges.borders, x, y, edges.slack)) ++inside;
  }
  return 3 * inside >= 2 * kPoints;
}

void AddLineSample(const LineTrack& line, void* context) {
  const auto* edges = static_cast<const ScanEdges*>(context);
  if (line.reachesBorder) {
    const double at = line.horizontal ? line.centreY : line.centreX;
    const double extent = line.horizontal ? edges->rows : edges->columns;
    if (at < extent / 10 || at > extent * 9 / 10) return;
  }
  if (InBorders(line, *edges)) return;
  if (line.horizontal && RunsAcrossMiddle(line, edges->columns)) edges->joined->leftAndRight = true;
  if (!line.horizontal && RunsAcrossMiddle(line, edges->rows)) edges->joined->topAndBottom = true;
  if (line.horizontal == edges->rowsHorizontal) {
    AddSkewSample(line.angle, kSampleTolerance, line.length);
  } else if (edges->across->count < AcrossLines::kLines) {
    edges->across->lines[edges->across->count++] = AcrossLines::Line{line.angle, line.length};
  }
}

struct Box {
  std::int32_t x0, y0, x1, y1;  // inclusive
  bool Overlaps(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
  void Take(const Box& b) {
    x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
  }
};

// Up to kBoxes boxes; beyond that the first box grows to hold every further one.
struct BoxSet {
  static constexpr std::int32_t kBoxes = 256;
  Box boxes[kBoxes];
  std::int32_t count = 0;
  void Add(const Box& b) {
    if (count < kBoxes) boxes[count++] = b;
    else boxes[0].Take(b);
  }
  // Until no two overlap, each box takes in those that overlap it.
  void Merge() {
    for (bool merged = true; merged;) {
      merged = false;
      for (std::int32_t i = 0; i < count; ++i) {
        for (std::int32_t j = i + 1; j < count;) {
          if (!boxes[i].Overlaps(boxes[j])) {
            ++j;
            continue;
          }
          boxes[i].Take(boxes[j]);
          boxes[j] = boxes[--count];
          merged = true;
        }
      }
    }
  }
};

// The widest pen of a drawing, and the widest rule or crossing a line is followed across.
std::int32_t WidestPen(std::int32_t dpi) { return std::max(4, dpi / 20); }

// The widest hole in a scanner's band that still leaves it one band.
std::int32_t BridgedHole(std::int32_t dpi) { return std::max(2, dpi / 150); }

// Adds the lines of the box along the rows to the clusters and holds back those across them;
// false when memory ran out.
bool MeasureBox(TPicture* picture, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                std::int32_t y1, std::int32_t minimumLength, std::int32_t dpi,
                const ScanBorders& borders, bool rowsHorizontal, AcrossLines* across,
                HalvesJoined* joined) {
  const std::int32_t pen = WidestPen(dpi);
  ScanEdges edges{double(picture->columns), double(picture->rows), &borders, pen / 2 + 2.0, joined,
                  rowsHorizontal, across};
  const LineTrackLimits limits{minimumLength, pen, kLineMaximumAngle};
  return FindLineTracks(picture, x0, y0, x1, y1, limits, AddLineSample, &edges) != 0;
}

// The heaviest cluster as the result, with the weight of the next heaviest; 0 when none.
int Result(int kind, const HalvesJoined& joined, LineSkew* result) {
  double angle = 0.0;
  const std::int32_t count = BestSkewCluster(1, &angle);
  if (count == 0) return 0;
  std::int64_t best = 0, rival = 0;
  for (int i = 0; i < kSkewClusterSlots && SkewClusterSlots()[i].weight > 0; ++i) {
    const std::int64_t weight = SkewClusterSlots()[i].weight;
    if (weight > best) rival = best, best = weight;
    else rival = std::max(rival, weight);
  }
  *result = LineSkew{angle, count / 2, best, rival, joined.leftAndRight, joined.topAndBottom};
  return kind;
}

// The lines of the boxes: those along the rows, which the rows are turned by, and those across
// them that lean as they do. A scan sheared as it was fed leans the upright lines apart from the
// level ones, and no turn straightens both; the rows run along the level ones. Without lines
// along the rows, all those across them count. The clusters start from these lines only. kind
// with the result written, 0 when no line counted, kLineSkewNoMemory.
int MeasureLinesOf(TPicture* picture, const Box* boxes, std::int32_t count, std::int32_t minimumLength,
                   std::int32_t dpi, const ScanBorders& borders, bool rowsHorizontal, int kind,
                   LineSkew* result) {
  ResetSkewClusters(kLineMaximumAngle, minimumLength, std::int32_t(picture->columns),
                    std::int32_t(picture->rows));
  HalvesJoined joined;
  AcrossLines across;
  for (std::int32_t i = 0; i < count; ++i) {
    const Box& b = boxes[i];
    if (!MeasureBox(picture, b.x0, b.y0, b.x1, b.y1, minimumLength, dpi, borders, rowsHorizontal,
                    &across, &joined))
      return kLineSkewNoMemory;
  }
  double along = 0.0;
  const bool alongCounted = BestSkewCluster(1, &along) > 0;
  for (std::int32_t i = 0; i < across.count; ++i) {
    const AcrossLines::Line& line = across.lines[i];
    if (!alongCounted || std::fabs(line.angle - along) <= kShearedApart)
      AddSkewSample(line.angle, kSampleTolerance, line.length);
  }
  return Result(kind, joined, result);
}

// The lines of the merged boxes together; failing them, those of each line candidate alone.
int MeasureBoxes(scObjectSet* set, const BoxSet& boxes, std::int32_t least,
                 const ScanBorders& borders, bool rowsHorizontal, LineSkew* result) {
  TPicture* picture = set->picture;
  const std::int32_t dpi = std::int32_t(SetResolution(set));
  if (const int kind = MeasureLinesOf(picture, boxes.boxes, boxes.count, least, dpi, borders,
                                      rowsHorizontal, kLineSkewFromLines, result))
    return kind;
  for (scObject* o = set->largeObjects; o != nullptr; o = o->next) {
    if (o->mark != 1) continue;
    const std::int32_t half = std::max(o->width, o->height) / 2;
    const Box box{o->xmin, o->ymin, o->xmax, o->ymax};
    if (const int kind = MeasureLinesOf(picture, &box, 1, std::min(half, least), dpi, borders,
                                        rowsHorizontal, kLineSkewFromOneObject, result))
      return kind;
  }
  return 0;
}

}  // namespace

int MeasureLineSkew(scObjectSet* set, int rowsOrientation, LineSkew* result) {
  TPicture* picture = set->picture;
  const std::int32_t dpi = std::int32_t(SetResolution(set));
  const std::int64_t shorter = std::min(picture->columns, picture->rows);
  const std::int32_t least =
      std::max(2 * dpi, std::int32_t(std::min<std::int64_t>(4 * std::int64_t(dpi), shorter / 4)));
  ResetSkewClusters(kLineMaximumAngle, least, std::int32_t(picture->columns),
                    std::int32_t(picture->rows));
  // The lines are looked for in the boxes of the very elongated objects, boxes that overlap
  // merged into one so that no line is counted twice; a rule's box is only a few rows high.
  BoxSet boxes;
  for (scObject* o = set->largeObjects; o != nullptr; o = o->next) {
    if (o->mark != 0 || (o->width <= least && o->height <= least)) continue;
    const std::int64_t longest = std::max(o->width, o->height);
    const std::int64_t elongation = longest / std::max<std::int64_t>(o->mass / longest, 1);
    if (elongation > kLeastElongation) {
      if (o->width > 1 && o->height > 1) boxes.Add(Box{o->xmin, o->ymin, o->xmax, o->ymax});
    } else if (o->mass < 5000 * std::int64_t(dpi) && o->mpRatio < 400 &&
               4 * std::int64_t(o->mass) < std::int64_t(o->width) * o->height) {
      o->mark = 1;
    }
  }
  boxes.Merge();
  bool candidates = false;
  for (const scObject* o = set->largeObjects; o != nullptr && !candidates; o = o->next) candidates = o->mark == 1;
  if (boxes.count == 0 && !candidates) return 0;
  ScanBorders borders;
  if (FindScanBorders(picture, BridgedHole(dpi), WidestPen(dpi) + 2, &borders) == 0) return kLineSkewNoMemory;
  const int kind = MeasureBoxes(set, boxes, least, borders, rowsOrientation == 0, result);
  FreeScanBorders(&borders);
  return kind;
}
