#include "raster/textrec/text_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/heap/win32_heap.h"
#include "raster/picture/block_pool.h"
#include "raster/r2vtool/r2v_callbacks.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_drawing.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_selection.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rastedit/redit_answers.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.28318530718;
// Strokes shorter than this many pixels are never taken for drawing lines.
constexpr double kShortestStroke = 5.0;
constexpr int kOutOfMemory = 1;

// One line (kind 1), arc (2) or circle (3) of the run, in whole pixels.
struct CollectedPrimitive {
  CollectedPrimitive* next;
  int kind;
  int data[8];
};

// The list the callback fills; it exists only while one selection runs the conversion.
struct Collector {
  CollectedPrimitive* head = nullptr;
  bool exhausted = false;
};
Collector* activeCollector = nullptr;

void SilentProgress(int) {}

void ScratchFree(void* block) {
  if (block != nullptr && RastScratchHeap != nullptr) HeapFree(RastScratchHeap, 0, block);
}

// The sizes as the user gave them, made a proper range: equal ones become min .. min + 1 and
// reversed ones are swapped.
void OrderSizes(std::int64_t& minimum, std::int64_t& maximum) {
  if (maximum == minimum) {
    maximum = minimum + 1;
  } else if (maximum < minimum) {
    std::swap(minimum, maximum);
  }
}

// The angle of (x, y) about the centre, counter-clockwise as displayed (rows grow downwards).
double DisplayAngle(int x, int y, int cx, int cy) {
  const double a = std::atan2(double(cy) - double(y), double(x) - double(cx));
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

// One selection: the caller's pictures, the work pictures and lists it makes, and what it has
// moved so far, so that a failure at any step can put every pixel back.
class TextSelection {
 public:
  TextSelection(GraphicsContext* context, TPicture* work, TPicture* region, TPicture* strokes,
                TPicture* selection)
      : context_(context), work_(work), region_(region), strokes_(strokes), selection_(selection) {}
  TextSelection(const TextSelection&) = delete;
  TextSelection& operator=(const TextSelection&) = delete;
  ~TextSelection() {
    if (characters_ != nullptr) rastFreeImage(characters_);
    if (stroke_ != nullptr) rastFreeImage(stroke_);
    while (primitives_ != nullptr) {
      CollectedPrimitive* next = primitives_->next;
      ScratchFree(primitives_);
      primitives_ = next;
    }
    ScratchFree(polygon_.vertices);
  }

  // The region's outline with room for its five vertices; false when the scratch heap is out.
  bool MakePolygon(const geoBox& box) {
    polygon_ = geoPolyline{};
    static_cast<geoBox&>(polygon_) = box;
    polygon_.count = 5;
    polygon_.flags = 1;
    polygon_.vertices = static_cast<geoPoint*>(ScratchAlloc(5 * sizeof(geoPoint)));
    if (polygon_.vertices == nullptr) RastFail(kOutOfMemory, "textSelectCore");
    return polygon_.vertices != nullptr;
  }
  geoPoint* vertices() { return polygon_.vertices; }

  // Moves the working picture's pixels under the filled region into the region picture.
  bool TakeRegion(bool window) {
    if (rastSetGCColor(context_, 1) == 0 || rastClearImage(region_) == 0) return false;
    const int filled = window ? rastDrawFilledRectangle(region_, &polygon_, context_)
                              : rastDrawDblFilledPolygon(region_, &polygon_, context_);
    if (filled == 0) return false;
    if (rastAndImage(region_, work_, 0) == 0) return false;
    taken_ = true;
    return rastAndNotImage(work_, region_, 0) != 0;
  }

  // Splits the region into characters and strokes; 0, 7 or 27.
  int Separate(std::int64_t minimum, std::int64_t maximum) {
    return Run(minimum, maximum) ? 0 : Fail();
  }

  // Puts back every pixel taken so far and answers 27 for a shortage, 7 for any other failure.
  // The pictures hand their tiles over, so that putting back needs no memory of its own.
  int Fail() {
    const int status = rastGetLastError() == kOutOfMemory ? kReditOutOfMemory : kReditNothingToWorkOn;
    if (selected_) rastAndNotImage(selection_, characters_, 0);
    if (taken_) {
      rastOrImage(work_, region_, 1);
      rastOrImage(work_, strokes_, 1);
      if (characters_ != nullptr) rastOrImage(work_, characters_, 1);
    }
    rastClearImage(region_);
    rastClearImage(strokes_);
    return status;
  }

 private:
  bool Run(std::int64_t minimum, std::int64_t maximum) {
    const geoBox box = polygon_;
    if (rastSetGCColor(context_, 1) == 0 || rastPackWhiteImage(region_) == 0) return false;
    characters_ = rastAllocRegisterImage(work_);
    if (characters_ == nullptr) return false;
    stroke_ = rastAllocRegisterImage(work_);
    if (stroke_ == nullptr) return false;

    // Character-sized objects first, so that the conversion sees only what is left.
    if (!SelectObjects(characters_, box, double(minimum), double(maximum))) return false;
    if (rastAndNotImage(region_, characters_, 0) == 0) return false;

    if (!CollectStrokes()) return false;
    for (const CollectedPrimitive* p = primitives_; p != nullptr; p = p->next) {
      if (!GiveBackStroke(*p, maximum)) return false;
    }

    if (rastAndNotImage(region_, strokes_, 0) == 0 || rastClearImage(stroke_) == 0) return false;
    if (!SelectObjects(stroke_, box, double(minimum), 5.0 * double(maximum))) return false;
    if (rastOrImage(characters_, stroke_, 0) == 0) return false;

    // Characters that the region's border cuts are not whole: they stay in the picture.
    rastClearLastError();
    if (rastSelectObjectPolyLines(characters_, strokes_, &polygon_, &box, context_) == 0 &&
        rastGetLastError() != 0) {
      return false;
    }
    if (rastAndNotImage(characters_, strokes_, 0) == 0 || rastOrImage(work_, strokes_, 0) == 0) {
      return false;
    }

    if (rastAndNotImage(region_, characters_, 0) == 0 || rastOrImage(work_, region_, 1) == 0) {
      return false;
    }
    if (rastClearImage(strokes_) == 0 || rastOrImage(region_, characters_, 0) == 0 ||
        rastOrImage(strokes_, characters_, 0) == 0) {
      return false;
    }
    selected_ = true;
    if (rastOrImage(selection_, characters_, 0) == 0) return false;
    return rastAndNotImage(region_, work_, 0) != 0;
  }

  // Window objects whose size lies in the range, ORed into the target; finding none is fine.
  bool SelectObjects(TPicture* target, const geoBox& box, double minimum, double maximum) {
    rastClearLastError();
    return rastSelectWindowObjects(region_, target, &box, 1, minimum, maximum, 0) != 0 ||
           rastGetLastError() == 0;
  }

  // Runs the conversion on what is left of the region and keeps its lines, arcs and circles.
  bool CollectStrokes() {
    const R2vProgressCallback progress = rastGetR2vProgressCallback();
    rastSetR2vProgressCallback(SilentProgress);
    Collector collector;
    activeCollector = &collector;
    geoPolyline noRectify{};
    const int answer = rastCadR2v(region_, 0.0, 1, 0.0, 1, 1, 0, textCollectPrimitive,
                                  &noRectify, 0, 0, 0, 0);
    activeCollector = nullptr;
    rastSetR2vProgressCallback(progress);
    primitives_ = collector.head;
    // Strokes the run could not hand over would be taken for characters.
    if (collector.exhausted || answer == kR2vNoMemory) {
      RastFail(kOutOfMemory, "textSelectCore");
      return false;
    }
    return true;
  }

  // Selects a long line, arc or circle of the region and gives it back to the working picture;
  // anything else, or a figure the selection does not find, is passed over.
  bool GiveBackStroke(const CollectedPrimitive& p, std::int64_t maximum) {
    const double longest = double(maximum);
    const int* d = p.data;
    double width = 0;
    int found = 0;
    if (rastClearImage(stroke_) == 0) return false;
    rastClearLastError();
    if (p.kind == 1) {
      const float dx = float(d[2]) - float(d[0]);
      const float dy = float(d[3]) - float(d[1]);
      const float length = std::sqrt(dx * dx + dy * dy);
      if (!(length > longest && length >= kShortestStroke)) return true;
      const geoLine line{double(d[0]), double(d[1]), double(d[2]), double(d[3])};
      geoLine fitted{};
      found = rastSelectLine(region_, stroke_, &line, 0, 0, 0, &fitted, &width);
      if (found != 0) rastSetGCLineWidth(context_, 1.2 * width);
    } else if (p.kind == 2) {
      const double start = DisplayAngle(d[3], d[4], d[0], d[1]);
      const double end = DisplayAngle(d[5], d[6], d[0], d[1]);
      double span = end - start;
      if (span < 0) span += 2 * std::numbers::pi;
      const double length = double(d[2]) * span;
      if (!(length >= kPi * longest && length >= kShortestStroke)) return true;
      geoArc arc{};
      arc.cx = d[0], arc.cy = d[1], arc.radius = d[2], arc.startAngle = start, arc.endAngle = end;
      geoArc fitted{};
      found = rastSelectArc(region_, stroke_, &arc, 0, 0, 0, &fitted, &width);
      if (found != 0) rastSetGCLineWidth(context_, width);
    } else if (p.kind == 3) {
      // Circumference against pi times the size, compared as the diameter against the size:
      // the rounded constants would otherwise turn away a diameter exactly equal to it.
      const double circumference = double(d[2]) * kTwoPi;
      if (!(2.0 * double(d[2]) >= longest && circumference >= kShortestStroke)) return true;
      const geoCircle circle{double(d[0]), double(d[1]), double(d[2])};
      geoCircle fitted{};
      found = rastSelectCircle(region_, stroke_, &circle, 0, 0, &fitted, &width);
      if (found != 0) rastSetGCLineWidth(context_, width);
    } else {
      return true;
    }
    if (found == 0) return rastGetLastError() == 0;
    return rastOrImage(work_, stroke_, 0) != 0 && rastOrImage(strokes_, stroke_, 0) != 0;
  }

 private:
  GraphicsContext* context_;
  TPicture* work_;
  TPicture* region_;
  TPicture* strokes_;
  TPicture* selection_;
  TPicture* characters_ = nullptr;
  TPicture* stroke_ = nullptr;
  CollectedPrimitive* primitives_ = nullptr;
  geoPolyline polygon_{};
  bool taken_ = false;
  bool selected_ = false;
};

bool ArgumentsPresent(const void* record, const GraphicsContext* context, TPicture* work,
                      TPicture* a, TPicture* b, TPicture* selection) {
  return record != nullptr && context != nullptr && work != nullptr && a != nullptr &&
         b != nullptr && selection != nullptr;
}

// Corners that are not numbers cannot be ordered or clamped; they are refused as a bad figure.
bool FiniteCorners(double a, double b, double c, double d, const char* name) {
  if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)) return true;
  RastFail(6, name);
  return false;
}

}  // namespace

int textCollectPrimitive(int kind, void* data) {
  if (activeCollector == nullptr || data == nullptr) return 0;
  if (kind != 1 && kind != 2 && kind != 3) return 0;
  auto* p = static_cast<CollectedPrimitive*>(ScratchAlloc(sizeof(CollectedPrimitive)));
  if (p == nullptr) {
    activeCollector->exhausted = true;
    return kReditOutOfMemory;
  }
  const int* values = static_cast<const int*>(data);
  const int count = kind == 1 ? 4 : kind == 2 ? 8 : 3;
  p->kind = kind;
  for (int i = 0; i < 8; ++i) p->data[i] = i < count ? values[i] / 1024 : 0;
  p->next = activeCollector->head;
  activeCollector->head = p;
  return 0;
}

int textSelectWindow(const reditTextWindow* record, GraphicsContext* context, TPicture* work,
                     TPicture* scratchA, TPicture* scratchB, TPicture* selection) {
  if (!ArgumentsPresent(record, context, work, scratchA, scratchB, selection)) return kReditNothingToWorkOn;
  const double right = rastGetImageWidth(work) - 1;
  const double bottom = rastGetImageHeight(work) - 1;
  const geoBox& w = record->Window;
  if (!FiniteCorners(w.xmin, w.ymin, w.xmax, w.ymax, "textSelectWindow")) return kReditNothingToWorkOn;
  geoBox box{std::max(0.0, std::min(w.xmin, w.xmax)), std::max(0.0, std::min(w.ymin, w.ymax)),
             std::min(right, std::max(w.xmin, w.xmax)), std::min(bottom, std::max(w.ymin, w.ymax))};
  if (!(box.xmax > box.xmin && box.ymax > box.ymin)) return 0;

  std::int64_t minimum = record->CharSizeMin;
  std::int64_t maximum = record->CharSizeMax;
  OrderSizes(minimum, maximum);
  const double width = box.xmax - box.xmin;
  const double height = box.ymax - box.ymin;
  if (double(minimum) >= width) minimum = std::int64_t(width) - 1;
  if (double(minimum) >= height) minimum = std::int64_t(height) - 1;
  if (double(maximum) >= width && double(maximum) >= height) {
    maximum = std::int64_t(std::max(width, height)) - 1;
  }

  TextSelection s(context, work, scratchA, scratchB, selection);
  if (!s.MakePolygon(box)) return kReditOutOfMemory;
  geoPoint* v = s.vertices();
  v[0] = {box.xmin, box.ymin};
  v[1] = {box.xmin, box.ymax};
  v[2] = {box.xmax, box.ymax};
  v[3] = {box.xmax, box.ymin};
  v[4] = v[0];
  if (!s.TakeRegion(true)) return s.Fail();
  return s.Separate(minimum, maximum);
}

int textSelectLine(const reditTextLine* record, GraphicsContext* context, TPicture* work,
                   TPicture* scratchA, TPicture* scratchB, TPicture* selection) {
  if (!ArgumentsPresent(record, context, work, scratchA, scratchB, selection)) return kReditNothingToWorkOn;
  std::int64_t minimum = record->CharSizeMin;
  std::int64_t maximum = record->CharSizeMax;
  OrderSizes(minimum, maximum);

  const geoLine& l = record->SourceLine;
  if (!FiniteCorners(l.x1, l.y1, l.x2, l.y2, "textSelectLine")) return kReditNothingToWorkOn;
  const double grow = double(maximum);
  geoBox box{std::max(0.0, std::min(l.x1, l.x2) - grow), std::max(0.0, std::min(l.y1, l.y2) - grow),
             std::min(rastGetImageWidth(work) - 1, std::max(l.x1, l.x2) + grow),
             std::min(rastGetImageHeight(work) - 1, std::max(l.y1, l.y2) + grow)};
  if (!(box.xmax > box.xmin && box.ymax > box.ymin)) return 0;

  TextSelection s(context, work, scratchA, scratchB, selection);
  if (!s.MakePolygon(box)) return kReditOutOfMemory;
  const double theta = std::atan2(l.y2 - l.y1, l.x2 - l.x1);
  const double h = grow / 2;
  const double nx = -std::sin(theta) * h;
  const double ny = std::cos(theta) * h;
  geoPoint* v = s.vertices();
  v[0] = {l.x1 + nx, l.y1 + ny};
  v[1] = {l.x2 + nx, l.y2 + ny};
  v[2] = {l.x2 - nx, l.y2 - ny};
  v[3] = {l.x1 - nx, l.y1 - ny};
  v[4] = v[0];
  for (int i = 0; i < 5; ++i) {
    v[i].x = std::clamp(v[i].x, box.xmin, box.xmax);
    v[i].y = std::clamp(v[i].y, box.ymin, box.ymax);
  }
  if (!s.TakeRegion(false)) return s.Fail();
  return s.Separate(minimum, maximum);
}
