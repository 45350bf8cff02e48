// The raster drawing commands on the fixture image (one drawing unit per pixel): the strokes they
// burn are compared with the ideal figures, measured independently in the test: every new black
// pixel lies within half the pen and one pixel of the figure, every point of the figure has a
// black pixel within one pixel, and the pen's core is solid.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "commands/change_commands.h"
#include "commands/drawing_commands.h"
#include "commands/offset_command.h"
#include "frame/life_cycle.h"
#include "image/pen_width.h"
#include "platform/host/database/entity.h"
#include "platform/host/editor/script_session.h"
#include "rasterize/raster_selection.h"
#include "tests/commands/edit_fixture.h"

namespace commands_drawing_commands_strokes_test {

namespace {

using jovhost::ScopedAnswers;

struct GridPoint {
  double x, y;  // pixel grid: x to the right, y down from the image's top edge
};

double SegmentDistance(GridPoint p, GridPoint a, GridPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// An ideal figure: its distance function and points along it.
struct Figure {
  std::function<double(GridPoint)> distance;
  std::vector<GridPoint> samples;
};

Figure Segments(const std::vector<std::pair<GridPoint, GridPoint>>& segments) {
  Figure figure;
  figure.distance = [segments](GridPoint p) {
    double best = 1e9;
    for (const auto& [a, b] : segments) best = std::min(best, SegmentDistance(p, a, b));
    return best;
  };
  for (const auto& [a, b] : segments) {
    const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * 4) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      figure.samples.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return figure;
}

// The arc of the grid centred at c from angle a0 to a1, counter-clockwise as the drawing shows it
// (y upwards), so clockwise on the grid.
Figure Arc(GridPoint c, double r, double a0, double a1) {
  while (a1 <= a0) a1 += 2 * std::numbers::pi;
  auto at = [c, r](double a) { return GridPoint{c.x + r * std::cos(a), c.y - r * std::sin(a)}; };
  Figure figure;
  figure.distance = [=](GridPoint p) {
    double a = std::atan2(c.y - p.y, p.x - c.x);
    while (a < a0) a += 2 * std::numbers::pi;
    if (a <= a1) return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r);
    const GridPoint s = at(a0), e = at(a1);
    return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
  };
  const int steps = static_cast<int>(r * (a1 - a0) * 4) + 1;
  for (int i = 0; i <= steps; ++i) figure.samples.push_back(at(a0 + (a1 - a0) * i / steps));
  return figure;
}

class DrawingCommandsTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    if (IsSkipped()) return;
    HostVersion = 0;
    LastPenWidth = 0;
    // One pixel per drawing unit and per inch: a typed width is a width in pixels.
    CurrentImageRecord->resolution = 1;
    CurrentImageRecord->unitsPerInch = 1;
    CurrentImageRecord->hybridMode = 0;
  }

  static std::wstring At(GridPoint p) { return EditCommandTest::At(p.x, p.y); }

  // The strokes (the pixels black now and white before) against the figure drawn with the pen.
  ::testing::AssertionResult Covers(const Figure& figure, double pen) {
    const BitPicture now = EnginePixels();
    int stray = 0, missed = 0, hollow = 0;
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        const double d = figure.distance(GridPoint{c + 0.5, r + 0.5});
        const bool drawn = now.at(c, r) && !original.at(c, r);
        // The engine's pen is square: its corners reach half the width times the root of two.
        if (drawn && d > pen / 2 * std::numbers::sqrt2 + 1) ++stray;
        if (!now.at(c, r) && d <= pen / 2 - 1) ++hollow;
      }
    }
    for (const GridPoint& p : figure.samples) {
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int c = static_cast<int>(std::floor(p.x)) + dx, r = static_cast<int>(std::floor(p.y)) + dy;
          near = c >= 0 && r >= 0 && c < kWidth && r < kHeight && now.at(c, r);
        }
      }
      if (!near) ++missed;
    }
    if (stray == 0 && missed == 0 && hollow == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << stray << " pixels beyond the pen, " << missed
                                         << " figure points without a pixel, " << hollow << " holes in the pen";
  }

  // True when the pixel holding the grid point and its neighbours are all white.
  static bool WhiteAround(const BitPicture& picture, GridPoint p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (picture.at(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy)) return false;
    return true;
  }

  // Four clicks in the white part of the image; the closing side (D to A) is never drawn.
  const GridPoint a{80, 60}, b{170, 65}, c{160, 105}, d{90, 100};
};

TEST_F(DrawingCommandsTest, LineJoinsFourPointsIntoThreeSegments) {
  for (double pen : {1.0, 3.0, 6.0}) {
    SCOPED_TRACE(pen);
    Reactivate();
    CurrentImageRecord->resolution = 1;
    {
      ScopedAnswers answers({std::to_wstring(pen), At(a), At(b), At(c), At(d), L""});
      EXPECT_EQ(CmdJLINE(), 1) << transcript.take();
    }
    EXPECT_TRUE(Covers(Segments({{a, b}, {b, c}, {c, d}}), pen));
    EXPECT_TRUE(WhiteAround(EnginePixels(), GridPoint{(a.x + d.x) / 2, (a.y + d.y) / 2}));
    EXPECT_DOUBLE_EQ(LastPenWidth, pen);
  }
}

TEST_F(DrawingCommandsTest, LineTwoDrawsSeparateSegments) {
  {
    ScopedAnswers answers({L"3", At(a), At(b), At(c), At(d), L""});
    EXPECT_EQ(CmdJLINE2(), 1) << transcript.take();
  }
  EXPECT_TRUE(Covers(Segments({{a, b}, {c, d}}), 3));
  EXPECT_TRUE(WhiteAround(EnginePixels(), GridPoint{(b.x + c.x) / 2, (b.y + c.y) / 2}));
}

// A line inks the rows (or columns) whose pixel centres lie inside its pen's band: an odd pen's
// line through pixel centres, an even pen's along the edges between pixels, thin pens taking the
// pixel holding the point and wide ones rounding.
TEST_F(DrawingCommandsTest, LinesInkTheRowsAroundTheirCentres) {
  for (const int pen : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(pen);
    Reactivate();
    CurrentImageRecord->resolution = 1;
    const double half = pen % 2 == 1 ? 0.5 : 0;
    {
      // Along row 80 and down column 150.
      ScopedAnswers answers({std::to_wstring(pen), At({85 + half, 80 + half}), At({125 + half, 80 + half}),
                             At({150 + half, 65 + half}), At({150 + half, 100 + half}), L""});
      EXPECT_EQ(CmdJLINE2(), 1) << transcript.take();
    }
    const BitPicture now = EnginePixels();
    std::vector<int> rows, columns, expectedRows, expectedColumns;
    for (int i = 0; i < kHeight; ++i) {
      if (now.at(105, i) && !original.at(105, i)) rows.push_back(i);
      if (std::fabs(i + 0.5 - (80 + half)) < pen / 2.0) expectedRows.push_back(i);
    }
    for (int i = 0; i < kWidth; ++i) {
      if (now.at(i, 85) && !original.at(i, 85)) columns.push_back(i);
      if (std::fabs(i + 0.5 - (150 + half)) < pen / 2.0) expectedColumns.push_back(i);
    }
    EXPECT_EQ(rows, expectedRows);
    EXPECT_EQ(columns, expectedColumns);
  }
}

// A figure JCHANGE or JOFFSET draws anew lands on the pixels the drawing command gives the same
// figure with the same pen. Each case burns a stroke, then changes or offsets it (the engine
// redraws with the width it finds: a 2-pixel line is found 3 wide, a 3-pixel arc or circle 4);
// the same figure is drawn with the drawing command on the image as the stroke left it, and the
// two are compared away from the stroke. The found figures are the stroke's: the line from pixel
// (92, 81) to (149, 81), the arc and circle about pixel (130, 70) of radius 30; a found position is
// its pixel's centre.
TEST_F(DrawingCommandsTest, RingsFarLargerThanThePictureFailOrPassItBy) {
  // A circle or arc crossing the picture with a radius far beyond it is refused as too large and
  // fails its command; a ring all around the picture draws nothing and the command succeeds; the
  // picture stays as it was either way.
  const struct Case {
    const char* name;
    int (*command)();
    std::vector<std::wstring> answers;
    int answer;
  } cases[] = {
      {"circle crossing", CmdJCIRCLE, {L"3", At({130, -1e9}), L"1000000070"}, 0},
      {"arc crossing", CmdJARC, {L"3", At({60, 70}), At({130, 70.000001}), At({200, 70})}, 0},
      {"circle around the picture", CmdJCIRCLE, {L"3", At({130, 70}), L"1e12"}, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Reactivate();
    CurrentImageRecord->resolution = 1;
    const BitPicture before = EnginePixels();
    {
      ScopedAnswers answers(test.answers);
      EXPECT_EQ(test.command(), test.answer);
    }
    const std::string said = transcript.take();
    EXPECT_EQ(said.find("The value is too large.") != std::string::npos, test.answer == 0) << said;
    EXPECT_EQ(EnginePixels(), before);
  }
}

TEST_F(DrawingCommandsTest, ChangedAndOffsetFiguresLandWhereTheDrawingCommandsPutThem) {
  using Answers = std::vector<std::wstring>;
  const Answers upperArc = {At({160.5, 70.5}), At({130.5, 40.5}), At({100.5, 70.5})};
  const Answers arcStroke = Join({L"3"}, upperArc);
  const Answers circleStroke = {L"3", At({130.5, 70.5}), At({130.5, 40.5})};
  const struct Case {
    const char* name;
    int (*strokeCommand)();
    Answers stroke;
    int (*command)();
    Answers answers;
    int (*drawingCommand)();
    Answers drawing;
  } cases[] = {
      {"JCLINE keeps the found end, a line of 3",
       CmdJLINE2,
       {L"2", At({90.5, 80.5}), At({150.5, 80.5}), L""},
       CmdJCLINE,
       {At({90.5, 80.5}), At({150.5, 80.5}), At({150.5, 110.5}), L""},
       CmdJLINE2,
       {L"3", At({92.5, 81.5}), At({150.5, 110.5}), L""}},
      {"JCARC keeps the found end, the lower half",
       CmdJARC,
       arcStroke,
       CmdJCARC,
       Join(upperArc, {At({130.5, 100.5}), At({100.5, 70.5}), L""}),
       CmdJARC,
       {L"4", At({160.5, 70.5}), At({130.5, 100.5}), At({100.5, 70.5})}},
      {"JCCIRCLE keeps the found centre",
       CmdJCIRCLE,
       circleStroke,
       CmdJCCIRCLE,
       Join(upperArc, {L"20", L""}),
       CmdJCIRCLE,
       {L"4", At({130.5, 70.5}), At({130.5, 50.5})}},
      {"JOFFSET an arc by a distance",
       CmdJARC,
       arcStroke,
       CmdJOFFSET,
       Join(Join({L"10", L"A"}, upperArc), {At({130.5, 20.5}), L""}),
       CmdJARC,
       {L"4", At({170.5, 70.5}), At({130.5, 30.5}), At({90.5, 70.5})}},
      {"JOFFSET a circle by a distance",
       CmdJCIRCLE,
       circleStroke,
       CmdJOFFSET,
       Join(Join({L"10", L"C"}, upperArc), {At({130.5, 115.5}), L""}),
       CmdJCIRCLE,
       {L"4", At({130.5, 70.5}), At({130.5, 30.5})}},
      {"JOFFSET a circle through a point keeps the found centre",
       CmdJCIRCLE,
       circleStroke,
       CmdJOFFSET,
       Join(Join({L"T", L"C"}, upperArc), {At({130.5, 115.5}), L""}),
       CmdJCIRCLE,
       {L"4", At({130.5, 70.5}), At({130.5, 25.5})}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    LastChangeMode = kSelectLine;
    LastOffsetMode = kSelectLine;
    LastOffsetDistance = -1;
    Reactivate();
    CurrentImageRecord->resolution = 1;
    {
      ScopedAnswers answers(test.stroke);
      EXPECT_EQ(test.strokeCommand(), 1) << transcript.take();
    }
    const BitPicture stroked = EnginePixels();
    {
      ScopedAnswers answers(test.answers);
      EXPECT_EQ(test.command(), 1) << transcript.take();
    }
    const BitPicture changed = EnginePixels();
    Reactivate();
    CurrentImageRecord->resolution = 1;
    {
      ScopedAnswers answers(test.stroke);
      EXPECT_EQ(test.strokeCommand(), 1) << transcript.take();
      ScopedAnswers drawing(test.drawing);
      EXPECT_EQ(test.drawingCommand(), 1) << transcript.take();
    }
    const BitPicture drawn = EnginePixels();
    // Compared where no pixel of the stroke lies within 3 pixels.
    int compared = 0, differing = 0;
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        bool nearStroke = false;
        for (int dy = -3; dy <= 3 && !nearStroke; ++dy)
          for (int dx = -3; dx <= 3 && !nearStroke; ++dx)
            nearStroke = c + dx >= 0 && r + dy >= 0 && c + dx < kWidth && r + dy < kHeight &&
                         stroked.at(c + dx, r + dy) && !original.at(c + dx, r + dy);
        if (nearStroke) continue;
        compared += drawn.at(c, r) && !original.at(c, r);
        differing += drawn.at(c, r) != changed.at(c, r);
      }
    }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(DrawingCommandsTest, EnterOrEscapeAtTheFirstPointDrawsNothing) {
  for (const wchar_t* answer : {L"", L"^C"}) {
    ScopedAnswers answers({L"3", answer});
    EXPECT_EQ(CmdJLINE(), 0) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
}

TEST_F(DrawingCommandsTest, ArcThroughThreePointsAndCircleByItsRadius) {
  // The arc from the right end over the top to the left end of a circle of radius 30 at (130, 85)
  // in the grid: counter-clockwise as the drawing shows it.
  const GridPoint centre{130, 85};
  {
    ScopedAnswers answers({L"3", At({160, 85}), At({130, 55}), At({100, 85})});
    EXPECT_EQ(CmdJARC(), 1) << transcript.take();
  }
  EXPECT_TRUE(Covers(Arc(centre, 30, 0, std::numbers::pi), 3));
  // The lower half stays white.
  EXPECT_TRUE(WhiteAround(EnginePixels(), GridPoint{130, 115}));
  Reactivate();
  CurrentImageRecord->resolution = 1;
  {
    ScopedAnswers answers({L"5", At(centre), At({130 + 25, 85})});
    EXPECT_EQ(CmdJCIRCLE(), 1) << transcript.take();
  }
  EXPECT_TRUE(Covers(Arc(centre, 25, 0, 2 * std::numbers::pi), 5));
}

TEST_F(DrawingCommandsTest, RectanglesFollowTheirSides) {
  {
    ScopedAnswers answers({L"3", At({90, 70}), At({170, 110})});
    EXPECT_EQ(CmdJRECTANGLE(), 1) << transcript.take();
  }
  const GridPoint p{90, 70}, q{170, 70}, s{170, 110}, t{90, 110};
  EXPECT_TRUE(Covers(Segments({{p, q}, {q, s}, {s, t}, {t, p}}), 3));
  Reactivate();
  CurrentImageRecord->resolution = 1;
  // A base line from (100, 70) to (160, 90) and a width of 20 to the side of smaller y on the grid.
  {
    ScopedAnswers answers({L"2", At({100, 90}), At({160, 70}), At({155, 55})});
    EXPECT_EQ(CmdJROTRECTANGLE(), 1) << transcript.take();
  }
  // The rectangle on the base line reaching to the picked point's distance across it.
  const GridPoint p0{100, 90}, p1{160, 70}, picked{155, 55};
  const double length = std::hypot(p1.x - p0.x, p1.y - p0.y);
  const double nx = -(p1.y - p0.y) / length, ny = (p1.x - p0.x) / length;
  const double across = (picked.x - p0.x) * nx + (picked.y - p0.y) * ny;
  const GridPoint p2{p1.x + across * nx, p1.y + across * ny}, p3{p0.x + across * nx, p0.y + across * ny};
  EXPECT_TRUE(Covers(Segments({{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}}), 2));
}

TEST_F(DrawingCommandsTest, FiguresOutsideTheImageDrawNothingAndAnswerDone) {
  {
    ScopedAnswers answers({L"3", At({-50, 40}), At({-20, 90}), L""});
    EXPECT_EQ(CmdJLINE(), 1) << transcript.take();
  }
  {
    ScopedAnswers answers({L"3", At({400, 80}), At({400 + 30, 80})});
    EXPECT_EQ(CmdJCIRCLE(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
}

// The user system turned a quarter turn (a world point (X, Y) is (Y, -X) in it): the same figures
// given in user coordinates land on the same pixels.
TEST_F(DrawingCommandsTest, FiguresInATurnedUserSystemLandWhereTheWorldPutsThem) {
  auto user = [](GridPoint p) {
    const double x = p.x, y = kHeight - p.y;  // the world point of the grid point
    return std::to_wstring(y) + L"," + std::to_wstring(-x);
  };
  const GridPoint arcPoints[3] = {{160, 85}, {130, 55}, {100, 85}};
  auto draw = [&](auto at) {
    {
      ScopedAnswers answers({L"3", at(arcPoints[0]), at(arcPoints[1]), at(arcPoints[2])});
      EXPECT_EQ(CmdJARC(), 1) << transcript.take();
    }
    {
      ScopedAnswers answers({L"2", at(a), at(b), at(c), L""});
      EXPECT_EQ(CmdJLINE(), 1) << transcript.take();
    }
    {
      ScopedAnswers answers({L"2", at(GridPoint{40, 100}), at(GridPoint{40, 110})});
      EXPECT_EQ(CmdJCIRCLE(), 1) << transcript.take();
    }
    return EnginePixels();
  };
  const BitPicture world = draw([](GridPoint p) { return At(p); });
  Reactivate();
  CurrentImageRecord->resolution = 1;
  ASSERT_EQ(database()->setUcsAxes(ZcGeVector3d(0, 1, 0), ZcGeVector3d(-1, 0, 0)), Zcad::eOk);
  const BitPicture turned = draw(user);
  ASSERT_EQ(database()->setUcsAxes(ZcGeVector3d(1, 0, 0), ZcGeVector3d(0, 1, 0)), Zcad::eOk);
  EXPECT_TRUE(SamePixels(turned, world));
}

}  // namespace

}  // namespace commands_drawing_commands_strokes_test
