// Text in a TrueType style burnt with its font: the string is rendered into a monochrome bitmap
// by the text renderer (platform/gdi) and every horizontal run of black pixels is written into
// the active image as one engine line. Runs inside the rasterize bracket of the entity walk.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/text_renderer.h"
#include "rasterize/transform_chain.h"

class ZcDbText;
class ZcDbTextStyleTableRecord;

// One TEXT entity in a TrueType style; the entity and the style stay open and owned by the caller.
struct TrueTypeTextRecord {
  const ZcDbText* text;
  const ZcDbTextStyleTableRecord* style;
  std::wstring typeface;  // not empty
  bool bold;
  bool italic;
  std::int32_t charset;         // the system's numbering; 1 the default set
  std::int32_t pitchAndFamily;  // pitch OR-ed with family
};

// Draws the record's TEXT: its insertion point is the left end of the baseline whatever the
// justification; its width factor, obliquing and mirror flags, and with a non-zero inBlock the
// chain's placement, shape the glyphs. pen is the width of every run. Non-zero when drawn, 0 when
// the text must be drawn another way (no resolution, no font, a bitmap too large, a run failed).
int DrawTrueTypeText(const TrueTypeTextRecord& record, int inBlock, const TransformChain* chain, int pen);

// Renders one string with the top left of its cell placed so that the baseline starts at pixel
// (x, y) and writes its runs. height is in drawing units, escapement in tenths of a degree; shear
// and flipped shape the glyphs before they turn. 1 for a string empty after its control codes
// (nothing drawn), 0 on a failure, non-zero when drawn.
int RenderTrueTypeRuns(std::int32_t charset, int x, int y, int dpi, std::wstring text, const std::wstring& typeface,
                       double height, double widthFactor, bool bold, bool italic, std::int32_t pitchAndFamily,
                       int escapement, int pen, double shear, bool flipped);

// %%% -> %, %%c/d/p -> diameter, degree and plus-minus signs, %%u (sets underline) and %%o
// removed; any other %% sequence stays.
void TranslateTextControlCodes(std::wstring& text, bool& underline);

// Writes the black runs of the first rows x columns of the bitmap, its top left at image pixel
// (left, firstRow), as engine lines of width pen; 0 when all were written, 2 when one failed (its
// message shown).
int WriteBitmapRuns(const MonoBitmap& bitmap, int rows, int columns, int left, int firstRow, int pen);

// The engine's status of the image layer; when non-zero, dpi receives the layer's mean
// resolution (row and column resolutions truncated, their sum halved).
int ReadImageLayerStatus(int layer, int& dpi);
