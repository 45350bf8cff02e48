/*
 * Checks the link quadtree and the locational reads and search polygons that work with it. A test
 * describes links in a DesegDatabase, builds a tree that files a link under the cell of each end,
 * and fetches records by box through Query, or by junction or polygon through ReadAll. Locational
 * reads keep their tree, kind filter and read number in shared state, so a test installs its tree
 * before an area read and uninstalls it before freeing it. Other tests make allocations fail one
 * after another, and compare area reads with a brute-force scan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/search_polygons.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_deseg_quadtree_test {

namespace {

class DesegQuadtreeTest : public Cr2vTest {
 protected:
  // The kind filter and the read number outlast a single read, so they are reset on both sides of
  // a test; otherwise a filter set in one test would hide links in the next.
  void SetUp() override {
    Cr2vTest::SetUp();
    Reset_locational_reads();
  }
  void TearDown() override {
    Reset_locational_reads();
    // Zero switches the injected failure off, so the base teardown runs with normal allocation
    // even if a test stopped early.
    heapfault::FailFromNthAllocation(0);
    Cr2vTest::TearDown();
  }
};

// Returns the records in the order delivered, repeats included: a link filed in two cells that the
// box covers appears twice. The order of the result matters to callers that compare whole vectors.
std::vector<VrRecord*> Query(VrQuadTree* tree, int xa, int ya, int xb, int yb) {
  std::vector<VrRecord*> found;
  VrQuadResult* result = Quadtree_query_box(tree, xa, ya, xb, yb);
  while (VrRecord* record = Quadtree_next(result)) found.push_back(record);
  Quadtree_free_result(result);
  return found;
}

int Count(const std::vector<VrRecord*>& records, const VrRecord* record) {
  return static_cast<int>(std::count(records.begin(), records.end(), record));
}

// With a junction the read follows that junction's references and the polygon may be empty; with a
// null junction it searches the polygon's area. A visit of 1 delivers a record once, 0 lets
// repeats through. There is one current read, so it is closed before returning.
std::vector<VrRecord*> ReadAll(VrRecord* junction, const std::vector<SearchPoint>& polygon,
                               int visit) {
  Open_locational_read(junction, polygon.data(), static_cast<std::int16_t>(polygon.size()), 0,
                       visit, nullptr);
  std::vector<VrRecord*> found;
  while (VrRecord* record = Next_locational_record()) found.push_back(record);
  Close_locational_read();
  return found;
}

TEST_F(DesegQuadtreeTest, CellCodesAndLevels) {
  VrQuadTree* tree = Quadtree_create(0, 0, 1000, 1000, 32);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->top, 512);
  EXPECT_EQ(tree->unit, 32);
  EXPECT_EQ(tree->code_scale, 1);
  EXPECT_EQ(tree->last_level, 4);
  // The top size 512 halves four times to the minimum cell: 512, 256, 128, 64, 32.
  EXPECT_EQ(tree->sizes[4], 32);
  // (100, 40) lies in unit cell (3, 1): block origin (64, 0), odd on both axes.
  EXPECT_EQ(Quadtree_point_code(tree, 100, 40), 4u | 0x10u | 64u << 20);
  // Unit cell (3, 2) is odd in x and even in y, which gives 0x20 instead of 0x10. Its block origin
  // (64, 64) is stored with y from bit 8 and x from bit 20.
  EXPECT_EQ(Quadtree_point_code(tree, 100, 70), 4u | 0x20u | 64u << 8 | 64u << 20);
  EXPECT_EQ(Quadtree_point_code(tree, 0, 0), 4u | 0x80u);
  EXPECT_EQ(Quadtree_point_code(tree, 1000, 1000) & 0xF0, 0x10u);
  // The upper bounds belong to the area: 1000 has a code, 1001 does not.
  EXPECT_EQ(Quadtree_point_code(tree, 1001, 5), kQuadOutside);
  EXPECT_EQ(Quadtree_point_code(tree, -1, 5), kQuadOutside);
  Quadtree_free(tree);

  VrQuadTree* wide = Quadtree_create(100, 100, 65535, 40000, 32);
  EXPECT_EQ(wide->top, 0x8000);
  // The y field has 12 bits before x begins at bit 20. Offsets up to 65435 would run over into x;
  // divided by 16 they are at most 4089 and fit.
  EXPECT_EQ(wide->code_scale, 16);
  EXPECT_EQ(wide->last_level, 10);
  Quadtree_free(wide);
  // An empty area still makes a tree whose top is the minimum cell.
  VrQuadTree* empty = Quadtree_create(50, 50, 50, 50, 32);
  EXPECT_EQ(empty->top, 32);
  EXPECT_EQ(empty->last_level, 0);
  Quadtree_free(empty);
}

TEST_F(DesegQuadtreeTest, LinksAreFiledAtTheirEndsAndFoundFromEitherCorner) {
  DesegDatabase db;
  VrRecord* shortLink = db.Line(db.Node(40, 40), db.Node(50, 50));
  VrRecord* longLink = db.Line(db.Node(40, 60), db.Node(600, 700));
  VrRecord* marked = db.Line(db.Node(45, 45), db.Node(48, 48));
  // The mark must be set before the build; the link then stays out of the results although its
  // ends lie in the same cell as shortLink's.
  marked->flags |= kVrMarkMember;
  VrQuadTree* tree = Build_link_quadtree(0, 0, 1000, 1000);
  const std::vector<VrRecord*> all = Query(tree, 0, 0, 1000, 1000);
  EXPECT_EQ(Count(all, shortLink), 1);  // both ends in one cell: filed once
  // The ends (40, 60) and (600, 700) fall in cells (1, 1) and (18, 21), so the link is filed twice
  // and a box over both cells delivers it twice.
  EXPECT_EQ(Count(all, longLink), 2);
  EXPECT_EQ(Count(all, marked), 0);
  const std::vector<VrRecord*> nearStart = Query(tree, 30, 30, 70, 70);
  EXPECT_EQ(Count(nearStart, shortLink), 1);
  EXPECT_EQ(Count(nearStart, longLink), 1);
  EXPECT_EQ(Query(tree, 70, 70, 30, 30), nearStart);
  EXPECT_EQ(Query(tree, 70, 30, 30, 70), nearStart);
  EXPECT_EQ(Count(Query(tree, 590, 690, 610, 710), longLink), 1);
  // A box wholly outside the area gives no result object at all, unlike a box inside the area that
  // finds nothing, which gives a result with a count of 0.
  EXPECT_EQ(Quadtree_query_box(tree, 1001, 0, 2000, 10), nullptr);
  EXPECT_EQ(Quadtree_query_box(tree, -50, -50, -1, -1), nullptr);
  Quadtree_free(tree);
}

TEST_F(DesegQuadtreeTest, RemovalEmptiesANodeAndBlocksAreReused) {
  DesegDatabase db;
  VrQuadTree* tree = Quadtree_create(0, 0, 1000, 1000, 32);
  std::vector<VrRecord*> links;
  // Both ends of these links lie in the cell from 96 to 127 on either axis, so each link takes one
  // slot. A block holds four records: six links fill one and start a second.
  for (int i = 0; i < 6; ++i) {
    links.push_back(db.Line(db.Node(100 + i, 100), db.Node(100 + i, 110)));
    Quadtree_insert_link(links.back(), tree);
  }
  const std::uint32_t code = Quadtree_point_code(tree, 100, 100);
  EXPECT_EQ(Query(tree, 90, 90, 120, 120), links);
  // A freed slot in a full block is taken again once the block is packed.
  Quadtree_remove(links[1], code, tree);
  VrRecord* late = db.Line(db.Node(101, 100), db.Node(101, 105));
  Quadtree_insert(late, code, tree);
  // The order shows where the new record went: packing moves links 2 and 3 down, and late takes
  // the fourth slot of the first block, ahead of links 4 and 5 in the second.
  EXPECT_EQ(Query(tree, 90, 90, 120, 120),
            (std::vector<VrRecord*>{links[0], links[2], links[3], late, links[4], links[5]}));
  // Emptied blocks that are not at the end of the list stay, holding nothing.
  for (VrRecord* link : {links[0], links[2], links[3], links[4], late, links[5]})
    Quadtree_remove(link, code, tree);
  EXPECT_TRUE(Query(tree, 90, 90, 120, 120).empty());
  // Removing the record of the last slot of a node's only block empties the node's list.
  std::vector<VrRecord*> four;
  // Exactly one full block: all four links have both ends in the cell from 480 to 511 on either
  // axis.
  for (int i = 0; i < 4; ++i) {
    four.push_back(db.Line(db.Node(500 + i, 500), db.Node(500 + i, 505)));
    Quadtree_insert_link(four.back(), tree);
  }
  const std::uint32_t other = Quadtree_point_code(tree, 500, 500);
  for (VrRecord* link : four) Quadtree_remove(link, other, tree);
  VrQuadResult* result = Quadtree_query_box(tree, 495, 495, 510, 510);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->count, 0);
  Quadtree_free_result(result);
  Quadtree_free(tree);
}

TEST_F(DesegQuadtreeTest, AllocationFailuresEndTheRunAsOutOfMemory) {
  DesegDatabase db;
  db.Line(db.Blob(10, 10), db.Blob(900, 900));  // a blob records each area read's polygon
  Err_Set_handler(EndRunOnError);
  int failures = 0;
  std::set<std::string> messages;
  // Fails the first allocation, then the second, and so on, until a build and read complete
  // without reaching the failing one. The bound of 64 only keeps the loop finite.
  for (std::uint64_t nth = 1; nth <= 64; ++nth) {
    ReportedErrors().clear();
    heapfault::FailFromNthAllocation(nth);
    bool ended = false;
    VrQuadTree* tree = nullptr;
    try {
      tree = Build_link_quadtree(0, 0, 1000, 1000);
      Set_locational_quadtree(tree);
      const std::vector<SearchPoint> box{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
      ReadAll(nullptr, box, 1);
    } catch (const RunEnded&) {
      ended = true;
    }
    // Injection goes off first so that the cleanup cannot fail in turn. The error may have thrown
    // out of the middle of a scan or read, so both are ended here before the next round starts
    // over.
    heapfault::FailFromNthAllocation(0);
    V_End_scan();
    Close_locational_read();
    Quadtree_free(tree);
    Set_locational_quadtree(nullptr);
    if (!ended) break;
    ++failures;
    ASSERT_EQ(ReportedErrors().size(), 1u) << nth;
    EXPECT_EQ(ReportedErrors()[0].level, 6);
    EXPECT_NE(ReportedErrors()[0].message.find("out of memory"), std::string::npos);
    EXPECT_EQ(Err_Last_code(), kErrCodeNoMemory);
    messages.insert(ReportedErrors()[0].message);
  }
  EXPECT_GE(failures, 4);
  // The set drops repeats from the same function, so this demands that the sweep failed in each of
  // these four functions and in no other.
  EXPECT_EQ(messages, (std::set<std::string>{"Open_locational_read() - out of memory",
                                             "Quadtree_create() - out of memory",
                                             "Quadtree_insert() - out of memory",
                                             "Quadtree_query_box() - out of memory"}));
  // Without a run the same failures leave a partial tree that still answers queries.
  Err_Set_handler(RecordError);
  heapfault::FailFromNthAllocation(3);
  VrQuadTree* partial = Build_link_quadtree(0, 0, 1000, 1000);
  heapfault::FailFromNthAllocation(0);
  ASSERT_NE(partial, nullptr);
  // The records are not compared, since the partial tree holds whatever was filed despite the
  // failure; the query just has to run to its end.
  Query(partial, 0, 0, 1000, 1000);
  Quadtree_free(partial);
}

TEST_F(DesegQuadtreeTest, JunctionReadsDeliverEachLinkOnceInReferenceOrder) {
  DesegDatabase db;
  VrRecord* node = db.Node(50, 50);
  VrRecord* loop = V_Create_record(kVrLine);
  // Both ends are the same node, so the link fills two reference slots. That is the case where a
  // visit of 1 and a visit of 0 differ.
  loop->link.start_junction = loop->link.end_junction = node;
  loop->link.start_x = loop->link.end_x = 50;
  loop->link.start_y = loop->link.end_y = 50;
  node->junction.refs[0] = node->junction.refs[1] = loop;
  V_Link_record(loop);
  EXPECT_EQ(ReadAll(node, {}, 1), std::vector<VrRecord*>{loop});
  EXPECT_EQ(ReadAll(node, {}, 0), (std::vector<VrRecord*>{loop, loop}));

  VrRecord* blob = db.Blob(200, 200);
  VrRecord* a = db.Line(blob, db.Node(300, 200));
  VrRecord* arc = db.Arc(db.Node(200, 300), blob, 200, 250, 50);
  VrRecord* b = db.Line(db.Node(200, 100), blob);
  // The order is that of the blob's reference slots, whether the link starts or ends at the blob
  // and whatever its kind.
  EXPECT_EQ(ReadAll(blob, {}, 1), (std::vector<VrRecord*>{a, arc, b}));
  // The filter is a mask with one bit per record kind, so the arc drops out of the same read.
  Set_locational_kinds(1 << kVrLine);
  Open_locational_read(blob, nullptr, 0, 1, 1, nullptr);
  EXPECT_EQ(Next_locational_record(), a);
  EXPECT_EQ(Next_locational_record(), b);
  EXPECT_EQ(Next_locational_record(), nullptr);
  Close_locational_read();
  // The kind filter stays on for later reads.
  EXPECT_EQ(ReadAll(blob, {}, 1), (std::vector<VrRecord*>{a, b}));
}

TEST_F(DesegQuadtreeTest, AreaReadsVisitEachRecordOnceAlsoWhenReadNumbersWrap) {
  DesegDatabase db;
  VrRecord* blob = db.Blob(5, 5);
  VrRecord* link = db.Line(db.Node(100, 100), db.Node(900, 900));
  VrRecord* other = db.Line(db.Node(100, 120), db.Node(105, 125));
  VrQuadTree* tree = Build_link_quadtree(0, 0, 1000, 1000);
  Set_locational_quadtree(tree);
  const std::vector<SearchPoint> all{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  // The ends of link are in distant cells and count twice, those of other share a cell and count
  // once: 2 + 1 = 3.
  EXPECT_EQ(ReadAll(nullptr, all, 0).size(), 3u);  // filed twice, delivered twice
  EXPECT_EQ(ReadAll(nullptr, all, 1).size(), 2u);
  // Every area read leaves its polygon at the head of the first blob's pieces.
  ASSERT_NE(blob->junction.segments, nullptr);
  EXPECT_EQ(blob->junction.segments->kind, kVrShapePolygonA);
  EXPECT_EQ(blob->junction.segments->point_count, 4);
  // Four points take values 0 to 7 as x and y pairs, so index 8 holds the end mark.
  EXPECT_EQ(blob->junction.segments->values[8], 0xffff);

  int number = 0;
  // Opening returns the read's number. Cheap junction reads use numbers up until 0xfffe is
  // reached, so that the area read below gets 0xffff, the last one.
  while ((number = Open_locational_read(blob, nullptr, 0, 0, 1, nullptr)) < 0xfffe) {
  }
  Close_locational_read();
  // A record whose work word equals the current read number counts as already visited and is
  // skipped. This is why the words must be cleared before numbers are used again.
  other->work = 0xffff;  // as if visited by a read of the last number
  const std::vector<VrRecord*> last = ReadAll(nullptr, all, 1);
  EXPECT_EQ(Count(last, link), 1);
  EXPECT_EQ(Count(last, other), 0);
  EXPECT_EQ(link->work, 0xffff);
  // The next read clears every work word, starts again at 1 and finds everything.
  EXPECT_EQ(Open_locational_read(blob, nullptr, 0, 0, 1, nullptr), 1);
  Close_locational_read();
  EXPECT_EQ(link->work, 0);
  EXPECT_EQ(ReadAll(nullptr, all, 1).size(), 2u);
  Set_locational_quadtree(nullptr);
  Quadtree_free(tree);
}

TEST_F(DesegQuadtreeTest, SearchPolygonsReachingOutsideTheImageAreClipped) {
  DesegDatabase db;
  VrRecord* seed = db.Line(db.Node(8, 100), db.Node(100, 100));
  VrRecord* nearBorder = db.Line(db.Node(0, 96), db.Node(2, 60));
  VrRecord* outside = db.Line(db.Node(0, 300), db.Node(40, 300));
  VrQuadTree* tree = Build_link_quadtree(0, 0, 1000, 1000);
  Set_locational_quadtree(tree);
  SearchPoint polygon[4];
  int count = 0;
  // Looks beyond the start of the line, at (8, 100): 10 back to x = 18 and 4/5 of 50 ahead to x =
  // -32, with y from 90 to 110. The start of nearBorder at (0, 96) is inside, that of outside at y
  // = 300 is not.
  Line_end_search_polygon(seed, 1, polygon, &count, 50);
  ASSERT_EQ(count, 4);
  EXPECT_LT(std::min({polygon[0].x, polygon[1].x, polygon[2].x, polygon[3].x}), 0);
  EXPECT_EQ(Polygon_orientation(polygon, count), -1);
  const std::vector<VrRecord*> found =
      ReadAll(nullptr, std::vector<SearchPoint>(polygon, polygon + count), 1);
  EXPECT_EQ(Count(found, nearBorder), 1);
  EXPECT_EQ(Count(found, seed), 1);
  EXPECT_EQ(Count(found, outside), 0);
  // A polygon around the whole image searches the whole database.
  const std::vector<SearchPoint> huge{{-10, -10}, {-10, 70000}, {70000, 70000}, {70000, -10}};
  EXPECT_EQ(ReadAll(nullptr, huge, 1).size(), 3u);
  // A negative point count is an empty area.
  Open_locational_read(nullptr, huge.data(), -4, 0, 1, nullptr);
  EXPECT_EQ(Next_locational_record(), nullptr);
  Close_locational_read();
  // One wholly outside finds nothing.
  const std::vector<SearchPoint> away{{-90, 10}, {-90, 90}, {-10, 90}, {-10, 10}};
  EXPECT_TRUE(ReadAll(nullptr, away, 1).empty());
  Set_locational_quadtree(nullptr);
  Quadtree_free(tree);
}

TEST_F(DesegQuadtreeTest, PointInPolygonCountsTheOutlineApart) {
  const SearchPoint square[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // The shoelace sum for this order is -200, and the orientation is its sign.
  EXPECT_EQ(Polygon_orientation(square, 4), -1);
  const SearchPoint reversed[] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_EQ(Polygon_orientation(reversed, 4), 1);
  struct Case {
    int x, y, answer;
  };
  const Case cases[] = {{5, 5, 1},  {0, 0, -1}, {5, 0, -1}, {10, 7, -1},
                        {11, 5, 0}, {-1, 5, 0}, {5, 11, 0}, {1, 9, 1}};
  for (const Case& c : cases) {
    // One call passes the polygon's orientation, the other passes 0 for a polygon running the
    // opposite way; the answers must agree.
    EXPECT_EQ(Point_in_polygon(c.x, c.y, square, 4, -1), c.answer) << c.x << "," << c.y;
    EXPECT_EQ(Point_in_polygon(c.x, c.y, reversed, 4, 0), c.answer) << c.x << "," << c.y;
  }
  // Slanted edges: (5, 5) lies exactly on x + y = 10, and (4, 5) is one pixel outside it.
  const SearchPoint diamond[] = {{10, 0}, {0, 10}, {10, 20}, {20, 10}};
  EXPECT_EQ(Point_in_polygon(5, 5, diamond, 4, 0), -1);
  EXPECT_EQ(Point_in_polygon(10, 10, diamond, 4, 0), 1);
  EXPECT_EQ(Point_in_polygon(4, 5, diamond, 4, 0), 0);
}

TEST_F(DesegQuadtreeTest, SearchPolygonShapes) {
  DesegDatabase db;
  VrRecord* line = db.Line(db.Node(100, 100), db.Node(200, 100));
  SearchPoint points[kArcSearchPolygonMaxPoints];
  int count = 0;
  // Beyond the end of a line along +x: 10 back, 10 aside, 4/5 of 50 ahead and 10 aside there.
  Line_end_search_polygon(line, 0, points, &count, 50);
  ASSERT_EQ(count, 4);
  const SearchPoint expected[] = {{190, 90}, {190, 110}, {240, 110}, {240, 90}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].x, expected[i].x) << i;
    EXPECT_EQ(points[i].y, expected[i].y) << i;
  }
  Point_search_box(7, 9, points, &count, 3);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(points[2].x, 10);
  EXPECT_EQ(points[2].y, 12);
  // An arc band of radius 100 from (200, 100) about (100, 100): 15-degree steps.
  Arc_end_search_polygon(100, 100, 100, 200, 100, 0, points, &count, 60);
  // The factor is 12 / pi, the number of 15-degree steps in a radian. Half a radian gives 1.9,
  // truncated to 1 step, and the two sides of the band have steps + 1 points each: 4 in all.
  const int steps = static_cast<int>(0.5 * 3.819718634205488);
  EXPECT_EQ(count, 2 * std::max(steps, 1) + 2);
  for (int i = 0; i < count; ++i) {
    const double r = std::hypot(points[i].x - 100.0, points[i].y - 100.0);
    EXPECT_GE(r, 100 - 31) << i;
    EXPECT_LE(r, 100 + 31) << i;
  }
}

// An independent oracle: winding number, the outline counting as inside.
bool InsideOrOn(int x, int y, const std::vector<SearchPoint>& polygon) {
  int winding = 0;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const SearchPoint a = polygon[i], b = polygon[(i + 1) % n];
    const long long cross =
        static_cast<long long>(b.x - a.x) * (y - a.y) -
        static_cast<long long>(b.y - a.y) * (x - a.x);
    // A zero cross product puts the point on the line through a and b; the range checks narrow
    // that to the edge itself.
    if (cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) &&
        y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y))
      return true;
    // The edge includes its lower end but not its upper one, so a vertex at height y shared by two
    // edges is not counted twice.
    if (a.y <= y) {
      if (b.y > y && cross > 0) ++winding;
    } else if (b.y <= y && cross < 0) {
      --winding;
    }
  }
  return winding != 0;
}

TEST_F(DesegQuadtreeTest, AreaReadsAgreeWithABruteForceScan) {
  // The fixed seed repeats the same generator sequence on each run, so a reported round and query
  // can be reproduced.
  std::mt19937 random(34);
  for (int round = 0; round < 40; ++round) {
    DesegDatabase db;
    std::uniform_int_distribution<int> coordinate(0, 1500);
    std::vector<VrRecord*> links;
    for (int i = 0; i < 60; ++i) {
      VrRecord* a = db.Node(coordinate(random), coordinate(random));
      // The offset runs from -90 to 97 (1500 / 8 = 187, less 90), which keeps links short;
      // clamping keeps them inside the tree's area.
      const int x = std::clamp(a->junction.center_x + coordinate(random) / 8 - 90, 0, 1500);
      const int y = std::clamp(a->junction.center_y + coordinate(random) / 8 - 90, 0, 1500);
      links.push_back(db.Line(a, db.Node(x, y)));
    }
    VrQuadTree* tree = Build_link_quadtree(0, 0, 1500, 1500);
    Set_locational_quadtree(tree);
    for (int query = 0; query < 10; ++query) {
      SearchPoint points[kArcSearchPolygonMaxPoints];
      int count = 0;
      VrRecord* from = links[random() % links.size()];
      // The three shapes take turns, and the low bit of query alternates the end or direction, so
      // the line and arc shapes are tried both ways.
      switch (query % 3) {
        case 0:
          Line_end_search_polygon(from, query & 1, points, &count, 40 + random() % 200);
          break;
        case 1:
          Point_search_box(from->link.end_x, from->link.end_y, points, &count, 5 + random() % 90);
          break;
        default:
          // The centre is 150 from the link's start and the radius is 150, so the arc begins on
          // the link's start point.
          Arc_end_search_polygon(from->link.start_x, from->link.start_y + 150, 150,
                                 from->link.start_x, from->link.start_y, query & 1, points,
                                 &count, 60 + random() % 200);
      }
      const std::vector<SearchPoint> polygon(points, points + count);
      std::vector<VrRecord*> expected;
      for (VrRecord* link : links) {
        // Links are filed by their ends, so one that merely crosses the polygon is not expected.
        const bool in = InsideOrOn(link->link.start_x, link->link.start_y, polygon) ||
                        InsideOrOn(link->link.end_x, link->link.end_y, polygon);
        if (in) expected.push_back(link);
      }
      std::vector<VrRecord*> found = ReadAll(nullptr, polygon, 1);
      // Delivery follows the tree's cells, so both lists are sorted by address first. A link
      // delivered twice would still make them differ.
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(found, expected) << "round " << round << " query " << query;
    }
    Set_locational_quadtree(nullptr);
    Quadtree_free(tree);
  }
}

}  // namespace

}  // namespace cr2vlib_deseg_quadtree_test
