// Shape input on the command line of the host stand-in: polygons and fences with their temporary
// outline, arcs and circles through points, windows, and the dragged jigs.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "frame/input_status.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/runtime/doc_manager.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_shape_input_test {

namespace {

std::string Narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

class ShapeInput : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    zcdbHostApplicationServices()->setWorkingDatabase(&db_);
    document_ = zcDocManagerPtr()->createDocument(L"Shapes.dwg", &db_);
    polygon_.vertices = vertices_;
  }
  void TearDown() override {
    zcDocManagerPtr()->destroyDocument(document_);
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  int Polygon(std::vector<std::wstring> answers) {
    jovhost::ScopedAnswers scripted(std::move(answers));
    return InputPolygon(nullptr, nullptr, L"First: ", L"Next: ", polygon_);
  }
  int Fence(std::vector<std::wstring> answers) {
    jovhost::ScopedAnswers scripted(std::move(answers));
    return InputFence(nullptr, nullptr, L"First: ", L"Next: ", polygon_);
  }
  // Entities in the drawing (erased ones are not counted).
  int EntityCount() {
    int count = 0;
    zds_name entity{}, next{};
    for (int status = zcdbEntNext(nullptr, next); status == RTNORM;
         status = zcdbEntNext(entity, next)) {
      entity[0] = next[0];
      entity[1] = next[1];
      ++count;
    }
    return count;
  }
  bool Shown(int prompt) {
    return transcript_.take().find(Narrow(PromptText(prompt))) != std::string::npos;
  }

  ZcDbDatabase db_{true};
  ZcApDocument* document_ = nullptr;
  geoPoint vertices_[kShapeVertexLimit + 1];
  geoPolyline polygon_{};
  TranscriptCapture transcript_;
};

TEST_F(ShapeInput, SquareClosesWithACopyOfItsFirstVertex) {
  ASSERT_EQ(Polygon({L"0,0", L"10,0", L"10,10", L"0,10", L""}), 1);
  EXPECT_EQ(polygon_.count, 5);
  EXPECT_EQ(polygon_.flags, 1);
  EXPECT_EQ(vertices_[2].x, 10);
  EXPECT_EQ(vertices_[4].x, vertices_[0].x);
  EXPECT_EQ(vertices_[4].y, vertices_[0].y);
  EXPECT_EQ(EntityCount(), 0) << "the outline is erased";
  EXPECT_EQ(BoundaryLineCount(), 0);
}

TEST_F(ShapeInput, BowTieEdgeIsRefusedAndATriangleCloses) {
  ASSERT_EQ(Polygon({L"0,0", L"10,10", L"10,0", L"0,10", L""}), 1);
  EXPECT_TRUE(Shown(53));
  EXPECT_EQ(polygon_.count, 4);
  EXPECT_EQ(vertices_[2].x, 10);
  EXPECT_EQ(vertices_[2].y, 0);
  EXPECT_EQ(vertices_[3].x, 0);
  EXPECT_EQ(vertices_[3].y, 0);
}

TEST_F(ShapeInput, OutlineEndings) {
  EXPECT_EQ(Polygon({L"0,0", L"5,5", L""}), 0) << "two vertices make no polygon";
  EXPECT_EQ(EntityCount(), 0);

  ASSERT_EQ(Fence({L"3,3", L""}), 1);
  EXPECT_EQ(polygon_.count, 1);
  EXPECT_EQ(polygon_.flags, 0);

  // Undo after the first vertex asks the first one again.
  ASSERT_EQ(Polygon({L"0,0", PromptText(535), L"1,1", L"5,1", L"5,5", L""}), 1);
  EXPECT_EQ(polygon_.count, 4);
  EXPECT_EQ(vertices_[0].x, 1);

  // Escape at a next vertex leaves nothing behind.
  EXPECT_EQ(Polygon({L"0,0", L"10,0", L"^C"}), 0);
  EXPECT_EQ(InputStatus, kInputCancelled);
  EXPECT_EQ(EntityCount(), 0);
  EXPECT_EQ(BoundaryLineCount(), 0);

  transcript_.take();
  ASSERT_EQ(Fence({L"5,5", L"5.00005,5.00005", L"9,9", L""}), 1);
  EXPECT_TRUE(Shown(51));
  EXPECT_EQ(polygon_.count, 2);
}

TEST_F(ShapeInput, TooManyVerticesEndTheInput) {
  std::vector<std::wstring> answers;
  for (int i = 0; i < kShapeVertexLimit; ++i) answers.push_back(std::to_wstring(i) + L",0");
  answers.push_back(L"");
  EXPECT_EQ(Fence(answers), 0);
  EXPECT_TRUE(Shown(52));
  EXPECT_EQ(EntityCount(), 0);
}

TEST_F(ShapeInput, ArcsAndCirclesThroughThreePoints) {
  for (const auto& points : {std::vector<std::wstring>{L"1,0", L"0,1", L"-1,0"},
                             std::vector<std::wstring>{L"-1,0", L"0,1", L"1,0"}}) {
    jovhost::ScopedAnswers answers(points);
    geoArc arc{};
    ASSERT_EQ(InputArcBy3Points(nullptr, nullptr, L"1: ", L"2: ", L"3: ", nullptr, arc, nullptr),
              1);
    EXPECT_NEAR(arc.cx, 0, 1e-12);
    EXPECT_NEAR(arc.cy, 0, 1e-12);
    EXPECT_NEAR(arc.radius, 1, 1e-12);
    EXPECT_NEAR(arc.startAngle, 0, 1e-12);
    EXPECT_NEAR(arc.endAngle, std::numbers::pi, 1e-12);
  }
  jovhost::ScopedAnswers collinear({L"0,0", L"1,1", L"2,2"});
  geoCircle circle{};
  EXPECT_EQ(InputCircleBy3Points(nullptr, nullptr, L"1: ", L"2: ", L"3: ", circle), 0);
  EXPECT_TRUE(Shown(8));
  geoPoint centre{};
  double radius = 0;
  CircleThrough2Points({1, 6}, {-5, -2}, centre, radius);
  EXPECT_EQ(centre.x, -2);
  EXPECT_EQ(centre.y, 2);
  EXPECT_EQ(radius, 5);
}

TEST_F(ShapeInput, WindowIsOrdered) {
  jovhost::ScopedAnswers answers({L"5,1", L"2,7"});
  geoBox window{};
  ASSERT_EQ(InputWindow(nullptr, nullptr, L"1: ", L"2: ", nullptr, window), 1);
  EXPECT_EQ(window.xmin, 2);
  EXPECT_EQ(window.ymin, 1);
  EXPECT_EQ(window.xmax, 5);
  EXPECT_EQ(window.ymax, 7);
}

TEST_F(ShapeInput, DraggedShapes) {
  {
    // The dragged side stays perpendicular to the base line through its second point.
    jovhost::ScopedAnswers answers({L"0,0", L"3,4", L"-1,10"});
    geoPoint corners[4];
    ASSERT_EQ(InputRotatedRectangle(L"1: ", L"2: ", L"Width: ", corners), 1);
    EXPECT_NEAR(corners[2].x, -2.44, 1e-12);
    EXPECT_NEAR(corners[2].y, 8.08, 1e-12);
    EXPECT_NEAR(corners[3].x, -5.44, 1e-12);
    EXPECT_NEAR(corners[3].y, 4.08, 1e-12);
  }
  {
    jovhost::ScopedAnswers answers({L"0,0", L"10,0"});
    geoCircle circle{};
    ASSERT_EQ(InputCircleFromCenter(nullptr, nullptr, L"Point: ", L"Other end: ", circle), 1);
    EXPECT_EQ(circle.cx, 5);
    EXPECT_EQ(circle.cy, 0);
    EXPECT_EQ(circle.radius, 5);
  }
  {
    jovhost::ScopedAnswers answers({L"2,3", L"4"});
    geoCircle circle{};
    ASSERT_EQ(InputCircle(L"Centre: ", L"Radius: ", circle), 1);
    EXPECT_EQ(circle.cx, 2);
    EXPECT_EQ(circle.radius, 4);
  }
  {
    // Cursor positions seen before the pick do not change the result.
    jovhost::QueueAnswer("drag", L"5,5");
    jovhost::ScopedAnswers answers({L"1,0", L"0,1", L"-1,0"});
    geoArc arc{};
    ASSERT_EQ(InputArc(L"1: ", L"2: ", L"3: ", arc), 1);
    EXPECT_NEAR(arc.radius, 1, 1e-12);
    EXPECT_NEAR(arc.startAngle, 0, 1e-12);
    EXPECT_NEAR(arc.endAngle, std::numbers::pi, 1e-12);
  }
  {
    // A pick in line with the first two points changes nothing: the arc of the last cursor
    // position stays.
    jovhost::QueueAnswer("drag", L"0,-1");
    jovhost::ScopedAnswers answers({L"1,0", L"0,1", L"2,-1"});
    geoArc arc{};
    ASSERT_EQ(InputArc(L"1: ", L"2: ", L"3: ", arc), 1);
    EXPECT_NEAR(arc.cx, 0, 1e-12);
    EXPECT_NEAR(arc.cy, 0, 1e-12);
    EXPECT_NEAR(arc.radius, 1, 1e-12);
  }
  {
    jovhost::ScopedAnswers answers({L"0,0", L"10,0", L"^C"});
    geoPoint corners[4] = {};
    EXPECT_EQ(InputRotatedRectangle(L"1: ", L"2: ", L"Width: ", corners), 0);
  }
}

}  // namespace

}  // namespace frame_shape_input_test
