/*
 * Checks names and keys of foreign objects, and copies an object's DXF groups in and out unchanged
 * once their real numbers and point coordinates prove finite.
 */
#include "platform/host/database/kept_object.h"

#include <cmath>

bool IsDxfKindName(const std::wstring& kind) {
  if (kind.empty()) return false;
  for (wchar_t c : kind)
    if (c <= L' ' || c > L'~') return false;
  return true;
}

bool IsDxfWriterDictionaryKey(const std::wstring& key) {
  for (const wchar_t* made : {L"ACAD_GROUP", L"ACAD_LAYOUT", L"ACAD_MLINESTYLE", L"ACAD_PLOTSETTINGS",
                              L"ACAD_PLOTSTYLENAME", L"AcDbVariableDictionary", L"ACAD_IMAGE_DICT"})
    if (key == made) return true;
  return false;
}

void ZcDbKeptObject::dxfOutFields(DxfGroupList& groups) const {
  groups.insert(groups.end(), groups_.begin(), groups_.end());
}

// Nothing is stored until the whole list has been checked and write access confirmed, so a refused
// read leaves the earlier groups in place.
Zcad::ErrorStatus ZcDbKeptObject::dxfInFields(const DxfGroupList& groups) {
  for (const DxfGroup& g : groups) {
    if (g.kind() == ResbufValueKind::kReal && !std::isfinite(g.real)) return Zcad::eInvalidInput;
    if (g.kind() == ResbufValueKind::kPoint &&
        !(std::isfinite(g.point[0]) && std::isfinite(g.point[1]) && std::isfinite(g.point[2])))
      return Zcad::eInvalidInput;
  }
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  groups_ = groups;
  return Zcad::eOk;
}
