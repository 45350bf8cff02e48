#include "raster/select/object_growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/draw/thin_line.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace select_object_growth_test {

namespace {

struct Window {
  std::int32_t left, top, right, bottom;
  bool contains(std::int64_t x, std::int64_t y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
};

// Plain 8-connected flood of the pixels of `colour` inside the window from each seed in turn;
// pixels already selected are not found again.
BitPicture FloodModel(const BitPicture& picture, Window window, int colour,
                      const std::vector<SeedPoint>& seeds) {
  BitPicture selected(picture.rows, picture.columns);
  auto fits = [&](std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < picture.columns && y < picture.rows && window.contains(x, y) &&
           picture.at(std::uint32_t(x), std::uint32_t(y)) == colour &&
           !selected.at(std::uint32_t(x), std::uint32_t(y));
  };
  for (const SeedPoint& seed : seeds) {
    if (!fits(seed.column, seed.row)) continue;
    std::vector<SeedPoint> stack{seed};
    selected.set(std::uint32_t(seed.column), std::uint32_t(seed.row), 1);
    while (!stack.empty()) {
      SeedPoint p = stack.back();
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (fits(p.column + dx, p.row + dy)) {
            selected.set(std::uint32_t(p.column + dx), std::uint32_t(p.row + dy), 1);
            stack.push_back({p.column + dx, p.row + dy});
          }
        }
      }
    }
  }
  return selected;
}

// The source after the selection: the selected pixels in the other colour.
BitPicture Flipped(const BitPicture& source, const BitPicture& selected) {
  return Xor(source, selected);
}

struct Outcome {
  int answer;
  BitPicture source, target;
};

Outcome RunSelect(const BitPicture& model, Window window, int colour, std::vector<SeedPoint> seeds,
                  const BitPicture* targetBefore = nullptr) {
  RastScratchScope scope;
  TPicture* source = MakePicture(model);
  TPicture* target =
      MakePicture(targetBefore ? *targetBefore : BitPicture(model.rows, model.columns));
  SeedList list{std::int32_t(seeds.size()), seeds.data()};
  PixelWindow pixelWindow{window.left, window.top, window.right, window.bottom};
  Outcome outcome{SelectObjectTPicture(source, target, pixelWindow, colour, &list),
                  ReadPixels(source), ReadPixels(target)};
  FreeTPicture(source);
  FreeTPicture(target);
  return outcome;
}

BitPicture FromText(const std::vector<const char*>& rows) {
  BitPicture picture(std::uint32_t(rows.size()), std::uint32_t(std::string(rows[0]).size()));
  for (std::uint32_t y = 0; y < picture.rows; ++y) {
    for (std::uint32_t x = 0; x < picture.columns; ++x) picture.set(x, y, rows[y][x] == '#');
  }
  return picture;
}

// Objects that touch at a corner, a loop, and white areas between them.
BitPicture Shapes() {
  return FromText({
      "##......#.........",
      "##.......#........",
      "..#.......######..",
      "...........#..#...",
      "###.......##..##..",
      "..#.......#....#..",
      "..#########....##.",
  });
}

TEST(ObjectGrowth, EdgeCasesOfTheGrowth) {
  BitPicture shapes = Shapes();
  struct Case {
    const char* name;
    Window window;
    int colour;
    std::vector<SeedPoint> seeds;
    std::size_t selectedCount;
  } cases[] = {
      {"corner touch joins", {0, 0, 17, 6}, 1, {{0, 0}}, 5},
      {"seed outside the window", {3, 0, 17, 6}, 1, {{0, 0}}, 0},
      {"seed on the other colour", {0, 0, 17, 6}, 1, {{4, 0}}, 0},
      {"two seeds on one object", {0, 0, 17, 6}, 1, {{8, 0}, {16, 6}}, 31},
      {"window cuts the loop", {0, 0, 17, 5}, 1, {{8, 0}}, 16},
      {"window larger than the picture", {-50, -50, 500, 500}, 1, {{2, 4}}, 31},
      {"colour 0 grows the white", {0, 0, 17, 6}, 0, {{12, 3}}, 12},
      {"colour 0 seed outside the picture", {0, 0, 17, 6}, 0, {{40, 3}, {3, -1}}, 0},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunSelect(shapes, c.window, c.colour, c.seeds);
    Window clipped{std::max(c.window.left, 0), std::max(c.window.top, 0),
                   std::min(c.window.right, 17), std::min(c.window.bottom, 6)};
    BitPicture expected = FloodModel(shapes, clipped, c.colour, c.seeds);
    EXPECT_EQ(outcome.answer, 1) << c.name;
    EXPECT_EQ(outcome.target.blackCount(), c.selectedCount) << c.name;
    EXPECT_EQ(outcome.target, expected) << c.name;
    EXPECT_EQ(outcome.source, Flipped(shapes, expected)) << c.name;
  }
}

TEST(ObjectGrowth, MatchesAFloodFillOnRandomPictures) {
  std::mt19937 random(101);
  for (int round = 0; round < 60; ++round) {
    std::uint32_t rows = 1 + random() % 150;
    std::uint32_t columns = 1 + random() % 200;
    BitPicture model = RandomBlockPicture(rows, columns, random);
    auto coordinate = [&](std::uint32_t size) { return std::int32_t(random() % (size + 20)) - 10; };
    Window window{coordinate(columns), coordinate(rows), coordinate(columns), coordinate(rows)};
    if (window.left > window.right) std::swap(window.left, window.right);
    if (window.top > window.bottom) std::swap(window.top, window.bottom);
    int colour = int(random() % 2);
    std::vector<SeedPoint> seeds;
    for (int i = 0; i < 3; ++i) seeds.push_back({coordinate(columns), coordinate(rows)});
    Outcome outcome = RunSelect(model, window, colour, seeds);
    BitPicture expected = FloodModel(model, window, colour, seeds);
    ASSERT_EQ(outcome.answer, 1);
    ASSERT_EQ(outcome.target, expected) << "round " << round;
    ASSERT_EQ(outcome.source, Flipped(model, expected)) << "round " << round;
  }
}

TEST(ObjectGrowth, LargeUniformObjectsAcrossTiles) {
  BitPicture model(300, 400);
  for (std::uint32_t y = 10; y < 290; ++y) {
    for (std::uint32_t x = 5; x < 395; ++x) model.set(x, y, (x % 97 != 0) || y == 150);
  }
  std::vector<SeedPoint> seeds{{200, 200}};
  Outcome outcome = RunSelect(model, {0, 0, 399, 299}, 1, seeds);
  BitPicture expected = FloodModel(model, {0, 0, 399, 299}, 1, seeds);
  EXPECT_EQ(outcome.target, expected);
  EXPECT_EQ(outcome.source, Flipped(model, expected));
  Outcome white = RunSelect(model, {0, 0, 399, 299}, 0, {{0, 0}});
  EXPECT_EQ(white.target, FloodModel(model, {0, 0, 399, 299}, 0, {{0, 0}}));
}

TEST(ObjectGrowth, EarlierTargetPixelsStayOutOfTheSource) {
  BitPicture model = FromText({"##..##", "##..##", "......"});
  BitPicture before = FromText({"......", "......", "######"});
  Outcome outcome = RunSelect(model, {0, 0, 5, 2}, 1, {{0, 0}}, &before);
  EXPECT_EQ(outcome.answer, 1);
  EXPECT_EQ(outcome.target, FromText({"##....", "##....", "######"}));
  EXPECT_EQ(outcome.source, FromText({"....##", "....##", "......"}));
}

TEST(ObjectGrowth, RunningOutOfMemoryLeavesTheSource) {
  std::mt19937 random(7);
  BitPicture model = RandomBlockPicture(90, 130, random);
  std::vector<SeedPoint> seeds{{60, 40}, {10, 10}, {100, 80}};
  BitPicture empty(model.rows, model.columns);
  BitPicture before(model.rows, model.columns);
  before.set(3, 3, 1);
  for (const BitPicture* targetBefore : {&empty, &before}) {
    int failures = 0;
    for (std::uint64_t n = 1; n < 400; n += 3) {
      RastScratchScope scope;
      TPicture* source = MakePicture(model);
      TPicture* target = MakePicture(*targetBefore);
      SeedList list{3, seeds.data()};
      heapfault::FailFromNthAllocation(n);
      int answer = SelectObjectTPicture(source, target, {0, 0, 129, 89}, 1, &list);
      heapfault::FailFromNthAllocation(0);
      if (answer == 0) {
        ++failures;
        EXPECT_EQ(ReadPixels(source), model) << n;
        EXPECT_EQ(ReadPixels(target), *targetBefore) << n;
      }
      FreeTPicture(source);
      FreeTPicture(target);
    }
    EXPECT_GT(failures, 0);
  }
}

// A stand-in for the run raster: it keeps the runs it is given and paints them back on request.
struct RecordedRuns {
  struct Run {
    std::int32_t column, row, length;
  };
  std::vector<Run> runs;
  std::size_t refuseRun = SIZE_MAX;  // the index of the first run refused
  bool refuseWriteBack = false;

  static int Add(void* raster, std::int32_t column, std::int32_t row, std::int32_t length) {
    auto* self = static_cast<RecordedRuns*>(raster);
    if (self->runs.size() >= self->refuseRun) return 0;
    self->runs.push_back({column, row, length});
    return 1;
  }
  static int WriteBack(TPicture* picture, void* raster, std::int32_t rowOffset) {
    auto* self = static_cast<RecordedRuns*>(raster);
    if (self->refuseWriteBack) return 0;
    for (const Run& run : self->runs) {
      std::int32_t sline[] = {run.column, run.column + run.length, kSlineEnd, kSlineEnd};
      if (PutSlineTPicture(picture, std::uint32_t(run.row + rowOffset), sline, 1) == 0) return 0;
    }
    return 1;
  }
  // The recorded pixels, rows shifted back by the offset; each pixel is to be recorded once.
  BitPicture Pixels(std::uint32_t rows, std::uint32_t columns, std::int32_t rowOffset) const {
    BitPicture pixels(rows, columns);
    for (const Run& run : runs) {
      for (std::int32_t x = run.column; x < run.column + run.length; ++x) {
        const std::uint32_t y = std::uint32_t(run.row + rowOffset);
        EXPECT_EQ(pixels.at(std::uint32_t(x), y), 0) << "recorded twice: " << x << ", " << y;
        pixels.set(std::uint32_t(x), y, 1);
      }
    }
    return pixels;
  }
};

Outcome RunRecording(const BitPicture& model, int colour, SeedPoint seed, RecordedRuns& raster,
                     std::int32_t rowOffset) {
  RastScratchScope scope;
  TPicture* source = MakePicture(model);
  TPicture* target = AllocRegisterTPicture(source);
  SeedList list{1, &seed};
  RunRecorder recorder{&raster, rowOffset, RecordedRuns::Add, RecordedRuns::WriteBack};
  PixelWindow window{0, 0, std::int32_t(model.columns) - 1, std::int32_t(model.rows) - 1};
  Outcome outcome{SelectObjectRecordingRuns(source, target, window, colour, &list, &recorder),
                  ReadPixels(source), ReadPixels(target)};
  FreeTPicture(source);
  FreeTPicture(target);
  return outcome;
}

TEST(ObjectGrowth, RecordsTheTakenRunsAndWritesThemBack) {
  const BitPicture shapes = Shapes();
  const Window whole{0, 0, 17, 6};
  for (int colour : {1, 0}) {
    SCOPED_TRACE("colour " + std::to_string(colour));
    const SeedPoint seed = colour != 0 ? SeedPoint{8, 0} : SeedPoint{12, 3};
    const BitPicture object = FloodModel(shapes, whole, colour, {seed});
    RecordedRuns raster;
    Outcome outcome = RunRecording(shapes, colour, seed, raster, 3);
    EXPECT_EQ(outcome.answer, 1);
    EXPECT_EQ(outcome.target, object);
    EXPECT_EQ(raster.Pixels(shapes.rows, shapes.columns, 3), object);
    // Written back black: a black object is in the source again, a white one stays black.
    EXPECT_EQ(outcome.source, colour != 0 ? shapes : Or(shapes, object));
    for (const RecordedRuns::Run& run : raster.runs) EXPECT_LT(run.row, 4) << "rows shifted by 3";
  }
}

TEST(ObjectGrowth, RefusedRecordingFailsTheGrowthAndRestoresTheSource) {
  const BitPicture shapes = FromText({"#..#", "####", "#..#", "####"});
  for (bool refuseWriteBack : {false, true}) {
    SCOPED_TRACE(refuseWriteBack ? "write back refused" : "third run refused");
    RecordedRuns raster;
    raster.refuseRun = refuseWriteBack ? SIZE_MAX : 2;
    raster.refuseWriteBack = refuseWriteBack;
    Outcome outcome = RunRecording(shapes, 1, {0, 0}, raster, 0);
    EXPECT_EQ(outcome.answer, 0);
    EXPECT_EQ(outcome.source, shapes);
    EXPECT_EQ(outcome.target, BitPicture(4, 4));
  }
}

// Polyline selection ---------------------------------------------------------------------------

BitPicture PolylinePixels(std::uint32_t rows, std::uint32_t columns,
                          const std::vector<SeedPoint>& points) {
  RastScratchScope scope;
  TPicture* picture = AllocTPicture(rows, columns);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    DrawThinLineTPicture(picture, points[i].column, points[i].row, points[i + 1].column,
                         points[i + 1].row, 1);
  }
  BitPicture pixels = ReadPixels(picture);
  FreeTPicture(picture);
  return pixels;
}

// What the polyline form selects, built from the flood model.
BitPicture PolylineModel(const BitPicture& source, Window window, int colour,
                         const std::vector<SeedPoint>& points) {
  BitPicture line = PolylinePixels(source.rows, source.columns, points);
  BitPicture inWindow(source.rows, source.columns);
  std::vector<SeedPoint> seed;
  for (std::uint32_t y = 0; y < source.rows; ++y) {
    for (std::uint32_t x = 0; x < source.columns; ++x) {
      if (line.at(x, y) && window.contains(x, y)) {
        inWindow.set(x, y, 1);
        if (seed.empty()) seed.push_back({std::int32_t(x), std::int32_t(y)});
      }
    }
  }
  if (seed.empty()) return BitPicture(source.rows, source.columns);
  BitPicture joined = colour ? Or(source, inWindow) : AndNot(source, inWindow);
  BitPicture flood = FloodModel(joined, window, colour, seed);
  BitPicture drawn = colour ? AndNot(inWindow, source) : And(inWindow, source);
  return AndNot(flood, drawn);
}

struct PolylineOutcome {
  int answer;
  BitPicture source, target;
};

PolylineOutcome RunPolyline(const BitPicture& model, Window window, int colour,
                            std::vector<SeedPoint> points) {
  RastScratchScope scope;
  TPicture* source = MakePicture(model);
  BitPicture dirty(model.rows, model.columns);
  dirty.set(0, 0, 1);  // discarded: the target is a scratch mask
  TPicture* target = MakePicture(dirty);
  SeedList list{std::int32_t(points.size()), points.data()};
  PolylineOutcome outcome{
      SelectObjectPolyLinesTPicture(
          source, target, {window.left, window.top, window.right, window.bottom}, colour, &list),
      ReadPixels(source), ReadPixels(target)};
  EXPECT_EQ(list.count, std::int32_t(points.size()));
  FreeTPicture(source);
  FreeTPicture(target);
  return outcome;
}

TEST(ObjectPolylines, EdgeCases) {
  BitPicture page = FromText({
      "........................",
      "..####..........####....",
      "..####..........####....",
      "..####...####...####....",
      ".........####...........",
      "........................",
      "..........#.............",
      "........................",
  });
  struct Case {
    const char* name;
    Window window;
    int colour;
    std::vector<SeedPoint> points;
    int answer;
  } cases[] = {
      {"one vertex", {0, 0, 23, 7}, 1, {{3, 2}}, 0},
      {"wholly outside the window", {0, 0, 10, 7}, 1, {{15, 2}, {22, 2}}, 0},
      {"crosses two objects", {0, 0, 23, 7}, 1, {{0, 2}, {23, 2}}, 1},
      {"only white under the line", {0, 0, 23, 7}, 1, {{23, 5}, {23, 7}}, 0},
      {"only the bottom row inside", {0, 0, 23, 3}, 1, {{1, 7}, {12, 1}}, 1},
      {"leaves and re-enters", {0, 0, 14, 7}, 1, {{3, 1}, {20, 1}, {20, 4}, {9, 4}}, 1},
      {"window beyond the picture", {-9, -9, 99, 99}, 1, {{-5, 3}, {30, 3}}, 1},
      {"colour 0 joins white areas", {0, 0, 23, 7}, 0, {{3, 0}, {3, 7}}, 1},
  };
  for (const Case& c : cases) {
    PolylineOutcome outcome = RunPolyline(page, c.window, c.colour, c.points);
    Window clipped{std::max(c.window.left, 0), std::max(c.window.top, 0),
                   std::min(c.window.right, 23), std::min(c.window.bottom, 7)};
    BitPicture expected = PolylineModel(page, clipped, c.colour, c.points);
    EXPECT_EQ(outcome.answer, c.answer) << c.name;
    EXPECT_EQ(outcome.target, expected) << c.name;
    EXPECT_EQ(outcome.source, Flipped(page, expected)) << c.name;
  }
}

TEST(ObjectPolylines, CrossingTwoObjectsSelectsBothButNotTheLine) {
  BitPicture page = FromText({
      "...........",
      ".##.....##.",
      ".##.....##.",
      "...........",
  });
  PolylineOutcome outcome = RunPolyline(page, {0, 0, 10, 3}, 1, {{0, 1}, {10, 1}});
  EXPECT_EQ(outcome.answer, 1);
  EXPECT_EQ(outcome.target, page);
  EXPECT_EQ(outcome.source, BitPicture(4, 11));
}

TEST(ObjectPolylines, MatchesTheModelOnRandomPictures) {
  std::mt19937 random(23);
  for (int round = 0; round < 40; ++round) {
    std::uint32_t rows = 8 + random() % 100;
    std::uint32_t columns = 8 + random() % 120;
    BitPicture model = RandomBlockPicture(rows, columns, random);
    Window window{std::int32_t(random() % columns) - 4, std::int32_t(random() % rows) - 4,
                  std::int32_t(columns) - 1 - std::int32_t(random() % columns) + 4,
                  std::int32_t(rows) - 1 - std::int32_t(random() % rows) + 4};
    std::vector<SeedPoint> points;
    for (int i = 0; i < 4; ++i) {
      points.push_back(
          {std::int32_t(random() % (columns + 10)) - 5, std::int32_t(random() % (rows + 10)) - 5});
    }
    int colour = int(random() % 2);
    PolylineOutcome outcome = RunPolyline(model, window, colour, points);
    Window clipped{std::max(window.left, 0), std::max(window.top, 0),
                   std::min(window.right, std::int32_t(columns) - 1),
                   std::min(window.bottom, std::int32_t(rows) - 1)};
    BitPicture expected = PolylineModel(model, clipped, colour, points);
    ASSERT_EQ(outcome.target, expected) << "round " << round;
    ASSERT_EQ(outcome.source, Flipped(model, expected)) << "round " << round;
    ASSERT_EQ(outcome.answer, expected.blackCount() > 0 ? 1 : 0);
  }
}

}  // namespace

}  // namespace select_object_growth_test
