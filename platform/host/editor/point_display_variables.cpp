// How the drawing shows point entities: PDMODE picks the mark (0 a dot, 34 a circle around a
// cross ...) and PDSIZE its size (negative: a percentage of the view height).
#include "platform/host/editor/sysvars.h"

namespace {

[[maybe_unused]] const bool kPointDisplayDefined =
    (jovhost::DefineSysVar(L"PDMODE", jovhost::SysVarType::kShort, L"0"),
     jovhost::DefineSysVar(L"PDSIZE", jovhost::SysVarType::kReal, L"0"), true);

}  // namespace
