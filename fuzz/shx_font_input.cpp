/*
 * Feeds the input to the font loader four times, once raw and then behind three headers, with
 * stroke drawers installed that return 0 and draw nothing. A refused load ends just that pass. A
 * font that loads has its index walked: each entry is looked up, checked against the font's
 * storage and drawn before the font is freed. The drawers found at the start are put back at the
 * end.
 */
#include "fuzz/shx_font_input.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rasterize/shape_interpreter.h"
#include "rasterize/shx_font.h"

namespace {

int CountSegment(const geoPoint&, const geoPoint&, double, const TransformChain*) { return 0; }
int CountArc(ArcRecord&, double, const TransformChain*) { return 0; }
const ShxStrokeDrawers CountingDrawers = {CountSegment, CountArc, CountArc};

void Check(bool promise) {
  if (!promise) std::abort();
}

// The shape lies inside the font's definitions (or its definition buffer).
void CheckInside(const ShxFont& font, ShxShape shape) {
  if (shape.bytes == nullptr) return;
  // A big font's shape must lie in the newest definition buffer, which the lookup filled; other
  // kinds point straight into the definitions.
  if (font.kind == kShxBigFont) {
    Check(!font.buffers.empty());
    const std::vector<std::uint8_t>& buffer = *font.buffers.back();
    Check(shape.bytes >= buffer.data() && shape.bytes + shape.length <= buffer.data() + buffer.size());
  } else {
    Check(shape.bytes >= font.definitions.data() &&
          shape.bytes + shape.length <= font.definitions.data() + font.definitions.size());
  }
}

void DrawEveryShape(ShxFont* font) {
  const double base[2] = {0, 0};
  const double m[4] = {1, 0, 0, 1};
  // Looping over a copy keeps the walk independent of what lookups and draws do to the font.
  const std::vector<ShxIndexEntry> index = font->index;
  for (std::size_t i = 0; i < index.size() && i < 512; ++i) {
    const ShxShape shape = GetShxShape(font, index[i].code, nullptr);
    CheckInside(*font, shape);
    if (shape.bytes == nullptr) continue;
    ShxPen pen;
    double scale = 1;
    DrawShxShape(font, shape, base, m, pen, scale, 0, static_cast<int>(i & 1), nullptr, 1);
    // Drawing must hand back the buffer its lookup took, or buffers would pile up from shape to
    // shape.
    Check(font->buffers.empty());
  }
  // By name: the first definition's own name, and one no font holds.
  CheckInside(*font, GetShxShape(font, 0, "FUZZ"));
  // The shape found by name is not drawn, so its buffer has to be released by hand.
  ReleaseShapeBuffer(font);
  Check(font->buffers.empty());
}

void LoadAndDraw(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return;
  // The stream reads straight from this copy, which therefore has to outlive the font's use.
  std::vector<std::uint8_t> copy = bytes;
  std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
  if (file == nullptr) return;
  ShxFont* font = LoadShxFontStream(0, file, "fuzz.shx");
  if (font == nullptr) return;
  DrawEveryShape(font);
  FreeShxFont(font);
}

}  // namespace

void FuzzShxFont(const std::uint8_t* data, std::size_t size) {
  const ShxStrokeDrawers* before = SetShxStrokeDrawers(&CountingDrawers);
  const std::vector<std::uint8_t> raw(data, data + size);
  LoadAndDraw(raw);
  static const std::string headers[] = {std::string("AutoCAD-86 shapes 1.0\r\n\x1a", 24),
                                        std::string("AutoCAD-86 unifont 1.0\r\n\x1a", 25),
                                        std::string("AutoCAD-86 bigfont 1.0\r\n\x1a", 25)};
  for (const std::string& header : headers) {
    std::vector<std::uint8_t> framed(header.begin(), header.end());
    framed.insert(framed.end(), raw.begin(), raw.end());
    LoadAndDraw(framed);
  }
  SetShxStrokeDrawers(before);
}
