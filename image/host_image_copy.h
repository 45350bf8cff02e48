// Copying a host image into the engine's working picture, once per activation.
#pragma once

#include "platform/host/database/object_id.h"

// Writes every row of the definition's host image into the working picture; 0 after a message,
// also when the engine refuses a row (its status is reported).
int CopyFromIeImage(ZcDbObjectId definition);
