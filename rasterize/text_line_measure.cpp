#include "rasterize/text_line_measure.h"

#include <cmath>

#include "frame/ansi_text.h"
#include "frame/startup_hooks.h"
#include "frame/support_file.h"
#include "platform/gdi/text_renderer.h"
#include "platform/host/database/database.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/symbol_tables.h"
#include "rasterize/shape_interpreter.h"
#include "rasterize/shx_text.h"
#include "rasterize/truetype_text.h"

namespace {

// Pixels a drawing unit of text height is measured at: fine enough for any text size.
constexpr double kPixelsPerUnit = 1000;

// The cell of the text's TrueType font as the burn makes it (height x 1.625), scaled up.
bool TrueTypeWidth(const std::wstring& line, const ZcDbTextStyleTableRecord& style, const std::wstring& typeface,
                   bool bold, bool italic, int charset, int pitchAndFamily, double& width) {
  std::wstring text = line;
  bool underline = false;
  TranslateTextControlCodes(text, underline);
  TextFontRequest request;
  request.typeface = typeface;
  request.cellHeight = int(kPixelsPerUnit * 1.625);
  request.averageWidth = int(kPixelsPerUnit * style.xScale() * 0.62);
  request.bold = bold;
  request.italic = italic;
  request.charset = charset;
  request.pitchAndFamily = pitchAndFamily;
  TextRenderer& renderer = ActiveTextRenderer();
  int cx = 0, cy = 0;
  if (!renderer.SelectFont(request) || !renderer.Extent(text, cx, cy)) return false;
  width = cx / kPixelsPerUnit;
  return true;
}

// Finds the font file as the stroking will, without the message a missing one gives.
bool ShxFontAvailable(const std::wstring& file) {
  std::string name = WideToAnsi(file), path;
  if (name.empty()) return false;
  if (name.find('.') == std::string::npos) name += ".shx";
  return jov_FindFile(name.c_str(), path) == RTNORM || jov_FindFile("simplex.shx", path) == RTNORM;
}

int NoStroke(const geoPoint&, const geoPoint&, double, const TransformChain*) { return 0; }
int NoArc(ArcRecord&, double, const TransformChain*) { return 0; }

// The pen's advance over the string at height 1, times the style's width factor.
bool ShxWidth(const std::wstring& line, const ZcDbTextStyleTableRecord& style, double& width) {
  if (!ShxFontAvailable(style.fileName())) return false;
  static const ShxStrokeDrawers silent = {NoStroke, NoArc, NoArc};
  const ShxStrokeDrawers* previous = SetShxStrokeDrawers(&silent);
  TextPlacement placement;
  double advance = 0;
  const int answer = DrawShxString(WideToAnsi(line), WideToAnsi(style.bigFontFileName()), WideToAnsi(style.fileName()),
                                   placement, 0, nullptr, 1, &advance);
  SetShxStrokeDrawers(previous);
  if (answer != 0) return false;
  width = std::fabs(advance) * style.xScale();
  return true;
}

}  // namespace

double FontTextLineWidth(const std::wstring& line, double height, ZcDbObjectId style) {
  ZcDbTextStyleTableRecord* record = nullptr;
  if (!style.isValid() || zcdbOpenObject(record, style, ZcDb::kForRead) != Zcad::eOk)
    return NominalTextLineWidth(line, height, style);
  std::wstring typeface;
  bool bold = false, italic = false;
  int charset = 1, pitchAndFamily = 0;
  double width = 0;
  bool measured = false;
  if (record->font(typeface, bold, italic, charset, pitchAndFamily) == Zcad::eOk && !typeface.empty())
    measured = TrueTypeWidth(line, *record, typeface, bold, italic, charset, pitchAndFamily, width);
  else
    measured = ShxWidth(line, *record, width);
  record->close();
  return measured ? width * height : NominalTextLineWidth(line, height, style);
}

void InstallFontTextMeasure() { SetTextLineMeasure(FontTextLineWidth); }

void RemoveFontTextMeasure() { SetTextLineMeasure(nullptr); }

namespace {

// The plug-in's start installs the measure; its unload gives the host its own back.
[[maybe_unused]] const bool kMeasureRegistered =
    RegisterStartupHook(InstallFontTextMeasure, RemoveFontTextMeasure);

}  // namespace
