/*
 * Keeps a table of typed variables under upper-cased names and converts between their text form,
 * their stored form and the result buffers modules use. Reads go through Find and Resolved, which
 * prefers the value a getter supplies over the stored one. Checked writes change a copy first and
 * hand it to Store, which either replaces the entry or passes the text to the setter. The first
 * look-up also links the drawing's variables, so Find must tolerate being called again from inside
 * that step.
 */
#include "platform/host/editor/sysvars.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <vector>

#include "platform/numbers/classic_numbers.h"
#include "platform/host/database/upper_case.h"
#include "platform/host/editor/drawing_variables.h"

namespace jovhost {
namespace {

// The type decides which of integer, real, point and text holds the value; the others keep their
// defaults. The start text is kept so that ResetSysVars can parse it again.
struct SysVar {
  SysVarType type = SysVarType::kString;
  bool readOnly = false;
  std::wstring start;
  long integer = 0;
  double real = 0;
  double point[3] = {0, 0, 0};
  std::wstring text;
  SysVarGetter get;  // set for a variable that follows the working drawing
  SysVarSetter set;
};

bool ParseInteger(const std::wstring& text, long& value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  // wcstol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  value = std::wcstol(text.c_str(), &end, 10);
  // The whole text must be used up: "12" passes, while "12a" stops at the "a" and fails.
  return end != nullptr && *end == 0 && errno == 0;
}

// Splits at commas and takes two or three parts, so "1,2" gives 1,2,0. A part that fails to read
// can leave earlier coordinates already overwritten, so callers that must keep the old point pass
// a copy.
bool ParsePoint(const std::wstring& text, double point[3]) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(L',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return false;
  point[2] = 0;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!ReadNumber(parts[i], point[i])) return false;
  return true;
}

// Parses the text by the variable's type, without looking at readOnly or the links; callers decide
// those. An integer is stored only once its range is checked: 40000 is refused for a kShort and
// accepted for a kLong.
bool Assign(SysVar& var, const std::wstring& text, std::string& error) {
  switch (var.type) {
    case SysVarType::kShort:
    case SysVarType::kLong: {
      long value = 0;
      if (!ParseInteger(text, value) ||
          (var.type == SysVarType::kShort && (value < -32768 || value > 32767)) ||
          value < INT32_MIN || value > INT32_MAX) {
        error = "needs an integer" +
                std::string(var.type == SysVarType::kShort ? " from -32768 to 32767" : "");
        return false;
      }
      var.integer = value;
      return true;
    }
    case SysVarType::kReal:
      if (!ReadNumber(text, var.real)) {
        error = "needs a number";
        return false;
      }
      return true;
    case SysVarType::kPoint:
      if (!ParsePoint(text, var.point)) {
        error = "needs a point x,y or x,y,z";
        return false;
      }
      return true;
    case SysVarType::kString:
      var.text = text;
      return true;
  }
  return false;
}

// The shortest text that reads back as the same double.
std::wstring Shortest(double value) {
  // Fifteen digits are tried first, so 0.1 stays "0.1", while the sum 0.1 + 0.2 needs all 17 and
  // gives "0.30000000000000004". Seventeen digits are enough for any finite double, so the loop
  // needs no further fallback.
  wchar_t buffer[64];
  const ClassicNumbers classic;
  for (int digits = 15; digits <= 17; ++digits) {
    std::swprintf(buffer, 64, L"%.*g", digits, value);
    if (ReadDecimal(buffer, nullptr) == value) break;
  }
  return buffer;
}

// Gives the text form that Assign reads back, which is also what a linked variable's setter
// receives. Points are written with all three coordinates.
std::wstring Format(const SysVar& var) {
  switch (var.type) {
    case SysVarType::kShort:
    case SysVarType::kLong:
      return std::to_wstring(var.integer);
    case SysVarType::kReal:
      return Shortest(var.real);
    case SysVarType::kPoint:
      return Shortest(var.point[0]) + L"," + Shortest(var.point[1]) + L"," + Shortest(var.point[2]);
    case SysVarType::kString:
      return var.text;
  }
  return {};
}

std::map<std::wstring, SysVar>& Table();

// Replaces an entry of the same name as a whole, so a redefinition also drops its getter and
// setter. Start text that does not fit the type leaves the type's default value.
void Define(std::map<std::wstring, SysVar>& table, const std::wstring& name, SysVarType type,
            const std::wstring& start, bool readOnly) {
  SysVar var;
  var.type = type;
  var.readOnly = readOnly;
  var.start = start;
  std::string ignored;
  Assign(var, start, ignored);
  table[Upper(name)] = var;
}

std::map<std::wstring, SysVar>& Table() {
  // Built on first use, so it is ready even for a caller running during static initialisation. Map
  // entries do not move when others are added, so the pointers Find gives out survive later
  // definitions.
  static std::map<std::wstring, SysVar> table = [] {
    std::map<std::wstring, SysVar> made;
    using T = SysVarType;
    // The host's own variables that modules read; the drawing's name and folder follow the
    // current document.
    Define(made, L"VERNUM", T::kString, L"25.0.0 headless", true);
    Define(made, L"DWGNAME", T::kString, L"Drawing1.dwg", true);
    Define(made, L"DWGPREFIX", T::kString, L"", true);
    Define(made, L"WRITESTAT", T::kShort, L"1", true);
    Define(made, L"CLAYER", T::kString, L"0", false);
    Define(made, L"EXTMIN", T::kPoint, L"0,0,0", true);
    Define(made, L"EXTMAX", T::kPoint, L"0,0,0", true);
    Define(made, L"LASTPOINT", T::kPoint, L"0,0,0", false);
    Define(made, L"UCSORG", T::kPoint, L"0,0,0", false);
    Define(made, L"UCSXDIR", T::kPoint, L"1,0,0", false);
    Define(made, L"UCSYDIR", T::kPoint, L"0,1,0", false);
    Define(made, L"VIEWCTR", T::kPoint, L"0,0,0", false);
    Define(made, L"VIEWSIZE", T::kReal, L"10", false);
    Define(made, L"CELTSCALE", T::kReal, L"1", false);
    Define(made, L"PICKBOX", T::kShort, L"3", false);
    Define(made, L"CMDECHO", T::kShort, L"1", false);
    Define(made, L"CMDDIA", T::kShort, L"1", false);
    Define(made, L"FILEDIA", T::kShort, L"1", false);
    Define(made, L"EXPERT", T::kShort, L"0", false);
    Define(made, L"TEXTSIZE", T::kReal, L"0.2", false);
    Define(made, L"TEXTSTYLE", T::kString, L"Standard", false);
    Define(made, L"SORTENTS", T::kShort, L"127", false);
    Define(made, L"TILEMODE", T::kShort, L"1", false);
    Define(made, L"CVPORT", T::kShort, L"2", false);
    Define(made, L"FILLMODE", T::kShort, L"1", false);
    Define(made, L"TEXTFILL", T::kShort, L"1", false);
    Define(made, L"INSUNITS", T::kShort, L"1", false);
    return made;
  }();
  return table;
}

SysVar* Find(const std::wstring& name) {
  // The drawing's variables are linked once, on the first look-up (linking looks them up too).
  static bool linking = false;
  // The flag is raised before the call because LinkSysVar comes back through Find; raised
  // afterwards, the two would recurse without end.
  if (!linking) {
    linking = true;
    LinkDrawingSysVars();
  }
  auto found = Table().find(Upper(name));
  return found == Table().end() ? nullptr : &found->second;
}

// The variable with its current value (a linked one asks where its value lives).
SysVar Resolved(const SysVar& var) {
  // Works on a copy, so reading a linked variable leaves the stored value alone, ready to serve
  // when the getter answers nothing.
  SysVar now = var;
  if (var.get) {
    if (std::optional<std::wstring> text = var.get()) {
      std::string ignored;
      Assign(now, *text, ignored);
    }
  }
  return now;
}

// Stores a checked value: a linked variable hands it on, others keep it.
bool Store(SysVar& var, const SysVar& changed, std::string& error) {
  // For a linked variable the table entry stays as it was: the setter gets the new value as text,
  // and the next read asks the getter again.
  if (var.get) {
    if (!var.set) {
      error = "variable is read-only";
      return false;
    }
    return var.set(Format(changed), error);
  }
  // The changed value began as a copy of this entry, so type, start text and flags come through
  // the assignment intact.
  var = changed;
  return true;
}

// Allocated with malloc because the caller releases it with free(); the extra character holds the
// terminating zero.
ZCHAR* CopyText(const std::wstring& text) {
  auto* copy = static_cast<ZCHAR*>(std::malloc((text.size() + 1) * sizeof(ZCHAR)));
  if (copy != nullptr) std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

bool SetSysVarFromText(const std::wstring& name, const std::wstring& text, std::string& error) {
  if (name.empty()) {
    error = "needs a variable name";
    return false;
  }
  SysVar* var = Find(name);
  if (var == nullptr) {
    double point[3];
    // The order matters, since a small integer would also read as a real. "5" becomes a kShort,
    // "40000" is past the short range and becomes a kReal, and text that fits nothing else is a
    // kString. No kLong is made here.
    long integer = 0;
    double real = 0;
    SysVarType type = ParseInteger(text, integer) && integer >= -32768 && integer <= 32767
                          ? SysVarType::kShort
                      : ReadNumber(text, real) ? SysVarType::kReal
                      : ParsePoint(text, point) ? SysVarType::kPoint
                                                : SysVarType::kString;
    // The text also becomes the start value, so a reset returns the variable to it and does not
    // remove the name.
    Define(Table(), name, type, text, false);
    return true;
  }
  if (var->readOnly) {
    error = "variable is read-only";
    return false;
  }
  // Parsing into a copy keeps the entry whole when the text is refused, even halfway through a
  // point.
  SysVar changed = *var;
  if (!Assign(changed, text, error)) return false;
  return Store(*var, changed, error);
}

std::wstring SysVarAsText(const std::wstring& name, bool* found) {
  const SysVar* var = Find(name);
  if (found != nullptr) *found = var != nullptr;
  return var != nullptr ? Format(Resolved(*var)) : std::wstring();
}

// Skips the readOnly check and any setter. An unknown name becomes a read-only string, and a known
// one keeps its start value, so a reset takes DWGNAME back to "Drawing1.dwg".
void SetHostString(const std::wstring& name, const std::wstring& value) {
  SysVar* var = Find(name);
  if (var == nullptr) {
    Define(Table(), name, SysVarType::kString, value, true);
    return;
  }
  std::string ignored;
  Assign(*var, value, ignored);
}

void DefineSysVar(const std::wstring& name, SysVarType type, const std::wstring& startValue,
                  bool readOnly) {
  Define(Table(), name, type, startValue, readOnly);
}

// Only stored values are reset. Links stay in place and setters are not called, so a linked
// variable goes on answering from its getter.
void ResetSysVars() {
  for (auto& [name, var] : Table()) {
    std::string ignored;
    Assign(var, var.start, ignored);
  }
}

// On false the caller's array is left untouched.
bool SysVarPoint(const std::wstring& name, double point[3]) {
  const SysVar* var = Find(name);
  if (var == nullptr || var->type != SysVarType::kPoint) return false;
  SysVar now = Resolved(*var);
  for (int i = 0; i < 3; ++i) point[i] = now.point[i];
  return true;
}

void LinkSysVar(const std::wstring& name, SysVarGetter get, SysVarSetter set) {
  SysVar* var = Find(name);
  if (var == nullptr) return;
  // Must come before the setter is moved away, as a moved-from function no longer tells whether
  // one was given. The link thus overrides the readOnly flag the variable was defined with.
  var->readOnly = !set;
  var->get = std::move(get);
  var->set = std::move(set);
}

// Writes the stored point directly, past readOnly and any setter; a getter that has a value still
// wins on reading.
void SetSysVarPoint(const std::wstring& name, const double point[3]) {
  SysVar* var = Find(name);
  if (var == nullptr || var->type != SysVarType::kPoint) return;
  for (int i = 0; i < 3; ++i) var->point[i] = point[i];
}

}  // namespace jovhost

int zcedGetVar(const ZCHAR* name, resbuf* result) {
  using jovhost::SysVarType;
  if (name == nullptr || result == nullptr) return RTERROR;
  const jovhost::SysVar* found = jovhost::Find(name);
  if (found == nullptr) return RTERROR;
  const jovhost::SysVar now = jovhost::Resolved(*found);
  const jovhost::SysVar* var = &now;
  // Makes the result a chain of one, so releasing it as a list does not follow a leftover pointer.
  result->rbnext = nullptr;
  switch (var->type) {
    case SysVarType::kShort:
      result->restype = RTSHORT;
      result->resval.rint = static_cast<short>(var->integer);
      break;
    case SysVarType::kLong:
      result->restype = RTLONG;
      result->resval.rlong = static_cast<std::int32_t>(var->integer);
      break;
    case SysVarType::kReal:
      result->restype = RTREAL;
      result->resval.rreal = var->real;
      break;
    case SysVarType::kPoint:
      // Points are reported as 3D even when they were set from two coordinates.
      result->restype = RT3DPOINT;
      for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = var->point[i];
      break;
    case SysVarType::kString:
      result->restype = RTSTR;
      result->resval.rstring = jovhost::CopyText(var->text);
      if (result->resval.rstring == nullptr) return RTERROR;
      break;
  }
  return RTNORM;
}

int zcedSetVar(const ZCHAR* name, const resbuf* value) {
  using jovhost::SysVarType;
  if (name == nullptr || value == nullptr) return RTERROR;
  jovhost::SysVar* stored = jovhost::Find(name);
  if (stored == nullptr || stored->readOnly) return RTERROR;
  // Changes go to a copy, so a buffer of the wrong type leaves the variable as it was.
  jovhost::SysVar changed = *stored;
  jovhost::SysVar* var = &changed;
  switch (var->type) {
    case SysVarType::kShort:
    case SysVarType::kLong:
      if (value->restype == RTSHORT) {
        var->integer = value->resval.rint;
      } else if (value->restype == RTLONG && var->type == SysVarType::kLong) {
        var->integer = value->resval.rlong;
      } else {
        return RTERROR;
      }
      break;
    case SysVarType::kReal:
      if (value->restype == RTREAL || value->restype == RTANG || value->restype == RTORINT) {
        var->real = value->resval.rreal;
      } else if (value->restype == RTSHORT) {
        var->real = value->resval.rint;
      } else {
        return RTERROR;
      }
      break;
    case SysVarType::kPoint:
      if (value->restype != RTPOINT && value->restype != RT3DPOINT) return RTERROR;
      var->point[0] = value->resval.rpoint[0];
      var->point[1] = value->resval.rpoint[1];
      // A 2D buffer's third coordinate is not relied on, so z becomes 0.
      var->point[2] = value->restype == RT3DPOINT ? value->resval.rpoint[2] : 0.0;
      break;
    case SysVarType::kString:
      if (value->restype != RTSTR || value->resval.rstring == nullptr) return RTERROR;
      var->text = value->resval.rstring;
      break;
  }
  std::string error;
  // The setter's reason is dropped here; the module sees only RTERROR.
  return jovhost::Store(*stored, changed, error) ? RTNORM : RTERROR;
}
