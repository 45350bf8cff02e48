// The command that activates an image of the drawing, and the choice of an image for it, for
// the colour commands and for saving.
#pragma once

#include "platform/host/database/object_id.h"

int IsmChooseImageEntity(int dialog, ZcDbObjectId& entity);
int IsmChooseColorImageEntity(int dialog, ZcDbObjectId& entity, int& colorCount);
int IsmChooseSaveImage(int dialog, ZcDbObjectId& entity);
int CmdJACTIVE();
