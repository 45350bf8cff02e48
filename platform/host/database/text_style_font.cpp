/*
 * Translates between a text style's font settings and the extended data that carries them in a
 * drawing file. Reading takes the face and flags from the "ACAD" section, falls back on the font
 * file's base name when no usable face is there, and sets the font on the record. Writing packs
 * the record's font back into the same flags layout, so both directions must agree on the bit
 * positions.
 */
#include "platform/host/database/text_style_font.h"

#include <cwctype>

#include "platform/host/database/symbol_tables.h"

namespace {

constexpr std::int64_t kBold = 0x1000000, kItalic = 0x2000000;

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// The base name of a TrueType or OpenType font file; empty for any other file.
std::wstring TrueTypeFileFace(const std::wstring& file) {
  const std::size_t slash = file.find_last_of(L"/\\");
  const std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
  const std::size_t dot = name.rfind(L'.');
  // A dot in first place means there is no base name, as in ".ttf", so no face can be taken from
  // it.
  if (dot == std::wstring::npos || dot == 0) return std::wstring();
  const std::wstring extension = Lower(name.substr(dot));
  if (extension != L".ttf" && extension != L".ttc" && extension != L".otf") return std::wstring();
  return name.substr(0, dot);
}

bool IsFontFileName(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  const std::wstring extension = Lower(name.substr(dot));
  return extension == L".shx" || extension == L".ttf" || extension == L".ttc" || extension == L".otf" ||
         extension == L".pfb";
}

}  // namespace

void TakeStyleFontDescription(ZcDbTextStyleTableRecord& record, const DxfGroupList& xdata) {
  std::wstring face;
  std::int64_t flags = 0;
  bool inAcad = false, haveFace = false, haveFlags = false;
  for (const DxfGroup& g : xdata) {
    // Each 1001 group starts another application's section, so groups before the first one, or
    // under another name, are ignored.
    if (g.code == 1001) {
      inAcad = g.text == L"ACAD";
      continue;
    }
    if (!inAcad) continue;
    // Only the first 1000 and the first 1071 count; later ones do not overwrite them.
    if (g.code == 1000 && !haveFace) {
      face = g.text;
      haveFace = true;
    } else if (g.code == 1071 && !haveFlags) {
      flags = g.integer;
      haveFlags = true;
    }
  }
  // Some writers (the DXF library among them) put the font file's name there in place of a face.
  if (IsFontFileName(face)) face.clear();
  // A face of "arial.ttf" was cleared above, so a font file "fonts/arial.ttf" now gives the face
  // "arial". A flags word that was present still applies to it.
  if (face.empty()) {
    face = TrueTypeFileFace(record.fileName());
    // Without the flags word the system's default character set (1) stands.
    if (!haveFlags) flags = 1 << 8;
  }
  if (face.empty()) return;
  // For example, flags 0x1000122 give bold, not italic, character set 1 and pitch and family 0x22.
  record.setFont(face.c_str(), (flags & kBold) != 0, (flags & kItalic) != 0, int((flags >> 8) & 0xFF),
                 int(flags & 0xFF));
}

bool StyleFontDescription(const ZcDbTextStyleTableRecord& record, std::wstring& face, std::int64_t& flags) {
  bool bold = false, italic = false;
  int charset = 1, pitchAndFamily = 0;
  if (record.font(face, bold, italic, charset, pitchAndFamily) != Zcad::eOk || face.empty()) return false;
  // Masking keeps each number inside its own byte, so neither can spill into the other or into the
  // style bits.
  flags = (std::int64_t(charset & 0xFF) << 8) | (pitchAndFamily & 0xFF) | (italic ? kItalic : 0) | (bold ? kBold : 0);
  return true;
}
