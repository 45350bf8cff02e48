// Handle records that callers pass to RasterEdit with a command code, and their accessors.
//
// Coordinates and sizes are doubles in image pixels (x the column, y the row, origin at the
// top-left pixel), angles doubles in radians, resolutions doubles in dots per inch. File names
// are zero-terminated narrow texts of at most 255 characters at the start of their record.
// Fields marked "out" are written by the engine; the caller owns every record, and the engine
// keeps no pointer into one after the call except the callbacks and buffers that the display
// function, colour and zoomed-selection commands install.
//
// Every field is also reached through an accessor named REDIT_<command>_<field> (and the
// geometry sub-records through G_<field>): the names under which the call trace prints them.
// The records, their fields and accessors, and how the trace prints each field stand in one
// list, redit_records.def.
#pragma once

#include <cstdint>

#include "raster/picture/display_scaler.h"
#include "raster/picture/geometry/geo_records.h"
#include "raster/rio/rcb.h"

constexpr int kReditFileNameSize = 256;
using ReditFileName = char[kReditFileNameSize];

// Callbacks the records carry.
// The display start: (context, canvas row offset, canvas column offset, canvas rows, canvas
// columns) -> 0 cancels the display. The display end: (context) -> 0 fails the display.
using ReditDisplayStart = int (*)(void* context, int rowOffset, int columnOffset, int rows,
                                  int columns);
using ReditDisplayEnd = int (*)(void* context);
// The colour callback: (colour of the image's black pixels, foreground colour).
using ReditColorCallback = void (*)(std::int32_t color, std::int32_t foreground);
// A primitive of a raster-to-vector run: (kind, the primitive's data); the answer is ignored.
using ReditEntityCallback = int (*)(int kind, void* data);
// The text recognition's callbacks (string receiver, character and word verifiers): the
// recognition casts them to their own signatures.
using ReditTextCallback = void (*)();

// The paste buffer's name in the paste and cut records.
constexpr const char* kReditPasteBufferName = "PasteBuffer";

// The records, their fields in order.
#define REDIT_RECORD(record, variable, handle) struct record {
#define REDIT_FIELD(record, type, member, accessor, trace, place) type member;
#define REDIT_PLAIN(record, type, member, trace, place) type member;
#define REDIT_END(record) };
#include "raster/rastedit/redit_records.def"

using reditInside = reditCrossing;
using reditPInside = reditPCrossing;

// The accessors: NAME(record) is a reference to the record's field, for mutable and const
// records.
#define REDIT_ACCESSOR(NAME, RECORD, MEMBER)                   \
  inline auto& NAME(RECORD* record) { return record->MEMBER; } \
  inline const auto& NAME(const RECORD* record) { return record->MEMBER; }
#define REDIT_FIELD(record, type, member, accessor, trace, place) \
  REDIT_ACCESSOR(accessor, record, member)
#define REDIT_NAMES_FIELD(view, record, member, accessor, trace, place) \
  REDIT_ACCESSOR(accessor, record, member)
#define REDIT_GEOMETRY_FIELD(record, member, accessor, trace, place) \
  REDIT_ACCESSOR(accessor, record, member)
#define REDIT_GEOMETRY_ACCESSOR(record, member, accessor) REDIT_ACCESSOR(accessor, record, member)
#include "raster/rastedit/redit_records.def"
#undef REDIT_ACCESSOR

// The warp's i-th control points.
inline geoPoint* REDIT_WARP_SOURCE_POINT(const reditWarp* record, int i) {
  return &record->sourcePoints[i];
}
inline geoPoint* REDIT_WARP_DEST_POINT(const reditWarp* record, int i) {
  return &record->destPoints[i];
}
