#include "fuzz/cr2vlib_vectorize_input.h"

#include <algorithm>
#include <cmath>

#include "raster/cr2vlib/analyser.h"
#include "raster/cr2vlib/cad_vectoriser.h"
#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/frames.h"
#include "raster/cr2vlib/map_vectoriser.h"
#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/object_search.h"
#include "raster/cr2vlib/record_members.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "raster/cr2vlib/tracer.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr int kStrokeBytes = 5;
constexpr int kMaxPenWidth = 16;
// Strokes drawn from one input: beyond this many the picture is a black mass, and every further
// stroke only makes the input slower to run.
constexpr std::size_t kMostStrokes = 80;

struct RowFeed {
  const BytePicture* picture;
  int row;
  std::vector<std::int32_t> runs;
};

const std::int32_t* NextPictureRow(void* context) {
  auto* feed = static_cast<RowFeed*>(context);
  if (feed->row >= feed->picture->rows) return nullptr;
  feed->runs.clear();
  for (int x = 0; x < feed->picture->columns;) {
    if (!feed->picture->black(x, feed->row)) {
      ++x;
      continue;
    }
    int first = x;
    while (feed->picture->black(x, feed->row)) ++x;
    feed->runs.push_back(first);
    feed->runs.push_back(x);
  }
  feed->runs.push_back(-1);
  feed->runs.push_back(-1);
  ++feed->row;
  return feed->runs.data();
}

VrObject* VectorizeObject(VrGrabObject* object, const vrRecogParam* param) {
  VrFrame* frame = VrFrameCreator(object);
  if (frame == nullptr) return nullptr;
  if ((frame = VrDistTransform(frame)) == nullptr) return nullptr;
  if ((frame = VrCenterLocate(frame)) == nullptr) return nullptr;
  if ((frame = vrConnect(frame)) == nullptr) return nullptr;
  if ((frame = VrThinning(frame)) == nullptr) return nullptr;
  VrTraceSet* traces = VrTracer(frame);
  if (traces == nullptr || VrAnalyzer(traces, param) == nullptr) return nullptr;
  return param->kind == kRecogCad ? vrCadVectorizer(traces, param)
                                  : vrMapVectorizer(traces, param);
}

bool Inside(long x, long y, int columns, int rows) {
  return x >= 0 && y >= 0 && x < columns && y < rows;
}

int PointsOutside(const VrRecord* link, int columns, int rows) {
  return !Inside(link->link.start_x, link->link.start_y, columns, rows) +
         !Inside(link->link.end_x, link->link.end_y, columns, rows);
}

int ShapesOutside(const VrShape* shape, int columns, int rows) {
  int outside = 0;
  for (; shape != nullptr; shape = shape->next) {
    if (shape->kind == kVrShapeDiscA || shape->kind == kVrShapeDiscB) {
      outside += !Inside(shape->values[0], shape->values[1], columns, rows);
      continue;
    }
    for (int i = 0; i < shape->point_count; ++i) {
      outside += !Inside(shape->values[2 * i], shape->values[2 * i + 1], columns, rows);
    }
  }
  return outside;
}

// Strokes, arcs and circles, which only CAD runs make.
bool MakesCircleKinds(const VrDatabaseHandle* handle) {
  for (const VrObject* object = handle->first_object; object; object = object->next) {
    for (int kind : {kVrStroke, kVrArc, kVrCircle}) {
      if (object->object.chains[kind] != nullptr) return true;
    }
  }
  return false;
}

// The error handler of the fuzz runs ends the vectorising as a run's handler does.
struct StageReport {};
void EndOnReport(int, const char*, const void*, int) { throw StageReport{}; }

}  // namespace

void DrawRoundStroke(BytePicture& picture, double x0, double y0, double x1, double y1,
                     double width) {
  double r = width / 2.0;
  double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
  int left = std::max(0, int(std::floor(std::min(x0, x1) - r)));
  int right = std::min(picture.columns - 1, int(std::ceil(std::max(x0, x1) + r)));
  int top = std::max(0, int(std::floor(std::min(y0, y1) - r)));
  int bottom = std::min(picture.rows - 1, int(std::ceil(std::max(y0, y1) + r)));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      double t = length2 == 0 ? 0 : ((x - x0) * dx + (y - y0) * dy) / length2;
      t = std::clamp(t, 0.0, 1.0);
      double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
      if (ex * ex + ey * ey <= r * r) picture.pixels[std::size_t(y) * picture.columns + x] = 1;
    }
  }
}

BytePicture DecodeVectorizeInput(const std::uint8_t* data, std::size_t size) {
  BytePicture picture;
  if (size < 3) return picture;
  picture.columns = 1 + data[0] % kVectorizeInputMaxSide;
  picture.rows = 1 + data[1] % kVectorizeInputMaxSide;
  picture.pixels.assign(std::size_t(picture.columns) * picture.rows, 0);
  const std::uint8_t* body = data + 3;
  std::size_t length = size - 3;
  if ((data[2] & 1) != 0) {
    std::size_t rowBytes = std::size_t(picture.columns + 7) / 8;
    for (int y = 0; y < picture.rows; ++y) {
      for (int x = 0; x < picture.columns; ++x) {
        std::size_t at = y * rowBytes + x / 8;
        if (at < length && (body[at] & (0x80 >> (x % 8))) != 0)
          picture.pixels[std::size_t(y) * picture.columns + x] = 1;
      }
    }
    return picture;
  }
  for (std::size_t at = 0; at + kStrokeBytes <= length && at < kMostStrokes * kStrokeBytes;
       at += kStrokeBytes) {
    const std::uint8_t* g = body + at;
    DrawRoundStroke(picture, g[0] % picture.columns, g[1] % picture.rows, g[2] % picture.columns,
               g[3] % picture.rows, 1 + g[4] % kMaxPenWidth);
  }
  return picture;
}

VrDatabaseHandle* VectorizeBitPicture(const BytePicture& picture, const vrRecogParam* param) {
  if (picture.columns <= 0 || picture.rows <= 0) return nullptr;
  RowFeed feed{&picture, 0, {}};
  VrGrabList* list = ZiZivizeDavidod(NextPictureRow, &feed, 0, 0, picture.columns - 1,
                                     picture.rows - 1, 400.0);
  if (list == nullptr) return nullptr;
  VrObjectSearchResult* search = VrObjectSearch(list, param);
  VrDatabaseHandle* handle = search ? vrCreateVrDatabaseHandle() : nullptr;
  if (handle == nullptr) return nullptr;
  handle->kind = param->kind == kRecogCad ? 1 : 2;
  for (VrGrabObject* object = search->main->first_object; object != nullptr;) {
    VrGrabObject* next = object->next;
    VrObject* result = VectorizeObject(object, param);
    VrFreeGrabObject(object);
    if (result == nullptr) return nullptr;
    vrAddObject(result, handle);
    object = next;
  }
  return handle->first_object != nullptr ? handle : nullptr;
}

int CountRecordsOutside(const VrDatabaseHandle* handle, int columns, int rows) {
  int outside = 0;
  for (const VrObject* object = handle->first_object; object; object = object->next) {
    for (int kind = 0; kind < kVrChainCount; ++kind) {
      for (VrRecord* r = object->object.chains[kind]; r != nullptr; r = r->next) {
        switch (VrKind(r)) {
          case kVrBlob:
            outside += !Inside(r->junction.center_x, r->junction.center_y, columns, rows);
            outside += ShapesOutside(r->junction.segments, columns, rows);
            break;
          case kVrNode:
            outside += !Inside(r->junction.center_x, r->junction.center_y, columns, rows);
            break;
          case kVrCurve:
            outside += PointsOutside(r, columns, rows);
            for (int i = 0; i < r->link.point_count; ++i) {
              std::uint32_t p = V_Get_curve_point(r, i, 1);
              outside += !Inside(p & 0xFFFF, p >> 16, columns, rows);
            }
            if (r->link.line1) outside += PointsOutside(r->link.line1, columns, rows);
            if (r->link.line2) outside += PointsOutside(r->link.line2, columns, rows);
            break;
          default:
            outside += PointsOutside(r, columns, rows);
            break;
        }
      }
    }
  }
  return outside;
}

int VectorizePictureInput(const std::uint8_t* data, std::size_t size) {
  BytePicture picture = DecodeVectorizeInput(data, size);
  if (picture.columns == 0) return 0;
  ErrHandler previous = Err_Set_handler(EndOnReport);
  int result = 0;
  for (int kind : {kRecogCad, kRecogMap}) {
    if (!JOV_initOGMMPool()) break;
    {
      RastScratchScope scope;
      vrRecogParam* param = vrCreateVrRecogParam(kind);
      try {
        if (param == nullptr) throw StageReport{};
        // As the runs set them: no small-object list, lines up to 64 pixels wide.
        param->smallSpan = 0;
        param->maxLineWidth = 64;
        V_Set_first_object(nullptr);
        V_Set_work_object(nullptr);
        if (VrDatabaseHandle* handle = VectorizeBitPicture(picture, param)) {
          if (CountRecordsOutside(handle, picture.columns, picture.rows) != 0) result = 1;
          if (kind == kRecogMap && MakesCircleKinds(handle)) result = 1;
          VrSetErrorSite(1, handle->first_object);
          if (DBG_vr_data_consistent_level(handle, 350) != 1) result = 1;
          VrClearErrorSite();
        }
      } catch (const StageReport&) {
        result = 1;
      }
      VrClearErrorSite();
      V_Set_first_object(nullptr);
      V_Set_work_object(nullptr);
    }
    JOV_destroyOGMMPool();
  }
  if (Err_Set_handler(previous) != EndOnReport) result = 1;
  return result;
}
