// Every glyph of the generated fonts draws exactly the strokes the generator derived from the same
// operations, horizontally and vertically, and leaves the pen and the scale where it said.
#include "tests/shx/shx_fixture.h"

namespace shx_shx_glyphs_test {

namespace {

class ShxGlyphsTest : public ShxTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShxGlyphsTest, EveryGlyphDrawsTheGeneratedStrokes) {
  const std::string name = GetParam();
  ShxFont* font = Open(name);
  ASSERT_NE(font, nullptr) << transcript.take();
  const nlohmann::json expectations = Expectations(name);
  ASSERT_FALSE(expectations["glyphs"].empty());
  for (const auto& [codeText, glyph] : expectations["glyphs"].items()) {
    const std::int32_t code = std::stoi(codeText);
    for (const int vertical : {0, 1}) {
      const nlohmann::json& want = glyph[vertical ? "vertical" : "horizontal"];
      const std::string what = name + " glyph " + codeText + (vertical ? " vertical" : " horizontal");
      const ShxShape shape = GetShxShape(font, code, nullptr);
      ASSERT_NE(shape.bytes, nullptr) << what;
      RecordedStrokes().clear();
      ShxPen pen;
      double scale = 0;
      EXPECT_EQ(Draw(font, shape, vertical, &pen, &scale), want["answer"].get<int>()) << what;
      ExpectStrokes(want["strokes"], RecordedStrokes(), what);
      if (want["answer"].get<int>() == 0) {
        EXPECT_NEAR(pen.currentX, want["pen"][0].get<double>(), 1e-9) << what;
        EXPECT_NEAR(pen.currentY, want["pen"][1].get<double>(), 1e-9) << what;
        EXPECT_NEAR(scale, want["scale"].get<double>(), 1e-12) << what;
      }
      // The same glyph found by its name.
      const ShxShape byName = GetShxShape(font, 0, glyph["name"].get<std::string>().c_str());
      EXPECT_EQ(byName.length, shape.length) << what;
      ReleaseShapeBuffer(font);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, ShxGlyphsTest,
                         ::testing::Values("shapes10", "shapes11", "version20", "simplex", "outline", "shapes",
                                           "bigfont", "unifont", "no_shape0", "bigfont_32753", "broken"));

}  // namespace

}  // namespace shx_shx_glyphs_test
