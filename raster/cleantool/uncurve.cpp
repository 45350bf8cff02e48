#include "raster/cleantool/uncurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "platform/state/state_folder.h"
#include "raster/cleantool/active_area.h"
#include "raster/cleantool/deskew.h"
#include "raster/cleantool/text_row.h"
#include "raster/picture/block_pool.h"
#include "raster/picture/booleans.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/rast_undo.h"

namespace {

constexpr std::int32_t kBorderSearchDepth = 60;
constexpr std::int32_t kBorderMinimumBand = 40;
// The byte mask is one byte per pixel; pages that would need more are left alone.
constexpr std::uint64_t kMaskLimit = 256ull << 20;
constexpr std::int32_t kTextEdgeReach = 200;
constexpr std::int32_t kTextMinimumMass = 10;
constexpr std::int32_t kTextMinimumMembers = 10;
constexpr std::int32_t kTextSampleStep = 10;
constexpr std::int32_t kTextMaximumSamples = 60;

int borderFlatteningWorked = 0;

bool SwitchedOff() {
  std::FILE* file = OpenStateFile("~ucfg.txt", "r");
  if (file == nullptr) return false;
  int value = 1;
  const bool off = std::fscanf(file, "%d", &value) == 1 && value == 0;
  std::fclose(file);
  return off;
}

// The work buffers of one flattening, all from one heap of its own so that they go at once.
class WorkHeap {
 public:
  WorkHeap() : heap_(CreateNamedHeap(0, "Uncurve")) {}
  ~WorkHeap() {
    if (heap_ != nullptr) DestroyNamedHeap(heap_);
  }
  WorkHeap(const WorkHeap&) = delete;
  WorkHeap& operator=(const WorkHeap&) = delete;
  template <typename T>
  T* Take(std::uint64_t count) {
    if (heap_ == nullptr) return nullptr;
    return static_cast<T*>(HeapAlloc(heap_, 0, SIZE_T(count * sizeof(T))));
  }

 private:
  HANDLE heap_;
};

// The page as a byte mask seen along its profile axis: Along() values are indexed by profile
// position, Across() by depth from an edge. Turned pages index profiles by row.
struct MaskView {
  const std::uint8_t* mask;
  std::int32_t rows, columns;
  bool turned;
  std::int32_t Along() const { return turned ? rows : columns; }
  std::int32_t Across() const { return turned ? columns : rows; }
  // The pixel at depth a (across) and position j (along); outside the page is white.
  bool Black(std::int32_t a, std::int32_t j) const {
    if (a < 0 || j < 0 || a >= Across() || j >= Along()) return false;
    const std::int32_t row = turned ? j : a, column = turned ? a : j;
    return mask[std::uint64_t(row) * std::uint64_t(columns) + std::uint64_t(column)] != 0;
  }
};

struct EdgeProfile {
  std::int16_t* depth;
  std::int32_t height;
  bool found;
};

// Depth of the dark band at one edge for every profile position; fromFar measures from the far
// edge (bottom, or right when turned) inwards.
bool MeasureBorder(const MaskView& view, bool fromFar, EdgeProfile* edge) {
  const std::int32_t across = view.Across(), along = view.Along();
  auto black = [&](std::int32_t d, std::int32_t j) {
    return view.Black(fromFar ? across - 1 - d : d, j);
  };
  std::int32_t smallest = 1000000, zeros = 0;
  for (std::int32_t j = 0; j < along; ++j) {
    std::int32_t k = 0;
    while (k < kBorderSearchDepth && k < across && !black(k, j)) ++k;
    if (k >= kBorderSearchDepth || k >= across) k = 0;
    std::int32_t d = k;
    while (d < across / 3 && (black(d, j) || black(d, j + 1) || black(d, j + 2) ||
                              black(d + 1, j) || black(d + 2, j))) {
      ++d;
    }
    d = std::min(d, across / 6);
    if (d - k < kBorderMinimumBand) d = 0;
    edge->depth[j] = std::int16_t(d);
    if (d == 0) {
      ++zeros;
    } else {
      smallest = std::min(smallest, d);
    }
  }
  edge->found = std::int64_t(zeros) * 3 < std::int64_t(along) * 2;
  if (smallest == 1000000) smallest = 0;
  for (std::int32_t j = 0; j < along; ++j) {
    if (edge->depth[j] == 0) edge->depth[j] = std::int16_t(smallest);
  }
  edge->height = SmoothProfile(edge->depth, along);
  return edge->found;
}

// Resamples every profile position about the middle so that each edge profile becomes straight at
// its height; the result is built in a picture of its own and moved into the page only when every
// row was stored, so a failure leaves the page as it was.
int ResampleAboutMiddle(TPicture* picture, const MaskView& view, const EdgeProfile& top,
                        const EdgeProfile& bottom, WorkHeap& heap) {
  const std::int32_t half = view.Across() / 2;
  if (half - top.height <= 0 || half - bottom.height <= 0) return 0;
  TPicture* result = AllocRegisterTPicture(picture);
  if (result == nullptr) return 0;
  auto* runs = heap.Take<std::int32_t>(std::uint64_t(view.columns) + 4);
  int done = runs != nullptr;
  for (std::int32_t row = 0; done && row < view.rows; ++row) {
    std::int32_t count = 0;
    bool inside = false;
    for (std::int32_t column = 0; column < view.columns; ++column) {
      const std::int32_t i = view.turned ? column : row, j = view.turned ? row : column;
      const std::int32_t m = i - half;
      const EdgeProfile& edge = m < 0 ? top : bottom;
      const double g = half - edge.depth[j], h = half - edge.height;
      const std::int64_t source = half + std::lround(double(m) * g / h);
      const bool black = source >= 0 && source < view.Across() && view.Black(std::int32_t(source), j);
      if (black != inside) {
        runs[count++] = column;
        inside = black;
      }
    }
    if (inside) runs[count++] = view.columns;
    runs[count] = -1;
    done = PutSlineTPicture(result, std::uint32_t(row), runs, 1);
  }
  if (done) {
    const std::uint64_t needed = CountTiles(result), held = CountTiles(picture);
    done = needed <= held || ReserveTiles(picture, needed - held);
  }
  if (done) {
    ClearTPicture(picture);
    done = TPictureOrTPicture(picture, result, 1);
  }
  FreeTPicture(result);
  return done;
}

std::uint8_t* TakeMask(TPicture* picture, WorkHeap& heap) {
  const std::uint64_t bytes = std::uint64_t(picture->rows) * picture->columns;
  if (bytes == 0 || bytes > kMaskLimit) return nullptr;
  auto* mask = heap.Take<std::uint8_t>(bytes);
  if (mask != nullptr) PictureToByteMask(picture, mask);
  return mask;
}

int UncurveByBorders(PageContext* context, bool turned) {
  TPicture* picture = context->picture;
  if (picture == nullptr) return 0;
  WorkHeap heap;
  const std::uint8_t* mask = TakeMask(picture, heap);
  if (mask == nullptr) return 0;
  const MaskView view{mask, std::int32_t(picture->rows), std::int32_t(picture->columns), turned};
  EdgeProfile top{heap.Take<std::int16_t>(std::uint64_t(view.Along())), 0, false};
  EdgeProfile bottom{heap.Take<std::int16_t>(std::uint64_t(view.Along())), 0, false};
  if (top.depth == nullptr || bottom.depth == nullptr) return 0;
  MeasureBorder(view, false, &top);
  MeasureBorder(view, true, &bottom);
  if (!top.found && !bottom.found) return 0;
  if (!top.found) std::copy(bottom.depth, bottom.depth + view.Along(), top.depth), top.height = bottom.height;
  if (!bottom.found) std::copy(top.depth, top.depth + view.Along(), bottom.depth), bottom.height = top.height;
  return ResampleAboutMiddle(picture, view, top, bottom, heap);
}

std::int32_t SplitKind(const PageContext* context) {
  return context->crease == nullptr ? kSplitNone : context->crease->splitKind;
}

struct Box {
  std::int32_t xmin, ymin, xmax, ymax;
};

// The box of the row's members of mass 10 or more, or nothing when fewer than ten have it.
bool CornerBox(const TextRow* row, Box* box) {
  std::int32_t count = 0;
  Box b{1 << 30, 1 << 30, -1, -1};
  for (const scObject* o = row->members; o != nullptr; o = o->next) {
    if (o->mass < kTextMinimumMass) continue;
    ++count;
    b = {std::min(b.xmin, o->xmin), std::min(b.ymin, o->ymin), std::max(b.xmax, o->xmax),
         std::max(b.ymax, o->ymax)};
  }
  if (count < kTextMinimumMembers) return false;
  *box = b;
  return true;
}

// Distance of the text block's edge from the page edge at every column. Samples every 10 pixels
// across the corner box, from the spine side outward (the first black pixel inward from the box's
// outer side), are smoothed and kept while they move outward; the edge is then the parabola whose
// vertex is the last kept sample, where the edge stops changing, and that passes through the first
// one, and flat beyond the vertex.
bool TextEdgeProfile(const MaskView& view, const Box& box, bool bottom, bool spineRight,
                     std::int16_t* profile) {
  const std::int32_t across = view.Across(), along = view.Along();
  std::vector<std::int32_t> xs, ys;
  const std::int32_t span = box.ymax - box.ymin + 1;
  for (std::int32_t n = 0; n < kTextMaximumSamples; ++n) {
    const std::int32_t x = spineRight ? box.xmax - n * kTextSampleStep : box.xmin + n * kTextSampleStep;
    if (x < box.xmin || x > box.xmax) break;
    for (std::int32_t step = 0; step < span; ++step) {
      const std::int32_t y = bottom ? box.ymax - step : box.ymin + step;
      if (view.Black(y, x)) {
        xs.push_back(x);
        ys.push_back(bottom ? across - 1 - y : y);
        break;
      }
    }
  }
  if (xs.empty()) return false;
  std::vector<std::int32_t> smooth(ys);
  for (std::size_t k = 1; k + 1 < ys.size(); ++k) smooth[k] = (ys[k - 1] + ys[k] + ys[k + 1]) / 3;
  std::int32_t x0 = xs[0], y0 = smooth[0], x1 = x0, y1 = y0;
  for (std::size_t k = 1; k < xs.size(); ++k) {
    if (smooth[k] < y1) x1 = xs[k], y1 = smooth[k];
  }
  for (std::int32_t j = 0; j < along; ++j) {
    const bool beyondVertex = spineRight ? j <= x1 : j >= x1;
    double value = y1;
    if (!beyondVertex) {
      const double u = double(j - x1) / double(x0 - x1);
      value = y1 + double(y0 - y1) * u * u;
    }
    profile[j] = std::int16_t(std::clamp<double>(std::round(value), 0, across / 2 - 1));
  }
  return true;
}

}  // namespace

void PictureToByteMask(TPicture* picture, std::uint8_t* mask) {
  const std::uint32_t columns = picture->columns;
  if (columns == 0) return;
  std::vector<std::int32_t> runs(std::size_t(columns) + 4);
  for (std::uint32_t row = 0; row < picture->rows; ++row) {
    std::uint8_t* out = mask + std::uint64_t(row) * columns;
    std::fill(out, out + columns, std::uint8_t(0));
    GetSlineTPicture(picture, row, runs.data(), 0, columns - 1, nullptr);
    for (std::size_t k = 0; runs[k] >= 0; k += 2) {
      std::fill(out + runs[k], out + std::min<std::uint32_t>(std::uint32_t(runs[k + 1]), columns),
                std::uint8_t(1));
    }
  }
}

std::int32_t SmoothProfile(std::int16_t* profile, std::int32_t n) {
  for (std::int32_t i = 1; i < n; ++i) {
    if (std::abs(profile[i] - profile[i - 1]) > 10) {
      profile[i] = std::int16_t((profile[i] + profile[i - 1]) / 2);
    }
  }
  for (std::int32_t i = 1; i + 1 < n; ++i) {
    profile[i] = std::int16_t((profile[i - 1] + profile[i] + profile[i + 1]) / 3);
  }
  for (std::int32_t i = 4; i <= n - 6; ++i) {
    std::int32_t sum = 0;
    for (std::int32_t k = i - 4; k <= i + 4; ++k) sum += profile[k];
    profile[i] = std::int16_t(sum / 9);
  }
  if (n >= 2) {
    profile[0] = profile[1];
    profile[n - 1] = profile[n - 2];
  }
  std::int32_t smallest = 1000000;
  for (std::int32_t i = 0; i < n; ++i) smallest = std::min<std::int32_t>(smallest, profile[i]);
  return smallest;
}

int uncurveImageUsingBorders(PageContext* context) {
  if (SplitKind(context) == kSplitHorizontal) return 0;
  return UncurveByBorders(context, false);
}

int uncurveImageUsingBordersTurned(PageContext* context) {
  if (SplitKind(context) != kSplitHorizontal) return 0;
  return UncurveByBorders(context, true);
}

int uncurveImageUsingText(PageContext* context, TPicture* picture, int side) {
  if (picture == nullptr) return 0;
  const std::int32_t rows = std::int32_t(picture->rows), columns = std::int32_t(picture->columns);
  const bool east = side == 1;
  const TextRow* topRow = nullptr;
  const TextRow* bottomRow = nullptr;
  Box topBox{}, bottomBox{}, box{};
  for (const TextRow* row = context->rows; row != nullptr; row = row->next) {
    if (row->swapped != 0) continue;
    const bool atEdge = east ? row->xmax >= columns - kTextEdgeReach : row->xmin < kTextEdgeReach;
    if (!atEdge || !CornerBox(row, &box)) continue;
    if (row->ymin < rows / 3 && (topRow == nullptr || row->ymin < topRow->ymin)) topRow = row, topBox = box;
    if (row->ymax >= rows - rows / 3 && (bottomRow == nullptr || row->ymax > bottomRow->ymax)) {
      bottomRow = row, bottomBox = box;
    }
  }
  if (topRow == nullptr || bottomRow == nullptr) return 1;
  WorkHeap heap;
  const std::uint8_t* mask = TakeMask(picture, heap);
  if (mask == nullptr) return 0;
  const MaskView view{mask, rows, columns, false};
  EdgeProfile top{heap.Take<std::int16_t>(std::uint64_t(columns)), 0, true};
  EdgeProfile bottom{heap.Take<std::int16_t>(std::uint64_t(columns)), 0, true};
  if (top.depth == nullptr || bottom.depth == nullptr) return 0;
  if (!TextEdgeProfile(view, topBox, false, !east, top.depth) ||
      !TextEdgeProfile(view, bottomBox, true, !east, bottom.depth)) {
    return 1;
  }
  top.height = *std::min_element(top.depth, top.depth + columns);
  bottom.height = *std::min_element(bottom.depth, bottom.depth + columns);
  return ResampleAboutMiddle(picture, view, top, bottom, heap);
}

int UncurveImage(PageContext* context, TPicture* picture, int variant, int selector, int side) {
  if (SwitchedOff()) return 0;
  if (variant == 1) {
    rastUndoDisableImage(context->picture);
    borderFlatteningWorked = selector < 2 ? uncurveImageUsingBordersTurned(context)
                                          : uncurveImageUsingBorders(context);
    rastUndoEnableImage(context->picture);
  } else if (variant == 2 && borderFlatteningWorked == 0) {
    uncurveImageUsingText(context, picture, side);
  }
  return 1;
}
