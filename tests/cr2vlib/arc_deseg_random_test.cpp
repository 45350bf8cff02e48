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

namespace cr2vlib_arc_deseg_random_test {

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

// A run of links along a line or an arc with compounds over random stretches of it, some
// overlapping, some sharing a piece at their ends, some inside others.
TEST_F(ArcDesegRandomTest, OverlapResolutionOnRandomCompoundsLeavesAConsistentDatabase) {
  std::mt19937 random(115);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 1000; ++round) {
    DesegDatabase db;
    const bool arcs = round % 2 == 1;
    const int links = uniform(1, 26);
    const int cx = 500, cy = 500, r = 300;
    std::vector<VrRecord*> junctions;
    std::vector<VrRecord*> pieces;
    int x = 100;
    for (int i = 0; i <= links; ++i) {
      const double degrees = 170.0 - i * 6.0;
      const int jx =
          arcs ? static_cast<int>(std::lround(cx + r * std::cos(degrees * M_PI / 180))) : x;
      const int jy =
          arcs ? static_cast<int>(std::lround(cy + r * std::sin(degrees * M_PI / 180))) : 100;
      const bool blob = i == 0 || i == links || uniform(0, 3) == 0;
      junctions.push_back(blob ? db.Blob(jx, jy) : db.Node(jx, jy));
      x += uniform(2, 30);
    }
    for (int i = 0; i < links; ++i)
      pieces.push_back(arcs ? db.Arc(junctions[i], junctions[i + 1], cx, cy, r)
                            : db.Line(junctions[i], junctions[i + 1]));
    // A loop at a blob now and then.
    if (uniform(0, 4) == 0 && VrKind(junctions[links / 2]) == kVrBlob) {
      VrRecord* j = junctions[links / 2];
      pieces.insert(pieces.begin() + links / 2,
                    db.Arc(j, j, j->junction.center_x, j->junction.center_y + 20, 20));
    }
    const int compounds = uniform(1, 4);
    for (int c = 0; c < compounds; ++c) {
      const int from = uniform(0, static_cast<int>(pieces.size()) - 1);
      const int to = uniform(from, static_cast<int>(pieces.size()) - 1);
      std::vector<VrRecord*> stretch(pieces.begin() + from, pieces.begin() + to + 1);
      bool room = true;
      for (VrRecord* piece : stretch) room = room && !piece->link.owners[kVrOwnerSlots - 1];
      if (!room) continue;
      db.Compound(arcs ? kVrJoinedArc : kVrJoinedLine, stretch);
    }
    Resolve_shared_pieces();
    ASSERT_EQ(DatabaseProblems(), "") << "round " << round << "\n" << DumpDatabase();
    EXPECT_TRUE(ReportedErrors().empty()) << round << " " << ReportedErrors()[0].message;
  }
}

}  // namespace

}  // namespace cr2vlib_arc_deseg_random_test
