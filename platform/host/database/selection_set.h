// Selection sets: numbered lists of entities of the working drawing, chosen by mode ("X" every
// entity, "I" the pick-first set, anything else by the editor's interactive selection) and
// narrowed by a filter list of DXF groups (wildcards in texts; -4 relational and logical
// operators "<AND" "AND>" "<OR" "OR>" "<XOR" "XOR>" "<NOT" "NOT>").
#pragma once

#include "platform/host/database/object.h"
#include "platform/host/database/resbuf.h"

// The editor's way of letting the user choose entities for the modes it owns. Answers a status
// (RTNORM, RTCAN, ...) and fills the chosen entities.
using InteractiveSelection = int (*)(const ZCHAR* mode, const void* point1, const void* point2,
                                     ZcDbObjectIdArray& chosen);
void SetInteractiveSelection(InteractiveSelection selection);

int zcedSSGet(const ZCHAR* mode, const void* point1, const void* point2, const resbuf* filter,
              zds_name set);
// Makes the set (or nothing, for a null name) the pick-first set that mode "I" takes.
int zcedSSSetFirst(const zds_name set, const zds_name unused);
int zcedSSLength(const zds_name set, std::int32_t* length);
int zcedSSName(const zds_name set, std::int32_t index, zds_name entity);
// With a null set, makes a new set (holding the entity when one is given); else adds the
// entity to the set. The result names the set.
int zcedSSAdd(const zds_name entity, const zds_name set, zds_name result);
int zcedSSDel(const zds_name entity, const zds_name set);
// RTNORM when the entity is in the set, else RTERROR.
int zcedSSMemb(const zds_name entity, const zds_name set);
int zcedSSFree(const zds_name set);

// Whether the entity's list satisfies the filter list (true for an empty filter).
bool EntityMatchesFilter(const resbuf* entityList, const resbuf* filter);
