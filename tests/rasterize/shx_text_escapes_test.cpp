// SHX texts with control codes and escapes drawn into recorded strokes, compared with the strokes
// the font generator (tests/shx/generate_shx_fonts.py) records for each glyph: what each sequence
// draws, a bigfont's two-byte codes and its space from a bigfont the generator writes for the
// test, and outline-font characters filled as one outline when burnt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/sysvars.h"
#include "rasterize/entity_walk.h"
#include "rasterize/shx_text.h"
#include "tests/rasterize/shx_burn_fixture.h"
#include "tests/shx/shx_fixture.h"

namespace rasterize_shx_text_escapes_test {

namespace {

// The strokes a text must record: glyphs of the generator's lists, one after the other from the
// insertion point, each scaled by height / its font's height above the baseline (no turn, width
// factor 1).
class ExpectedStrokes {
 public:
  ExpectedStrokes(double x, double y) : x_(x), y_(y) {}

  void Glyph(const nlohmann::json& glyph, double scale) {
    const nlohmann::json& horizontal = glyph.at("horizontal");
    const double ox = x_ + penX_, oy = y_ + penY_;
    for (const nlohmann::json& s : horizontal.at("strokes")) {
      const std::string kind = s[0].get<std::string>();
      auto v = [&](int i) { return s[i].get<double>(); };
      if (kind == "segment")
        strokes_.push_back({kind, ox + scale * v(1), oy + scale * v(2), ox + scale * v(3), oy + scale * v(4)});
      else if (kind == "circle")
        strokes_.push_back({kind, ox + scale * v(1), oy + scale * v(2), scale * v(3)});
      else
        strokes_.push_back({kind, ox + scale * v(1), oy + scale * v(2), scale * v(3), v(4), v(5)});
    }
    penX_ += scale * horizontal.at("pen")[0].get<double>();
    penY_ += scale * horizontal.at("pen")[1].get<double>();
  }
  const nlohmann::json& strokes() const { return strokes_; }

 private:
  double x_, y_, penX_ = 0, penY_ = 0;
  nlohmann::json strokes_ = nlohmann::json::array();
};

class ShxEscapesTest : public ShxTest {
 protected:
  // The glyph of a code in a generated font; a code the font lacks is drawn as its question mark.
  static nlohmann::json GlyphOf(const std::string& font, int code) {
    const nlohmann::json glyphs = Expectations(font).at("glyphs");
    const std::string key = std::to_string(code);
    return glyphs.contains(key) ? glyphs.at(key) : glyphs.at("63");
  }
};

TEST_F(ShxEscapesTest, SequencesDrawTheGlyphsOfTheirCodes) {
  struct Case {
    const char* text;
    const char* font;
    std::vector<int> drawn;  // the font's codes, in order
  };
  const Case cases[] = {
      {"\\U+0041B", "simplex", {'A', 'B'}},   // a code escape outside a unifont
      {"\\U+0041", "unifont", {'A'}},
      {"%%065B", "simplex", {'A', 'B'}},      // three digits end the code
      {"%%65B", "simplex", {'A', 'B'}},       // so does a letter, which is drawn after it
      {"%%12x", "simplex", {12, 'x'}},        // neither in the font: question marks
      {"%%q1", "simplex", {'1'}},             // an unknown sequence draws nothing
      {"100%%%", "unifont", {'1', '0', '0', '%'}},
      {"%%d%%p%%c", "unifont", {176, 177, 8709}},
      {"\\x1", "simplex", {'\\', 'x', '1'}},  // not an escape: the backslash is drawn
      {"\\Ux", "simplex", {'\\', 'u', 'x'}},
      {"4%%", "simplex", {'4'}},              // an unfinished sequence draws nothing more
  };
  for (const Case& c : cases) {
    RecordedStrokes().clear();
    const double height = Expectations(c.font).at("font") == "SIMPLEX" ? 9 : 10;
    ASSERT_EQ(DrawShxString(c.text, "", c.font, Placement(20, 30, 2 * height), 0, nullptr, 1), 0) << c.text;
    ExpectedStrokes want(20, 30);
    for (const int code : c.drawn) want.Glyph(GlyphOf(c.font, code), 2);
    ExpectStrokes(want.strokes(), RecordedStrokes(), c.text);
  }
}

// A bigfont written by the generator into a scratch folder: escape ranges 0x81 to 0x9F and 0xE0
// to 0xFC, 12 units high, holding 0x82A0 and a space of its own width.
class GeneratedBigfontTest : public ShxEscapesTest {
 protected:
  void SetUp() override {
    ShxEscapesTest::SetUp();
    ASSERT_FALSE(folder_.path().empty());
    const std::string generator = std::string(JOV_TEST_DATA_DIR) + "/../shx";
    const std::string script =
        "import sys; sys.path.insert(0, sys.argv[1]); import generate_shx_fonts as g\n"
        "big = g.Font('DBCSTEST', above=12, below=0, width=12)\n"
        "big.glyph(0x82A0, 'KA', [('vec', 12, 0), ('vec', 12, 6), ('up',), ('vec', 6, 12), ('down',), ('vec', 6, 4),"
        " ('end',)])\n"
        "big.glyph(0x20, 'SPACE', [('up',), ('vec', 15, 0), ('end',)])\n"
        "g.write(sys.argv[2], 'dbcs.shx', g.bigfont_file(big, [(0x81, 0x9F), (0xE0, 0xFC)]), big)\n";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + generator + "' '" + folder_.path() + "'";
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the font generator failed";
    jovhost::AddSupportFolder(folder_.path());
  }
  nlohmann::json Generated(int code) const {
    std::ifstream in(folder_.path() + "/dbcs.json");
    return nlohmann::json::parse(in).at("glyphs").at(std::to_string(code));
  }

  // A scratch folder of its own, removed with what the generator wrote.
  struct Folder {
    Folder() {
      char name[] = "/tmp/shx_bigfont_XXXXXX";
      if (mkdtemp(name) != nullptr) path_ = name;
    }
    ~Folder() {
      if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }
    std::string path_;
  } folder_;
};

TEST_F(GeneratedBigfontTest, TwoByteCodesAndTheSpaceComeFromTheBigfont) {
  // 0x82 0xA0 is one character of the bigfont; the space is the bigfont's; a lead byte that ends
  // the text has no second byte and goes to the main font, which draws its question mark.
  ASSERT_EQ(DrawShxString("1\x82\xA0 1\x82", "dbcs", "simplex", Placement(5, 5, 18), 0, nullptr, 1), 0)
      << transcript.take();
  ExpectedStrokes want(5, 5);
  want.Glyph(GlyphOf("simplex", '1'), 2);
  want.Glyph(Generated(0x82A0), 1.5);
  want.Glyph(Generated(0x20), 1.5);
  want.Glyph(GlyphOf("simplex", '1'), 2);
  want.Glyph(GlyphOf("simplex", '?'), 2);
  ExpectStrokes(want.strokes(), RecordedStrokes(), "bigfont");

  // The same character through the bigfont escape.
  RecordedStrokes().clear();
  ASSERT_EQ(DrawShxString("%%092M+182A0", "dbcs", "simplex", Placement(5, 5, 18), 0, nullptr, 1), 0) << transcript.take();
  ExpectedStrokes escaped(5, 5);
  escaped.Glyph(Generated(0x82A0), 1.5);
  ExpectStrokes(escaped.strokes(), RecordedStrokes(), "escape");
}

// Outline-font characters burnt with the host's text fill on: each closed glyph outline is filled
// as a whole, and what lies between two glyphs stays white.
class OutlineFillTest : public ShxBurnTest {
 protected:
  void SetUp() override {
    ShxBurnTest::SetUp();
    if (IsSkipped()) return;
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = 1;
    zcedSetVar(L"TEXTFILL", &value);
  }
};

TEST_F(OutlineFillTest, TurnedOutlineCharactersFillTheirOwnOutlines) {
  // outline's '0' is the box (2, 0)-(8, 10) on a 12-unit advance; 45 units high in a font 9 units
  // above the baseline makes 5 units a font unit; turned by 30 degrees.
  const double turn = std::numbers::pi / 6, c = std::cos(turn), s = std::sin(turn);
  TextPlacement placement = Placement(80, 50, 45);
  placement.rotation = turn;
  ASSERT_EQ(Burn([&] { return DrawShxString("00", "", "outline", placement, 0, nullptr, 1); }), 0);
  // A point of the text's own frame (units of the font) on the grid.
  auto grid = [&](double u, double v) {
    const double x = 80 + 5 * (u * c - v * s), y = 50 + 5 * (u * s + v * c);
    return GridPoint{x, kHeight - y};
  };
  const BitPicture burnt = Burnt();
  auto black = [&](GridPoint p) {
    return burnt.at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
  };
  int inside = 0, between = 0;
  for (double u = 0; u <= 24; u += 0.25)
    for (double v = 0; v <= 10; v += 0.25) {
      // Half a unit (over two pixels) away from every edge, inside a box or between the two.
      const double local = std::fmod(u, 12);
      const bool inBox = local > 2.5 && local < 7.5 && v > 0.5 && v < 9.5;
      const bool gap = (local > 8.5 || local < 1.5) && u > 8.5 && u < 13.5 && v > 0.5 && v < 9.5;
      if (inBox) inside += !black(grid(u, v));
      if (gap) between += black(grid(u, v));
    }
  EXPECT_EQ(inside, 0) << "points inside the boxes left white";
  EXPECT_EQ(between, 0) << "points between the boxes burnt";
}

}  // namespace

}  // namespace rasterize_shx_text_escapes_test
