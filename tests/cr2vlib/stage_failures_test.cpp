#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "raster/cr2vlib/tracer.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/frame_fixtures.h"
#include "tests/support/picture_model.h"

namespace cr2vlib_stage_failures_test {

namespace {

class StageFailuresTest : public Cr2vTest {};

// Runs a stage with `room` bytes left in the pool's current chunk and the heap refusing every
// request (new chunks and direct blocks alike) from the n-th on, both growing until the stage
// gets through, so that its requests run out of memory at ever later points.
// Every failure must be the stage's level-6 report, and nothing may crash or leak past the pool.
void SweepFailures(const std::string& name, const std::function<void*()>& prepare,
                   const std::function<void*(void*)>& stage) {
  bool done = false;
  int failures = 0;
  for (std::uint32_t room = 0, heapRequests = 0; room < 64000 && !done; room += 16, ++heapRequests) {
    void* input = prepare();
    ASSERT_NE(input, nullptr) << name;
    ReportedErrors().clear();
    JOV_clearOGMMState();
    ASSERT_NE(JOV_allocOGMMBlock(kOgmmChunkSize - 16 - room), nullptr);
    heapfault::FailFromNthAllocation(1 + heapRequests);
    void* output = stage(input);
    heapfault::FailFromNthAllocation(0);
    if (output != nullptr) {
      done = true;
      EXPECT_TRUE(ReportedErrors().empty()) << name;
      break;
    }
    ++failures;
    ASSERT_FALSE(ReportedErrors().empty()) << name << " room " << room;
    EXPECT_EQ(ReportedErrors().back().level, 6) << name;
    const std::string& message = ReportedErrors().back().message;
    EXPECT_NE(message.find(" - Insufficient memory"), std::string::npos) << name << ": [" << message << "]";
  }
  EXPECT_TRUE(done) << name;
  EXPECT_GT(failures, 0) << name;
}

void GetsThroughRefused(const std::string& name, const std::function<void*()>& prepare,
                        const std::function<void*(void*)>& stage) {
  void* input = prepare();
  ASSERT_NE(input, nullptr) << name;
  ReportedErrors().clear();
  JOV_clearOGMMState();
  heapfault::FailFromNthAllocation(1);
  void* output = stage(input);
  heapfault::FailFromNthAllocation(0);
  EXPECT_EQ(output, input) << name;
  EXPECT_TRUE(ReportedErrors().empty()) << name;
}

TEST_F(StageFailuresTest, EveryStageReportsAShortageAndStops) {
  std::mt19937 random(6);
  ValueGrid blob = RandomBlob(random, 24, 80);
  auto frame = [&] { return static_cast<void*>(FrameFromGrid(blob, false)); };
  auto distances = [&] { return static_cast<void*>(VrDistTransform(FrameFromGrid(blob, false))); };
  auto located = [&] { return static_cast<void*>(VrCenterLocate(VrDistTransform(FrameFromGrid(blob, false)))); };
  auto connected = [&] { return static_cast<void*>(vrConnect(static_cast<VrFrame*>(located()))); };
  auto thinned = [&] { return static_cast<void*>(VrThinning(static_cast<VrFrame*>(connected()))); };
  auto asFrame = [](void* p) { return static_cast<VrFrame*>(p); };

  SweepFailures("raster", [] { return reinterpret_cast<void*>(1); }, [&](void*) -> void* {
    VrRaster* raster = VrRasterCreate(30, 90);
    if (raster == nullptr) return nullptr;
    for (int k = 0; k < 400; ++k) {
      if (VrRasterAddRun(raster, (k * 7) % 85, k % 30, 3) < 0) return nullptr;
    }
    return raster;
  });
  SweepFailures("frame", [] { return reinterpret_cast<void*>(1); },
                [&](void*) { return static_cast<void*>(FrameFromGrid(blob, false)); });
  // The frame of a grabbed object, whose runs are sorted in arrays of their own.
  BitPicture pixels(std::uint32_t(blob.rows), std::uint32_t(blob.columns));
  for (int y = 0; y < blob.rows; ++y)
    for (int x = 0; x < blob.columns; ++x) pixels.set(x, y, blob.get(x, y) != 0);
  TPicture* picture = MakePicture(pixels);
  ASSERT_NE(picture, nullptr);
  SweepFailures("frame of a grabbed object", [&] { return static_cast<void*>(VrGrabPicture(picture)); },
                [&](void* list) {
                  return static_cast<void*>(VrFrameCreator(static_cast<VrGrabList*>(list)->first_object));
                });
  FreeTPicture(picture);
  SweepFailures("distance transform", frame, [&](void* f) { return static_cast<void*>(VrDistTransform(asFrame(f))); });
  // A row of more runs than the static list holds takes the transform's own block.
  std::string comb;
  for (int k = 0; k < 80; ++k) comb += "#.";
  const ValueGrid combs = GridFromText({std::string(160, '#'), comb, std::string(160, '#')});
  SweepFailures("distance transform of many runs a row",
                [&] { return static_cast<void*>(FrameFromGrid(combs, false)); },
                [&](void* f) { return static_cast<void*>(VrDistTransform(asFrame(f))); });
  // These stages read their rows through a room outside the pool, and thinning does without its
  // record of settled rows when the pool has none: they get through with every request refused.
  GetsThroughRefused("centre location", distances, [&](void* f) { return static_cast<void*>(VrCenterLocate(asFrame(f))); });
  GetsThroughRefused("connection", located, [&](void* f) { return static_cast<void*>(vrConnect(asFrame(f))); });
  GetsThroughRefused("thinning", connected, [&](void* f) { return static_cast<void*>(VrThinning(asFrame(f))); });
  SweepFailures("tracer", thinned, [&](void* f) { return static_cast<void*>(VrTracer(asFrame(f))); });
}

}  // namespace

}  // namespace cr2vlib_stage_failures_test
