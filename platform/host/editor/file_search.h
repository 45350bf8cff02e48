// Support-file search: a name without a folder is looked up in the host's search path, in order.
// The drawing's folder is not part of it unless the user adds it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/database/resbuf.h"

// Writes the full path of the first match into result (bufferLength characters with the
// terminator). Absolute names and names with a folder are checked as they stand. RTNORM, or
// RTERROR when not found or when the path does not fit.
int zcedFindFile(const ZCHAR* name, ZCHAR* result, std::size_t bufferLength);

namespace jovhost {
void SetSupportPath(const std::vector<std::string>& folders);
void AddSupportFolder(const std::string& folder);
const std::vector<std::string>& SupportPath();
}  // namespace jovhost
