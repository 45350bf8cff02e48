// The code page of a DXF file's text. Files before the 2007 version hold their text in the code
// page their header declares ($DWGCODEPAGE, "ANSI_1252" when none is declared); later files
// hold UTF-8. The reader works on UTF-8 alone, so an older file's text is first turned into it.
#pragma once

#include <string>

// Turns the text of the DXF file in `dxf` into UTF-8 from the code page it declares. False,
// with the reason, for a code page this system cannot read; the text is then unchanged. Bytes
// the code page leaves undefined become U+FFFD.
bool DxfTextToUtf8(std::string& dxf, std::string& reason);
