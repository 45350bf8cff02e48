#include "rasterize/complex_linetypes.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "frame/ansi_text.h"
#include "frame/command_output.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/dxf_group.h"
#include "platform/host/database/object.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/command_line.h"
#include "rasterize/entity_walk.h"
#include "rasterize/raster_strokes.h"
#include "rasterize/shape_interpreter.h"
#include "rasterize/shx_font.h"
#include "rasterize/shx_text.h"

namespace {

// Shape numbers below this name a text element; from it on, a shape of the style's file.
constexpr std::int64_t kFirstShapeNumber = 2;

// What one element draws besides its dash: the font of its own style and how that style sets
// characters and shapes. Elements without a style that opens as a text style draw only their dash.
struct ElementStyle {
  bool styled = false;
  std::string font;
  double widthFactor = 1;
  double obliqueAngle = 0;
  int backward = 0;
  int upsideDown = 0;
};

// Reads the element's style, and opens its font so that a font that cannot be had fails the
// segment before anything is drawn. 0, or 2 after the font's message.
int ReadElementStyle(const DxfGroupList& element, ElementStyle& style) {
  const DxfGroup* reference = FindDxfGroup(element, 340);
  if (reference == nullptr || reference->id.isNull()) return 0;
  ZcDbObject* object = nullptr;
  if (zcdbOpenObject(object, reference->id, ZcDb::kForRead) != Zcad::eOk) return 0;
  const ZcDbTextStyleTableRecord* record = AsTextStyle(object);
  if (record == nullptr) {
    object->close();
    return 0;
  }
  style.styled = true;
  style.font = WideToAnsi(record->fileName());
  style.widthFactor = record->xScale();
  style.obliqueAngle = record->obliquingAngle();
  style.backward = (record->flagBits() & 2) != 0 ? 1 : 0;
  style.upsideDown = (record->flagBits() & 4) != 0 ? 1 : 0;
  object->close();
  ShxFontMetrics metrics;
  std::string name = style.font;
  ShxFont* font = OpenShxFont(0, name, metrics);
  if (font == nullptr) return 2;
  CloseShxFontFile(font);
  return 0;
}

// Where and how the elements' shapes and texts are set along one segment.
struct ElementPlacement {
  double direction;  // radians
  double k;          // the combined line-type scale
  double w;          // pen width in pixels
};

// The element's shape or text at the pen, moved by the element's offset (times k, turned with
// the segment). 0, or 2 when a font, shape or character is missing or a stroke fails.
int DrawElementFigure(const DxfGroupList& element, const ElementStyle& style, const geoPoint& pen,
                      const ElementPlacement& along) {
  ShxFontMetrics metrics;
  std::string name = style.font;
  ShxFont* font = OpenShxFont(0, name, metrics);
  if (font == nullptr) return 2;
  TextPlacement placement;
  placement.rotation = along.direction;
  placement.widthFactor = style.widthFactor;
  placement.obliqueAngle = style.obliqueAngle;
  placement.backward = style.backward;
  placement.upsideDown = style.upsideDown;
  double m[4];
  TextMatrix(m, placement);
  const double dx = DxfRealOr(element, 44, 0) * along.k, dy = DxfRealOr(element, 45, 0) * along.k;
  const double c = std::cos(along.direction), s = std::sin(along.direction);
  const double base[2] = {pen.x + dx * c - dy * s, pen.y + dx * s + dy * c};
  const double w = std::trunc(along.w);
  int answer = 0;
  const std::int64_t number = DxfIntOr(element, 75, 0);
  if (number >= kFirstShapeNumber) {
    const ShxShape shape = GetShxShape(font, static_cast<std::int32_t>(number), nullptr);
    if (shape.bytes == nullptr) {
      answer = 2;
    } else {
      ShxPen at;
      double scale = DxfRealOr(element, 46, 1) * along.k;
      answer = DrawShxShape(font, shape, base, m, at, scale, along.direction, 0, nullptr, w);
    }
  } else {
    const std::wstring text = DxfTextOr(element, 9, L"");
    std::vector<int> codes;
    try {
      ParseTextControlCodes(codes, WideToAnsi(text));
    } catch (const std::bad_alloc&) {
      zcutPrintf(L"\n");
      PromptLine(FormatPrompt(prompt::kMemoryShortFor, {text}).c_str());
      CloseShxFontFile(font);
      return 2;
    }
    // The characters follow one another from the pen.
    ShxPen at;
    for (const int code : codes) {
      const ShxShape shape = GetShxShape(font, code, nullptr);
      if (shape.bytes == nullptr) {
        answer = 2;
        break;
      }
      double scale = DxfRealOr(element, 46, 1) * along.k / 10;
      answer = DrawShxShape(font, shape, base, m, at, scale, along.direction, 0, nullptr, w);
      if (answer != 0) break;
    }
  }
  CloseShxFontFile(font);
  return answer;
}

}  // namespace

int DrawLinetypeSegment(const ZcDbLinetypeTableRecord* record, geoPoint p1, geoPoint p2, double w,
                        double entityScale, const TransformChain* chain) {
  if (record == nullptr) return 2;
  if (w < 1) w = 1;
  double a[2] = {p1.x, p1.y};
  double b[2] = {p2.x, p2.y};
  TransformChainMapPoint(a, chain);
  TransformChainMapPoint(b, chain);
  geoPoint pen{a[0], a[1]};
  const geoPoint end{b[0], b[1]};
  const double k = GlobalLinetypeScale() * entityScale;
  const double patternLength = record->patternLength() * k;
  const int count = record->numDashes();
  // A pattern shorter than a pixel could not show its gaps: solid, like the plain dashes.
  if (count > 0 && patternLength > 0 && UcsLengthToPixel(patternLength) >= 1) {
    std::vector<DxfGroupList> elements(static_cast<std::size_t>(count));
    std::vector<ElementStyle> styles(elements.size());
    bool shapes = false;
    for (std::size_t j = 0; j < elements.size(); ++j) {
      elements[j] = record->elementAt(static_cast<int>(j));
      if (ReadElementStyle(elements[j], styles[j]) != 0) return 2;
      shapes = shapes || styles[j].styled;
    }
    const double dx = end.x - pen.x, dy = end.y - pen.y;
    const double length = std::hypot(dx, dy);
    const double whole = std::trunc(length / patternLength);
    if (whole > 0) {
      const double rest = length - whole * patternLength;
      const ElementPlacement along{std::atan2(dy, dx), k, w};
      auto advance = [&](double t) { return geoPoint{pen.x + t * dx, pen.y + t * dy}; };
      if (shapes) {
        const geoPoint lead = advance(rest / (2 * length));
        if (DrawRasterSegment(pen, lead, w, nullptr, 0) != 0) return 2;
        pen = lead;
      }
      for (double round = 0; round < whole; ++round) {
        for (std::size_t j = 0; j < elements.size(); ++j) {
          const double l = record->dashLengthAt(static_cast<int>(j)) * k;
          const bool first = round == 0 && j == 0 && !shapes;
          const geoPoint q = advance(first ? (std::fabs(l) + rest) / (2 * length) : std::fabs(l) / length);
          // A dash is drawn and a gap passed before the element's own shape or text is set at
          // the pen; a dot that carries one leaves only that.
          if (l < 0) {
            pen = q;
          } else if (!styles[j].styled || l > 0) {
            if (DrawRasterSegment(pen, l == 0 ? pen : q, w, nullptr, 0) != 0) return 2;
            pen = q;
          }
          if (styles[j].styled && DrawElementFigure(elements[j], styles[j], pen, along) != 0) return 2;
        }
      }
    }
  }
  return DrawRasterSegment(pen, end, w, nullptr, 0);
}

ComplexLinetype::ComplexLinetype(bool complex, const std::wstring& inherited, const std::wstring& layer,
                                 const std::wstring& entity) {
  if (complex) record_ = OpenEntityLinetype(inherited, layer, entity);
}

ComplexLinetype::~ComplexLinetype() {
  if (record_ != nullptr) record_->close();
}
