// Small builders of vector databases for the tests: objects, junctions and links made through
// the record layer and wired both ways.
#pragma once

#include <gtest/gtest.h>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/cr2vlib/vector_records.h"
#include "raster/picture/ogmm.h"

// A new object that is the first object of the current database and the work object.
inline VrObject* NewWorkObject() {
  VrObject* object = V_Create_object();
  V_Set_work_object(object);
  return object;
}

inline VrRecord* NewJunction(int kind, int x, int y) {
  VrRecord* junction = V_Create_record(kind);
  junction->junction.center_x = x;
  junction->junction.center_y = y;
  V_Link_record(junction);
  return junction;
}

inline void Reference(VrRecord* junction, VrRecord* link) {
  if (VrKind(junction) == kVrBlob) {
    V_Add_topo_ref(junction, link);
  } else {
    VrRecord** refs = junction->junction.refs;
    (refs[0] ? refs[1] : refs[0]) = link;
  }
}

// A link of the kind from junction a to junction b (their centres as end points), referenced by
// both junctions.
inline VrRecord* NewLink(int kind, VrRecord* a, VrRecord* b) {
  VrRecord* link = V_Create_record(kind);
  link->link.start_junction = a;
  link->link.end_junction = b;
  if (a) {
    link->link.start_x = a->junction.center_x;
    link->link.start_y = a->junction.center_y;
    Reference(a, link);
  }
  if (b) {
    link->link.end_x = b->junction.center_x;
    link->link.end_y = b->junction.center_y;
    if (b != a || VrKind(b) == kVrNode) Reference(b, link);
  }
  V_Link_record(link);
  return link;
}

inline void AddOwner(VrRecord* piece, VrRecord* owner) {
  for (VrRecord*& slot : piece->link.owners) {
    if (!slot) {
      slot = owner;
      return;
    }
  }
  ADD_FAILURE() << "owner slots full";
}

inline VrShape* NewShape(std::uint16_t kind, int points) {
  auto* shape = static_cast<VrShape*>(
      JOV_callocOGMM(1, sizeof(VrShape) + sizeof(std::uint16_t) * (points ? 2 * points : 3)));
  shape->kind = kind;
  shape->point_count = static_cast<std::int16_t>(points);
  return shape;
}

// Every reference of the junction, in order.
inline std::vector<VrRecord*> References(VrRecord* junction) {
  std::vector<VrRecord*> refs;
  for (int i = 0; i < VrReferenceCount(junction); ++i) refs.push_back(V_Get_topo_ref(junction, i));
  return refs;
}

// The records of one chain, head first.
inline std::vector<VrRecord*> Chain(VrObject* object, int kind) {
  std::vector<VrRecord*> records;
  for (VrRecord* r = object->object.chains[kind]; r; r = r->next) records.push_back(r);
  return records;
}
