// System variables: typed values the host and its modules read and set by name (names compare
// without regard to case). The script sets them with "@setvar NAME VALUE".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/database/resbuf.h"

// Fills the buffer (RTSHORT, RTLONG, RTREAL, RTPOINT/RT3DPOINT or RTSTR; a string is allocated
// and belongs to the caller, freed with free() or zcutRelRb). RTERROR for an unknown name.
int zcedGetVar(const ZCHAR* name, resbuf* result);
// Sets a known variable from a buffer of its type (a short or long for an integer variable, a
// real or short for a real one); RTERROR for an unknown or read-only name or a wrong type.
int zcedSetVar(const ZCHAR* name, const resbuf* value);

namespace jovhost {
// Host side. Sets a variable from its text form (an unknown name becomes a new variable whose
// type follows the text). Answers false with a reason for text that does not fit the type.
bool SetSysVarFromText(const std::wstring& name, const std::wstring& text, std::string& error);
// The value as text; empty with `found` false for an unknown name.
std::wstring SysVarAsText(const std::wstring& name, bool* found = nullptr);
// Sets a host-maintained variable (also one the user may not set, like DWGNAME).
void SetHostString(const std::wstring& name, const std::wstring& value);
// Every variable back to its start value.
void ResetSysVars();
}  // namespace jovhost

namespace jovhost {
enum class SysVarType { kShort, kLong, kReal, kPoint, kString };
// Declares a variable with its type and start value (text form); a host-maintained one is
// read-only for modules and the script.
void DefineSysVar(const std::wstring& name, SysVarType type, const std::wstring& startValue,
                  bool readOnly = false);
// CLAYER, TEXTSTYLE, INSUNITS, EXTMIN and EXTMAX follow the working drawing (when there is one).
// Makes a declared variable follow a value kept elsewhere (the working drawing): `get` answers its
// text form, or nothing when there is no such value now (the stored value serves); `set` takes
// the text form and answers false with a reason; without `set` the variable is read-only.
using SysVarGetter = std::function<std::optional<std::wstring>()>;
using SysVarSetter = std::function<bool(const std::wstring& text, std::string& error)>;
void LinkSysVar(const std::wstring& name, SysVarGetter get, SysVarSetter set);
// A point variable's value; false for an unknown or non-point name.
bool SysVarPoint(const std::wstring& name, double point[3]);
void SetSysVarPoint(const std::wstring& name, const double point[3]);
}  // namespace jovhost
