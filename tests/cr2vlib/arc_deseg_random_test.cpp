#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "raster/cr2vlib/arc_deseg.h"
#include "raster/cr2vlib/collinear_deseg.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/overlapping_compounds.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace {

constexpr std::uint16_t kArcCandidates = 1u << kVrStroke | 1u << kVrLine | 1u << kVrArc;
constexpr std::uint16_t kStraightCandidates = 1u << kVrLine | 1u << kVrStroke;

class ArcDesegRandomTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    Reset_locational_reads();
    Set_regres_error_limit(256);
  }
  void TearDown() override {
    Close_locational_read();
    Quadtree_free(tree_);
    Reset_locational_reads();
    Cr2vTest::TearDown();
  }
  VrQuadTree* tree_ = nullptr;
};

// Figures as a vectoriser might leave them: circles and arcs broken into pieces (touching at
// nodes or apart between blobs), some pieces kept as bent lines or chords, and stray lines.
void RandomDrawing(DesegDatabase& db, std::mt19937& random) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const int figures = uniform(1, 4);
  for (int f = 0; f < figures; ++f) {
    const int cx = uniform(200, 800), cy = uniform(200, 800), r = uniform(8, 180);
    const int width = uniform(12, 60);
    double angle = uniform(0, 359);
    const int pieces = uniform(1, 7);
    const bool closed = uniform(0, 3) == 0;
    const double total = closed ? 360.0 : uniform(20, 340);
    auto at = [&](double degrees) {
      const double a = degrees * M_PI / 180.0;
      return DesegPoint{static_cast<int>(std::lround(cx + r * std::cos(a))),
                        static_cast<int>(std::lround(cy + r * std::sin(a)))};
    };
    VrRecord* first = nullptr;
    VrRecord* previous = nullptr;
    for (int i = 0; i < pieces; ++i) {
      const double gap = uniform(0, 2) == 0 ? uniform(1, 6) : 0;
      const double sweep = total / pieces - gap;
      const bool last = i + 1 == pieces;
      const DesegPoint a = at(angle), b = at(angle - sweep);
      VrRecord* start = previous;
      if (!start) {
        start = db.Blob(a.x, a.y);
        if (!first) first = start;
      }
      const bool apart = gap != 0 || (a.x == b.x && a.y == b.y);
      VrRecord* end = (closed && last && !apart) ? first
                      : (!last && !apart)        ? db.Node(b.x, b.y)
                                                 : db.Blob(b.x, b.y);
      const DesegLinkLook look{width + uniform(-2, 2) < 1 ? 1 : width + uniform(-2, 2), 0};
      switch (uniform(0, 5)) {
        case 0:
          db.Line(start, end, look);
          break;
        case 1: {
          VrRecord* bent = db.Line(start, end, look, kVrStroke);
          bent->link.center_x = at(angle - sweep / 2).x;
          bent->link.center_y = at(angle - sweep / 2).y;
          bent->link.radius = r;
          break;
        }
        default:
          db.Arc(start, end, cx, cy, r, look);
      }
      angle -= sweep + gap;
      previous = (gap == 0 && VrKind(end) == kVrNode) ? end : nullptr;
    }
  }
  for (int i = uniform(0, 3); i > 0; --i)
    db.Line(db.Blob(uniform(10, 990), uniform(10, 990)),
            db.Blob(uniform(10, 990), uniform(10, 990)));
}

TEST_F(ArcDesegRandomTest, PassesOnRandomDrawingsLeaveAConsistentDatabase) {
  std::mt19937 random(38);
  for (int round = 0; round < 1000; ++round) {
    const bool spatial = round % 2 == 1;
    DesegDatabase db;
    RandomDrawing(db, random);
    Quadtree_free(tree_);
    tree_ = spatial ? Build_link_quadtree(0, 0, 1000, 1000) : nullptr;
    Set_locational_quadtree(tree_);
    const std::uint16_t tolerance = spatial ? 30 : 0;
    Deseg_collinear_links(kVrLine, kStraightCandidates, tolerance, 2, 1, 0);
    Deseg_arc_links(kVrArc, kArcCandidates, tolerance, 2, 1);
    Deseg_arc_links(kVrStroke, kArcCandidates, tolerance, 2, 1);
    if (spatial) Assemble_short_bent_lines(tolerance);
    ASSERT_EQ(DatabaseProblems(), "") << "round " << round << "\n" << DumpDatabase();
    if (!spatial) {
      Resolve_shared_pieces();
      ASSERT_EQ(DatabaseProblems(), "") << "round " << round << "\n" << DumpDatabase();
    }
    EXPECT_TRUE(ReportedErrors().empty()) << round << " " << ReportedErrors()[0].message;
  }
}

}  // namespace
