/*
 * Keeps an entity as a plain list of DXF groups and answers questions from that list instead of
 * from typed fields. Groups enter through entityFieldsIn, which filters and checks them, and
 * entityFieldsOut hands the same list back in the same order. The extents are worked out anew from
 * the stored points on each call.
 */
#include "platform/host/database/group_entity.h"

#include <cmath>

namespace {

constexpr const wchar_t* kGroupKinds[] = {
    L"ELLIPSE", L"RAY",         L"XLINE", L"TRACE",    L"SHAPE",   L"DIMENSION", L"HATCH",
    L"MTEXT",   L"ATTDEF",      L"ATTRIB", L"SEQEND",  L"TOLERANCE", L"LEADER",  L"MLINE",
    L"REGION",  L"ARCDIMENSION", L"TABLE", L"3DSOLID", L"WIPEOUT", L"BODY",      L"MLEADER",
    L"SURFACE", L"3DFACE",      L"VIEWPORT", L"OLE2FRAME", L"ACAD_PROXY_ENTITY"};

}  // namespace

// The comparison is exact, so a name in lower case is not recognised.
bool IsGroupEntityKind(const std::wstring& dxfName) {
  for (const wchar_t* kind : kGroupKinds)
    if (dxfName == kind) return true;
  return false;
}

bool IsSubentityKind(const std::wstring& dxfName) {
  return dxfName == L"ATTRIB" || dxfName == L"SEQEND";
}

// The caller's extents are reset first, so earlier contents are lost even when no point is found.
Zcad::ErrorStatus ZcDbGroupEntity::getGeomExtents(ZcDbExtents& extents) const {
  extents = ZcDbExtents();
  for (const DxfGroup& g : groups_)
    if (g.code >= 10 && g.code <= 18) extents.addPoint({g.point[0], g.point[1], g.point[2]});
  return extents.isEmpty() ? Zcad::eNotApplicable : Zcad::eOk;
}

void ZcDbGroupEntity::entityFieldsOut(DxfGroupList& groups) const {
  groups.insert(groups.end(), groups_.begin(), groups_.end());
}

// Everything is gathered in a local list first, so a refused group leaves the stored ones
// untouched.
Zcad::ErrorStatus ZcDbGroupEntity::entityFieldsIn(const DxfGroupList& groups) {
  DxfGroupList own;
  for (const DxfGroup& g : groups) {
    // Group 0 starts another entity or record, so reading ends there.
    if (g.code == 0) break;
    // The common groups belong to the entity itself.
    if (g.code == 8 || g.code == 6 || g.code == 62 || g.code == 48 || g.code == 60) continue;
    if (g.kind() == ResbufValueKind::kReal && !std::isfinite(g.real)) return Zcad::eInvalidInput;
    if (g.kind() == ResbufValueKind::kPoint &&
        !(std::isfinite(g.point[0]) && std::isfinite(g.point[1]) && std::isfinite(g.point[2])))
      return Zcad::eInvalidInput;
    own.push_back(g);
  }
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  groups_ = std::move(own);
  return Zcad::eOk;
}
