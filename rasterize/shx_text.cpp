/*
 * Draws text entities with SHX fonts, or with TrueType where the style names a typeface.
 * DrawTextEntity turns an entity's group list and its style into a placement and two font names
 * for DrawShxString. That parses the text into numeric codes, picks the main font or the bigfont
 * for each character, and runs the shapes with one pen that carries the position along.
 * TryTrueTypeText is a separate entry and works on opened database objects instead of group lists.
 */
#include "rasterize/shx_text.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "frame/ansi_text.h"
#include "frame/command_output.h"
#include "frame/dcl_dialogs.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/table_lists.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/sysvars.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/entity_walk.h"
#include "rasterize/segment_collector.h"
#include "rasterize/shx_font.h"
#include "rasterize/snap_system_variable.h"
#include "rasterize/truetype_text.h"

namespace {

struct ListRelease {
  void operator()(resbuf* list) const { zcutRelRb(list); }
};
using List = std::unique_ptr<resbuf, ListRelease>;

// Opened objects belong to the database, so they are closed and not deleted.
struct CloseObject {
  void operator()(ZcDbObject* object) const { object->close(); }
};

// Entity kinds of the walk that come here.
constexpr int kKindText = 7;
constexpr int kKindAttributeDefinition = 12;
constexpr int kKindAttribute = 13;

// Text style names a text may carry where it has none.
constexpr const wchar_t* kDefaultStyle = L"STANDARD";

// States of the control code parser, named after what it has read so far. Characters are held back
// until a later one decides their meaning.
enum class Parse { kNormal, kPercent, kDoublePercent, kDecimal, kBackslash, kBackslashU, kHex };

int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The caller must make sure that four codes exist from `at` on.
bool IsHex4(const std::vector<int>& codes, std::size_t at) {
  for (std::size_t k = at; k < at + 4; ++k)
    if (HexDigit(codes[k]) < 0) return false;
  return true;
}

// An overscore or underscore: where it started, and whether one is open.
struct Score {
  bool open = false;
  double x = 0, y = 0;
};

// Opens or closes the score at the pen's position offset by (dx, dy); a closed one is drawn.
int ToggleScore(Score& score, const ShxPen& pen, double dx, double dy, const double m[4], const double base[2],
                double w, const TransformChain* chain) {
  // Both ends get the same offset, so the score is as long as the pen's way between them. At
  // height 10 an overscore lies 12 above the baseline, shifted by -1.5 along it. The points are
  // taken before the matrix, so the line slants and turns with the text.
  const double x = pen.currentX + dx, y = pen.currentY + dy;
  if (!score.open) {
    score = Score{true, x, y};
    return 0;
  }
  score.open = false;
  const ShxPen line{score.x, score.y, x, y};
  return DrawMatrixSegment(line, m, base, w, chain);
}

// The colour of a text's layer from the layer table, 0 when it has none.
int LayerColour(const std::wstring& layer) {
  const List record(zcdbTblSearch(PromptText(prompt::kLayerTable), layer.c_str(), 0));
  // A layer that is off has a negative colour, so the sign is removed.
  return std::abs(GroupInt(record.get(), 62, 0));
}

}  // namespace

int ParseHex4(int a, int b, int c, int d) {
  const int digits[4] = {HexDigit(a), HexDigit(b), HexDigit(c), HexDigit(d)};
  int value = 0;
  for (const int digit : digits) {
    // One bad digit makes the whole value 0. The digits 2205 build up as 2, 34, 544 and 8709.
    if (digit < 0) return 0;
    value = value * 16 + digit;
  }
  return value;
}

// A state machine reads the text once: "%%c" becomes the diameter code, "%%065" the code 65 and,
// in single-byte code pages, "\U+2205" the code 8709. A "\M+" sequence passes through as separate
// codes for DrawShxString to decode.
int ParseTextControlCodes(std::vector<int>& codes, std::string_view text) {
  // In multi-byte code pages a backslash can be the second byte of a character: no escapes there.
  const bool singleByte = ActiveCodePageInfo().maxCharSize == 1;
  codes.clear();
  codes.reserve(text.size());
  Parse state = Parse::kNormal;
  int value = 0, digits = 0, hex[4] = {};
  for (const char ch : text) {
    // Without the unsigned step, bytes above 127 would become negative codes where char is signed.
    const int byte = static_cast<unsigned char>(ch);
    switch (state) {
      case Parse::kNormal:
        if (byte == '%') state = Parse::kPercent;
        else if (byte == '\\' && singleByte) state = Parse::kBackslash;
        else codes.push_back(byte);
        break;
      case Parse::kPercent:
        if (byte == '%') {
          state = Parse::kDoublePercent;
        } else if (byte == '\\' && singleByte) {
          codes.push_back('%');
          state = Parse::kBackslash;
        } else {
          // The percent sign turned out to be ordinary text, so it is put out now, ahead of the
          // character after it.
          codes.push_back('%');
          codes.push_back(byte);
          state = Parse::kNormal;
        }
        break;
      case Parse::kDoublePercent:
        state = Parse::kNormal;
        switch (byte) {
          case '%': codes.push_back('%'); break;
          case 'c': case 'C': codes.push_back(kTextDiameter); break;
          case 'd': case 'D': codes.push_back(kTextDegree); break;
          case 'o': case 'O': codes.push_back(kTextOverscore); break;
          case 'p': case 'P': codes.push_back(kTextPlusMinus); break;
          case 'u': case 'U': codes.push_back(kTextUnderscore); break;
          case '\\': state = Parse::kBackslash; break;
          default:
            if (byte >= '0' && byte <= '9') {
              value = byte - '0';
              digits = 1;
              state = Parse::kDecimal;
            }
            // any other sequence is dropped
            break;
        }
        break;
      case Parse::kDecimal:
        if (byte >= '0' && byte <= '9') {
          value = value * 10 + (byte - '0');
          // Three digits at most belong to the number: "%%1234" gives 123 and an ordinary 4. A
          // shorter number ends at the first other character, which is kept: "%%65A" gives 65 and
          // A.
          if (++digits == 3) {
            codes.push_back(value);
            state = Parse::kNormal;
          }
        } else {
          codes.push_back(value);
          codes.push_back(byte);
          state = Parse::kNormal;
        }
        break;
      case Parse::kBackslash:
        if (byte == 'U') {
          state = Parse::kBackslashU;
        } else {
          codes.push_back('\\');
          codes.push_back(byte);
          state = Parse::kNormal;
        }
        break;
      case Parse::kBackslashU:
        if (byte == '+') {
          digits = 0;
          state = Parse::kHex;
        } else {
          codes.push_back('\\');
          codes.push_back('u');
          codes.push_back(byte);
          state = Parse::kNormal;
        }
        break;
      case Parse::kHex:
        hex[digits++] = byte;
        if (digits == 4) {
          codes.push_back(ParseHex4(hex[0], hex[1], hex[2], hex[3]));
          state = Parse::kNormal;
        }
        break;
    }
  }
  return static_cast<int>(codes.size());
}

int ShxOutlineFillOn() { return IntegerSystemVariable(PromptText(prompt::kTextFillVariable)); }

// An empty font name leaves that font out, while a named font that cannot be opened ends the
// drawing with 2. The first failing shape or score stops the string.
int DrawShxString(std::string_view text, const std::string& bigFontName, const std::string& fontName,
                  const TextPlacement& placement, int vertical, const TransformChain* chain, double w,
                  double* penEndX) {
  ShxFontMetrics metrics;
  ShxFont* font = nullptr;
  ShxFont* bigFont = nullptr;
  std::string name = fontName;
  if (!name.empty() && (font = OpenShxFont(0, name, metrics)) == nullptr) return 2;
  name = bigFontName;
  if (!name.empty() && (bigFont = OpenShxFont(0, name, metrics)) == nullptr) {
    CloseShxFontFile(font);
    return 2;
  }
  std::vector<int> codes;
  const std::size_t count = static_cast<std::size_t>(ParseTextControlCodes(codes, text));
  double m[4];
  TextMatrix(m, placement);
  const double base[2] = {placement.insertionX, placement.insertionY};
  const double height = placement.height;
  const int fill = ShxOutlineFillOn();
  // One pen serves the whole string: it starts at the insertion point, and each character begins
  // where the one before left it.
  ShxPen pen;
  Score over, under;
  int answer = 0;
  for (std::size_t i = 0; i < count && answer == 0; ++i) {
    if (codes[i] == kTextOverscore) {
      answer = ToggleScore(over, pen, -0.15 * height, 1.2 * height, m, base, w, chain);
      continue;
    }
    if (codes[i] == kTextUnderscore) {
      answer = ToggleScore(under, pen, -0.15 * height, -height / 5, m, base, w, chain);
      continue;
    }
    ShxFont* chosen = font;
    std::int32_t code = codes[i];
    const bool backslash = codes[i] == '\\';
    // In multi-byte code pages the parser leaves backslashes alone, so "\U+2205" can arrive as
    // seven codes. For a unifont they are folded into one, and i stops on the last of them because
    // the loop steps on by itself.
    if (backslash && font != nullptr && font->kind == kShxUniFont && i + 6 < count && codes[i + 1] == 'U' &&
        codes[i + 2] == '+' && IsHex4(codes, i + 3)) {
      code = ParseHex4(codes[i + 3], codes[i + 4], codes[i + 5], codes[i + 6]);
      i += 6;
    } else if (backslash && bigFont != nullptr && i + 7 < count && codes[i + 1] == 'M' && codes[i + 2] == '+' &&
               IsHex4(codes, i + 4)) {
      // The digit after "\M+" is passed over and the next four form the code: "\M+182A0" gives
      // 0x82A0.
      code = ParseHex4(codes[i + 4], codes[i + 5], codes[i + 6], codes[i + 7]);
      chosen = bigFont;
      i += 7;
    } else if (bigFont != nullptr) {
      if (code == ' ') {
        chosen = bigFont;
      } else if (i + 1 < count && IsBigFontLeadByte(bigFont, code)) {
        // Lead and trail byte form one code: 131 and 65 give 131 * 256 + 65 = 33601. A lead byte
        // at the very end of the text has no partner and stays with the main font.
        code = code * 256 + codes[i + 1];
        chosen = bigFont;
        ++i;
      }
    }
    ShxShape shape = GetShxShape(chosen, code, nullptr);
    if (shape.bytes == nullptr && chosen == bigFont) {
      // Not in the bigfont: the main font's character at the current position.
      chosen = font;
      shape = GetShxShape(chosen, codes[i], nullptr);
    }
    if (shape.bytes == nullptr) {
      answer = 2;
      break;
    }
    if (chosen->above == 0) {
      // A font without its height cannot be scaled.
      ReleaseShapeBuffer(chosen);
      PromptLine(FormatPrompt(prompt::kFontHasNoInformation, {AnsiToWide(chosen->path)}).c_str());
      answer = 2;
      break;
    }
    // Set afresh for each character, since DrawShxShape hands back a changed scale. Height 5 in a
    // font with `above` 20 gives 0.25.
    double scale = height / chosen->above;
    // Set per character, as the main font and the bigfont may differ in having an outline twin.
    if (fill != 0) TextSegmentCollector.mode = chosen->outline;
    answer = DrawShxShape(chosen, shape, base, m, pen, scale, placement.rotation, vertical, chain, w);
  }
  // Scores left open run to the end of the text.
  if (answer == 0 && over.open) answer = ToggleScore(over, pen, -0.15 * height, 1.2 * height, m, base, w, chain);
  if (answer == 0 && under.open) answer = ToggleScore(under, pen, -0.15 * height, -height / 5, m, base, w, chain);
  // Only the files are closed. The fonts stay cached, and OpenShxFont opens a bigfont's file again
  // on the next use.
  CloseShxFontFile(font);
  CloseShxFontFile(bigFont);
  // Measured from the insertion point before the matrix, so without width factor or rotation. It
  // is written after a failed shape too, but not when a font could not be opened.
  if (penEndX != nullptr) *penEndX = pen.currentX;
  return answer;
}

int DrawTextEntity(int depth, int kind, const resbuf* definition, const TransformChain* chain, int w,
                   int penTableMode, int colour, int imageMode) {
  // Plain text does not have its group 70 read, so the flag tests below cannot hide it.
  const int flags = kind == kKindAttributeDefinition || kind == kKindAttribute ? GroupInt(definition, 70, 0) : 0;
  const bool constant = (flags & 2) != 0;
  // Inside a block only constant definitions show; a variable one is asked for on insertion.
  if (depth > 0 && kind == kKindAttributeDefinition && !constant) return 0;
  // An attribute definition outside any block shows its tag, group 2. A constant one inside a
  // block shows its value, group 1.
  const int stringGroup = kind == kKindAttributeDefinition && depth == 0 ? 2 : 1;
  std::wstring text;
  try {
    text = GroupText(definition, stringGroup);
  } catch (const std::bad_alloc&) {
    const resbuf* group = FindGroup(definition, stringGroup);
    zcutPrintf(L"\n");
    PromptLine(FormatPrompt(prompt::kMemoryShortFor,
                            {group && group->resval.rstring ? group->resval.rstring : L""})
                   .c_str());
    return 2;
  }
  // With a pen table the colour decides the width and replaces the one passed in. Colour 256 means
  // by layer, and a by-block colour goes to the layer as well when the one handed down is 0.
  if (penTableMode != 0) {
    int own = GroupInt(definition, 62, 0);
    if (own == 0) own = colour;  // by block: the colour handed down
    if (own == 0 || own == 256) own = LayerColour(GroupText(definition, 8));
    w = PenWidthForColor(own, imageMode);
  }
  if ((flags & 1) != 0) return 0;  // invisible
  std::wstring styleName = GroupText(definition, 7);
  if (styleName.empty()) styleName = kDefaultStyle;
  const List style(zcdbTblSearch(PromptText(prompt::kStyleTable), styleName.c_str(), 0));
  if (!style) {
    zcutPrintf(L"\n%s%s", PromptText(prompt::kTextStyleNotFound), styleName.c_str());
    return 2;
  }
  const geoPoint insertion = GroupPoint(definition, 10, geoPoint{0, 0});
  TextPlacement placement;
  placement.insertionX = insertion.x;
  placement.insertionY = insertion.y;
  placement.rotation = GroupReal(definition, 50, 0);
  placement.widthFactor = GroupReal(definition, 41, 1);
  placement.height = GroupReal(definition, 40, 0);
  placement.obliqueAngle = GroupReal(definition, 51, 0);
  // The bits are independent: 2 mirrors backward, 4 turns upside down, 6 does both.
  const int generation = GroupInt(definition, 71, 0);
  placement.backward = (generation & 2) != 0 ? 1 : 0;
  placement.upsideDown = (generation & 4) != 0 ? 1 : 0;
  placement.horizontalJustification = GroupInt(definition, 72, 0);
  placement.verticalJustification = GroupInt(definition, 73, 0);
  // This is the style's group 70, not the entity's; its bit 4 marks vertical text.
  const int vertical = (GroupInt(style.get(), 70, 0) & 4) != 0 ? 1 : 0;
  // The bigfont comes first in the call, so the style's group 4 is passed before group 3, the main
  // font.
  return DrawShxString(WideToAnsi(text), WideToAnsi(GroupText(style.get(), 4)), WideToAnsi(GroupText(style.get(), 3)),
                       placement, vertical, chain, w);
}

// Answers 0 only when the text was drawn, and 2 in every other case.
int TryTrueTypeText(const std::int64_t* entity, int depth, const TransformChain* chain, int w) {
  int classKind = -1;
  const std::unique_ptr<ZcDbEntity, CloseObject> object(OpenEntityClassKind(entity, classKind));
  if (!object || classKind != 2) return 2;
  const ZcDbText* text = AsText(object.get());
  if (text == nullptr || text->textStyle().isNull()) return 2;
  ZcDbObject* opened = nullptr;
  if (zcdbOpenObject(opened, text->textStyle(), ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L"%s", PromptText(prompt::kObjectCannotBeOpened));
    return 2;
  }
  // Text and style must both stay open until the drawing is over, because the record holds plain
  // pointers to them. Declared later, the style is closed first.
  const std::unique_ptr<ZcDbObject, CloseObject> styleObject(opened);
  const ZcDbTextStyleTableRecord* style = AsTextStyle(opened);
  if (style == nullptr) return 2;
  TrueTypeTextRecord record{text, style, L"", false, false, 1, 0};
  int charset = 1, pitchAndFamily = 0;
  // A style based on SHX files has no typeface, so its text is left undrawn here.
  if (style->font(record.typeface, record.bold, record.italic, charset, pitchAndFamily) != Zcad::eOk ||
      record.typeface.empty())
    return 2;
  record.charset = charset;
  record.pitchAndFamily = pitchAndFamily;
  const int pen = RasterizeSettings.trueTypeLineWidth == 1 ? w : 1;
  // DrawTrueTypeText reports success as non-zero, the reverse of the answer given here.
  return DrawTrueTypeText(record, depth, chain, pen) != 0 ? 0 : 2;
}
