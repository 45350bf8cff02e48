/*
 * Multiplies the coordinates in the database's records by 1024 in place, one scan per record mask.
 * The kVrExtended flag marks a record as done, so one reached twice, by a scan and through another
 * record's pointer, is scaled once. The two parts of a curve and the link of a crossover are
 * reached through their owners. The geometry tolerance changes after the last scan, to match the
 * new unit.
 */
#include "raster/cr2vlib/extended_integer_conversion.h"

#include <cstdint>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"

namespace {

constexpr int kShift = 10;

std::int32_t ShiftCoordinate(std::int32_t pixel) {
  // Keeps the low 16 bits, so the largest result is 65535 * 1024 = 0x3fffc00, which equals
  // kGeomRangeLimit.
  return static_cast<std::int32_t>(static_cast<std::uint16_t>(pixel)) << kShift;
}

// A centre or radius: a value whose shift does not fit 32 bits is an internal error and stays.
void ShiftWide(std::int32_t& value) {
  // Widened to 64 bits before scaling and, unlike ShiftCoordinate, keeps the sign: 2097151 still
  // fits, 2097152 does not.
  std::int64_t shifted = static_cast<std::int64_t>(value) * (1 << kShift);
  if (shifted > INT32_MAX || shifted < INT32_MIN) {
    Err_Rtn("convert_to_extended_integer(): value out of range", 58);
    return;
  }
  value = static_cast<std::int32_t>(shifted);
}

void ConvertJunction(VrRecord* junction) {
  if (!junction || VrIsExtended(junction)) return;
  junction->flags |= kVrExtended;
  ShiftWide(junction->junction.center_x);
  ShiftWide(junction->junction.center_y);
}

void ConvertEnds(VrLinkBody& body) {
  body.start_x = ShiftCoordinate(body.start_x);
  body.start_y = ShiftCoordinate(body.start_y);
  body.end_x = ShiftCoordinate(body.end_x);
  body.end_y = ShiftCoordinate(body.end_y);
}

// Flag, ends and the first owner only; answers false for a record converted already.
bool ConvertLinkHead(VrRecord* record) {
  if (VrIsExtended(record)) return false;
  record->flags |= kVrExtended;
  ConvertEnds(record->link);
  for (int slot = 1; slot < kVrOwnerSlots; ++slot) record->link.owners[slot] = nullptr;
  return true;
}

// The direction stays as it is, since scaling both axes alike does not turn the line.
void ConvertStraight(VrRecord* line) {
  if (!ConvertLinkHead(line)) return;
  line->link.mid_x = ShiftCoordinate(line->link.mid_x);
  line->link.mid_y = ShiftCoordinate(line->link.mid_y);
}

// The mid point and direction taken again from the converted ends.
void RecomputeStraight(VrRecord* line) {
  VrLinkBody& body = line->link;
  // Halving after scaling keeps the half pixel: ends at 3 and 4 give (3072 + 4096) / 2 = 3584,
  // that is 3.5 pixels.
  body.mid_x = (body.start_x + body.end_x) / 2;
  body.mid_y = (body.start_y + body.end_y) / 2;
  q15_direction(body.start_x - body.end_x, body.start_y - body.end_y, &body.dir_x, &body.dir_y);
}

void ConvertPrivateStraight(VrRecord* line) {
  // Tested here as well because ConvertStraight does not tell whether it converted; without it a
  // finished line would have its mid point and direction recomputed.
  if (!line || VrIsExtended(line)) return;
  ConvertStraight(line);
  RecomputeStraight(line);
}

void ConvertArc(VrRecord* arc) {
  if (!ConvertLinkHead(arc)) return;
  ShiftWide(arc->link.center_x);
  ShiftWide(arc->link.center_y);
  ShiftWide(arc->link.radius);
}

void ConvertCurveLine(VrRecord* line) {
  if (!line) return;
  if (VrKind(line) == kVrLine)
    ConvertPrivateStraight(line);
  else
    ConvertArc(line);
}

template <typename Convert>
void ScanAndConvert(std::uint16_t mask, Convert convert) {
  V_Start_scan(mask, 0);
  while (VrRecord* record = V_Next_scan_record()) convert(record);
  V_End_scan();
}

}  // namespace

void convert_to_extended_integer() {
  ScanAndConvert(0x1001, ConvertJunction);
  ScanAndConvert(0x0022, ConvertStraight);
  ScanAndConvert(0x4000, [](VrRecord* connector) {
    if (VrIsExtended(connector)) return;
    ConvertStraight(connector);
    RecomputeStraight(connector);
  });
  ScanAndConvert(0x05CC, ConvertArc);
  ScanAndConvert(0x0010, [](VrRecord* curve) {
    if (!ConvertLinkHead(curve)) return;
    ConvertCurveLine(curve->link.line1);
    ConvertCurveLine(curve->link.line2);
  });
  ScanAndConvert(0x0200, [](VrRecord* polyline) {
    if (VrIsExtended(polyline)) return;
    // Flagged directly rather than through ConvertLinkHead, which would also clear the owner slots
    // after the first.
    polyline->flags |= kVrExtended;
    ConvertEnds(polyline->link);
  });
  ScanAndConvert(0x2000, [](VrRecord* crossover) {
    // The crossover itself gets no flag; a repeat is stopped by the flags of its link and
    // junctions.
    VrRecord* intvec = crossover->crossover.intvec;
    if (!intvec) return;
    ConvertJunction(intvec->link.start_junction);
    ConvertJunction(intvec->link.end_junction);
    ConvertPrivateStraight(intvec);
  });
  set_geom_tolerance(1024);
}
