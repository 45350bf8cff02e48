#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "raster/cr2vlib/tracer.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/frame_fixtures.h"

namespace cr2vlib_tracer_test {

namespace {

class TracerTest : public Cr2vTest {};

using Pixel = std::pair<int, int>;

std::vector<ChainStep> Steps(const VrTrace* trace) {
  std::vector<ChainStep> steps;
  for (const ChainBlock* block = trace->firstBlock; block != nullptr; block = block->next) {
    for (const ChainStep& step : block->steps) {
      if (step.value == 0) return steps;
      steps.push_back(step);
    }
  }
  return steps;
}

std::vector<const VrTrace*> Traces(const VrTraceSet* set) {
  std::vector<const VrTrace*> traces;
  for (const VrTrace* t = set->firstTrace; t != nullptr; t = t->next) traces.push_back(t);
  return traces;
}

std::vector<const VrVertex*> Vertices(const VrTraceSet* set) {
  std::vector<const VrVertex*> vertices;
  for (const VrVertex* v = set->firstVertex; v != nullptr; v = v->next) vertices.push_back(v);
  return vertices;
}

// Walks a trace from its start vertex, checking each step against the skeleton (image
// coordinates: the grid starts at the set's first column and row). Answers the pixels reached.
std::vector<Pixel> Walk(const VrTraceSet* set, const VrTrace* trace, const ValueGrid& skeleton) {
  static const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1}, dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  std::vector<ChainStep> steps = Steps(trace);
  std::vector<Pixel> reached;
  EXPECT_FALSE(steps.empty());
  if (steps.empty()) return reached;
  EXPECT_EQ(steps[0].code, -1);
  EXPECT_EQ(steps[0].value, trace->start->value);
  EXPECT_EQ(int(steps.size()) - 1, trace->stepCount);
  int x = trace->start->x, y = trace->start->y, even = 0;
  for (std::size_t k = 1; k < steps.size(); ++k) {
    EXPECT_TRUE(steps[k].code >= 0 && steps[k].code < 8);
    x += dx[steps[k].code & 7];
    y += dy[steps[k].code & 7];
    even += steps[k].code % 2 == 0;
    EXPECT_EQ(steps[k].value, skeleton.get(x - set->firstColumn, y - set->firstRow))
        << "step " << k << " at " << x << "," << y;
    reached.push_back({x, y});
  }
  EXPECT_EQ(even, trace->evenCount);
  EXPECT_EQ(Pixel(x, y), Pixel(trace->end->x, trace->end->y));
  return reached;
}

// Every trace sits in the slots of its two vertices, every slot names a live trace, and every
// step is a step of the skeleton.
void ExpectTracerConsistent(const VrTraceSet* set, const ValueGrid& skeleton) {
  std::map<const VrTrace*, int> seen;
  for (const VrTrace* trace : Traces(set)) {
    seen[trace] = 0;
    Walk(set, trace, skeleton);
  }
  for (const VrVertex* v : Vertices(set)) {
    EXPECT_EQ(v->value, skeleton.get(v->x - set->firstColumn, v->y - set->firstRow));
    for (int k = 0; k < v->traceCount; ++k) {
      ASSERT_TRUE(seen.count(v->traces[k]));
      ++seen[v->traces[k]];
    }
    EXPECT_EQ(v->traces[v->traceCount], nullptr);
  }
  for (auto [trace, count] : seen) EXPECT_EQ(count, 2);
}

struct Traced {
  ValueGrid skeleton;
  VrTraceSet* set;
};

Traced TraceGrid(const ValueGrid& skeleton, int originX = 0, int originY = 0) {
  VrTraceSet* set = VrTracer(FrameFromGrid(skeleton, true, originX, originY));
  EXPECT_NE(set, nullptr);
  if (set != nullptr) ExpectTracerConsistent(set, skeleton);
  return {skeleton, set};
}

ValueGrid Skeleton(const std::vector<std::string>& text, int value = 10) {
  ValueGrid grid = GridFromText(text);
  for (int& v : grid.values) v *= value;
  return grid;
}

std::vector<int> Codes(const VrTrace* trace) {
  std::vector<int> codes;
  for (const ChainStep& step : Steps(trace)) codes.push_back(step.code);
  return codes;
}

TEST_F(TracerTest, LinesAndSinglePixels) {
  struct Case {
    const char* name;
    std::vector<std::string> text;
    int vertices;
    std::vector<int> codes;  // of the one trace; empty: no trace
  };
  const std::vector<Case> cases = {
      {"single pixel", {"#"}, 1, {}},
      {"horizontal", {"#####"}, 2, {-1, 0, 0, 0, 0}},
      {"vertical", {"#", "#", "#", "#"}, 2, {-1, 2, 2, 2}},
      {"falling right", {"#...", ".#..", "..#.", "...#"}, 2, {-1, 1, 1, 1}},
      {"falling left", {"...#", "..#.", ".#..", "#..."}, 2, {-1, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    Traced traced = TraceGrid(Skeleton(c.text), 4, 9);
    ASSERT_NE(traced.set, nullptr) << c.name;
    EXPECT_EQ(Vertices(traced.set).size(), std::size_t(c.vertices)) << c.name;
    auto traces = Traces(traced.set);
    if (c.codes.empty()) {
      EXPECT_TRUE(traces.empty()) << c.name;
    } else {
      ASSERT_EQ(traces.size(), 1u) << c.name;
      EXPECT_EQ(Codes(traces[0]), c.codes) << c.name;
    }
  }
}

TEST_F(TracerTest, ClosedRingIsOneTraceFromItsVertexBackToIt) {
  Traced traced = TraceGrid(Skeleton({".###.", "#...#", "#...#", "#...#", ".###."}));
  auto vertices = Vertices(traced.set);
  auto traces = Traces(traced.set);
  ASSERT_EQ(vertices.size(), 1u);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]->start, vertices[0]);
  EXPECT_EQ(traces[0]->end, vertices[0]);
  EXPECT_EQ(vertices[0]->traceCount, 2);
  EXPECT_EQ(traces[0]->stepCount, 12);
}

// A bar with a stem of `stem` straight steps below its middle; the stem's free end has the value
// that makes its length beyond the width come out at `spurLength`.
ValueGrid TShape(int barLength, int stem, int spurLength) {
  ValueGrid grid(stem + 1, barLength);
  for (int x = 0; x < barLength; ++x) grid.at(x, 0) = 30;
  for (int y = 1; y <= stem; ++y) grid.at(barLength / 2, y) = 30;
  grid.at(barLength / 2, stem) = 30 - (10 * stem - spurLength);
  return grid;
}

TEST_F(TracerTest, SpursAtOrBelowTheLimitArePrunedAndTheRestJoined) {
  struct Case {
    int bar, stem, spur;
    bool pruned;
  };
  const std::vector<Case> cases = {
      {9, 2, 9, true},   {9, 2, 10, true},   {9, 2, 11, false},
      {60, 3, 19, true}, {60, 3, 20, true},  {60, 3, 21, false},
  };
  for (const Case& c : cases) {
    Traced traced = TraceGrid(TShape(c.bar, c.stem, c.spur));
    std::string name = std::to_string(c.bar) + "/" + std::to_string(c.spur);
    auto traces = Traces(traced.set);
    auto vertices = Vertices(traced.set);
    if (c.pruned) {
      ASSERT_EQ(traces.size(), 1u) << name;
      ASSERT_EQ(vertices.size(), 2u) << name;
      EXPECT_EQ(traces[0]->stepCount, c.bar - 1) << name;
      for (int code : Codes(traces[0])) EXPECT_TRUE(code == -1 || code == 0 || code == 4);
    } else {
      EXPECT_EQ(traces.size(), 3u) << name;
      EXPECT_EQ(vertices.size(), 4u) << name;
    }
  }
}

TEST_F(TracerTest, PruningGoesOneLevelDeep) {
  // Two short spurs on one junction: the second still goes after the first, and the bar that is
  // left is joined into one trace.
  Traced cross = TraceGrid(Skeleton({"....#....", "#########", "....#...."}, 30));
  auto traces = Traces(cross.set);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]->stepCount, 8);
  EXPECT_EQ(Vertices(cross.set).size(), 2u);
  // Both arms of a short bar go; the stem whose junction became a free end only by pruning stays.
  Traced t = TraceGrid(Skeleton({"###", ".#."}, 30));
  traces = Traces(t.set);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(Codes(traces[0]), (std::vector<int>{-1, 2}));
  EXPECT_EQ(traces[0]->start->flags & 1, 1);
}

TEST_F(TracerTest, ArmsOfAVAreJoinedAndCopiedBackWithTheirValues) {
  // Long arms: both reach the bottom vertex and are joined, the second arm copied backwards.
  ValueGrid v = Skeleton({"#.......#", ".#.....#.", "..#...#..", "...#.#...", "....#...."});
  int value = 10;
  for (int& pixel : v.values) {
    if (pixel != 0) pixel = value += 3;
  }
  Traced traced = TraceGrid(v);
  auto traces = Traces(traced.set);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(Vertices(traced.set).size(), 2u);
  EXPECT_EQ(Codes(traces[0]), (std::vector<int>{-1, 1, 1, 1, 1, 7, 7, 7, 7}));

  // Short arms: the one whose length passes the spur test goes first, the other stays.
  ValueGrid shortV = Skeleton({"#.#", ".#."});
  shortV.at(1, 1) = 14;
  Traced small = TraceGrid(shortV);
  ASSERT_EQ(Traces(small.set).size(), 1u);
  auto vertices = Vertices(small.set);
  ASSERT_EQ(vertices.size(), 2u);
  EXPECT_EQ(vertices[1]->y, 1);
  EXPECT_EQ(vertices[1]->flags & 1, 1);  // the bottom vertex lost a spur
}

TEST_F(TracerTest, LongChainsContinueInFurtherBlocks) {
  ValueGrid line(1, 40);
  for (int x = 0; x < 40; ++x) line.at(x, 0) = 10 + x;
  Traced traced = TraceGrid(line);
  auto traces = Traces(traced.set);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]->stepCount, 39);
  int blocks = 0;
  for (const ChainBlock* b = traces[0]->firstBlock; b != nullptr; b = b->next) ++blocks;
  EXPECT_EQ(blocks, 3);
}

TEST_F(TracerTest, EverySkeletonPixelIsAVertexOrOnOneStep) {
  std::mt19937 random(142);
  for (int round = 0; round < 80; ++round) {
    ValueGrid bits = RandomBlob(random, 3 + int(random() % 60), 3 + int(random() % 100));
    VrFrame* frame =
        VrThinning(vrConnect(VrCenterLocate(VrDistTransform(FrameFromGrid(bits, false, 3, 5)))));
    ASSERT_NE(frame, nullptr);
    ValueGrid skeleton = GridFromFrame(frame);
    VrTraceSet* set = VrTracer(frame);
    ASSERT_NE(set, nullptr);
    ExpectTracerConsistent(set, skeleton);
    std::map<Pixel, int> covered;
    std::set<Pixel> vertexPixels;
    for (const VrVertex* v : Vertices(set)) vertexPixels.insert({v->x, v->y});
    for (const VrTrace* trace : Traces(set)) {
      std::vector<Pixel> reached = Walk(set, trace, skeleton);
      if (!reached.empty()) reached.pop_back();  // the end vertex
      for (const Pixel& p : reached) ++covered[p];
      // Joined: no trace ends at a two-way vertex, unless it is a loop.
      bool loop = trace->start == trace->end;
      if (!loop) {
        EXPECT_NE(trace->start->traceCount, 2) << round;
        EXPECT_NE(trace->end->traceCount, 2) << round;
      }
    }
    // Pixels that no step reaches lie on pruned spurs, which hang off the graph.
    std::set<Pixel> uncovered, reachedPixels(vertexPixels);
    for (int y = 0; y < skeleton.rows; ++y) {
      for (int x = 0; x < skeleton.columns; ++x) {
        if (skeleton.get(x, y) == 0) continue;
        Pixel p{x + 3, y + 5};
        ASSERT_LE(covered[p], vertexPixels.count(p) ? 0 : 1) << round;
        if (covered[p] > 0) reachedPixels.insert(p);
        if (!vertexPixels.count(p) && covered[p] == 0) uncovered.insert(p);
      }
    }
    std::vector<Pixel> stack(reachedPixels.begin(), reachedPixels.end());
    while (!stack.empty()) {
      Pixel p = stack.back();
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          auto found = uncovered.find({p.first + dx, p.second + dy});
          if (found == uncovered.end()) continue;
          stack.push_back(*found);
          uncovered.erase(found);
        }
      }
    }
    EXPECT_TRUE(uncovered.empty()) << round;
  }
}

}  // namespace

}  // namespace cr2vlib_tracer_test
