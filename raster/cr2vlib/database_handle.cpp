#include "raster/cr2vlib/database_handle.h"

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrdbutil";

constexpr int kFreedKinds[] = {kVrBlob,   kVrLine,        kVrStroke,   kVrArc,
                               kVrJoinedLine, kVrCircle, kVrJoinedStroke, kVrJoinedArc,
                               kVrJoinedCircle, kVrNode};
constexpr int kChainFreeKinds[] = {kVrBlob, kVrLine, kVrJoinedLine, kVrCurve, kVrPolyline, kVrNode};

template <std::size_t N>
void FreeHandle(VrDatabaseHandle* handle, const int (&kinds)[N]) {
  if (!handle) return;
  for (VrObject* object = handle->first_object; object;) {
    VrObject* next = object->next;
    for (int kind : kinds) {
      VrRecord* chain = object->object.chains[kind];
      object->object.chains[kind] = nullptr;
      VrFreeChain(chain);
    }
    V_Free_record(object);
    object = next;
  }
  VrFreeObjectList(handle->grab_objects);
  JOV_freeOGMM(handle);
}

}  // namespace

VrDatabaseHandle* vrCreateVrDatabaseHandle() {
  auto* handle = static_cast<VrDatabaseHandle*>(JOV_callocOGMM(1, sizeof(VrDatabaseHandle)));
  if (!handle)
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory,
            "vrCreateVrDatabaseHandle() - out of memory", nullptr, 0);
  return handle;
}

VrObject* vrAddObject(VrObject* object, VrDatabaseHandle* handle) {
  VrObject* former = handle->first_object;
  object->previous = nullptr;
  object->next = former;
  if (former) former->previous = object;
  handle->first_object = object;
  return former;
}

void vrDeleteFirstObject(VrDatabaseHandle* handle) {
  VrObject* first = handle->first_object;
  if (!first) return;
  handle->first_object = first->next;
  if (first->next) first->next->previous = nullptr;
  V_Free_record(first);
}

int vrVrObjectEmpty(const VrObject* object) {
  if (!object) {
    Err_Log(kSource, __LINE__, kErrWarning, kErrCodeInternal, "vrVrObjectEmpty", nullptr, 0);
    return 0;
  }
  for (VrRecord* head : object->object.chains)
    if (head) return 0;
  return 1;
}

void vrFreeVrDatabaseHandle(VrDatabaseHandle* handle) { FreeHandle(handle, kFreedKinds); }

void vrFreeR2vResult(VrR2vResult* result) {
  if (!result) return;
  vrFreeVrDatabaseHandle(result->main);
  vrFreeVrDatabaseHandle(result->small);
  JOV_freeOGMM(result);
}

void vrFreeObjectChains(VrDatabaseHandle* handle) { FreeHandle(handle, kChainFreeKinds); }

void vrFreeObjectChainsPair(VrR2vResult* result) {
  if (!result) return;
  vrFreeObjectChains(result->main);
  vrFreeObjectChains(result->small);
  JOV_freeOGMM(result);
}

void vrStartRecordScan(VrDatabaseHandle* handle, std::uint16_t mask) {
  V_Set_first_object(handle->first_object);
  V_Start_scan(mask, 1);
}

VrRecord* vrNextRecord() { return V_Next_scan_record(); }
void vrEndRecordScan() { V_End_scan(); }
