// The pick image: a transparent copy of the active image entity, drawn in the highlight
// colour on a definition of its own whose picture exists only in memory, and the host objects
// that make an image entity show a definition.
#pragma once

#include "platform/host/database/object_id.h"

class ZcDbEntity;

// Makes a new pick definition of the active definition's size and resolution under
// "JcImage_KEY", replacing the one before; 1/0.
int IsmCreatePickDef();
// Lays a pick image of the colour over the active image and makes it the drawing target; 1/0.
int IsmCreatePickImage(int colorIndex);
// Gives the pick image the image entity's orientation, the colour, transparency and no clipping.
int IsmSetPickImageAttributes(ZcDbObjectId pickImage, ZcDbObjectId imageEntity, int colorIndex);
// Empties the pick picture, points the drawing target back at the image entity and erases the
// pick image with its definition reactor. The pick definition stays for the next pick image.
void IsmRemovePickImage();
// Removes the reactor from the definition's persistent reactors; 1/0.
int IsmRemoveDefReactor(ZcDbObjectId definition, ZcDbObjectId reactor);
// Opens the pick definition and its picture and closes them again; 1 when both open.
int IsmProbePickDef();
// Removes the persistent reactor from the image entity; 1/0.
int IsmRemoveEntityReactor(ZcDbObjectId entity, ZcDbObjectId reactor);
// Lets the user drag the pick image ("Test drag: "): it moves by the picked point taken as an
// offset. The drag's status: RTNORM, RTNONE, RTCAN; RTERROR without a pick image.
int IsmDragPickImage();
// Removes the pick definition from its dictionary and erases it; 1/0.
int IsmRemovePickDef();
// A new image entity in model space showing the definition; the host's status (0 success).
int IsmCreateImageEntityOn(ZcDbObjectId& entity, ZcDbObjectId definition);
// A new definition reactor owned by the entity and known to the definition; the host's status.
int IsmCreateDefReactor(ZcDbObjectId& reactor, ZcDbObjectId definition, ZcDbObjectId entity);
// Appends a new entity to model space (paper space when the flag's low byte is set); it stays
// open for write. The host's status; 124 without a working database.
int IsmAppendEntity(ZcDbEntity* entity, int paperSpace);

// The id of the pick image's definition reactor (null when none).
ZcDbObjectId PickDefReactorId();
