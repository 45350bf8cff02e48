// The system variables kept in the working drawing, linked at the first use of any variable.
#pragma once

namespace jovhost {
void LinkDrawingSysVars();
}  // namespace jovhost
