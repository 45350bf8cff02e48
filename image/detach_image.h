// Removing an image definition from the drawing: from the image dictionary, then erased.
#pragma once

#include "platform/host/database/object_id.h"

// 1 when the definition was removed and erased; a failing host call is reported and answers 0.
int IsmDetachImageDef(ZcDbObjectId definition);
// The same for the definition under the dictionary key.
int IsmRemoveImageDefByName(const wchar_t* key);
