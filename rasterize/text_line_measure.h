// How wide the drawing stand-in's multi-line texts lay out their lines: the host measures a line
// in its style's font, so the plug-in gives it the fonts it burns with: a TrueType style through
// the text renderer, any other through its SHX font (the pen's advance). A style whose fonts
// cannot be had keeps the stand-in's nominal width.
#pragma once

#include <string>

#include "platform/host/database/object_id.h"

// The width of the line of TEXT string at the height in the style, drawing units.
double FontTextLineWidth(const std::wstring& line, double height, ZcDbObjectId style);
// Makes FontTextLineWidth the host's line measure, and gives the host its own back; registered
// as the start and unload steps of the frame (frame/startup_hooks.h).
void InstallFontTextMeasure();
void RemoveFontTextMeasure();
