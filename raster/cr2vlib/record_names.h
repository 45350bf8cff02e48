// Which records a record names, and whether each of them is still in the current database: the
// check, after a pass, that nothing points at a record the pass deleted.
#pragma once

#include <vector>

#include "raster/cr2vlib/vector_records.h"

struct VrNamedRecord {
  const char* field;
  VrRecord* record;
};

// Every record reachable from the current database: the objects, their chain records, and the
// private records of curves (end lines) and crossovers (the line between the nodes, the nodes).
std::vector<VrRecord*> VrLiveRecords();
// The records a record names: junction references, link junctions, owners, end lines, ring
// partners and members, crossover parts. Null names are left out; names are not followed.
std::vector<VrNamedRecord> VrNamedRecords(VrRecord* record);

struct VrDanglingName {
  VrRecord* record;   // a live record
  const char* field;  // the field that names a record no longer in the database
};
std::vector<VrDanglingName> VrDanglingNames();
