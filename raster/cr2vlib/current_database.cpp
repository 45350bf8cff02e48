#include "raster/cr2vlib/current_database.h"

namespace {

VrRecord root{};
VrObject* workObject = nullptr;
VrObject* scanObject = nullptr;
VrRecord* scanRecord = nullptr;
int scanKind = kVrObject;
std::uint16_t scanMask = 0;
int scanSkipping = 0;
int scanActive = 0;
// The object whose chain head the last search in V_Unlink_record found, where the next search
// starts. Passes unlink heads of chains in object order, and walking the objects of a large
// drawing from the first for each took more time than the pass itself. Forgotten whenever the
// object list changes under it.
VrObject* lastHeadObject = nullptr;
std::uint64_t chainChanges[kVrChainCount] = {};
std::uint64_t objectListChanges = 0;

void NoteChange(int kind) {
  if (kind >= 0 && kind < kVrChainCount) ++chainChanges[kind];
  else ++objectListChanges;
}

// The lowest selected kind above `after` (0..15), or 16 when none is left.
int NextSelectedKind(int after) {
  for (int kind = after + 1; kind <= kVrObject; ++kind)
    if (scanMask & (1u << kind)) return kind;
  return kVrObject + 1;
}

VrRecord** ChainHead(VrObject* object, int kind) { return &object->object.chains[kind]; }

// The next record of the scan kind, skipping nothing; null at the end of the kind.
VrRecord* StepWithinKind() {
  VrRecord* record = scanRecord ? scanRecord->next : nullptr;
  while (!record) {
    VrObject* next = scanObject ? scanObject->next : nullptr;
    if (!next) return nullptr;
    scanObject = next;
    record = *ChainHead(scanObject, scanKind);
  }
  return record;
}

}  // namespace

VrRecord* V_Get_scan_state() { return &root; }
void V_Set_first_object(VrObject* object) {
  ++objectListChanges;
  root.next = object;
  lastHeadObject = nullptr;
}
VrObject* V_Get_work_object() { return workObject; }
void V_Set_work_object(VrObject* object) { workObject = object; }
VrObject* V_Get_scan_object() { return scanObject; }
int V_Scan_active() { return scanActive; }

void V_Start_scan(std::uint16_t mask, int skipping) {
  if (mask == 0) {
    scanActive = 0;
    return;
  }
  scanMask = mask;
  scanSkipping = skipping;
  scanObject = &root;
  scanRecord = nullptr;
  scanKind = NextSelectedKind(-1);
  scanActive = 1;
}

VrRecord* V_Next_scan_record() {
  for (;;) {
    if (scanKind > kVrObject || !scanObject) return nullptr;
    if (scanKind == kVrObject) {
      scanObject = scanObject->next;
      return scanObject;
    }
    VrRecord* record = StepWithinKind();
    if (!record) {
      scanKind = NextSelectedKind(scanKind);
      scanRecord = nullptr;
      if (scanKind > kVrObject) return nullptr;
      scanObject = &root;
      continue;
    }
    scanRecord = record;
    if (scanSkipping && VrIsMarked(record)) continue;
    return record;
  }
}

void V_End_scan() {
  // An ended scan names nothing: its object may be freed with its database before the next one.
  scanActive = 0;
  scanObject = nullptr;
  scanRecord = nullptr;
}

void V_Clear_work_flags(std::uint16_t mask) {
  if (mask != 0) V_Start_scan(mask, 0);
  while (VrRecord* record = V_Next_scan_record())
    record->flags &= static_cast<std::uint16_t>(~kVrLowFlags);
  V_End_scan();
}

void V_Keep_scan_valid(VrRecord* record) {
  if (!record || record != scanRecord) return;
  if (record->previous) {
    scanRecord = record->previous;
    return;
  }
  scanRecord = nullptr;
  scanObject = scanObject && scanObject->previous ? scanObject->previous : &root;
}

void V_Link_record(VrRecord* record) {
  if (VrKind(record) == kVrObject) {
    ++objectListChanges;
    record->previous = nullptr;
    record->next = root.next;
    if (root.next) root.next->previous = record;
    root.next = record;
    return;
  }
  V_Link_record_chain(record, record);
}

void V_Link_record_chain(VrRecord* first, VrRecord* last) {
  if (!workObject) return;
  NoteChange(VrKind(first));
  VrRecord** head = ChainHead(workObject, VrKind(first));
  last->next = *head;
  if (*head) (*head)->previous = last;
  first->previous = nullptr;
  *head = first;
}

void V_Unlink_record(VrRecord* record) {
  NoteChange(VrKind(record));
  VrRecord* next = record->next;
  if (record->previous) {
    record->previous->next = next;
    if (next) next->previous = record->previous;
    return;
  }
  if (next) next->previous = nullptr;
  int kind = VrKind(record);
  if (kind == kVrObject) {
    if (root.next == record) root.next = next;
    if (lastHeadObject == record) lastHeadObject = nullptr;
    return;
  }
  if (scanActive && scanObject && *ChainHead(scanObject, kind) == record) {
    *ChainHead(scanObject, kind) = next;
    return;
  }
  if (workObject && *ChainHead(workObject, kind) == record) {
    *ChainHead(workObject, kind) = next;
    return;
  }
  // From the object found last to the end, then from the first object up to it.
  const auto search = [&](VrObject* from, VrObject* to) {
    for (VrObject* object = from; object && object != to; object = object->next) {
      if (*ChainHead(object, kind) == record) {
        *ChainHead(object, kind) = next;
        lastHeadObject = object;
        return true;
      }
    }
    return false;
  };
  if (lastHeadObject && search(lastHeadObject, nullptr)) return;
  search(root.next, lastHeadObject);
}

void V_Record_freed(const VrRecord* record) {
  if (record == lastHeadObject) lastHeadObject = nullptr;
}

void V_Delete_record(VrRecord* record) {
  V_Keep_scan_valid(record);
  V_Unlink_record(record);
  V_Free_record(record);
}

VrRecord* V_Change_record_type(VrRecord* record, int kind) {
  V_Keep_scan_valid(record);
  V_Unlink_record(record);
  record->flags = static_cast<std::uint16_t>((record->flags & 0x0FFF) | (kind & 0xF) << kVrKindShift);
  VrRecord* formerHead = nullptr;
  if (kind == kVrObject)
    formerHead = root.next;
  else if (workObject)
    formerHead = *ChainHead(workObject, kind);
  V_Link_record(record);
  return formerHead;
}

void V_Move_records_to_type(int fromKind, int toKind) {
  if (fromKind == toKind) return;
  NoteChange(fromKind);
  NoteChange(toKind);
  for (VrObject* object = root.next; object; object = object->next) {
    VrRecord* first = *ChainHead(object, fromKind);
    if (!first) continue;
    VrRecord* last = first;
    for (VrRecord* record = first; record; record = record->next) {
      record->flags = static_cast<std::uint16_t>((record->flags & 0x0FFF) | toKind << kVrKindShift);
      last = record;
    }
    VrRecord** head = ChainHead(object, toKind);
    last->next = *head;
    if (*head) (*head)->previous = last;
    *head = first;
    *ChainHead(object, fromKind) = nullptr;
  }
}

void V_Merge_all_objects() {
  VrObject* first = root.next;
  if (!first) return;
  ++objectListChanges;
  workObject = first;
  for (VrObject* object = first->next; object;) {
    VrObject* following = object->next;
    for (int kind = 0; kind < kVrChainCount; ++kind) {
      VrRecord* head = *ChainHead(object, kind);
      if (!head) continue;
      VrRecord* last = head;
      while (last->next) last = last->next;
      V_Link_record_chain(head, last);
    }
    V_Free_record(object);
    object = following;
  }
  first->next = nullptr;
}

std::uint64_t V_Chain_changes(int kind) {
  return (kind >= 0 && kind < kVrChainCount ? chainChanges[kind] : 0) + objectListChanges;
}

void V_Note_chain_change(int kind) { NoteChange(kind); }
