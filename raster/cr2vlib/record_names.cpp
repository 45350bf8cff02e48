/*
 * Finds pointers to records that are gone from the current database. The live records are
 * collected by walking the object list and the chains of each object, together with private
 * records that hang off curves and crossovers. The non-null pointers held by each live record are
 * then looked up in a set of those addresses, and a miss is reported under its field label. A
 * named record is only compared by address, not read, so the name may point at freed memory.
 */
#include "raster/cr2vlib/record_names.h"

#include <unordered_set>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

// Ends the member walk after 1048576 links if the next pointers loop without coming back to the
// first link.
constexpr int kRingGuard = 1 << 20;

// Private records sit in their owner's fields, so the chain walk alone would miss them and line1,
// line2 or intvec would be reported as dangling.
void AddPrivateRecords(VrRecord* record, std::vector<VrRecord*>& records) {
  if (VrKind(record) == kVrCurve) {
    if (record->link.line1) records.push_back(record->link.line1);
    if (record->link.line2) records.push_back(record->link.line2);
  } else if (VrKind(record) == kVrCrossover && record->crossover.intvec) {
    VrRecord* intvec = record->crossover.intvec;
    records.push_back(intvec);
    if (intvec->link.start_junction) records.push_back(intvec->link.start_junction);
    if (intvec->link.end_junction) records.push_back(intvec->link.end_junction);
  }
}

}  // namespace

std::vector<VrRecord*> VrLiveRecords() {
  std::vector<VrRecord*> records;
  // The scan state acts as the list head: the first object is its next, and it is not collected
  // itself.
  for (VrObject* object = V_Get_scan_state()->next; object; object = object->next) {
    records.push_back(object);
    for (VrRecord* head : object->object.chains) {
      for (VrRecord* record = head; record; record = record->next) {
        records.push_back(record);
        AddPrivateRecords(record, records);
      }
    }
  }
  return records;
}

std::vector<VrNamedRecord> VrNamedRecords(VrRecord* record) {
  std::vector<VrNamedRecord> named;
  auto add = [&named](const char* field, VrRecord* r) {
    if (r) named.push_back({field, r});
  };
  const int kind = VrKind(record);
  if (kind == kVrObject) return named;
  if (kind == kVrBlob || kind == kVrNode) {
    for (int i = 0; i < VrReferenceCount(record); ++i) add("ref", V_Get_topo_ref(record, i));
    return named;
  }
  if (kind == kVrCrossover) {
    add("link1", record->crossover.link1);
    add("intvec", record->crossover.intvec);
    add("link2", record->crossover.link2);
    add("blob", record->crossover.blob);
    return named;
  }
  const VrLinkBody& body = record->link;
  add("start_junction", body.start_junction);
  add("end_junction", body.end_junction);
  for (int slot = 0; slot < VrOwnerSlotCount(record); ++slot) add("owner", body.owners[slot]);
  add("line1", body.line1);
  add("line2", body.line2);
  add("polyline_owner", body.polyline_owner);
  add("linestyle_owner", body.linestyle_owner);
  add("partner_link", body.partner_link);
  add("start_continuation", body.start_continuation);
  if (kind == kVrPolyline || kind == kVrLinestyle) {
    VrListlink* first = body.first_link;
    VrListlink* link = first;
    for (int guard = 0; link && guard < kRingGuard; ++guard) {
      add("member", link->member);
      link = link->next;
      // An intact ring closes on its first link; a null next ends the walk as well.
      if (link == first) break;
    }
  }
  return named;
}

std::vector<VrDanglingName> VrDanglingNames() {
  const std::vector<VrRecord*> records = VrLiveRecords();
  const std::unordered_set<const VrRecord*> live(records.begin(), records.end());
  std::vector<VrDanglingName> dangling;
  for (VrRecord* record : records) {
    // One entry per bad field, so a record can appear several times.
    for (const VrNamedRecord& name : VrNamedRecords(record))
      if (!live.count(name.record)) dangling.push_back({record, name.field});
  }
  return dangling;
}
