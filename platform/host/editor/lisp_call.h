// Calling a defined LISP function from the host side ("@lisp (NAME ARG...)").
#pragma once

#include <string>

#include "platform/host/database/resbuf.h"

namespace jovhost {
// Calls the function defined under the name with the argument list (may be null); `result` gets
// its value as LISP prints it ("nil" when it returned none). False for an undefined name.
bool CallLisp(const std::wstring& name, resbuf* arguments, std::wstring& result);
}  // namespace jovhost
