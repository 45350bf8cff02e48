/*
 * Draws a tolerance entity as rows of framed cells holding built-in symbols and SHX characters.
 * The entity's insertion point and direction become a transform node, so the rows are laid out
 * unrotated from a local origin. For each row the height is found first, then the contents are
 * drawn left to right with their dividers, and the frame comes last because its width is known
 * only then. The row position and the text style are passed by reference and carry over from row
 * to row.
 */
#include "rasterize/tolerance_frames.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "frame/ansi_text.h"
#include "frame/command_output.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/object.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/table_lists.h"
#include "platform/host/editor/command_line.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/entity_walk.h"
#include "rasterize/shx_text.h"

namespace {

struct ListRelease {
  void operator()(resbuf* list) const { zcutRelRb(list); }
};
using List = std::unique_ptr<resbuf, ListRelease>;

// The text style record a handle names in the working drawing, or the null id.
ZcDbObjectId TextStyleOfHandle(const wchar_t* handle) {
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  if (db == nullptr || handle == nullptr || *handle == L'\0') return ZcDbObjectId();
  wchar_t* stop = nullptr;
  // Handles are hexadecimal and must be read to their end: 1F gives 31, while 1G stops at the G
  // and yields the null id.
  const unsigned long long value = std::wcstoull(handle, &stop, 16);
  if (stop == nullptr || *stop != L'\0') return ZcDbObjectId();
  const ZcDbObjectId id = db->idFromHandle(value);
  ZcDbObject* object = nullptr;
  if (id.isNull() || zcdbOpenObject(object, id, ZcDb::kForRead) != Zcad::eOk) return ZcDbObjectId();
  const bool style = AsTextStyle(object) != nullptr;
  object->close();
  return style ? id : ZcDbObjectId();
}

// The font and bigfont files of the text style: the given record, else the dimension style's
// (kept in style for the next characters), else the default style of the text-style table.
void TextStyleFonts(ZcDbObjectId& style, const std::wstring& dimensionStyle, std::wstring& font,
                    std::wstring& bigFont) {
  if (style.isNull() && !dimensionStyle.empty()) {
    const List record(zcdbTblSearch(PromptText(prompt::kDimStyleTable), dimensionStyle.c_str(), 0));
    if (const resbuf* reference = FindGroup(record.get(), 340); reference != nullptr)
      zcdbGetObjectId(style, reference->resval.rlname);
  }
  if (!style.isNull()) {
    ZcDbObject* object = nullptr;
    if (zcdbOpenObject(object, style, ZcDb::kForRead) == Zcad::eOk) {
      if (const ZcDbTextStyleTableRecord* record = AsTextStyle(object); record != nullptr) {
        font = record->fileName();
        bigFont = record->bigFontFileName();
        object->close();
        return;
      }
      object->close();
    }
  }
  const List record(
      zcdbTblSearch(PromptText(prompt::kStyleTable), PromptText(prompt::kStandardStyle), 0));
  font = GroupText(record.get(), 3);
  bigFont = GroupText(record.get(), 4);
}

// An empty sequence must not match: a separator of no length would advance the caller's loop by
// nothing. The position must not exceed the text's size, or compare throws.
bool StartsWith(std::string_view text, std::size_t at, const std::string& sequence) {
  return !sequence.empty() && text.compare(at, sequence.size(), sequence) == 0;
}

}  // namespace

// With units 2 the default 0.18 becomes 2.502. CurrentImageRecord must be set.
double UnitScale(double k) { return CurrentImageRecord->units == 2 ? 13.9 * k : k; }

double ScaledUnit(double k, double ratio) { return UnitScale(k) * ratio; }

int DrawToleranceFrameEntity(const EntityDrawInput& input) {
  const resbuf* list = input.definition;
  const std::string text = WideToAnsi(GroupText(list, 1));
  std::wstring dimensionStyle = GroupText(list, 3);
  if (FindGroup(list, 7) != nullptr) dimensionStyle = GroupText(list, 7);
  LinetypePattern frame;
  ReadLinetypePattern(input.inheritedLinetype, input.layerLinetype, GroupText(list, 6), 1.0, frame);
  const LinetypePattern plain;
  const geoPoint insertion = GroupPoint(list, 10, geoPoint{0, 0});
  const geoPoint direction = GroupPoint(list, 11, geoPoint{1, 0});
  // The direction need not be a unit vector.
  double angle = std::atan2(direction.y, direction.x);
  if (angle < 0) angle += 2 * std::numbers::pi;
  const int w = EntityPenWidth(input, GroupInt(list, 62, 0));
  const TransformChain node{1, 1, angle, insertion.x, insertion.y, 0, 0, input.chain};
  geoPoint position{0, 0};
  return DrawToleranceEntity(input.entity, dimensionStyle, text, &frame, &plain, position, w, &node);
}

int DrawToleranceEntity(const std::int64_t* entity, const std::wstring& dimensionStyle, std::string_view text,
                        const LinetypePattern* frame, const LinetypePattern* plain, geoPoint& position, double w,
                        const TransformChain* chain) {
  // Values are settled from weakest to strongest: these defaults, the dimension style, then the
  // entity's overrides. nominalHeight does not take the override, since height divided by it
  // scales the symbols.
  double gap = UnitScale(0.09);
  double nominalHeight = UnitScale(0.18);
  ReadTableRecordValue(PromptText(prompt::kDimStyleTableRead), dimensionStyle, 147, gap);
  ReadTableRecordValue(PromptText(prompt::kDimStyleTableRead), dimensionStyle, 140, nominalHeight);
  double height = nominalHeight;
  ZcDbObjectId style;
  ReadDimensionTextOverrides(entity, height, gap, style);
  int row = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (DrawToleranceLine(row++, text.substr(start, i - start), gap, height, nominalHeight, style, dimensionStyle,
                          frame, plain, position, w, chain) != 0)
      return 2;
    start = i + 1;
  }
  return 0;
}

// Searches the entity's extended data for the marker string and reads the pairs after it. style is
// cleared first; height and gap change only when an override is found. The answer 1 means extended
// data was read, not that it held an override.
int ReadDimensionTextOverrides(const std::int64_t* entity, double& height, double& gap, ZcDbObjectId& style) {
  style = ZcDbObjectId();
  if (entity == nullptr) return 0;
  resbuf* applications = zcutBuildList(RTSTR, L"*", 0);
  if (applications == nullptr) {
    zcutPrintf(L"\n");
    PromptLine(FormatPrompt(prompt::kMemoryShortFor, {L"*"}).c_str());
    return 0;
  }
  const List list(zcdbEntGetX(entity, applications));
  zcutRelRb(applications);
  if (!list) return 0;
  const resbuf* rb = list.get();
  while (rb != nullptr && rb->restype != -3) rb = rb->rbnext;
  bool marked = false;
  for (; rb != nullptr; rb = rb->rbnext) {
    if (rb->restype == 1000 && rb->resval.rstring != nullptr &&
        std::wstring(rb->resval.rstring) == PromptText(prompt::kDimStyleVariable)) {
      marked = true;
      continue;
    }
    if (!marked || rb->restype != 1070 || rb->rbnext == nullptr) continue;
    const resbuf* value = rb->rbnext;
    // A 1070 item holding 140 followed by a 1040 item holding 0.25 sets height to 0.25. The
    // value's type is checked before its union member is read.
    if (rb->resval.rint == 140 && value->restype == 1040) height = value->resval.rreal;
    if (rb->resval.rint == 147 && value->restype == 1040) gap = value->resval.rreal;
    if (rb->resval.rint == 340 && value->restype == 1005) style = TextStyleOfHandle(value->resval.rstring);
  }
  return 1;
}

// value is written only when the group is found, so callers put their default in it beforehand.
// The group must be one that holds a real.
int ReadTableRecordValue(const wchar_t* table, const std::wstring& record, int group, double& value) {
  if (table == nullptr || *table == L'\0' || record.empty()) return 0;
  const List list(zcdbTblSearch(table, record.c_str(), 0));
  const resbuf* found = FindGroup(list.get(), group);
  if (found == nullptr) return 0;
  value = found->resval.rreal;
  return 1;
}

int DrawToleranceLine(int row, std::string_view text, double gap, double height, double nominalHeight,
                      ZcDbObjectId& style, const std::wstring& dimensionStyle, const LinetypePattern* frame,
                      const LinetypePattern* plain, geoPoint& position, double w, const TransformChain* chain) {
  // A dimension style of no nominal height cannot scale the symbols: they keep their own size.
  const double ratio = nominalHeight > 0 ? height / nominalHeight : 1;
  double symbolHeight = 0;
  if (MaxSymbolHeight(text, symbolHeight) == 0) return 2;
  // The tallest symbol sets the row, else the text height: 0.18 with gap 0.09 gives 0.36.
  const double h = (symbolHeight != 0 ? symbolHeight * ratio : height) + 2 * gap;
  // position is the row's lower left corner. The first row is centred on the starting point and
  // later ones hang below the previous: with h 0.36, y goes from 0 to -0.18 and then to -0.54.
  position.y -= row == 1 ? h / 2 : h;
  geoPoint end{};
  if (DrawToleranceRun(text, ratio, gap, height, position, end, h, style, dimensionStyle, plain, w, chain) == 0)
    return 2;
  // A frame not wholly drawn fails the entity, so that it is never erased as burnt.
  const geoPoint endTop{end.x, end.y + h}, top{position.x, position.y + h};
  const geoPoint edges[4][2] = {{end, endTop}, {position, end}, {endTop, top}, {position, top}};
  for (const auto& edge : edges)
    if (DrawDashedSegmentCopy(frame, edge[0], edge[1], w, chain) != 0) return 2;
  return 0;
}

// The pen e runs along the row's bottom edge. cellHolds tells whether anything was drawn since the
// last separator and last what it was, as the spacing depends on both. end is set only on success,
// answered by 1.
int DrawToleranceRun(std::string_view text, double ratio, double gap, double height, const geoPoint& start,
                     geoPoint& end, double rowHeight, ZcDbObjectId& style, const std::wstring& dimensionStyle,
                     const LinetypePattern* plain, double w, const TransformChain* chain) {
  const std::string separator = WideToAnsi(PromptText(prompt::kToleranceCode));
  const std::string prefix = WideToAnsi(PromptText(prompt::kToleranceFontSwitch));
  enum class Item { kNone, kCharacter, kSymbol } last = Item::kNone;
  geoPoint e{start.x + gap, start.y};
  // Taken off the gap where a cell ends in a character: with height 0.18 it is 0.054, and a gap of
  // 0.09 shrinks to 0.036.
  const double f = 0.3 * height;
  bool cellHolds = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (StartsWith(text, i, separator)) {
      i += separator.size();
      // An empty cell gets no divider, so two separators after a filled cell draw one line.
      if (cellHolds) {
        e.x += gap - (last == Item::kCharacter ? f : 0);
        if (DrawDashedSegmentCopy(plain, e, geoPoint{e.x, e.y + rowHeight}, w, chain) != 0) return 0;
        e.x += gap;
      }
      cellHolds = false;
      last = Item::kNone;
    } else if (StartsWith(text, i, prefix)) {
      i += prefix.size();
      const char symbol = i < text.size() ? text[i] : '\0';
      // i may pass the end when the closing character is absent; the loop condition catches that
      // before the text is looked at again.
      i += 2;  // the symbol and its closing character
      double width = 0;
      if (DrawBuiltInSymbol(symbol, e, rowHeight, width, ratio, plain, w, chain) == 0) return 0;
      e.x += width;
      cellHolds = true;
      last = Item::kSymbol;
    } else {
      if (last == Item::kSymbol) e.x += 0.135 * height;
      double advance = 0;
      // Centres the character in the row: row height 0.36 and height 0.18 put it 0.09 above the
      // bottom.
      const geoPoint at{e.x, e.y + rowHeight / 2 - height / 2};
      if (DrawShxChars(text.substr(i, 1), style, dimensionStyle, height, at, advance, chain, w) != 0) return 0;
      e.x += advance;
      ++i;
      cellHolds = true;
      last = Item::kCharacter;
    }
  }
  // An open cell is closed with the same spacing as before a divider. Otherwise the gap added
  // after the last divider is taken back, so the frame's right edge falls on that divider; an
  // empty text ends where it began.
  if (cellHolds) e.x += gap - (last == Item::kCharacter ? f : 0);
  else e.x -= gap;
  end = e;
  return 1;
}

// advance is added to, not replaced, so the caller clears it for each character. The pen's end is
// added even when the drawing fails.
int DrawShxChars(std::string_view characters, ZcDbObjectId& style, const std::wstring& dimensionStyle,
                 double height, const geoPoint& start, double& advance, const TransformChain* chain, double w) {
  std::wstring font, bigFont;
  TextStyleFonts(style, dimensionStyle, font, bigFont);
  if (font.empty() && bigFont.empty()) return 2;
  TextPlacement placement;
  placement.insertionX = start.x;
  placement.insertionY = start.y;
  placement.height = height;
  double penEnd = 0;
  const int answer = DrawShxString(characters, WideToAnsi(bigFont), WideToAnsi(font), placement, 0, chain, w, &penEnd);
  advance += penEnd;
  return answer;
}

// Must step through the text exactly as DrawToleranceRun does. It runs before anything of the row
// is drawn, so a symbol without a known height, or a text ending right after a prefix, fails the
// row early. A height of 0 means no symbol raised it, and the caller then uses the text height.
int MaxSymbolHeight(std::string_view text, double& height) {
  const std::string separator = WideToAnsi(PromptText(prompt::kToleranceCode));
  const std::string prefix = WideToAnsi(PromptText(prompt::kToleranceFontSwitch));
  if (separator.empty() || prefix.empty()) return 0;
  height = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (StartsWith(text, i, separator)) {
      i += separator.size();
    } else if (StartsWith(text, i, prefix)) {
      i += prefix.size();
      double symbolHeight = 0;
      if (i >= text.size() || BuiltInSymbolHeight(text[i], symbolHeight) == 0) return 0;
      height = std::fmax(height, symbolHeight);
      i += 2;
    } else {
      ++i;
    }
  }
  return 1;
}
