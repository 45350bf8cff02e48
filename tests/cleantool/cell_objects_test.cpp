#include "raster/cleantool/cell_objects.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "raster/picture/scratch_heap.h"

namespace cleantool_cell_objects_test {

namespace {

// Objects filed by hand into a grid of 10-pixel cells over a 100 x 100 page.
class CellQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scope_.ok());
    lists_.resize(100);
    grid_ = CellGrid{10, 10, 10, 10, 100, lists_.data()};
    array_ = GetObjectList(&context_);
    ASSERT_NE(array_, nullptr);
  }

  scObject* Add(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax,
                std::uint8_t mark = 0) {
    scObject& o = objects_.emplace_back();
    o = scObject{};
    o.xmin = xmin, o.ymin = ymin, o.xmax = xmax, o.ymax = ymax, o.mark = mark;
    CellList& cell = lists_[(ymin / 10) * 10 + xmin / 10];
    o.next = cell.head;
    if (cell.head != nullptr) cell.head->prev = &o;
    o.prev = reinterpret_cast<scObject*>(&cell);
    cell.head = &o;
    return &o;
  }

  std::vector<scObject*> Query(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                               std::int32_t margin, int contained, std::uint32_t mask) {
    EXPECT_EQ(GetCellObjects(&grid_, x1, y1, x2, y2, margin, array_, contained, mask), 1);
    return std::vector<scObject*>(array_->items, array_->items + array_->count);
  }

  RastScratchScope scope_;
  std::vector<CellList> lists_;
  std::deque<scObject> objects_;
  CellGrid grid_{};
  PageContext context_{};
  ObjectArray* array_ = nullptr;
};

using Objects = std::vector<scObject*>;

TEST_F(CellQuery, ContainedAgainstOverlapping) {
  scObject* inside = Add(20, 20, 29, 29);     // touches the box's edges from inside
  scObject* crossing = Add(25, 25, 35, 35);   // crosses the right and lower edges
  scObject* outside = Add(50, 50, 55, 55);
  EXPECT_EQ(Query(20, 20, 29, 29, 0, 1, 255), Objects{inside});
  EXPECT_EQ(Query(20, 20, 29, 29, 0, 0, 255), (Objects{crossing, inside}));
  (void)outside;
}

TEST_F(CellQuery, MarginReachesObjectsFiledToTheLeftAndAbove) {
  scObject* left = Add(5, 22, 24, 26);  // filed in cell column 0, reaches into the box
  EXPECT_EQ(Query(20, 20, 29, 29, 0, 0, 255), Objects{});
  EXPECT_EQ(Query(20, 20, 29, 29, 15, 0, 255), Objects{left});
}

TEST_F(CellQuery, BoxesOutsideThePage) {
  scObject* corner = Add(0, 0, 3, 3);
  scObject* far = Add(95, 95, 99, 99);
  struct Case {
    std::int32_t x1, y1, x2, y2;
    Objects expected;
  };
  const std::vector<Case> cases = {
      {-50, -50, 5, 5, {corner}},       // clipped range, unclipped test
      {-20, -20, -9, 5, {}},            // ends within one cell left of the origin: column 0 visited
      {-20, 0, -9, 5, {}},
      {-20, 0, -10, 5, {}},             // ends further left: nothing visited
      {90, 90, 500, 500, {far}},
  };
  for (const Case& c : cases) EXPECT_EQ(Query(c.x1, c.y1, c.x2, c.y2, 0, 0, 255), c.expected);
  // Visited but not overlapping: a box ending at -1 still walks column 0 and tests the object.
  corner->xmin = -3;
  EXPECT_EQ(Query(-9, 0, -1, 5, 0, 0, 255), Objects{corner});
}

TEST_F(CellQuery, ClassMask) {
  scObject* plain = Add(10, 10, 12, 12, 0);
  scObject* dotted = Add(13, 10, 15, 12, 8);
  scObject* traced = Add(16, 10, 18, 12, 9);
  EXPECT_EQ(Query(0, 0, 99, 99, 0, 0, 0), Objects{plain});
  EXPECT_EQ(Query(0, 0, 99, 99, 0, 0, 8), (Objects{dotted, plain}));
  EXPECT_EQ(Query(0, 0, 99, 99, 0, 0, 255), (Objects{traced, dotted, plain}));
}

TEST_F(CellQuery, GrowthKeepsVisitingOrder) {
  for (int i = 0; i < 2500; ++i) Add(i % 100, (i / 100) * 4, i % 100, (i / 100) * 4);
  const Objects found = Query(0, 0, 99, 99, 0, 0, 255);
  ASSERT_EQ(found.size(), 2500u);
  EXPECT_EQ(array_->capacity, 3000);
  for (std::size_t i = 1; i < found.size(); ++i) {
    const scObject* a = found[i - 1];
    const scObject* b = found[i];
    const auto cellOf = [](const scObject* o) { return (o->ymin / 10) * 10 + o->xmin / 10; };
    EXPECT_LE(cellOf(a), cellOf(b)) << i;
  }
  // A second query on the same array starts again from nothing.
  EXPECT_EQ(Query(0, 0, 0, 0, 0, 0, 255).size(), 1u);
}

TEST_F(CellQuery, PoolReusesReleasedArrays) {
  ObjectArray* second = GetObjectList(&context_);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, array_);
  ReleaseObjectList(array_);
  EXPECT_EQ(GetObjectList(&context_), array_);
  EXPECT_EQ(context_.arrayPool, second);
}

}  // namespace

}  // namespace cleantool_cell_objects_test
