// TrueType text burnt into the fixture image, judged against FreeType's own glyphs laid out and
// turned by the test: the baseline row, left column, advance and cap height, and every pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <numbers>
#include <string>

#include "frame/pixel_coordinates.h"
#include "platform/gdi/freetype_text_renderer.h"
#include "platform/host/database/entities.h"
#include "rasterize/truetype_text.h"
#include "tests/gdi/freetype_glyphs.h"
#include "tests/rasterize/burn_fixture.h"

namespace gdi_truetype_burn_test {

namespace {

// Ink turned counter-clockwise (as displayed) by `degrees` about the baseline's start (x, y).
std::vector<InkPoint> Turned(const std::vector<InkPoint>& ink, double x, double y, double degrees) {
  const double t = degrees * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
  std::vector<InkPoint> placed;
  for (const InkPoint& p : ink) placed.push_back({x + p.x * c + p.y * s, y - p.x * s + p.y * c});
  return placed;
}

class TrueTypeBurnTest : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    CurrentImageRecord->scaleByFactor = 1;
  }

  // The file the renderer takes for the typeface.
  static std::string FaceFile(const std::wstring& typeface) {
    FreeTypeTextRenderer renderer;
    TextFontRequest request;
    request.typeface = typeface;
    request.cellHeight = 20;
    return renderer.SelectFont(request) ? renderer.FontFile() : std::string();
  }

  // Burnt pixels farther than `reach` from every expected ink centre, and ink centres farther than
  // `reach` from every burnt pixel centre.
  ::testing::AssertionResult Matches(const std::vector<InkPoint>& ink, double reach) const {
    const BitPicture burnt = Burnt();
    std::vector<InkPoint> black;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (burnt.at(c, r)) black.push_back({c + 0.5, r + 0.5});
    auto farFrom = [reach](const InkPoint& p, const std::vector<InkPoint>& set) {
      for (const InkPoint& q : set)
        if (std::hypot(p.x - q.x, p.y - q.y) <= reach) return false;
      return true;
    };
    int stray = 0, missed = 0;
    for (const InkPoint& p : black) stray += farFrom(p, ink);
    for (const InkPoint& p : ink) missed += farFrom(p, black);
    if (!black.empty() && stray == 0 && missed == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << black.size() << " burnt, " << ink.size() << " expected: " << stray
                                         << " stray, " << missed << " missed";
  }

  static std::array<double, 4> Box(const std::vector<InkPoint>& points) {
    std::array<double, 4> box{1e9, 1e9, -1e9, -1e9};
    for (const InkPoint& p : points)
      box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
    return box;
  }
  std::array<double, 4> BurntBox() const {
    const BitPicture burnt = Burnt();
    std::vector<InkPoint> black;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (burnt.at(c, r)) black.push_back({c + 0.5, r + 0.5});
    return Box(black);
  }
};

TEST_F(TrueTypeBurnTest, UnturnedTextMatchesFreeTypesGlyphsOnTheBaseline) {
  for (const wchar_t* typeface : {L"DejaVu Sans", L"Liberation Sans"}) {
    SCOPED_TRACE(std::string(typeface, typeface + std::wcslen(typeface)));
    Reactivate();
    CurrentImageRecord->scaleByFactor = 1;
    FreeTypeGlyphs glyphs(FaceFile(typeface));
    ASSERT_TRUE(glyphs.ok());
    // Height 20 at 1 dpi: a cell of 32 pixels, an average width of 12.
    const double own = glyphs.Metrics().averageWidth * glyphs.PixelsPerEm(32) / glyphs.Metrics().unitsPerEm;
    double advance = 0;
    const std::vector<InkPoint> ink = Turned(glyphs.Ink(L"HxgH", 32, 12 / own, advance), 61, 100, 0);
    EXPECT_NE(Burn([&] {
                return RenderTrueTypeRuns(1, 60, 100, 1, L"HxgH", typeface, 20, 1, false, false, 0, 0, 1, 0, false);
              }),
              0);
    const std::array<double, 4> burnt = BurntBox(), expected = Box(ink);
    EXPECT_NEAR(burnt[0], expected[0], 1) << "left column";
    EXPECT_NEAR(burnt[1], expected[1], 1) << "cap height";
    EXPECT_NEAR(burnt[2], expected[2], 1) << "advance";
    EXPECT_NEAR(burnt[3], expected[3], 1) << "descender";
    // The last H stands on the baseline: its lowest ink is the row above row 100.
    const BitPicture now = Burnt();
    const int lastH = static_cast<int>(std::floor(expected[2]));
    int lowest = -1;
    for (int r = 0; r < kHeight; ++r)
      if (now.at(lastH, r)) lowest = r;
    EXPECT_EQ(lowest, 99);
    EXPECT_TRUE(Matches(ink, 1.5));
  }
}

TEST_F(TrueTypeBurnTest, TurnedTextMatchesFreeTypesGlyphsTurnedAboutTheBaselineStart) {
  struct Case {
    int escapement;
    int x, y;
  };
  FreeTypeGlyphs glyphs(FaceFile(L"Liberation Sans"));
  ASSERT_TRUE(glyphs.ok());
  const double own = glyphs.Metrics().averageWidth * glyphs.PixelsPerEm(32) / glyphs.Metrics().unitsPerEm;
  for (const Case c : {Case{300, 70, 110}, Case{900, 150, 112}, Case{1800, 150, 80}}) {
    SCOPED_TRACE(c.escapement);
    Reactivate();
    CurrentImageRecord->scaleByFactor = 1;
    double advance = 0;
    const std::vector<InkPoint> ink =
        Turned(glyphs.Ink(L"Hxg", 32, 12 / own, advance), c.x + (c.escapement > 900 && c.escapement < 2700 ? -1 : 1),
               c.y, c.escapement / 10.0);
    EXPECT_NE(Burn([&] {
                return RenderTrueTypeRuns(1, c.x, c.y, 1, L"Hxg", L"Liberation Sans", 20, 1, false, false, 0,
                                          c.escapement, 1, 0, false);
              }),
              0);
    // Hinting happens before the turn, rounding after it: a pixel and a half, and the anchor's
    // truncations.
    EXPECT_TRUE(Matches(ink, 2.5));
  }
}

// A TEXT entity through DrawTrueTypeText and its plain equivalent through the runs.
class TrueTypeEntityTest : public TrueTypeBurnTest {
 protected:
  BitPicture BurnEntity(const ZcDbText& text, const TransformChain* chain) {
    const TrueTypeTextRecord record{&text, nullptr, L"DejaVu Sans", false, false, 1, 0};
    EXPECT_NE(Burn([&] { return DrawTrueTypeText(record, chain != nullptr, chain, 1); }), 0);
    return Burnt();
  }
  // The layer's resolution, which sizes the font: text `pixels` high in drawing units.
  static double Units(double pixels) {
    int dpi = 0;
    if (ReadImageLayerStatus(0, dpi) == 0 || dpi < 1) dpi = static_cast<int>(CurrentImageRecord->resolution);
    return pixels / dpi;
  }
  BitPicture BurnPlain(geoPoint at, double height, double widthFactor, int escapement, double shear, bool flipped) {
    int dpi = 0;
    if (ReadImageLayerStatus(0, dpi) == 0 || dpi < 1) dpi = static_cast<int>(CurrentImageRecord->resolution);
    double point[2] = {at.x, at.y};
    UcsToPixel(point);
    EXPECT_NE(Burn([&] {
                return RenderTrueTypeRuns(1, int(point[0]), int(point[1]), dpi, L"Fg%%d", L"DejaVu Sans", height,
                                          widthFactor, false, false, 0, escapement, 1, shear, flipped);
              }),
              0);
    return Burnt();
  }
  static std::unique_ptr<ZcDbText> Text(geoPoint at, double height) {
    auto text = std::make_unique<ZcDbText>();
    text->setPosition(ZcGePoint3d(at.x, at.y, 0));
    text->setHeight(height);
    text->setTextString(L"Fg%%d");
    return text;
  }
};

TEST_F(TrueTypeEntityTest, EntityShapeAndBlockPlacementGoIntoTheGlyphs) {
  // In a block scaled by 2 and moved: twice the height at the moved anchor.
  std::unique_ptr<ZcDbText> text = Text(World({30, 110}), Units(8));
  const TransformChain scaled{2, 2, 0, 40, -10, 0, 0, nullptr};
  const BitPicture inBlock = BurnEntity(*text, &scaled);
  EXPECT_GT(BurntCount(), 50);
  Reactivate();
  EXPECT_EQ(inBlock, BurnPlain(World({100, 70}), Units(16), 1, 0, 0, false));

  // The entity's width factor and obliquing (not the style's).
  Reactivate();
  text = Text(World({60, 100}), Units(16));
  text->setWidthFactor(0.5);
  text->setOblique(std::atan(0.25));
  const BitPicture shaped = BurnEntity(*text, nullptr);
  EXPECT_GT(BurntCount(), 50);
  Reactivate();
  EXPECT_EQ(shaped, BurnPlain(World({60, 100}), Units(16), 0.5, 0, 0.25, false));

  // Backwards text runs to the left of its anchor, mirrored: turned half round and upside down.
  Reactivate();
  text = Text(World({120, 90}), Units(16));
  text->setGenerationFlags(2);
  const BitPicture backwards = BurnEntity(*text, nullptr);
  Reactivate();
  EXPECT_EQ(backwards, BurnPlain(World({120, 90}), Units(16), 1, 1800, 0, true));
  int rightOfAnchor = 0, total = 0;
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c) {
      total += backwards.at(c, r);
      rightOfAnchor += backwards.at(c, r) && c > 122;
    }
  EXPECT_GT(total, 50);
  EXPECT_EQ(rightOfAnchor, 0);
}

TEST_F(TrueTypeEntityTest, TextWithoutFaceOrTooTallFails) {
  std::unique_ptr<ZcDbText> text = Text(World({60, 100}), Units(16));
  const TrueTypeTextRecord noFace{text.get(), nullptr, L"", false, false, 1, 0};
  EXPECT_EQ(Burn([&] { return DrawTrueTypeText(noFace, 0, nullptr, 1); }), 0);
  // Text 1,000 units high asks for a cell far beyond the largest bitmap.
  text->setHeight(1000);
  const TrueTypeTextRecord huge{text.get(), nullptr, L"DejaVu Sans", false, false, 1, 0};
  EXPECT_EQ(Burn([&] { return DrawTrueTypeText(huge, 0, nullptr, 1); }), 0);
  EXPECT_EQ(BurntCount(), 0);
}

}  // namespace

}  // namespace gdi_truetype_burn_test
