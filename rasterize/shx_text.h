// Single-line texts, attributes and single-line attribute definitions burnt into the image: a
// text whose style names a TrueType face is rendered with that face; everything else (and a
// TrueType text that could not be rendered) is stroked with the style's SHX font and bigfont,
// character by character, with overscores and underscores drawn as lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/database/resbuf.h"
#include "rasterize/shape_interpreter.h"
#include "rasterize/transform_chain.h"

// Character codes besides the bytes 0 to 255 that the control codes of a text produce.
enum : int {
  kTextOverscore = 2001,   // overscore on/off
  kTextUnderscore = 2002,  // underscore on/off
  kTextDegree = 5000,
  kTextPlusMinus = 5001,
  kTextDiameter = 5002,
};

// The text drawn with its TrueType face when its style names one. 0 when drawn that way, 2 when
// it must be stroked (no face, not a text, or the face could not draw it).
int TryTrueTypeText(const std::int64_t* entity, int depth, const TransformChain* chain, int w);

// Strokes a text (kind 7), attribute definition (12) or attribute (13) from its definition list.
// colour is the one the walk hands down (used in pen-table mode when the entity has none).
// 0 drawn or nothing to draw (invisible, a variable definition inside a block), 2 failed with
// its message shown.
int DrawTextEntity(int depth, int kind, const resbuf* definition, const TransformChain* chain, int w,
                   int penTableMode, int colour, int imageMode);

// Strokes the narrow string with the font and bigfont files (either may be empty: not used),
// starting at the placement's insertion point whatever its justification. 0 when the whole string
// was drawn, 2 otherwise (what was drawn stays). penEndX, when given, receives how far along the
// text's own x axis the pen ended (drawing units, before width factor, slant and rotation).
int DrawShxString(std::string_view text, const std::string& bigFontName, const std::string& fontName,
                  const TextPlacement& placement, int vertical, const TransformChain* chain, double w,
                  double* penEndX = nullptr);

// The character codes of a text: bytes, and the special codes above for %%o %%u %%d %%p %%c;
// %%% and %%nnn give their characters, \U+XXXX its code. codes is replaced; answers its size.
int ParseTextControlCodes(std::vector<int>& codes, std::string_view text);

// The value of four hexadecimal digits (either case), or 0 when one of them is not one.
int ParseHex4(int a, int b, int c, int d);

// Whether the host's outline-fill variable asks for the characters of outline fonts to be filled.
int ShxOutlineFillOn();
