#include <cstddef>
#include <cstdlib>

#include "raster/picture/geometry/geo_records.h"

namespace {

// Storage for a record of the type's kind; circles and ellipses share a size, and arcs have room
// for an elliptical arc. 0 for a code outside the table.
std::size_t RecordBytes(std::int32_t type) {
  switch (type) {
    case 1: return 32;
    case 2: case 4: case 16: case 32: return 72;
    case 8: case 64: case 512: case 1024: return 120;
    case 128: case 256: return 48;
    case 2048: return 80;
    default: return 0;
  }
}

}  // namespace

void* geoAllocRecord(std::int32_t type) {
  std::size_t bytes = RecordBytes(type);
  return bytes == 0 ? nullptr : std::malloc(bytes);
}

void geoFreeRecord(std::int32_t, void* record) { std::free(record); }

geoEntity* geoNewEntity(std::int32_t type) {
  void* record = geoAllocRecord(type);
  if (record == nullptr) return nullptr;
  geoEntity* node = static_cast<geoEntity*>(std::malloc(sizeof(geoEntity)));
  if (node == nullptr) {
    std::free(record);
    return nullptr;
  }
  node->type = type;
  node->record = record;
  node->next = nullptr;
  return node;
}

void geoFreeEntityList(geoEntity* node) {
  while (node != nullptr) {
    geoEntity* next = node->next;
    std::free(node->record);
    std::free(node);
    node = next;
  }
}
