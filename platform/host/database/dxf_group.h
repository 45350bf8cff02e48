// One DXF group (code and value) as objects describe themselves for entity lists and drawing
// files, and the conversions between group lists and result-buffer lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/database/object_id.h"
#include "platform/host/database/resbuf.h"
#include "platform/host/database/utf8_text.h"

struct DxfGroup {
  int code = 0;
  std::wstring text;                 // strings
  double point[3] = {0, 0, 0};       // points
  double real = 0;                   // reals and angles (radians)
  std::int64_t integer = 0;          // shorts, longs and 64-bit values
  ZcDbObjectId id;                   // object references
  std::vector<unsigned char> bytes;  // binary chunks

  ResbufValueKind kind() const { return ResbufKindOf(code); }
  bool operator==(const DxfGroup& other) const;
};

using DxfGroupList = std::vector<DxfGroup>;

DxfGroup DxfText(int code, const std::wstring& text);
DxfGroup DxfPoint(int code, double x, double y, double z = 0);
DxfGroup DxfReal(int code, double value);
DxfGroup DxfInt(int code, std::int64_t value);
DxfGroup DxfId(int code, ZcDbObjectId id);

// The first group of the code, or null.
const DxfGroup* FindDxfGroup(const DxfGroupList& groups, int code);
// The value of the first group of the code, or the fallback when there is none.
double DxfRealOr(const DxfGroupList& groups, int code, double fallback);
std::int64_t DxfIntOr(const DxfGroupList& groups, int code, std::int64_t fallback);
std::wstring DxfTextOr(const DxfGroupList& groups, int code, const std::wstring& fallback);

// Extended data without the applications that carry no data: DXF has no way to keep an
// application name alone, so the reader and the writer both leave it out.
DxfGroupList WithoutEmptyXDataApplications(const DxfGroupList& xdata);

// A result-buffer list of the groups; object references become entity names. Null when
// memory runs out.
resbuf* DxfGroupsToResbufs(const DxfGroupList& groups);
// The groups of a result-buffer list; entity names are resolved in the database (a name of
// another drawing or an unknown handle fails). False, with the reason, on failure.
bool ResbufsToDxfGroups(const resbuf* list, ZcDbDatabase* database, DxfGroupList& groups,
                        std::wstring* reason);
