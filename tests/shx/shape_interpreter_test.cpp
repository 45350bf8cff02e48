// The shape interpreter on small definitions written out byte by byte: pen moves, the vertical
// skip, arcs of every kind, the text matrix, the position stack and failing strokes.
#include <numbers>

#include "rasterize/segment_collector.h"
#include "tests/shx/shx_fixture.h"

namespace shx_shape_interpreter_test {

namespace {

constexpr double kPi = std::numbers::pi;

class ShapeInterpreterTest : public ShxTest {
 protected:
  // Runs the bytes (no font) and answers the interpreter's answer.
  int Run(std::vector<std::uint8_t> bytes, int vertical = 0, const double* m = nullptr, double rotation = 0) {
    RecordedStrokes().clear();
    return Draw(nullptr, ShxShape{bytes.data(), bytes.size()}, vertical, &pen, &scale, m, rotation);
  }
  void ExpectOnly(const nlohmann::json& strokes) { ExpectStrokes(strokes, RecordedStrokes(), "definition"); }

  ShxPen pen;
  double scale = 1;
};

TEST_F(ShapeInterpreterTest, VectorsDrawWithThePenDownAndPenUpMovesDoNot) {
  EXPECT_EQ(Run({0x40, 0x23, 0}), 0);
  ExpectOnly(nlohmann::json::parse(R"([["segment",0,0,4,0],["segment",4,0,5,2]])"));
  EXPECT_DOUBLE_EQ(pen.currentX, 5);
  EXPECT_DOUBLE_EQ(pen.currentY, 2);

  EXPECT_EQ(Run({2, 8, 10, 0, 1, 0}), 0);
  EXPECT_TRUE(RecordedStrokes().empty());
  EXPECT_DOUBLE_EQ(pen.currentX, 10);
  EXPECT_DOUBLE_EQ(pen.currentY, 0);
}

TEST_F(ShapeInterpreterTest, CodeFourteenRunsTheNextCommandForVerticalTextOnly) {
  const std::vector<std::uint8_t> move = {14, 8, 5, 0xF9, 0x10, 0};
  EXPECT_EQ(Run(move, 0), 0);
  ExpectOnly(nlohmann::json::parse(R"([["segment",0,0,1,0]])"));
  EXPECT_EQ(Run(move, 1), 0);
  ExpectOnly(nlohmann::json::parse(R"([["segment",0,0,5,-7],["segment",5,-7,6,-7]])"));
  // A skipped arc and a skipped list of moves consume their bytes.
  EXPECT_EQ(Run({14, 10, 3, 0x14, 14, 9, 1, 1, 2, 2, 0, 0, 0x20, 0}, 0), 0);
  ExpectOnly(nlohmann::json::parse(R"([["segment",0,0,2,0]])"));
}

TEST_F(ShapeInterpreterTest, OctantArcs) {
  // Count 0 is a whole circle; the pen stays where it was.
  EXPECT_EQ(Run({10, 5, 0x20, 0}), 0);
  ExpectOnly(nlohmann::json::parse(R"([["circle",0,-5,5]])"));
  EXPECT_NEAR(pen.currentX, 0, 1e-12);
  EXPECT_NEAR(pen.currentY, 0, 1e-12);
  // 0xCE: clockwise from octant 3 over two octants, drawn counter-clockwise from 45 to 135 degrees.
  EXPECT_EQ(Run({10, 4, 0xCE, 0}), 0);
  const double r = 4, cx = 4 * std::sqrt(0.5), cy = -4 * std::sqrt(0.5);
  ExpectStrokes(nlohmann::json::array({nlohmann::json::array({"arc", cx, cy, r, kPi / 4, 3 * kPi / 4})}),
                RecordedStrokes(), "clockwise");
  EXPECT_NEAR(pen.currentX, cx + r * std::cos(kPi / 4), 1e-12);
  // The text's rotation turns the arc's angles.
  EXPECT_EQ(Run({10, 5, 0x12, 0}, 0, nullptr, kPi / 2), 0);
  ExpectStrokes(nlohmann::json::array({nlohmann::json::array({"arc", -5 * std::cos(kPi / 4), -5 * std::sin(kPi / 4), 5,
                                                              kPi / 4 + kPi / 2, 3 * kPi / 4 + kPi / 2})}),
                RecordedStrokes(), "rotated");
}

TEST_F(ShapeInterpreterTest, BulgesOfZeroAndOneHundredTwentySeven) {
  EXPECT_EQ(Run({12, 10, 0, 127, 12, 0, 5, 0, 0}), 0);
  ExpectOnly(nlohmann::json::parse(R"([["arc",5,0,5,3.141592653589793,0],["segment",10,0,10,5]])"));
  EXPECT_EQ(Run({12, 10, 0, 0x81, 0}), 0);  // -127: the semicircle on the other side
  ExpectOnly(nlohmann::json::parse(R"([["arc",5,0,5,0,3.141592653589793]])"));
}

TEST_F(ShapeInterpreterTest, WidthFactorTwoWidensVectorsButNotArcRadii) {
  TextPlacement placement;
  placement.widthFactor = 2;
  double m[4];
  TextMatrix(m, placement);
  EXPECT_EQ(Run({0x40, 10, 3, 0x04, 0}, 0, m), 0);
  // The octant arc starts at (4, 0) x M = (8, 0): its centre is (4 - 3, 0) x M, its radius 3.
  ExpectOnly(nlohmann::json::parse(R"([["segment",0,0,8,0],["arc",2,0,3,0,3.141592653589793]])"));
}

TEST_F(ShapeInterpreterTest, TextMatrixWidensSlantsMirrorsThenTurns) {
  struct Case {
    TextPlacement placement;
    double x[2], y[2];  // where (1, 0) and (0, 1) go
  };
  auto placement = [](double width, double oblique, int backward, int upsideDown, double rotation) {
    TextPlacement p;
    p.widthFactor = width;
    p.obliqueAngle = oblique;
    p.backward = backward;
    p.upsideDown = upsideDown;
    p.rotation = rotation;
    return p;
  };
  for (const Case& c :
       {Case{placement(2, 0, 0, 0, 0), {2, 0}, {0, 1}}, Case{placement(1, kPi / 4, 0, 0, 0), {1, 0}, {1, 1}},
        Case{placement(1, 0, 1, 0, 0), {-1, 0}, {0, 1}}, Case{placement(1, 0, 0, 1, 0), {1, 0}, {0, -1}},
        Case{placement(2, 0, 0, 0, kPi / 2), {0, 2}, {-1, 0}}}) {
    double m[4];
    TextMatrix(m, c.placement);
    EXPECT_NEAR(m[0], c.x[0], 1e-12);
    EXPECT_NEAR(m[1], c.x[1], 1e-12);
    EXPECT_NEAR(m[2], c.y[0], 1e-12);
    EXPECT_NEAR(m[3], c.y[1], 1e-12);
  }
}

TEST_F(ShapeInterpreterTest, FivePushesWorkASixthAndAnEmptyPopFail) {
  EXPECT_EQ(Run({5, 5, 5, 5, 5, 0x20, 6, 6, 6, 6, 6, 0x24, 0}), 0);
  ExpectOnly(nlohmann::json::parse(R"([["segment",0,0,2,0],["segment",0,0,0,2]])"));
  EXPECT_EQ(transcript.take(), "");
  EXPECT_EQ(Run({5, 5, 5, 5, 5, 5, 0x20, 0}), 2);
  EXPECT_TRUE(RecordedStrokes().empty());
  EXPECT_EQ(transcript.take(), "\nToo many saved positions in a shape.");
  EXPECT_EQ(Run({0x20, 6, 0x20, 0}), 2);
  EXPECT_EQ(RecordedStrokes().size(), 1u);
  EXPECT_EQ(transcript.take(), "\nNo saved position to restore in a shape.");
}

TEST_F(ShapeInterpreterTest, ScalesChangeInPlaceAndAZeroDivisorFails) {
  EXPECT_EQ(Run({4, 6, 0x10, 3, 3, 0x10, 0}), 0);
  ExpectOnly(nlohmann::json::parse(R"([["segment",0,0,6,0],["segment",6,0,8,0]])"));
  EXPECT_DOUBLE_EQ(scale, 2);
  EXPECT_EQ(Run({0x10, 3, 0, 0x10, 0}), 2);
  EXPECT_EQ(RecordedStrokes().size(), 1u);
}

TEST_F(ShapeInterpreterTest, AFailingStrokeEndsTheShapeAndResetsTheCollector) {
  FailAfter() = 1;
  TextSegmentCollector.mode = 1;
  EXPECT_EQ(Run({0x10, 0x14, 0x18, 0}), 2);
  EXPECT_EQ(RecordedStrokes().size(), 1u);
  EXPECT_EQ(TextSegmentCollector.mode, 0);
  FailAfter() = -1;
  // A definition cut short ends as at its end code; a command cut short too.
  EXPECT_EQ(Run({0x10, 0x14}), 0);
  EXPECT_EQ(RecordedStrokes().size(), 2u);
  EXPECT_EQ(Run({0x10, 11, 1, 2}), 0);
  EXPECT_EQ(RecordedStrokes().size(), 1u);
}

TEST_F(ShapeInterpreterTest, SubshapesNestSixteenDeepAtMost) {
  ShxFont* font = Open("broken");
  ASSERT_NE(font, nullptr);
  RecordedStrokes().clear();
  EXPECT_EQ(Draw(font, GetShxShape(font, 'S', nullptr)), 2);
  EXPECT_EQ(RecordedStrokes().size(), 17u);
  // A subshape without a font ends the shape.
  EXPECT_EQ(Run({0x10, 7, 65, 0x10, 0}), 2);
  EXPECT_EQ(transcript.take(), "\nCannot find font file unnamed .shx.");
}

}  // namespace

}  // namespace shx_shape_interpreter_test
