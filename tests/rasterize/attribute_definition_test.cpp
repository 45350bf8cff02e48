// Attribute definitions met by the entity walk, in the text fixture drawing written by ezdxf
// (tests/data/dxf_fixtures/make_text_fixtures.py): a multi-line definition is burnt from a
// temporary MTEXT placed where ezdxf places the definition's text through its block reference,
// and the temporary entity leaves the drawing again; single-line definitions go back to the walk;
// a multi-line attribute of a reference burns all its lines the same way.
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/dcl_dialogs.h"
#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/mtext.h"
#include "platform/host/editor/file_search.h"
#include "rasterize/attribute_definitions.h"
#include "rasterize/entity_walk.h"
#include "rasterize/rasterize_entities.h"
#include "rasterize/shx_text.h"
#include "rasterize/walk_state.h"
#include "tests/rasterize/shx_burn_fixture.h"
#include "tests/shx/shx_fixture.h"

namespace rasterize_attribute_definition_test {

namespace {

constexpr double kLineSpacing = 5.0 / 3.0;

std::string FixturePath(const std::string& name) { return std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/" + name; }

nlohmann::json SimplexGlyph(int code) {
  static const nlohmann::json glyphs = nlohmann::json::parse(std::ifstream(ShxDataDir() + "/simplex.json"))["glyphs"];
  return glyphs[std::to_string(code)];
}

// The segments of a string of straight-stroked simplex glyphs (9 units above the baseline)
// drawn from the baseline's start, the height and the rotation.
std::vector<RecordedStroke> StringStrokes(const std::string& text, double x, double y, double height, double rotation) {
  const double scale = height / 9, c = std::cos(rotation), s = std::sin(rotation);
  auto map = [&](double u, double v, double& outX, double& outY) {
    outX = x + u * c - v * s;
    outY = y + u * s + v * c;
  };
  std::vector<RecordedStroke> strokes;
  double penX = 0, penY = 0;
  for (const char ch : text) {
    const nlohmann::json horizontal = SimplexGlyph(ch)["horizontal"];
    for (const auto& stroke : horizontal["strokes"]) {
      EXPECT_EQ(stroke[0].get<std::string>(), "segment") << ch;
      RecordedStroke segment{"segment", {0, 0, 0, 0}};
      map(penX + scale * stroke[1].get<double>(), penY + scale * stroke[2].get<double>(), segment.values[0], segment.values[1]);
      map(penX + scale * stroke[3].get<double>(), penY + scale * stroke[4].get<double>(), segment.values[2], segment.values[3]);
      strokes.push_back(segment);
    }
    penX += scale * horizontal["pen"][0].get<double>();
    penY += scale * horizontal["pen"][1].get<double>();
  }
  return strokes;
}

// The lines of a top-left attached multi-line text: the first baseline one height below its
// location, each next one 5/3 heights further, turned with the text.
std::vector<RecordedStroke> LinesStrokes(const std::vector<std::string>& lines, double x, double y, double height,
                                         double rotation) {
  std::vector<RecordedStroke> all;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double down = height + double(i) * kLineSpacing * height;
    const std::vector<RecordedStroke> line =
        StringStrokes(lines[i], x + down * std::sin(rotation), y - down * std::cos(rotation), height, rotation);
    all.insert(all.end(), line.begin(), line.end());
  }
  return all;
}

class AttributeDefinitionTest : public ShxBurnTest {
 protected:
  void SetUp() override {
    ShxBurnTest::SetUp();
    if (IsSkipped()) return;
    RasterizeSettings.saveVectors = 0;
    std::string error;
    drawing = OpenDrawingFile(FixturePath("text_entities.dxf"), error);
    ASSERT_TRUE(drawing) << error;
    previous = zcdbHostApplicationServices()->workingDatabase();
    zcdbHostApplicationServices()->setWorkingDatabase(drawing.get());
    transcript.take();
  }
  void TearDown() override {
    if (drawing) zcdbHostApplicationServices()->setWorkingDatabase(previous);
    ShxBurnTest::TearDown();
  }

  // The first entity of the kind in model space whose group `code` (2: block or tag) is the name.
  std::vector<std::int64_t> Find(const wchar_t* kind, const wchar_t* name, int code = 2) {
    zds_name current = {0, 0}, next = {0, 0};
    for (int s = zcdbEntNext(nullptr, next); s == RTNORM; s = zcdbEntNext(current, next)) {
      current[0] = next[0];
      current[1] = next[1];
      resbuf* list = zcdbEntGet(current);
      std::wstring type, group2;
      for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == RTDXF0 && rb->resval.rstring) type = rb->resval.rstring;
        if (rb->restype == code && rb->resval.rstring && group2.empty()) group2 = rb->resval.rstring;
      }
      zcutRelRb(list);
      if (type == kind && group2 == name) return {current[0], current[1]};
    }
    ADD_FAILURE() << "no such entity";
    return {0, 0};
  }

  int Walk(const std::vector<std::int64_t>& name) {
    const zds_name entity = {name[0], name[1]};
    return Burn([&] { return DrawEntityToRaster(entity, nullptr, 1, 0, L"", 1); });
  }

  // Every point of the figure has a black pixel within one pixel (burnt, or black in the fixture
  // already), and every burnt pixel lies within the pen's reach of the figure.
  ::testing::AssertionResult CoversWithOriginal(const StrokeFigure& figure) const {
    const BitPicture now = EnginePixels(), burnt = Burnt();
    int stray = 0, missed = 0;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (burnt.at(c, r) && figure.Distance(GridPoint{c + 0.5, r + 0.5}) > 0.5 * std::sqrt(2.0) + 1) ++stray;
    for (const auto& path : figure.paths) {
      const GridPoint a = path[0], b = path[1];
      const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * 2) + 1;
      for (int k = 0; k <= steps; ++k)
        if (!BlackNear(now, GridPoint{a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps})) ++missed;
    }
    if (stray == 0 && missed == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << stray << " pixels beyond the pen, " << missed << " figure points without a pixel";
  }

  // Entities of the drawing that are not erased.
  int LiveEntities() const {
    int count = 0;
    for (const ZcDbObjectId& id : drawing->allObjectIds())
      if (!id.isErased() && dynamic_cast<ZcDbEntity*>(id.stub()->object.get())) ++count;
    return count;
  }

  std::unique_ptr<ZcDbDatabase> drawing;
  ZcDbDatabase* previous = nullptr;
};

TEST_F(AttributeDefinitionTest, AMultiLineDefinitionInAScaledTurnedBlockBurnsWhereItsReferencePutsIt) {
  const nlohmann::json placed =
      nlohmann::json::parse(std::ifstream(FixturePath("text_placements.json")))["NOTE"];
  const double x = placed["insert"][0], y = placed["insert"][1], height = placed["height"],
               rotation = placed["rotation"];
  const std::vector<RecordedStroke> want = LinesStrokes({"A1", "47"}, x, y, height, rotation);
  const int entities = LiveEntities();
  SetShxStrokeDrawers(&RecordingDrawers());
  ASSERT_EQ(Walk(Find(L"INSERT", L"NOTE")), 0) << transcript.take();
  ExpectStrokesNear(want, "recorded");
  EXPECT_EQ(LiveEntities(), entities);  // the temporary MTEXT and its lines are gone again

  // Burnt for real, the pixels lie on those strokes (one drawing unit per pixel).
  SetShxStrokeDrawers(nullptr);
  ASSERT_EQ(Walk(Find(L"INSERT", L"NOTE")), 0) << transcript.take();
  StrokeFigure figure;
  for (const RecordedStroke& s : want)
    figure.Segment({s.values[0], kHeight - s.values[1]}, {s.values[2], kHeight - s.values[3]});
  EXPECT_TRUE(Covers(figure, 1));
  EXPECT_EQ(LiveEntities(), entities);
}

TEST_F(AttributeDefinitionTest, AnMTextInAScaledTurnedBlockBurnsWhereItsReferencePutsIt) {
  // The walk draws the exploded lines in the block's units through its chain: recorded there,
  // and burnt where ezdxf places the MTEXT in the drawing.
  SetShxStrokeDrawers(&RecordingDrawers());
  ASSERT_EQ(Walk(Find(L"INSERT", L"PANEL")), 0) << transcript.take();
  ExpectStrokesNear(LinesStrokes({"A1", "47"}, 10, 10, 6, 0), "block units");
  SetShxStrokeDrawers(nullptr);
  const nlohmann::json placed =
      nlohmann::json::parse(std::ifstream(FixturePath("text_placements.json")))["PANEL"];
  const std::vector<RecordedStroke> want =
      LinesStrokes({"A1", "47"}, placed["insert"][0], placed["insert"][1], placed["height"], placed["rotation"]);
  ASSERT_EQ(Walk(Find(L"INSERT", L"PANEL")), 0) << transcript.take();
  StrokeFigure figure;
  for (const RecordedStroke& s : want)
    figure.Segment({s.values[0], kHeight - s.values[1]}, {s.values[2], kHeight - s.values[3]});
  // The fixture image is black in places already: the figure must find black there too.
  EXPECT_TRUE(CoversWithOriginal(figure));
}

TEST_F(AttributeDefinitionTest, InsideAReferenceOnlyVisibleConstantDefinitionsDraw) {
  // The reference's attribute "7" at its own point, then of the block's four definitions only
  // the constant single-line "41" (in block units: the walk's chain places it); the variable and
  // the invisible multi-line definitions draw nothing.
  SetShxStrokeDrawers(&RecordingDrawers());
  ASSERT_EQ(Walk(Find(L"INSERT", L"MIXED")), 0) << transcript.take();
  std::vector<RecordedStroke> want = StringStrokes("7", 200, 110, 9, 0);
  const std::vector<RecordedStroke> fixed = StringStrokes("41", 0, 40, 6, 0);
  want.insert(want.end(), fixed.begin(), fixed.end());
  ExpectStrokesNear(want, "mixed block");
}

TEST_F(AttributeDefinitionTest, AMultiLineAttributeBurnsEveryLineWhereItIsHeld) {
  // The reference's variable definition draws nothing; its multi-line attribute draws both lines
  // at the attribute's own place, and leaves no temporary entity behind.
  const int entities = LiveEntities();
  SetShxStrokeDrawers(&RecordingDrawers());
  ASSERT_EQ(Walk(Find(L"INSERT", L"CARD")), 0) << transcript.take();
  ExpectStrokesNear(LinesStrokes({"47", "10"}, 30, 60, 6, 0), "multi-line attribute");
  EXPECT_EQ(LiveEntities(), entities);
}

TEST_F(AttributeDefinitionTest, AMultiLineAttributeCountsDownNothingOnTheProgressMeter) {
  // The counting pass counts the block's definition and not the attribute; the walk counts down
  // just as much, although the attribute's lines are burnt through a temporary MTEXT.
  const RasterizeWalkState kept = WalkState;
  const std::vector<std::int64_t> card = Find(L"INSERT", L"CARD");
  const zds_name entity = {card[0], card[1]};
  WalkState.total = 0;
  ASSERT_EQ(CountRasterizeEntities(entity), 0);
  EXPECT_EQ(WalkState.total, 1);
  WalkState.remaining = WalkState.total;
  ASSERT_EQ(Walk(card), 0) << transcript.take();
  EXPECT_EQ(WalkState.remaining, 0);
  WalkState = kept;
}

TEST_F(AttributeDefinitionTest, InModelSpaceDefinitionsWithoutTextShowTheirTags) {
  SetShxStrokeDrawers(&RecordingDrawers());
  ASSERT_EQ(Walk(Find(L"ATTDEF", L"A14")), 0) << transcript.take();
  ExpectStrokesNear(LinesStrokes({"A14"}, 5, 180, 9, 0), "multi-line tag");
  RecordedStrokes().clear();
  ASSERT_EQ(Walk(Find(L"ATTDEF", L"A70")), 0) << transcript.take();
  ExpectStrokesNear(StringStrokes("A70", 100, 180, 9, 0), "single-line tag");
}

TEST_F(AttributeDefinitionTest, SingleLineDefinitionsGoBackToTheWalkAndOtherEntitiesAreRefused) {
  SetShxStrokeDrawers(&RecordingDrawers());
  const std::vector<std::int64_t> single = Find(L"ATTDEF", L"A70");
  int drawAsText = -1;
  EXPECT_EQ(RasterizeAttributeDefinition(single.data(), nullptr, 1, drawAsText), 0);
  EXPECT_EQ(drawAsText, 1);
  EXPECT_TRUE(RecordedStrokes().empty());
  const std::vector<std::int64_t> reference = Find(L"INSERT", L"NOTE");
  EXPECT_EQ(RasterizeAttributeDefinition(reference.data(), nullptr, 1, drawAsText), 2);
  EXPECT_EQ(drawAsText, 0);
  EXPECT_NE(transcript.take().find("The entity is not of the kind wanted: INSERT"), std::string::npos);
  // A source that is missing, and a multi-line text whose copy cannot be placed, fail.
  EXPECT_EQ(RasterizeMTextCopy(nullptr, nullptr, nullptr, 1), 2);
}

TEST_F(AttributeDefinitionTest, MultiLineTextsOfTheDrawingBurnLineByLine) {
  SetShxStrokeDrawers(&RecordingDrawers());
  ASSERT_EQ(Walk(Find(L"MTEXT", L"")), kWalkExploded) << transcript.take();
  ExpectStrokesNear(LinesStrokes({"A1", "47"}, 5, 100, 9, 0), "mtext");
}

TEST_F(AttributeDefinitionTest, TextsInTrueTypeStylesOfTheDrawingTakeTheTrueTypePath) {
  // Both the style that names its face in its extended data and the one named only by its
  // TrueType file burn pixels through the text renderer and stroke nothing.
  SetShxStrokeDrawers(&RecordingDrawers());
  for (const wchar_t* style : {L"FACE", L"TTFONLY"}) {
    const int before = BurntCount();
    ASSERT_EQ(Walk(Find(L"TEXT", style, 7)), 0) << transcript.take();
    EXPECT_TRUE(RecordedStrokes().empty());
    EXPECT_GT(BurntCount(), before + 20);
  }
}

}  // namespace

}  // namespace rasterize_attribute_definition_test
