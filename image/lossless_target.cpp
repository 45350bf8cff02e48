/*
 * Turns a JPEG file name, told by its extension in any letter case, into a free PNG name beside
 * it; other names come back unchanged.
 */
#include "image/lossless_target.h"

#include <cwctype>

#include "frame/paths.h"

std::wstring IsmLosslessSaveTarget(const std::wstring& fileName) {
  const std::size_t dot = fileName.rfind(L'.');
  const std::size_t slash = fileName.find_last_of(L"/\\");
  // A dot before the last slash belongs to a folder, as in "scans.v2/rose".
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return fileName;
  std::wstring extension = fileName.substr(dot + 1);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  if (extension != L"jpg" && extension != L"jpeg" && extension != L"jpe" && extension != L"jfif") return fileName;
  std::wstring target = fileName.substr(0, dot) + L".png";
  MakeUniqueNumberedPath(target, L"png");
  return target;
}
