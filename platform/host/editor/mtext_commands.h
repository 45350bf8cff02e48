// The host's commands on multi-line texts: the in-place text editor MTEDIT (its answers come from
// the script's "@mtedit" directive) and the explode of an MTEXT into its lines.
#pragma once

#include "platform/host/database/object_id.h"

// The MTEXT becomes one TEXT per line in the space that held it and is erased; false (nothing
// changed) when it cannot be opened or its lines cannot be made.
bool ExplodeMText(ZcDbObjectId id);
