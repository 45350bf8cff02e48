// Reference drawings of touching characters for the fixtures: "jovtext.srf" entries in the usual
// layout made from rendered glyphs.
#pragma once

#include <string>

#include "tests/textrec/glyph_raster.h"

// One entry for the drawing's black cells under the class name.
std::string SrfEntry(const Drawing& drawing, const std::string& name);

// A reference file with one entry per glyph of the font at the pixel size; false when it
// cannot be written.
bool WriteSrfFile(const std::string& fontPath, int pixels, const std::string& glyphs,
                  const std::string& path);

// The text tracked tightly until its letters form one component; empty when they never touch.
Drawing TouchingText(const std::string& fontPath, int pixels, const std::string& text);
