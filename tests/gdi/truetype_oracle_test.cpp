// TrueType TEXT entities burnt into the fixture image, judged against Pillow's rendering of the
// same face file at the same pixels per em (tests/gdi/pillow_text_ink.py): the left column, the
// right end of the ink, the cap height and the baseline, measured along and across the turned
// baseline, agree within a pixel; so do the control codes' characters and the italic overhang.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "frame/pixel_coordinates.h"
#include "platform/gdi/freetype_text_renderer.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/utf8_text.h"
#include "rasterize/truetype_text.h"
#include "tests/gdi/freetype_glyphs.h"
#include "tests/rasterize/burn_fixture.h"

namespace gdi_truetype_oracle_test {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

bool PillowAvailable() {
  static const bool available =
      std::system((std::string(kPython) + " -c 'import PIL.ImageFont' >/dev/null 2>&1").c_str()) == 0;
  return available;
}

// Pillow's black pixels of a string, relative to the start of its baseline.
struct PillowText {
  double advance = 0;
  std::vector<InkPoint> ink;  // pixel centres, x along and y below the baseline
};

PillowText RenderWithPillow(const std::string& faceFile, int pixelsPerEm, const std::wstring& text) {
  const std::string script =
      (std::filesystem::path(JOV_TEST_DATA_DIR).parent_path() / "gdi" / "pillow_text_ink.py").string();
  const std::string command = std::string(kPython) + " '" + script + "' '" + faceFile + "' " +
                              std::to_string(pixelsPerEm) + " '" + WideToUtf8(text) + "'";
  PillowText result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  int x = 0, y = 0;
  if (std::fscanf(pipe, "advance %lf", &result.advance) == 1)
    while (std::fscanf(pipe, "%d %d", &x, &y) == 2) result.ink.push_back({x + 0.5, y + 0.5});
  pclose(pipe);
  return result;
}

// The extremes of a text's ink along its baseline (left, right) and across it (top above the
// baseline, bottom at or below it), over pixel centres.
struct TextBox {
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  void Add(double along, double across) {
    left = std::min(left, along);
    right = std::max(right, along);
    top = std::min(top, across);
    bottom = std::max(bottom, across);
  }
};

std::ostream& operator<<(std::ostream& out, const TextBox& box) {
  return out << "left " << box.left << ", right " << box.right << ", top " << box.top << ", bottom " << box.bottom;
}

::testing::AssertionResult WithinAPixel(const TextBox& burnt, const TextBox& oracle) {
  const bool close = std::fabs(burnt.left - oracle.left) <= 1 && std::fabs(burnt.right - oracle.right) <= 1 &&
                     std::fabs(burnt.top - oracle.top) <= 1 && std::fabs(burnt.bottom - oracle.bottom) <= 1;
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "burnt " << burnt << "; Pillow " << oracle;
}

// A TrueType style: its typeface and weight, the face file they resolve to and its metrics.
struct Style {
  std::wstring typeface;
  bool bold = false, italic = false;
  std::string file;
  FaceMetrics metrics;
};

Style ResolveStyle(const std::wstring& typeface, bool bold, bool italic) {
  Style style{typeface, bold, italic, {}, {}};
  FreeTypeTextRenderer renderer;
  TextFontRequest request;
  request.typeface = typeface;
  request.bold = bold;
  request.italic = italic;
  request.cellHeight = 20;
  if (!renderer.SelectFont(request)) return style;
  style.file = renderer.FontFile();
  FreeTypeGlyphs glyphs(style.file);
  if (glyphs.ok()) style.metrics = glyphs.Metrics();
  return style;
}

// The sizes of one text: a cell height whose average character width lies close to a whole
// pixel, so that the requested average width leaves the glyphs within a small stretch of the
// face's own proportions; Pillow draws at the whole pixels per em that hinting rounds to.
struct TextSize {
  int cell = 0;
  int averageWidth = 0;
  double stretch = 1;  // requested over natural average width
  int pixelsPerEm = 0;
  int ascent = 0, descent = 0;
};

TextSize ChooseSize(const FaceMetrics& m, int atLeast) {
  const double cellUnits = m.winAscent + m.winDescent;
  TextSize best;
  double bestMiss = 1;
  for (int cell = atLeast; cell < atLeast + 20; ++cell) {
    const double natural = m.averageWidth * cell / cellUnits;
    const double miss = std::fabs(std::round(natural) - natural);
    if (miss < bestMiss) {
      bestMiss = miss;
      best.cell = cell;
      best.averageWidth = static_cast<int>(std::lround(natural));
      best.stretch = best.averageWidth / natural;
    }
  }
  best.pixelsPerEm = static_cast<int>(std::lround(best.cell * m.unitsPerEm / cellUnits));
  best.ascent = static_cast<int>(std::lround(m.winAscent * best.cell / cellUnits));
  best.descent = best.cell - best.ascent;
  return best;
}

class TrueTypeOracleTest : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    if (!PillowAvailable()) GTEST_SKIP() << "Pillow (python3-pil) is the independent renderer of these checks";
    CurrentImageRecord->scaleByFactor = 1;
  }

  int LayerDpi() const {
    int dpi = 0;
    if (ReadImageLayerStatus(0, dpi) == 0 || dpi < 1) dpi = static_cast<int>(CurrentImageRecord->resolution);
    return dpi;
  }

  // A TEXT whose cell, at the layer's resolution and times `scale`, is size.cell pixels, with the
  // width factor that asks for size.averageWidth.
  std::unique_ptr<ZcDbText> Text(GridPoint at, const TextSize& size, double scale, double degrees,
                                 const std::wstring& string) const {
    const double dpi = LayerDpi(), height = (size.cell + 0.5) / (1.625 * dpi * scale);
    auto text = std::make_unique<ZcDbText>();
    const geoPoint world = World(at);
    text->setPosition(ZcGePoint3d(world.x, world.y, 0));
    text->setHeight(height);
    text->setWidthFactor((size.averageWidth + 0.5) / (dpi * height * scale * 0.62));
    text->setRotation(degrees * std::numbers::pi / 180);
    text->setTextString(string.c_str());
    return text;
  }

  // Burns the TEXT (in a block when chain is given) and measures the burnt ink along and across
  // its baseline, from the baseline's start.
  TextBox BurnAndMeasure(const Style& style, const ZcDbText& text, const TransformChain* chain, const TextSize& size) {
    const TrueTypeTextRecord record{&text, nullptr, style.typeface, style.bold, style.italic, 1, 0};
    EXPECT_NE(Burn([&] { return DrawTrueTypeText(record, chain != nullptr, chain, 1); }), 0);
    double point[2] = {text.position().x, text.position().y};
    if (chain != nullptr) TransformChainMapPoint(point, chain);
    UcsToPixel(point);
    const int x = static_cast<int>(point[0]), y = static_cast<int>(point[1]);
    const int escapement = static_cast<int>(text.rotation() * 10 * 57.29577951308232);
    const double t = escapement / 10.0 * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
    // The cell is drawn with its top left corner at the reference point and the baseline an
    // ascent below it; the runs land where the truncated corner of the square puts them.
    const double e = (size.cell - size.descent) * s + (c < 0 ? 1 : -1);
    const double startX = x - std::trunc(e) + size.ascent * s;
    const double startY = y - std::trunc(size.cell * c) + std::trunc(size.descent * c) + size.ascent * c;
    TextBox box;
    const BitPicture burnt = Burnt();
    for (int r = 0; r < kHeight; ++r)
      for (int col = 0; col < kWidth; ++col)
        if (burnt.at(col, r)) {
          const double dx = col + 0.5 - startX, dy = r + 0.5 - startY;
          box.Add(dx * c - dy * s, dx * s + dy * c);
        }
    return box;
  }

  // Burns `written` as a TEXT at `at` turned by `degrees` into a fresh image and compares its ink
  // with Pillow's of `drawn`.
  ::testing::AssertionResult BurnsLikePillow(const Style& style, const TextSize& size, GridPoint at, double degrees,
                                             const std::wstring& written, const std::wstring& drawn) {
    Reactivate();
    CurrentImageRecord->scaleByFactor = 1;
    const PillowText pillow = RenderWithPillow(style.file, size.pixelsPerEm, drawn);
    if (pillow.ink.empty()) return ::testing::AssertionFailure() << "Pillow drew nothing from " << style.file;
    const std::unique_ptr<ZcDbText> text = Text(at, size, 1, degrees, written);
    return WithinAPixel(BurnAndMeasure(style, *text, nullptr, size), Measure(pillow, size.stretch));
  }

  static TextBox Measure(const PillowText& pillow, double stretch) {
    TextBox box;
    for (const InkPoint& p : pillow.ink) box.Add(p.x * stretch, p.y);
    return box;
  }
};

std::string Name(const std::wstring& text) { return WideToUtf8(text); }

TEST_F(TrueTypeOracleTest, TurnedTextAgreesWithPillowWithinAPixel) {
  struct Case {
    double degrees;
    GridPoint at;
  };
  const Case cases[] = {{0, {70, 100}}, {30, {70, 110}}, {90, {150, 112}}};
  for (const auto& [typeface, bold] : {std::pair{L"DejaVu Sans", false}, std::pair{L"Liberation Sans", false},
                                       std::pair{L"Liberation Serif", false}, std::pair{L"DejaVu Serif", true}}) {
    const Style style = ResolveStyle(typeface, bold, false);
    ASSERT_FALSE(style.file.empty()) << Name(typeface);
    const TextSize size = ChooseSize(style.metrics, 23);
    for (const Case& c : cases) {
      SCOPED_TRACE(Name(typeface) + " at " + std::to_string(c.degrees) + " degrees, cell " +
                   std::to_string(size.cell));
      EXPECT_TRUE(BurnsLikePillow(style, size, c.at, c.degrees, L"HxkH", L"HxkH"));
    }
  }
}

TEST_F(TrueTypeOracleTest, TextInAScaledBlockAgreesWithPillowAtTheScaledSize) {
  const Style style = ResolveStyle(L"DejaVu Sans", false, false);
  ASSERT_FALSE(style.file.empty());
  const TextSize size = ChooseSize(style.metrics, 40);
  const PillowText pillow = RenderWithPillow(style.file, size.pixelsPerEm, L"HxH");
  // Scaled by 2 and moved: the text at (15, 130) of the block lands at (70, 100) of the image.
  const TransformChain scaled{2, 2, 0, 40, 0, 0, 0, nullptr};
  const std::unique_ptr<ZcDbText> text = Text({15, 130}, size, 2, 0, L"HxH");
  double point[2] = {text->position().x, text->position().y};
  TransformChainMapPoint(point, &scaled);
  ASSERT_EQ(World({70, 100}).x, point[0]);
  ASSERT_EQ(World({70, 100}).y, point[1]);
  EXPECT_TRUE(WithinAPixel(BurnAndMeasure(style, *text, &scaled, size), Measure(pillow, size.stretch)));
}

TEST_F(TrueTypeOracleTest, ControlCodesBurnTheCharactersTheyStandFor) {
  const Style style = ResolveStyle(L"Liberation Sans", false, false);
  ASSERT_FALSE(style.file.empty());
  const TextSize size = ChooseSize(style.metrics, 23);
  struct Case {
    const wchar_t *written, *drawn;
  };
  for (const Case c : {Case{L"%%c10", L"\u00D810"}, Case{L"100%%%", L"100%"}, Case{L"%%d5%%p", L"\u00B05\u00B1"}}) {
    SCOPED_TRACE(Name(c.written));
    EXPECT_TRUE(BurnsLikePillow(style, size, {70, 100}, 0, c.written, c.drawn));
  }
}

TEST_F(TrueTypeOracleTest, UnderlineCodeUnderlinesTheWholeText) {
  const Style style = ResolveStyle(L"DejaVu Sans", false, false);
  ASSERT_FALSE(style.file.empty());
  const TextSize size = ChooseSize(style.metrics, 23);
  const PillowText pillow = RenderWithPillow(style.file, size.pixelsPerEm, L"ABC");
  const std::unique_ptr<ZcDbText> text = Text({70, 100}, size, 1, 0, L"%%uABC");
  const TextBox burnt = BurnAndMeasure(style, *text, nullptr, size), letters = Measure(pillow, size.stretch);
  // The letters stand on the baseline: what lies below it is the underline, across the advance.
  EXPECT_NEAR(burnt.top, letters.top, 1);
  EXPECT_NEAR(burnt.left, std::min(letters.left, 0.5), 1);
  EXPECT_NEAR(burnt.right, pillow.advance * size.stretch, 1);
  EXPECT_GT(burnt.bottom, 0.5);
  EXPECT_LT(burnt.bottom, size.descent);
  const BitPicture picture = Burnt();
  const int x = 71, y = 100;  // the start of the baseline
  for (double along = 1; along < pillow.advance * size.stretch - 1; ++along) {
    bool under = false;
    for (int r = y; r < y + size.descent; ++r) under = under || picture.at(x + static_cast<int>(along), r);
    EXPECT_TRUE(under) << "no underline below column " << x + along;
  }
}

TEST_F(TrueTypeOracleTest, ItalicOverhangPastTheAdvanceIsBurnt) {
  const Style style = ResolveStyle(L"Liberation Sans", false, true);
  ASSERT_FALSE(style.file.empty());
  ASSERT_NE(style.file.find("Italic"), std::string::npos) << style.file;
  const TextSize size = ChooseSize(style.metrics, 30);
  const PillowText pillow = RenderWithPillow(style.file, size.pixelsPerEm, L"Hf");
  const TextBox oracle = Measure(pillow, size.stretch);
  // The slanted f reaches past the pen's advance, which is all that the text's extent measures.
  ASSERT_GT(oracle.right, pillow.advance * size.stretch + 1);
  const std::unique_ptr<ZcDbText> text = Text({70, 100}, size, 1, 0, L"Hf");
  EXPECT_TRUE(WithinAPixel(BurnAndMeasure(style, *text, nullptr, size), oracle));
}

}  // namespace

}  // namespace gdi_truetype_oracle_test
