#include "raster/cr2vlib/vector_records.h"

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrstruct";

void* CallocOrReport(std::uint32_t size, int line, const char* text) {
  void* block = JOV_callocOGMM(1, size);
  if (!block) Err_Log(kSource, line, kErrFatal, kErrCodeNoMemory, text, nullptr, 0);
  return block;
}

bool HasAccumulator(int kind) {
  switch (kind) {
    case kVrLine: case kVrStroke: case kVrArc: case kVrJoinedLine: case kVrCircle:
    case kVrJoinedStroke: case kVrJoinedArc: case kVrJoinedCircle:
      return true;
    default:
      return false;
  }
}

void FreeWithAccumulator(VrRecord* record) {
  if (!record) return;
  if (record->link.regression) JOV_freeOGMM(record->link.regression);
  JOV_freeOGMM(record);
}

}  // namespace

VrRecord* V_Create_record(int kind) {
  auto* record = static_cast<VrRecord*>(
      CallocOrReport(sizeof(VrRecord), __LINE__, "V_Create_record() - out of memory"));
  if (record) record->flags = static_cast<std::uint16_t>((kind & 0xF) << kVrKindShift);
  return record;
}

VrObject* V_Create_object() {
  VrObject* object = V_Create_record(kVrObject);
  if (object) V_Link_record(object);
  return object;
}

VrListlink* V_Create_listlink() {
  return static_cast<VrListlink*>(
      CallocOrReport(sizeof(VrListlink), __LINE__, "V_Create_listlink() - out of memory"));
}

regres* V_Create_regres() {
  return static_cast<regres*>(
      CallocOrReport(sizeof(regres), __LINE__, "V_Create_regres() - out of memory"));
}

void V_Free_listlink(VrListlink* listlink) { JOV_freeOGMM(listlink); }

void V_Free_record(VrRecord* record) {
  if (!record) return;
  V_Record_freed(record);
  int kind = VrKind(record);
  if (kind == kVrBlob) {
    for (VrShape* shape = record->junction.segments; shape;) {
      VrShape* next = shape->next;
      JOV_freeOGMM(shape);
      shape = next;
    }
    for (VrContinuation* more = record->junction.continuation; more;) {
      VrContinuation* next = more->next;
      JOV_freeOGMM(more);
      more = next;
    }
  } else if (kind == kVrCurve) {
    FreeWithAccumulator(record->link.line1);
    FreeWithAccumulator(record->link.line2);
    for (VrPointBlock* block = record->link.point_blocks; block;) {
      VrPointBlock* next = block->next;
      JOV_freeOGMM(block);
      block = next;
    }
  } else if (HasAccumulator(kind)) {
    FreeWithAccumulator(record);
    return;
  }
  JOV_freeOGMM(record);
}

void V_Free_records_of_type(int kind) {
  if (kind < 0 || kind >= kVrChainCount) return;
  V_Note_chain_change(kind);
  for (VrObject* object = V_Get_scan_state()->next; object; object = object->next) {
    VrRecord* chain = object->object.chains[kind];
    object->object.chains[kind] = nullptr;
    VrFreeChain(chain);
  }
}

void VrFreeChain(VrRecord* first) {
  while (first) {
    VrRecord* next = first->next;
    V_Free_record(first);
    first = next;
  }
}

int V_Get_basic_line_type(const VrRecord* record) {
  switch (VrKind(record)) {
    case kVrLine: case kVrStroke: case kVrJoinedLine: case kVrJoinedStroke:
      return 1;
    case kVrArc: case kVrCircle: case kVrJoinedArc: case kVrJoinedCircle:
      return 6;
    case kVrCurve: case kVrPolyline: case kVrCrossover: case kVrConnector:
      return 9;
    default:
      Err_Rtn("Error: V_Get_basic_line_type(): default case", 58);
      return 0;
  }
}
