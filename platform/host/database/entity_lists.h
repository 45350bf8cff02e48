// Entities as result-buffer lists of DXF groups, on the working drawing: making, reading,
// changing, erasing and walking them, and converting entity names to object ids.
#pragma once

#include "platform/host/database/object.h"
#include "platform/host/database/resbuf.h"

// Makes an entity in model space from a list whose first item (RTDXF0) names its kind. An
// old-style polyline is made from a POLYLINE list, one VERTEX list per vertex and a SEQEND
// list, and exists only after the SEQEND. RTNORM, or RTREJ for a refused list.
int zcdbEntMake(const resbuf* list);
// The last entity made in the drawing; RTERROR when the drawing has none.
int zcdbEntLast(zds_name result);
// The entity after the given one (the first of the drawing for a null name); RTERROR at the end.
int zcdbEntNext(const zds_name entity, zds_name result);
// The entity's list: -1 name, 0 kind, 330 owner, 5 handle, then its groups. Null when the
// name names no entity or an erased one. The caller releases the list.
resbuf* zcdbEntGet(const zds_name entity);
// The same with the extended data of the named applications ("*" for all) after a -3 item.
resbuf* zcdbEntGetX(const zds_name entity, const resbuf* applications);
// Changes the entity named by the list's -1 item to the list's groups. RTNORM or RTREJ.
int zcdbEntMod(const resbuf* list);
// Erases the entity, or brings it back when it is erased.
int zcdbEntDel(const zds_name entity);
// Lets the entity's watchers know its graphics changed.
int zcdbEntUpd(const zds_name entity);

// The entities of model space, then paper space, that are not erased.
ZcDbObjectIdArray MainEntityIds(ZcDbDatabase* database);

Zcad::ErrorStatus zcdbGetObjectId(ZcDbObjectId& id, const zds_name entity);
Zcad::ErrorStatus zcdbGetZdsName(zds_name entity, ZcDbObjectId id);
