#include "vectorize/vector_entity_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "frame/command_output.h"
#include "frame/configured_settings.h"
#include "frame/dcl_dialogs.h"
#include "frame/entity_makers.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shared_buffers.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "vectorize/vector_run_state.h"

namespace {

constexpr double kExtendedScale = 1024.0;

double Pixels(std::int32_t extended) { return extended / kExtendedScale; }

// Pen-table widths are inches and the record's line width drawing units, whatever the drawing's
// units: an inch drawing and a metric one give the same pixels.
double PenWidthPixels(const ImageRecord& record, int index) {
  return record.penTable[index].width * record.resolution;
}

int PenFor(int width) { return ConversionSettings.colorByWidth == 1 ? NearestPenIndex(width) : -1; }

// In smoothing runs a drawing the engine refuses stops the whole replay.
void Draw(std::int32_t code, void* record) {
  const std::int32_t result = RasterEdit(code, record);
  if (result == 0) return;
  VectorRun.replayAborted = 1;
  VectorRun.replayFailure = result;
}

// Each writer answers whether the primitive went into the drawing (or the raster, smoothing).
bool WriteLine(const std::int32_t* d, const wchar_t* layer) {
  geoLine line{Pixels(d[0]), Pixels(d[1]), Pixels(d[2]), Pixels(d[3])};
  if (VectorRun.smoothMode == 1) {
    reditLine record{};
    record.SOURCE = line;
    record.WIDTH = ReplayStrokeWidth(d[4]);
    Draw(REDIT_LINE, &record);
    return true;
  }
  geoBox box{line.x1, line.y1, line.x2, line.y2};
  CentredPixelBoxToUcs(box);
  return MakeLineEntity(geoLine{box.xmin, box.ymin, box.xmax, box.ymax}, 0.0, PenFor(d[4]),
                        layer) != 0;
}

// An arc of no radius, or one whose ends lie far off its circle (more than a pixel and half its
// radius), is no stroke a drawing holds: its pixels are left rather than taken by an arc the
// drawing refuses or that misses its stroke.
bool WritableArc(const std::int32_t* d) {
  const double r = Pixels(d[2]);
  if (!(r > 0) || !std::isfinite(r)) return false;
  for (const int end : {3, 5}) {
    const double off = std::hypot(Pixels(d[end]) - Pixels(d[0]), Pixels(d[end + 1]) - Pixels(d[1]));
    if (!(std::fabs(off - r) <= std::max(1.0, r / 2))) return false;
  }
  return true;
}

bool WriteArc(const std::int32_t* d, const wchar_t* layer) {
  if (!WritableArc(d)) {
    ReportError(PromptText(prompt::kMakingEntity), PromptText(prompt::kEntityNotBuilt));
    return false;
  }
  geoArc arc{};
  arc.cx = Pixels(d[0]);
  arc.cy = Pixels(d[1]);
  arc.radius = Pixels(d[2]);
  arc.startAngle = PixelDirectionAngle(arc.cx, arc.cy, Pixels(d[3]), Pixels(d[4]));
  arc.endAngle = PixelDirectionAngle(arc.cx, arc.cy, Pixels(d[5]), Pixels(d[6]));
  if (VectorRun.smoothMode == 1) {
    reditArc record{};
    record.SOURCE = arc;
    record.WIDTH = ReplayStrokeWidth(d[7]);
    Draw(REDIT_ARC, &record);
    return true;
  }
  CentredPixelArcToUcs(arc);
  return MakeArcEntity(arc, 0.0, PenFor(d[7]), layer) != 0;
}

bool WriteCircle(const std::int32_t* d, const wchar_t* layer) {
  geoCircle circle{Pixels(d[0]), Pixels(d[1]), Pixels(d[2])};
  if (VectorRun.smoothMode == 1) {
    reditCircle record{};
    record.SOURCE = circle;
    record.WIDTH = ReplayStrokeWidth(d[3]);
    Draw(REDIT_CIRCLE, &record);
    return true;
  }
  CentredPixelCircleToUcs(circle);
  return MakeCircleEntity(circle, 0.0, PenFor(d[3]), layer) != 0;
}

bool WriteTriangle(const std::int32_t* d, const wchar_t* layer) {
  if (VectorRun.smoothMode == 1) {
    geoPoint* v = SelectionVertexBuffer;
    for (int i = 0; i < 3; ++i) v[i] = geoPoint{Pixels(d[2 * i]), Pixels(d[2 * i + 1])};
    v[3] = v[0];
    reditPolygon record{};
    record.POLY.count = 4;
    record.POLY.flags = 1;
    record.POLY.vertices = v;
    Draw(REDIT_POLYGON, &record);
    return true;
  }
  double corners[6];
  for (int i = 0; i < 3; ++i) {
    double point[2] = {Pixels(d[2 * i]), Pixels(d[2 * i + 1])};
    CentredPixelToUcs(point);
    corners[2 * i] = point[0];
    corners[2 * i + 1] = point[1];
  }
  // Solids never take a pen colour.
  return MakeSolidEntity(corners, -1, layer) != 0;
}

bool WritePolyline(double* d, const wchar_t* layer) {
  const int width = static_cast<int>(d[0]);
  const int count = static_cast<int>(d[1]);
  if (count <= 0) return true;
  auto* points = reinterpret_cast<geoPoint*>(d + 2);
  if (VectorRun.smoothMode == 1) {
    reditPLine record{};
    record.SOURCE.count = count;
    record.SOURCE.flags = 0;
    record.SOURCE.vertices = points;
    record.WIDTH = ReplayStrokeWidth(width);
    Draw(REDIT_PLINE, &record);
    return true;
  }
  for (int i = 0; i < count; ++i) CentredPixelToUcs(&points[i].x);
  if (ConversionSettings.output == 1)
    return MakeSplineEntity(count, points, 0.0, PenFor(width), layer) != 0;
  return MakePolylineEntity(count, points, 0.0, PenFor(width), layer) != 0;
}

}  // namespace

double PixelDirectionAngle(double centreX, double centreY, double x, double y) {
  const double up = centreY - y;
  if (x == centreX) return up >= 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
  double angle = std::atan2(up, x - centreX);
  if (angle < 0) angle += 2 * std::numbers::pi;
  return angle >= 2 * std::numbers::pi ? 0.0 : angle;
}

const wchar_t* VectorEntityLayer(int kind) {
  if (kind <= 16) return VectorRun.entityLayerName;
  if (kind <= 256) return LineStyleLayerName;
  return HatchLayerName;
}

int NearestPenIndex(int width) {
  const ImageRecord& record = *CurrentImageRecord;
  int best = 0;
  long long bestDistance = -1;
  for (int i = 0; i < kPenTableSize; ++i) {
    const double difference = PenWidthPixels(record, i) * 1024.0 - width;
    // Truncated towards zero before the absolute value; saturated for absurd table widths.
    const double truncated = std::trunc(difference);
    const long long distance =
        std::isfinite(truncated) && std::fabs(truncated) < 9.0e18
            ? std::llabs(static_cast<long long>(truncated))
            : static_cast<long long>(9.0e18);
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int ReplayStrokeWidth(int width) {
  const ImageRecord& record = *CurrentImageRecord;
  switch (ConversionSettings.widthMode) {
    case 1:
      return static_cast<int>(PenWidthPixels(record, NearestPenIndex(width)));
    case 2:
      return static_cast<int>(std::lround(width / 1024.0));
    default:
      return static_cast<int>(record.lineWidth * record.resolution / record.unitsPerInch);
  }
}

int WriteVectorEntity(int kind, void* data) {
  if (VectorRun.replayAborted != 0) return 0;
  if (data == nullptr) return 1;
  const wchar_t* layer = VectorEntityLayer(kind);
  const int basic = kind & 15;
  auto* words = static_cast<std::int32_t*>(data);
  bool written = false;
  switch (basic) {
    case 1:
      written = WriteLine(words, layer);
      break;
    case 2:
      written = WriteArc(words, layer);
      break;
    case 3:
      written = WriteCircle(words, layer);
      break;
    case 4:
      written = WriteTriangle(words, layer);
      break;
    case 5:
      written = WritePolyline(static_cast<double*>(data), layer);
      break;
    default:
      return 1;
  }
  // An entity the drawing did not take must not have its pixels erased: the engine erases only
  // what the primitives it was told were written account for.
  if (!written) {
    ++VectorRun.unwritten;
    return 0;
  }
  ++VectorRun.counters[basic - 1];
  return 1;
}
