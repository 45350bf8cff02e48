// The process-wide cursor of the vector database: the current database (the object list behind a
// root record), the work object into whose chains new and retyped records go, and one typed scan
// that stays valid while the records it returned are deleted or retyped.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vector_records.h"

// Bit n of a scan mask selects kind n; bit 15 the objects themselves, after every record.
constexpr std::uint16_t kVrScanObjects = 0x8000;

// The root record; its next field is the current database's first object.
VrRecord* V_Get_scan_state();
void V_Set_first_object(VrObject* object);
VrObject* V_Get_work_object();
void V_Set_work_object(VrObject* object);
VrObject* V_Get_scan_object();

// A mask of 0 only ends the scan in progress (the cursor stays). In skipping mode records with
// either mark are passed over.
void V_Start_scan(std::uint16_t mask, int skipping);
// Records kind by kind, within a kind object by object, within an object in chain order; then
// the objects when bit 15 is set. Null at the end.
VrRecord* V_Next_scan_record();
void V_End_scan();
// Clears the ten low flag bits of every record of the mask (0: of the rest of the scan in
// progress), then ends the scan.
void V_Clear_work_flags(std::uint16_t mask);
// Whether a scan is running; nothing in the passes reads it.
int V_Scan_active();

// An object becomes the first object of the current database, any other record the head of the
// work object's chain of its kind.
void V_Link_record(VrRecord* record);
// A run of records linked to each other becomes the head part of the work object's chain.
void V_Link_record_chain(VrRecord* first, VrRecord* last);
// Takes a record out of its chain; its own links stay as they were.
void V_Unlink_record(VrRecord* record);
// Called before a record's memory goes back, so that nothing here keeps pointing at it.
void V_Record_freed(const VrRecord* record);
void V_Delete_record(VrRecord* record);
// Answers the former head of the chain the record joined.
VrRecord* V_Change_record_type(VrRecord* record, int kind);
void V_Move_records_to_type(int fromKind, int toKind);
void V_Merge_all_objects();

// Counts the changes to the chains of a kind and to the object list every scan walks: what a scan
// of the kind answered stays its answer while the count stays. Code that writes a chain head
// itself notes the change.
std::uint64_t V_Chain_changes(int kind);
void V_Note_chain_change(int kind);

// Steps the scan cursor back when it stands on the record, so the next step continues with the
// record's successor; every operation that takes a record away calls it first.
void V_Keep_scan_valid(VrRecord* record);
