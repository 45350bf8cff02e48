#include "vectorize/vector_entity_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "frame/configured_settings.h"
#include "frame/dcl_dialogs.h"
#include "frame/entity_makers.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/pixel_coordinates.h"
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

void WriteLine(const std::int32_t* d, const wchar_t* layer) {
  geoLine line{Pixels(d[0]), Pixels(d[1]), Pixels(d[2]), Pixels(d[3])};
  if (VectorRun.smoothMode == 1) {
    reditLine record{};
    record.SOURCE = line;
    record.WIDTH = ReplayStrokeWidth(d[4]);
    Draw(REDIT_LINE, &record);
    return;
  }
  geoBox box{line.x1, line.y1, line.x2, line.y2};
  PixelBoxToUcs(box);
  MakeLineEntity(geoLine{box.xmin, box.ymin, box.xmax, box.ymax}, 0.0, PenFor(d[4]), layer);
}

void WriteArc(const std::int32_t* d, const wchar_t* layer) {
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
    return;
  }
  PixelArcToUcs(arc);
  MakeArcEntity(arc, 0.0, PenFor(d[7]), layer);
}

void WriteCircle(const std::int32_t* d, const wchar_t* layer) {
  geoCircle circle{Pixels(d[0]), Pixels(d[1]), Pixels(d[2])};
  if (VectorRun.smoothMode == 1) {
    reditCircle record{};
    record.SOURCE = circle;
    record.WIDTH = ReplayStrokeWidth(d[3]);
    Draw(REDIT_CIRCLE, &record);
    return;
  }
  PixelCircleToUcs(circle);
  MakeCircleEntity(circle, 0.0, PenFor(d[3]), layer);
}

void WriteTriangle(const std::int32_t* d, const wchar_t* layer) {
  if (VectorRun.smoothMode == 1) {
    geoPoint* v = SelectionVertexBuffer;
    for (int i = 0; i < 3; ++i) v[i] = geoPoint{Pixels(d[2 * i]), Pixels(d[2 * i + 1])};
    v[3] = v[0];
    reditPolygon record{};
    record.POLY.count = 4;
    record.POLY.flags = 1;
    record.POLY.vertices = v;
    Draw(REDIT_POLYGON, &record);
    return;
  }
  double corners[6];
  for (int i = 0; i < 3; ++i) {
    double point[2] = {Pixels(d[2 * i]), Pixels(d[2 * i + 1])};
    PixelToUcs(point);
    corners[2 * i] = point[0];
    corners[2 * i + 1] = point[1];
  }
  // Solids never take a pen colour.
  MakeSolidEntity(corners, -1, layer);
}

void WritePolyline(double* d, const wchar_t* layer) {
  const int width = static_cast<int>(d[0]);
  const int count = static_cast<int>(d[1]);
  if (count <= 0) return;
  auto* points = reinterpret_cast<geoPoint*>(d + 2);
  if (VectorRun.smoothMode == 1) {
    reditPLine record{};
    record.SOURCE.count = count;
    record.SOURCE.flags = 0;
    record.SOURCE.vertices = points;
    record.WIDTH = ReplayStrokeWidth(width);
    Draw(REDIT_PLINE, &record);
    return;
  }
  for (int i = 0; i < count; ++i) PixelToUcs(&points[i].x);
  if (ConversionSettings.output == 1) {
    MakeSplineEntity(count, points, 0.0, PenFor(width), layer);
  } else {
    MakePolylineEntity(count, points, 0.0, PenFor(width), layer);
  }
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
  switch (basic) {
    case 1:
      WriteLine(words, layer);
      break;
    case 2:
      WriteArc(words, layer);
      break;
    case 3:
      WriteCircle(words, layer);
      break;
    case 4:
      WriteTriangle(words, layer);
      break;
    case 5:
      WritePolyline(static_cast<double*>(data), layer);
      break;
    default:
      return 1;
  }
  ++VectorRun.counters[basic - 1];
  return 1;
}
