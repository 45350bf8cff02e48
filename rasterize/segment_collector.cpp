/*
 * Gathers stroke ends in pairs and passes them to the engine as one polygon; the shape interpreter
 * empties the buffer afterwards.
 */
#include "rasterize/segment_collector.h"

#include <new>

#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_strokes.h"

SegmentCollector TextSegmentCollector;

int AppendSegmentPair(const geoPoint& p1, const geoPoint& p2, SegmentCollector& collector) {
  constexpr std::size_t kGrowth = 48;
  // Reserving room for both points first means neither push_back can allocate, so a failure cannot
  // leave half a pair behind.
  if (collector.points.size() + 2 > collector.points.capacity()) {
    try {
      collector.points.reserve(collector.points.capacity() + kGrowth);
    } catch (const std::bad_alloc&) {
      return 1;
    }
  }
  collector.points.push_back(p1);
  collector.points.push_back(p2);
  return 0;
}

int FlushSegmentCollector(const SegmentCollector& collector) {
  // An outline without points has nothing to fill.
  if (collector.mode != 1 || collector.points.empty()) return 0;
  reditPolygon record{};
  record.POLY.count = static_cast<std::int32_t>(collector.points.size());
  record.POLY.flags = 1;
  // The record only borrows the collector's storage, so the points must stay put until the call
  // returns.
  record.POLY.vertices = const_cast<geoPoint*>(collector.points.data());
  return RasterEditResult(RasterEdit(REDIT_FONT, &record));
}
