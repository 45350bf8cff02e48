// Host variables that modules read while they draw entities of the drawing: the global line-type
// scale and the read-only command-activity flags (4 while a script runs).
#include "platform/host/editor/sysvars.h"

namespace {

const bool kDefined = [] {
  jovhost::DefineSysVar(L"LTSCALE", jovhost::SysVarType::kReal, L"1");
  jovhost::DefineSysVar(L"CMDACTIVE", jovhost::SysVarType::kShort, L"1", true);
  return true;
}();

}  // namespace
