// The command that activates an image of the drawing, and the choice of an image for it, for
// the colour commands and for saving.
#pragma once

#include "platform/host/database/object_id.h"

// The bitonal image to activate: 1 with the entity; 2 when the colour work offered for a colour
// image wrote other images and left nothing to activate; 0 when nothing was chosen or done.
int IsmChooseImageEntity(int dialog, ZcDbObjectId& entity);
int IsmChooseColorImageEntity(int dialog, ZcDbObjectId& entity, int& colorCount);
int IsmChooseSaveImage(int dialog, ZcDbObjectId& entity);
int CmdJACTIVE();
