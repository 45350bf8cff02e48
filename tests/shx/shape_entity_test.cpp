// SHAPE entities burnt into the editing fixture (one drawing unit per pixel) from the generated
// shape file named by a text style, judged against the ideal figure on the pixel grid.
#include <memory>
#include <numbers>

#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/file_search.h"
#include "rasterize/entity_geometry.h"
#include "rasterize/shx_font.h"
#include "tests/rasterize/burn_fixture.h"

namespace shx_shape_entity_test {

namespace {

constexpr double kPi = std::numbers::pi;

struct ListRelease {
  void operator()(resbuf* list) const { zcutRelRb(list); }
};
using List = std::unique_ptr<resbuf, ListRelease>;

class ShapeEntityTest : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    CurrentImageRecord->resolution = 1;
    CurrentImageRecord->unitsPerInch = 1;
    const double rect[4] = {0, 0, kWidth, kHeight};
    std::copy(rect, rect + 4, CurrentImageRecord->imageRect);
    CurrentImageRecord->switch51 = 0;
    jovhost::AddSupportFolder(std::string(JOV_TEST_DATA_DIR) + "/shx");
    for (int slot = 0; slot < 6; ++slot) FreeShxFont(CachedShxFont(slot));
  }

  // A text style naming a file; a shape file when `shapes` is set.
  static void AddStyle(const wchar_t* name, const wchar_t* file, bool shapes) {
    ZcDbTextStyleTable* table = nullptr;
    ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getTextStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
    auto* record = new ZcDbTextStyleTableRecord();
    record->setName(name);
    record->setFileName(file);
    record->setIsShapeFile(shapes);
    ASSERT_EQ(table->add(record), Zcad::eOk);
    record->close();
    table->close();
  }

  int DrawShape(const wchar_t* name, GridPoint at, double size, double width, double rotation, int w) {
    const double insertion[3] = {at.x, kHeight - at.y, 0};
    const List list(zcutBuildList(RTDXF0, L"SHAPE", 2, name, 10, insertion, 40, size, 41, width, 50, rotation,
                                  51, 0.0, 0));
    EntityDrawInput input;
    input.definition = list.get();
    input.penWidth = w;
    return Burn([&] { return DrawShapeEntity(input); });
  }
};

TEST_F(ShapeEntityTest, ShapesAreDrawnFromTheFirstShapeFileOfTheStyles) {
  AddStyle(L"LETTERS", L"shapes10", false);
  AddStyle(L"SYMBOLS", L"shapes", true);
  // BOX: four vectors of 4 units round a square, at size 10 a square of 40 pixels.
  ASSERT_EQ(DrawShape(L"BOX", {50, 120}, 10, 1, 0, 3), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}
                         .Segment({50, 120}, {90, 120})
                         .Segment({90, 120}, {90, 80})
                         .Segment({90, 80}, {50, 80})
                         .Segment({50, 80}, {50, 120}),
                     3));
}

TEST_F(ShapeEntityTest, SizeWidthAndRotationPlaceTheStrokes) {
  AddStyle(L"SYMBOLS", L"shapes.shx", true);
  // Widened twice and turned a quarter: the square's sides run 80 up and 40 to the left.
  ASSERT_EQ(DrawShape(L"BOX", {150, 100}, 10, 2, kPi / 2, 3), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}
                         .Segment({150, 100}, {150, 20})
                         .Segment({150, 20}, {110, 20})
                         .Segment({110, 20}, {110, 100})
                         .Segment({110, 100}, {150, 100}),
                     3));
}

TEST_F(ShapeEntityTest, ArcsOfShapesKeepTheirCircles) {
  AddStyle(L"SYMBOLS", L"shapes.shx", true);
  // TRACK: 2 units, a gap of 1, a circle of radius 1 ahead of the pen, 1 more unit up, 2 units
  // down; at size 8 the circle's centre lies 32 pixels along.
  ASSERT_EQ(DrawShape(L"TRACK", {40, 60}, 8, 1, 0, 2), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}
                         .Segment({40, 60}, {56, 60})
                         .Sampled([](double t) { return GridPoint{72 + 8 * std::cos(t), 60 + 8 * std::sin(t)}; },
                                  0, 2 * kPi)
                         .Segment({72, 60}, {88, 60}),
                     2));
}

TEST_F(ShapeEntityTest, UnknownShapesAndDrawingsWithoutShapeFilesDrawNothing) {
  ASSERT_EQ(DrawShape(L"BOX", {50, 120}, 10, 1, 0, 3), 0);
  EXPECT_EQ(BurntCount(), 0);
  AddStyle(L"SYMBOLS", L"shapes", true);
  ASSERT_EQ(DrawShape(L"NOSUCHSHAPE", {50, 120}, 10, 1, 0, 3), 0);
  EXPECT_EQ(BurntCount(), 0);
}

}  // namespace

}  // namespace shx_shape_entity_test
