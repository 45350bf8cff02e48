// The records of the in-memory vector database: objects holding fifteen chains of records, one
// per kind; junctions (blobs, nodes) and the links between them point at each other.
//
// One layout serves both coordinate forms. In the compact form (flag 0x200 clear) end points hold
// 16-bit pixel values and a link has four owner slots; in the extended form (0x200 set) every
// coordinate, centre and radius is in 1/1024 pixel and only the first owner slot is used. The
// accessors below tell the forms apart by the flag, so no code depends on the layout.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/regres.h"

enum VrRecordKind : std::uint16_t {
  kVrBlob = 0,
  kVrLine = 1,
  kVrStroke = 2,
  kVrArc = 3,
  kVrCurve = 4,
  kVrJoinedLine = 5,
  kVrCircle = 6,
  kVrJoinedStroke = 7,
  kVrJoinedArc = 8,
  kVrPolyline = 9,
  kVrJoinedCircle = 10,
  kVrLinestyle = 11,
  kVrNode = 12,
  kVrCrossover = 13,
  kVrConnector = 14,
  kVrObject = 15,
};
constexpr int kVrChainCount = 15;

// Flag word bits.
constexpr std::uint16_t kVrKindMask = 0xF000;
constexpr int kVrKindShift = 12;
constexpr std::uint16_t kVrMarkOwned = 0x800;
constexpr std::uint16_t kVrMarkMember = 0x400;
constexpr std::uint16_t kVrMarks = 0x0C00;
constexpr std::uint16_t kVrExtended = 0x200;
constexpr std::uint16_t kVrLowFlags = 0x03FF;  // extended flag and work bits
constexpr std::uint16_t kVrTaken = 0x20;

// Shape element kinds: family A (polygon, disc), family B (polygon, disc).
constexpr std::uint16_t kVrShapePolygonA = 0x200;
constexpr std::uint16_t kVrShapeDiscA = 0x300;
constexpr std::uint16_t kVrShapePolygonB = 0x400;
constexpr std::uint16_t kVrShapeDiscB = 0x500;

constexpr int kVrBlobInlineRefs = 11;
constexpr int kVrContinuationRefs = 19;
constexpr int kVrBlockPoints = 18;
constexpr int kVrOwnerSlots = 4;
constexpr std::uint16_t kVrWeightCap = 32767;

struct VrRecord;
using VrObject = VrRecord;

struct VrContinuation {
  VrRecord* refs[kVrContinuationRefs];
  VrContinuation* next;
};

// How a blob's filled region is drawn. A polygon is followed by its points ({x, y} u16 pairs in
// values), a disc by its centre x, centre y and radius.
struct VrShape {
  VrShape* next;
  std::uint16_t kind;
  std::int16_t point_count;
  std::uint16_t values[];
};

// Eighteen packed points (x | y << 16, pixels); the first block's previous field names its curve.
struct VrPointBlock {
  std::uint32_t points[kVrBlockPoints];
  void* previous;
  VrPointBlock* next;
};

struct VrListlink {
  VrListlink* previous;
  VrListlink* next;
  VrRecord* member;
  std::uint32_t flags;  // bit 0: the member runs forwards, start to end
};

struct VrJunctionBody {
  std::int32_t center_x, center_y;
  std::int16_t topo_count;      // blob
  std::uint16_t blob_counter;   // blob: merge counter
  VrShape* segments;            // blob: shape list
  VrRecord* refs[kVrBlobInlineRefs];  // a node uses the first two
  VrContinuation* continuation;
};

// Lines, strokes, arcs, circles, joined kinds and connectors; curves; polyline and linestyle
// rings. Fields a kind does not have stay zero.
struct VrLinkBody {
  VrRecord* start_junction;  // a curve end line: its curve
  VrRecord* end_junction;
  std::int32_t start_x, start_y, end_x, end_y;
  union {
    std::int32_t mid_x;      // straight kinds: the mean point
    std::int32_t center_x;   // arc kinds: the centre
  };
  union {
    std::int32_t mid_y;
    std::int32_t center_y;
  };
  std::int16_t dir_x, dir_y;  // straight kinds, Q15; a connector points from end to start
  std::int32_t radius;        // arc kinds
  regres* regression;
  VrRecord* owners[kVrOwnerSlots];  // filled from the first slot, no gaps
  // Curve.
  std::int32_t point_count;
  VrRecord* line1;
  VrRecord* line2;
  std::int64_t map_work;
  void* back_block;
  VrPointBlock* point_blocks;
  // Polyline and linestyle rings.
  VrListlink* first_link;
  std::int32_t member_count;
  // Membership and map pairing.
  VrListlink* member_link;
  VrRecord* polyline_owner;
  VrRecord* linestyle_owner;
  VrRecord* partner_link;        // the end continuation of map links
  VrRecord* start_continuation;  // the start continuation of map links
};

struct VrCrossoverBody {
  VrRecord* link1;
  VrRecord* intvec;
  VrRecord* link2;
  VrRecord* blob;
};

struct VrObjectBody {
  std::uint16_t first_column, first_row, last_column, last_row;
  VrRecord* chains[kVrChainCount];
};

struct VrRecord {
  VrRecord* previous;
  VrRecord* next;
  std::uint16_t work;        // objects: a word nothing uses
  std::uint8_t style_mark;
  std::uint8_t hatch_mark;
  std::uint16_t flags;
  std::uint16_t width;       // 1/5 pixel
  std::uint16_t weight;
  union {
    VrJunctionBody junction;
    VrLinkBody link;
    VrCrossoverBody crossover;
    VrObjectBody object;
  };
};

inline int VrKind(const VrRecord* record) { return record->flags >> kVrKindShift; }
inline bool VrIsExtended(const VrRecord* record) { return (record->flags & kVrExtended) != 0; }
inline bool VrIsMarked(const VrRecord* record) { return (record->flags & kVrMarks) != 0; }
inline bool VrIsJunction(const VrRecord* record) {
  return VrKind(record) == kVrBlob || VrKind(record) == kVrNode;
}
// Owner slots of the record's form: four in the compact form, one in the extended form.
inline int VrOwnerSlotCount(const VrRecord* record) {
  return VrIsExtended(record) ? 1 : kVrOwnerSlots;
}
inline VrRecord* VrOwner(const VrRecord* record, int slot) {
  return slot < VrOwnerSlotCount(record) ? record->link.owners[slot] : nullptr;
}
// Packed curve points.
inline std::uint32_t VrPackPoint(std::uint16_t x, std::uint16_t y) {
  return static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16;
}

// Allocation and freeing; every allocation failure is logged at level 6 with code 6 and answers
// null.
VrRecord* V_Create_record(int kind);
VrObject* V_Create_object();
VrListlink* V_Create_listlink();
regres* V_Create_regres();
void V_Free_listlink(VrListlink* listlink);
// Frees an unlinked record with what hangs on it (continuations and shapes of a blob; end lines
// and point blocks of a curve; the accumulator of line kinds).
void V_Free_record(VrRecord* record);
void V_Free_records_of_type(int kind);
// Frees every record of a chain from its first record on, as V_Free_record does.
void VrFreeChain(VrRecord* first);

// 1 for kinds 1, 2, 5, 7; 6 for 3, 6, 8, 10; 9 for 4, 9, 13, 14; other kinds are internal error
// 58 and answer 0.
int V_Get_basic_line_type(const VrRecord* record);
