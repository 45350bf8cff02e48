// Tolerance entities (feature control frames): rows of cells separated by a separator sequence,
// each row framed by a box; characters stroked in the SHX font of the dimension style's text
// style, geometric-tolerancing symbols drawn from built-in geometry. Laid out in the frame's own
// coordinates (origin at the insertion point, x along the entity's direction), which the chain
// maps into the drawing. Answers of the drawers: 0 done, 2 failed (what was drawn stays).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/database/object_id.h"
#include "raster/picture/geometry/geo_records.h"
#include "rasterize/dashed_segments.h"
#include "rasterize/entity_geometry.h"
#include "rasterize/transform_chain.h"

// Built-in lengths in drawing units: 13.9 times k in metric drawings, k otherwise; ScaledUnit
// times the ratio of the text height to the nominal height as well.
double UnitScale(double k);
double ScaledUnit(double k, double ratio);

// The tolerance entity the walk hands over: its text, dimension style, line type (framing the
// rows), insertion point, direction and colour read from the definition.
int DrawToleranceFrameEntity(const EntityDrawInput& input);

// Draws the text's rows (cut at every carriage return and line feed) one under the other from
// the running position, with the height and gap of the dimension style and of the entity's
// overrides. frame lays the rows' boxes; plain draws the cell separators and symbols.
int DrawToleranceEntity(const std::int64_t* entity, const std::wstring& dimensionStyle, std::string_view text,
                        const LinetypePattern* frame, const LinetypePattern* plain, geoPoint& position, double w,
                        const TransformChain* chain);

// The overrides in the entity's extended data: height (140), gap (147) and text style (340, a
// handle; one that names no text style leaves none). style is cleared first. 1 when the extended
// data could be read, 0 otherwise.
int ReadDimensionTextOverrides(const std::int64_t* entity, double& height, double& gap, ZcDbObjectId& style);

// The first real of the group in the named record of the table. 1 when found, 0 otherwise (also
// for empty names).
int ReadTableRecordValue(const wchar_t* table, const std::wstring& record, int group, double& value);

// One row: sized by its tallest symbol (or the text height) plus twice the gap, the position
// moved down (by half the row's height for row 1, its whole height after), its contents drawn
// and its box framed.
int DrawToleranceLine(int row, std::string_view text, double gap, double height, double nominalHeight,
                      ZcDbObjectId& style, const std::wstring& dimensionStyle, const LinetypePattern* frame,
                      const LinetypePattern* plain, geoPoint& position, double w, const TransformChain* chain);

// The row's characters, separators and symbols from the start position; end receives where the
// row ends. 1 drawn, 0 failed.
int DrawToleranceRun(std::string_view text, double ratio, double gap, double height, const geoPoint& start,
                     geoPoint& end, double rowHeight, ZcDbObjectId& style, const std::wstring& dimensionStyle,
                     const LinetypePattern* plain, double w, const TransformChain* chain);

// The characters in the text style (style, or the dimension style's, which is then kept in
// style, or the default style) at the height from the start; their advance is added. 0 or 2.
int DrawShxChars(std::string_view characters, ZcDbObjectId& style, const std::wstring& dimensionStyle,
                 double height, const geoPoint& start, double& advance, const TransformChain* chain, double w);

// The symbol named by the character in a cell starting at cellStart of the row's height; width
// receives its advance. 1 drawn, 0 unknown character or a failing stroke.
int DrawBuiltInSymbol(char symbol, const geoPoint& cellStart, double rowHeight, double& width, double ratio,
                      const LinetypePattern* plain, double w, const TransformChain* chain);
// 1 and the symbol's number (0 to 18) when the character names a built-in symbol.
int FindBuiltInSymbol(char symbol, int& number);
// 1 and the symbol's height for a built-in symbol, 0 otherwise.
int BuiltInSymbolHeight(char symbol, double& height);
// 1 with the tallest symbol's height (0 without symbols); 0 when the sequences are not set or a
// symbol character is not built in.
int MaxSymbolHeight(std::string_view text, double& height);
