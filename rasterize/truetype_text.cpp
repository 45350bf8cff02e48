#include "rasterize/truetype_text.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "frame/image_record.h"
#include "frame/pixel_coordinates.h"
#include "image/engine_wrappers.h"
#include "image/ism_state.h"
#include "platform/host/database/entities.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_strokes.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Bitmaps beyond these are not made: such text is drawn another way.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 26;
constexpr std::int64_t kMaxBitmapSide = 32768;

// A 2 x 2 matrix, columns (a, c) and (b, d): (x, y) -> (a x + b y, c x + d y).
struct Linear {
  double a, b, c, d;
};

Linear Multiply(const Linear& m, const Linear& n) {
  return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d};
}

// The text's own shape in drawing units per unit of height: slant, width, mirrors, rotation.
Linear TextShape(const ZcDbText& text) {
  const int flags = text.generationFlags();
  const Linear slanted{text.widthFactor(), std::tan(text.oblique()), 0, 1};
  const Linear mirrored{(flags & 2) != 0 ? -1.0 : 1.0, 0, 0, (flags & 4) != 0 ? -1.0 : 1.0};
  const double c = std::cos(text.rotation()), s = std::sin(text.rotation());
  return Multiply(Linear{c, -s, s, c}, Multiply(mirrored, slanted));
}

// The chain's linear part, read from where it maps the anchor and two unit steps from it; the
// anchor is mapped in place.
Linear ChainLinear(double anchor[2], const TransformChain* chain) {
  double x[2] = {anchor[0] + 1, anchor[1]}, y[2] = {anchor[0], anchor[1] + 1};
  TransformChainMapPoint(x, chain);
  TransformChainMapPoint(y, chain);
  TransformChainMapPoint(anchor, chain);
  return {x[0] - anchor[0], y[0] - anchor[0], x[1] - anchor[1], y[1] - anchor[1]};
}

int MeanResolution(const reditLayerStatus& status) {
  return (static_cast<int>(status.IMAGE_ROW_DPI) + static_cast<int>(status.IMAGE_COLUMN_DPI)) / 2;
}

}  // namespace

int ReadImageLayerStatus(int layer, int& dpi) {
  reditLayerStatus status{};
  status.LAYERNUM = layer;
  const int answer = RasterEdit(REDIT_LAYER_STATUS, &status);
  if (answer != 0) dpi = MeanResolution(status);
  return answer;
}

void TranslateTextControlCodes(std::wstring& text, bool& underline) {
  std::size_t at = 0;
  while ((at = text.find(L"%%", at)) != std::wstring::npos) {
    if (at + 2 >= text.size()) break;
    wchar_t code = text[at + 2];
    if (code >= L'A' && code <= L'Z') code = static_cast<wchar_t>(code - L'A' + L'a');
    if (code == L'%') {
      text.erase(at, 2);
      at += 1;
    } else if (code == L'c' || code == L'd' || code == L'p') {
      const wchar_t sign = code == L'c' ? L'\u00D8' : code == L'd' ? L'\u00B0' : L'\u00B1';
      text.replace(at, 3, 1, sign);
      at += 1;
    } else if (code == L'u' || code == L'o') {
      // Over- and underline codes go; the search starts again from the beginning.
      if (code == L'u') underline = true;
      text.erase(at, 3);
      at = 0;
    } else {
      at += 1;
    }
  }
}

int WriteBitmapRuns(const MonoBitmap& bitmap, int rows, int columns, int left, int firstRow, int pen) {
  for (int i = 0; i < rows; ++i) {
    int start = -1;
    for (int j = 0; j <= columns; ++j) {
      const bool black = j < columns && bitmap.black(j, i);
      if (black && start < 0) start = j;
      if (!black && start >= 0) {
        const double row = static_cast<double>(firstRow) + i;
        const int status = ReditDrawLine(static_cast<double>(left) + start, row, static_cast<double>(left) + j - 1,
                                         row, pen);
        if (RasterEditResult(status) != 0) return 2;
        start = -1;
      }
    }
  }
  return 0;
}

int RenderTrueTypeRuns(std::int32_t charset, int x, int y, int dpi, std::wstring text, const std::wstring& typeface,
                       double height, double widthFactor, bool bold, bool italic, std::int32_t pitchAndFamily,
                       int escapement, int pen, double shear, bool flipped) {
  bool underline = false;
  TranslateTextControlCodes(text, underline);
  if (text.empty()) return 1;
  if (CurrentImageRecord == nullptr) return 0;

  double unitsPerInch = CurrentImageRecord->unitsPerInch;
  if (CurrentImageRecord->scaleByFactor == 0) unitsPerInch = CurrentImageRecord->baseUnitsPerInch * IsmPlacedScale();
  if (!(unitsPerInch > 0) || dpi < 1) return 0;
  const double cellHeight = dpi * height * 1.625 / unitsPerInch;
  const double averageWidth = dpi * height * widthFactor * 0.62 / unitsPerInch;
  // A cell below one pixel has no font (the system would pick its default size instead); one
  // taller than the largest bitmap cannot be drawn.
  if (!(cellHeight >= 1) || cellHeight >= kMaxBitmapSide || !(averageWidth >= 0) || averageWidth >= kMaxBitmapSide)
    return 0;

  TextRenderer& renderer = ActiveTextRenderer();
  TextFontRequest request;
  request.typeface = typeface;
  request.cellHeight = static_cast<int>(cellHeight);
  request.averageWidth = static_cast<int>(averageWidth);
  request.escapement = escapement;
  request.bold = bold;
  request.italic = italic;
  request.underline = underline;
  request.charset = charset;
  request.pitchAndFamily = pitchAndFamily;
  request.shear = shear;
  request.flipped = flipped;
  if (!renderer.SelectFont(request)) return 0;
  TextCellMetrics metrics;
  if (!renderer.Metrics(metrics)) return 0;
  const int descent = metrics.descent;
  int cx = 0, cy = 0;
  if (!renderer.Extent(text, cx, cy)) return 0;

  std::int64_t width = cx, tall = cy;
  if (italic) width += charset == 1 ? 2 * descent : descent;
  std::int64_t ox = 0, oy = 0, u = 0;
  if (escapement != 0 || shear != 0 || flipped) {
    // Turned or reshaped text is drawn about the centre of a square that holds it whichever way
    // it goes: its cell mirrored below the baseline and its slant included.
    std::int64_t m = std::max<std::int64_t>(width + 2 * descent, tall);
    if (flipped) m += tall;
    m += static_cast<std::int64_t>(std::ceil(std::fabs(shear) * tall));
    u = tall;
    width = tall = 2 * m;
    ox = oy = m;
  }
  if (width < 0 || tall < 0 || width + 2 > kMaxBitmapSide || tall + 2 > kMaxBitmapSide ||
      (width + 2) * (tall + 2) > kMaxBitmapPixels)
    return 0;

  MonoBitmap bitmap(static_cast<int>(width) + 2, static_cast<int>(tall) + 2);
  if (!renderer.Draw(bitmap, static_cast<int>(ox), static_cast<int>(oy), text)) return 0;

  const double angle = escapement / 10.0 / kDegreesPerRadian;
  const double c = std::cos(angle), s = std::sin(angle);
  double e = (static_cast<double>(u) - descent) * s;
  e += c < 0 ? 1 : -1;
  const std::int64_t top = y + oy - static_cast<std::int64_t>(static_cast<double>(u) * c);
  // Text reaching left of column 0 keeps its place; the engine clips what lies outside.
  const std::int64_t left = x - ox - static_cast<std::int64_t>(e);
  const std::int64_t firstRow = top - tall + static_cast<std::int64_t>(descent * c);
  if (WriteBitmapRuns(bitmap, static_cast<int>(tall), static_cast<int>(width), static_cast<int>(left),
                      static_cast<int>(firstRow), pen) != 0)
    return 0;
  return 1;
}

int DrawTrueTypeText(const TrueTypeTextRecord& record, int inBlock, const TransformChain* chain, int pen) {
  if (record.text == nullptr || record.typeface.empty()) return 0;
  const ZcDbText& text = *record.text;

  int dpi = 0;
  if (ReadImageLayerStatus(0, dpi) == 0 || dpi < 1) {
    if (CurrentImageRecord == nullptr) return 0;
    dpi = static_cast<int>(CurrentImageRecord->resolution);
  }
  if (dpi < 1) return 0;

  double anchor[2] = {text.position().x, text.position().y};
  Linear shape = TextShape(text);
  if (inBlock != 0 && chain != nullptr) shape = Multiply(ChainLinear(anchor, chain), shape);

  // Split the shape into a turn and what the turn leaves: the width along the baseline, the
  // slant and the height across it, negative when the glyphs are mirrored about the baseline.
  const double along = std::hypot(shape.a, shape.c);
  if (!(along > 0)) return 0;
  // A text that is only turned keeps its own angle, so that whole tenths of a degree stay whole.
  const bool onlyTurned = (inBlock == 0 || chain == nullptr) && (text.generationFlags() & 6) == 0;
  double angle = onlyTurned ? std::fmod(text.rotation(), 2 * std::numbers::pi) : std::atan2(shape.c, shape.a);
  const double ca = std::cos(angle), sa = std::sin(angle);
  const double slant = ca * shape.b + sa * shape.d;
  const double across = -sa * shape.b + ca * shape.d;
  if (!(std::fabs(across) > 1e-12)) return 0;
  if (angle < 0) angle += 2 * std::numbers::pi;
  const double height = text.height() * std::fabs(across);
  const double escapementValue = angle * 10 * kDegreesPerRadian;
  const int escapement = static_cast<int>(escapementValue) % 3600;

  UcsToPixel(anchor);
  if (!std::isfinite(anchor[0]) || !std::isfinite(anchor[1]) || std::fabs(anchor[0]) > 1e9 || std::fabs(anchor[1]) > 1e9)
    return 0;
  return RenderTrueTypeRuns(record.charset, static_cast<int>(anchor[0]), static_cast<int>(anchor[1]), dpi,
                            text.textStringConst(), record.typeface, height, along / std::fabs(across), record.bold,
                            record.italic, record.pitchAndFamily, escapement, pen, slant / std::fabs(across),
                            across < 0);
}
