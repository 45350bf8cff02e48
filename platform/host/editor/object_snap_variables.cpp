// The object snap's target box: APERTURE is its size in pixels of the screen (the host's view is
// 1024 pixels high, so a drawing length is APERTURE / 1024 x VIEWSIZE), APBOX whether the box is
// shown at the cursor. OSMODE, the snap modes, is kept with the host's editing commands.
#include "platform/host/editor/sysvars.h"

namespace {

[[maybe_unused]] const bool kObjectSnapDefined =
    (jovhost::DefineSysVar(L"APERTURE", jovhost::SysVarType::kShort, L"10"),
     jovhost::DefineSysVar(L"APBOX", jovhost::SysVarType::kShort, L"0"), true);

}  // namespace
