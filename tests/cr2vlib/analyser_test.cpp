#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "raster/cr2vlib/analyser.h"
#include "raster/cr2vlib/chain_steps.h"
#include "raster/picture/ogmm.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"

namespace cr2vlib_analyser_test {

namespace {

class AnalyserTest : public Cr2vTest {};

// One trace between two vertices, written step by step: the opening step carries the first
// value, every further step the code and the value of the pixel it reaches.
struct TraceShape {
  int span;                 // column and row span of the set
  int startTraces, endTraces;  // traces at each end (1: a free end, 3: a junction)
  int code;                 // direction code of every step
  std::vector<int> values;  // values[0] is the start vertex's
};

VrVertex* NewVertex(int value, int traces, VrTrace* trace) {
  auto* v = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
  v->value = static_cast<std::int16_t>(value);
  v->traceCount = static_cast<std::int16_t>(traces);
  for (int k = 0; k < traces; ++k) v->traces[k] = trace;
  return v;
}

VrTraceSet* BuildSet(const TraceShape& shape) {
  auto* set = static_cast<VrTraceSet*>(JOV_callocOGMMBlock(1, sizeof(VrTraceSet)));
  auto* trace = static_cast<VrTrace*>(JOV_callocOGMMBlock(1, sizeof(VrTrace)));
  set->firstTrace = trace;
  set->lastColumn = set->lastRow = static_cast<std::uint16_t>(shape.span);
  trace->start = NewVertex(shape.values.front(), shape.startTraces, trace);
  trace->end = NewVertex(shape.values.back(), shape.endTraces, trace);
  set->firstVertex = trace->start;
  trace->start->next = trace->end;
  ChainBlock* block = nullptr;
  for (std::size_t k = 0; k < shape.values.size(); ++k) {
    if (k % kChainStepsPerBlock == 0) {
      auto* next = static_cast<ChainBlock*>(JOV_callocOGMMBlock(1, sizeof(ChainBlock)));
      if (block != nullptr) {
        block->next = next;
        next->previous = block;
      } else {
        trace->firstBlock = next;
      }
      block = next;
      trace->lastBlock = block;
    }
    int code = k == 0 ? -1 : shape.code;
    block->steps[k % kChainStepsPerBlock] = {static_cast<std::int16_t>(code),
                                             static_cast<std::int16_t>(shape.values[k])};
    if (k > 0) {
      ++trace->stepCount;
      if (code % 2 == 0) ++trace->evenCount;
    }
  }
  return set;
}

std::vector<int> Repeat(std::vector<int> values, std::initializer_list<std::pair<int, int>> runs) {
  for (auto [value, count] : runs) values.insert(values.end(), count, value);
  return values;
}

struct Outcome {
  int traceClass;
  std::set<int> marks, flags;  // step indices
};

Outcome Analyse(const TraceShape& shape, int smallSpan = 0) {
  VrTraceSet* set = BuildSet(shape);
  vrRecogParam* param = vrCreateVrRecogParam(kRecogCad);
  param->smallSpan = static_cast<std::int16_t>(smallSpan);
  param->maxLineWidth = 64;  // as the CAD runs set it
  EXPECT_EQ(VrAnalyzer(set, param), set);
  Outcome out{TraceClass(set->firstTrace), {}, {}};
  int index = 0;
  for (ChainPosition at = ChainStart(set->firstTrace); at.valid(); at = ChainNext(at), ++index) {
    if (StepMarked(at.step())) out.marks.insert(index);
    if (StepFlagged(at.step())) out.flags.insert(index);
    EXPECT_EQ(StepDistance(at.step()), shape.values[index]) << "values keep their width";
  }
  return out;
}

TEST_F(AnalyserTest, ClassesMarksAndZones) {
  const int n = 40;
  struct Case {
    const char* name;
    TraceShape shape;
    int smallSpan;
    Outcome expected;
  };
  const std::vector<Case> cases = {
      {"inside smallSpan every trace is a line", {5, 1, 1, 0, Repeat({300}, {{300, 3}})}, 10, {kTraceLine, {}, {}}},
      {"smallSpan 0 never applies: medium, ends below 10n", {5, 1, 1, 0, Repeat({30}, {{30, 10}})}, 0, {kTraceLine, {}, {}}},
      {"medium, an end not below 10n", {49, 1, 1, 0, Repeat({100}, {{100, 10}})}, 0, {kTraceArea, {}, {}}},
      {"short thick trace", {60, 1, 1, 0, Repeat({30}, {{30, 5}})}, 0, {kTraceArea, {}, {}}},
      {"commonest bin holds three",
       {60, 1, 1, 0, Repeat({10}, {{20, 3}, {30, 3}, {40, 3}, {50, 3}, {10, 1}})}, 0, {kTraceArea, {}, {}}},
      {"commonest bin 33 is above half of 64", {60, 1, 1, 0, Repeat({10}, {{330, 98}, {10, 1}})}, 0, {kTraceArea, {}, {}}},
      {"commonest bin 32 is a line", {60, 1, 1, 0, Repeat({10}, {{320, 98}, {10, 1}})}, 0, {kTraceMarkedLine, {1, 98}, {}}},
      {"steady between free ends", {60, 1, 1, 0, Repeat({100}, {{100, n}})}, 0, {kTraceLine, {}, {}}},
      {"two bins below the mode stay in band", {60, 1, 1, 0, Repeat({100}, {{100, 15}, {80, 3}, {100, 15}})}, 0, {kTraceLine, {}, {}}},
      {"three bins below leave it", {60, 1, 1, 0, Repeat({100}, {{100, 15}, {70, 3}, {100, 15}})}, 0, {kTraceLine, {15, 19}, {}}},
      {"one bin above stays in band", {60, 1, 1, 0, Repeat({100}, {{100, 15}, {110, 3}, {100, 15}})}, 0, {kTraceLine, {}, {}}},
      {"two bins above leave it; the run end is flagged up to the widest",
       {60, 1, 1, 0, Repeat({100}, {{100, 15}, {120, 3}, {100, 15}})}, 0, {kTraceLine, {15, 19}, {15}}},
      {"between two junctions: a run start and a run end",
       {60, 3, 3, 0, Repeat({100}, {{100, n}})}, 0, {kTraceMarkedLine, {7, n - 7}, {}}},
      {"a run ending at the chain's end gets only its start, flagged back to the widest",
       {60, 1, 1, 0, Repeat({300}, {{300, 9}, {200, 1}, {150, 1}, {120, 1}, {100, n}})}, 0,
       {kTraceMarkedLine, {13}, {10, 11, 12}}},
      {"a diagonal run end marks its closing step",
       {60, 1, 1, 1, Repeat({100}, {{100, n}, {120, 1}, {150, 1}, {200, 1}, {300, 9}})}, 0,
       {kTraceLine, {n + 1}, {n + 1, n + 2, n + 3}}},
      {"a straight run end marks its last step",
       {60, 1, 1, 0, Repeat({100}, {{100, n}, {120, 1}, {150, 1}, {200, 1}, {300, 9}})}, 0,
       {kTraceLine, {n}, {n, n + 1, n + 2, n + 3}}},
      {"an even count of marks in a junction zone goes, one comes back at its edge",
       {60, 3, 3, 0, Repeat({100}, {{100, 2}, {200, 2}, {100, n}})}, 0,
       {kTraceMarkedLine, {7, n + 4 - 7}, {5, 6}}},
      {"an odd count of marks in a junction zone leaves one at its edge",
       {60, 3, 3, 0, Repeat({300}, {{100, 5}, {200, 3}, {100, n}})}, 0,
       {kTraceMarkedLine, {21, n + 8 - 7}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}},
      {"a closed loop keeps its marks near its vertex",
       {60, 2, 2, 0, Repeat({100}, {{100, 2}, {200, 2}, {100, n}})}, 0,
       {kTraceLine, {2, 5}, {2}}},
  };
  for (const Case& c : cases) {
    Outcome got = Analyse(c.shape, c.smallSpan);
    EXPECT_EQ(got.traceClass, c.expected.traceClass) << c.name;
    EXPECT_EQ(got.marks, c.expected.marks) << c.name;
    EXPECT_EQ(got.flags, c.expected.flags) << c.name;
  }
}

TEST_F(AnalyserTest, EmptySetsPassUnchanged) {
  vrRecogParam* param = vrCreateVrRecogParam(kRecogCad);
  auto* empty = static_cast<VrTraceSet*>(JOV_callocOGMMBlock(1, sizeof(VrTraceSet)));
  EXPECT_EQ(VrAnalyzer(empty, param), empty);
  EXPECT_EQ(VrAnalyzer(nullptr, param), nullptr);
  EXPECT_TRUE(ReportedErrors().empty());
}

}  // namespace

}  // namespace cr2vlib_analyser_test
