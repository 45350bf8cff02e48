// Where each entity stands in its block's list, found in constant time, and counts of the
// changes that alter which entities of a drawing are live (with the objects of the latest
// erasures), so that what is worked out from a block's live entities can tell it still holds or
// be brought up to date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/database/object_id.h"

class ZcDbBlockTableRecord;

// The entity's index in the block's entityIds(); false when the block does not hold it.
bool FindBlockEntity(const ZcDbBlockTableRecord& block, ZcDbObjectId id, std::size_t& index);

// Grows whenever a block of any drawing reads its whole list of entities.
std::uint64_t BlockListReads();
// Grows whenever an object of any drawing is erased or brought back.
std::uint64_t ErasureChanges();
// The objects whose erased state changed since ErasureChanges() was `since`, oldest first (one
// may come more than once; an object of a drawing since closed may be among them: look one up
// in a block before reading it); false when too many changed to be told.
bool ErasedStateChangesSince(std::uint64_t since, std::vector<ZcDbObjectId>& changed);

// Told by the block after it appended the entity at `index`, or read its whole list.
void NoteBlockEntityAppended(const ZcDbBlockTableRecord& block, ZcDbObjectId id, std::size_t index);
void NoteBlockEntitiesRead(const ZcDbBlockTableRecord& block);
// Told by an object whose erased state changed.
void NoteErasedStateChanged(ZcDbObjectId id);
// Told by a drawing before its objects go.
void ForgetBlockEntities(const ZcDbDatabase& database);
