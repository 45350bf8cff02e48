// How the engine's drawing reaches the host images.
#pragma once

#include "platform/host/database/object_id.h"

// Empties the definition's host image (every pixel the clear colour); 1/0.
int IsmFlushImageDef(ZcDbObjectId definition);
