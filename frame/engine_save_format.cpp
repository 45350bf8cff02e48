#include "frame/engine_save_format.h"

#include <cwctype>

#include "platform/host/editor/command_line.h"
#include "raster/rio/formats.h"

namespace {

bool IsTiff(int format) { return format == 10 || format == 22 || format == 23 || format == 27; }

// The name's extension in lower case, without its dot; empty when the name has none.
std::string Extension(const std::wstring& fileName) {
  const std::size_t dot = fileName.rfind(L'.');
  const std::size_t folder = fileName.find_last_of(L"/\\");
  if (dot == std::wstring::npos || (folder != std::wstring::npos && dot < folder)) return "";
  std::string extension;
  for (wchar_t character : fileName.substr(dot + 1)) {
    // No format is named by an extension beyond plain ASCII.
    if (character > 0x7F) return "-";
    extension += char(std::towlower(character));
  }
  return extension == "tiff" ? "tif" : extension;
}

// The writable formats by their library names, as "Aldus TIFF 5.0 (TIF), PC Paintbrush PCX".
std::wstring WritableFormats() {
  std::wstring list;
  for (int format = 1;; ++format) {
    const RioFormatInfo* info = rioFormatInfo(format);
    if (info == nullptr) break;
    if (!info->writable || info->name == nullptr) continue;
    std::string name = info->name;
    if (name.size() > 2 && name.compare(name.size() - 2, 2, " L") == 0) name.resize(name.size() - 2);
    if (!list.empty()) list += L", ";
    list += std::wstring(name.begin(), name.end());
  }
  return list;
}

}  // namespace

int EngineFormatForFileName(const std::wstring& fileName, int recordFormat) {
  const std::string extension = Extension(fileName);
  if (extension.empty()) return recordFormat;
  const int format = rioFormatForExtension(extension.c_str());
  const RioFormatInfo* info = rioFormatInfo(format);
  if (info != nullptr && info->writable) {
    const bool sameKind = format == recordFormat || (format == 10 && IsTiff(recordFormat));
    return sameKind ? recordFormat : format;
  }
  zcutPrintf(L"\nThe image cannot be saved as %ls: it can be saved as %ls.\n", fileName.c_str(),
             WritableFormats().c_str());
  return 0;
}
