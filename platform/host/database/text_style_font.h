// The TrueType face of a text style as drawing files carry it: the style's extended data of the
// application "ACAD" holds the face name (1000) and a word of flags (1071: pitch and family in
// the low byte, the character set in the next, bold 0x1000000, italic 0x2000000). A style whose
// font file is a TrueType file and that has no such data takes the file's base name as its face.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/database/dxf_group.h"

class ZcDbTextStyleTableRecord;

// Gives the record the face that its extended data or its font file name describes; a style
// with neither keeps no face (it is drawn with its SHX files).
void TakeStyleFontDescription(ZcDbTextStyleTableRecord& record, const DxfGroupList& xdata);
// The face and the flags word to write for the record; false when it names no face.
bool StyleFontDescription(const ZcDbTextStyleTableRecord& record, std::wstring& face, std::int64_t& flags);
