#include "raster/rastedit/redit_snaps.h"

#include <algorithm>
#include <cmath>

#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/rastedit/redit_cut_paste.h"
#include "raster/rastedit/redit_dispatch.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_layer_table.h"

namespace {

// The source point in the pixels of the layer's image, mapped through the layer's view.
geoPoint MappedSource(const RasterLayer& layer, const reditSnap& record) {
  const geoBox& view = layer.viewport;
  return {(record.SOURCE.x - layer.canvasOffsetX) * (view.xmax - view.xmin) / layer.canvasColumns +
              view.xmin,
          (record.SOURCE.y - record.TOLERANCE - layer.canvasOffsetY) * (view.ymax - view.ymin) /
                  layer.canvasRows +
              view.ymin};
}

// The snap picture's centre stands for the pixel the current layer maps the source into; the
// found point's offset is measured from the source itself, so the part of a pixel that the
// mapping cut off is taken back (the caller adds the offset to the untruncated source).
geoPoint CutOffPartOfPixel(int current, const reditSnap& record) {
  const RasterLayer* layer = FindLayer(current);
  if (layer == nullptr || layer->canvasColumns == 0 || layer->canvasRows == 0) return {0, 0};
  const geoPoint mapped = MappedSource(*layer, record);
  if (!PointWithinReach(mapped)) return {0, 0};
  return {mapped.x - std::trunc(mapped.x), mapped.y - std::trunc(mapped.y)};
}

// Adds the part of the layer's image around the point to the snap picture, scaled from the
// layer's square of half side h to the snap picture's size.
void AddLayerAroundPoint(int number, TPicture* image, TPicture* q, const reditSnap& record,
                         double d) {
  const RasterLayer* layer = FindLayer(number);
  if (layer == nullptr || layer->visible == 0) return;
  if (image == nullptr) image = layer->image;
  if (image == nullptr || layer->canvasColumns == 0 || layer->canvasRows == 0) return;
  const geoPoint mapped = MappedSource(*layer, record);
  // A view that maps the point nowhere near any picture adds nothing.
  if (!PointWithinReach(mapped)) return;
  const std::int64_t x = std::int64_t(mapped.x);
  const std::int64_t y = std::int64_t(mapped.y);
  const std::int64_t h = std::int64_t(d);
  if (h == 0) return;
  const std::int64_t columns = image->columns;
  const std::int64_t rows = image->rows;
  if (x + h <= 0 || y + h <= 0 || x - h > columns || y - h > rows) return;
  const std::int64_t left = std::max<std::int64_t>(x - h, 0);
  const std::int64_t top = std::max<std::int64_t>(y - h, 0);
  const std::int64_t right = std::min(x + h, columns - 1);
  const std::int64_t bottom = std::min(y + h, rows - 1);
  if (right < left || bottom < top) return;
  const double scale = double(q->columns) / double(2 * h);
  // The scaler reads the window's far edges as exclusive.
  geoBox window{double(left), double(top), double(right + 1), double(bottom + 1)};
  TPicture* part = rastScaleImageWindow(image, double(right - left + 1) * scale,
                                        double(bottom - top + 1) * scale, &window);
  if (part == nullptr) return;
  rastSetImageDPI(part, rastGetImageRowDPI(q), rastGetImageColumnDPI(q));
  // Where the part lies in the square: its lower left corner in the snap picture.
  const geoPoint insert{std::floor(double(left - (x - h)) * scale),
                        std::floor(double(top - (y - h)) * scale) + double(part->rows)};
  part = PlacePastedImage(part, q, insert);
  if (part == nullptr) return;
  rastOrImage(q, part, 1);
  rastFreeImage(part);
}

}  // namespace

int ReditSnap(void* handle) {
  RasterEditState& e = Engine();
  auto* record = static_cast<reditSnap*>(handle);
  if (record == nullptr || e.workImage == nullptr) return kReditNothingToWorkOn;
  const ReditObjectSnap search = ReditBackends().objectSnap;
  if (search == nullptr) return reditHandlerNotBuilt(handle);
  if (!PointWithinReach(record->SOURCE) || !(record->APERTURE >= 0.0 && record->APERTURE < 1e6) ||
      !(std::fabs(record->TOLERANCE) < 1e9)) {
    return kReditNothingToWorkOn;
  }
  const double d = record->APERTURE + 20.0;
  // The picture spans the layers' squares of whole pixels exactly, so they are copied one to one
  // and its centre is the pixel the source lies in, also for an aperture with a fraction.
  const double side = 2.0 * std::trunc(d);
  TPicture* q = rastAllocImage(side, side);
  if (q == nullptr) return kReditNothingToWorkOn;
  rastSetImageDPI(q, rastGetImageRowDPI(e.workImage), rastGetImageColumnDPI(e.workImage));
  AddLayerAroundPoint(e.currentLayerIndex, e.selectImage, q, *record, d);
  for (int n = 0; n < e.layerCount; ++n) {
    AddLayerAroundPoint(n, n == e.currentLayerIndex ? e.workImage : nullptr, q, *record, d);
  }
  const geoPoint centre{double(q->columns / 2), double(q->rows / 2)};
  geoPoint found{};
  std::int32_t kind = 0;
  const int searched = search(q, &centre, record->APERTURE, record->MODE & 15, &found, &kind);
  rastFreeImage(q);
  if (searched == 0) return kReditNothingToWorkOn;
  const geoPoint cutOff = CutOffPartOfPixel(e.currentLayerIndex, *record);
  record->RESULT = geoPoint{found.x - centre.x - cutOff.x, found.y - centre.y - cutOff.y};
  if (kind != 1 && kind != 2 && kind != 4 && kind != 8) return kReditNothingToWorkOn;
  record->TYPE = kind;
  return 0;
}
