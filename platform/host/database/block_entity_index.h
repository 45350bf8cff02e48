// Where each entity stands in its block's list, found in constant time, and a count of the
// changes that alter which entities of a drawing are live, so that what is worked out from a
// block's live entities can tell it still holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/database/object_id.h"

class ZcDbBlockTableRecord;

// The entity's index in the block's entityIds(); false when the block does not hold it.
bool FindBlockEntity(const ZcDbBlockTableRecord& block, ZcDbObjectId id, std::size_t& index);

// Grows whenever a block of any drawing gains an entity or reads its list, and whenever an
// object is erased or brought back.
std::uint64_t LiveEntityChanges();

// Told by the block after it appended the entity at `index`, or read its whole list.
void NoteBlockEntityAppended(const ZcDbBlockTableRecord& block, ZcDbObjectId id, std::size_t index);
void NoteBlockEntitiesRead(const ZcDbBlockTableRecord& block);
// Told by an object whose erased state changed.
void NoteErasedStateChanged();
// Told by a drawing before its objects go.
void ForgetBlockEntities(const ZcDbDatabase& database);
