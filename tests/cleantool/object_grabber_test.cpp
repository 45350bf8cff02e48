#include "raster/cleantool/object_grabber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace cleantool_object_grabber_test {

namespace {

BitPicture FromRows(const std::vector<std::string>& rows) {
  BitPicture model(std::uint32_t(rows.size()), std::uint32_t(rows[0].size()));
  for (std::uint32_t y = 0; y < model.rows; ++y)
    for (std::uint32_t x = 0; x < model.columns; ++x) model.set(x, y, rows[y][x] == '#');
  return model;
}

std::vector<scObject> Objects(const scGrabResult* grab) {
  std::vector<scObject> objects;
  for (const scObject* o = grab->objects; o != nullptr; o = o->next) objects.push_back(*o);
  return objects;
}

// Grabs rows firstRow .. endRow - 1 over the full width.
std::vector<scObject> GrabRows(const BitPicture& model, std::int32_t endRow) {
  TPicture* picture = MakePicture(model);
  scGrabResult* grab = scObjectGrabber(picture, 0, 0, std::int32_t(model.columns) - 1, endRow, 300);
  EXPECT_NE(grab, nullptr);
  std::vector<scObject> objects = Objects(grab);
  EXPECT_EQ(grab->count, std::int32_t(objects.size()));
  FreeGrabResult(grab);
  FreeTPicture(picture);
  return objects;
}

TEST(ObjectGrabber, ConnectivityOfSmallShapes) {
  RastScratchScope scope;
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::size_t objects;
  };
  const std::vector<Case> cases = {
      {"diagonal pixels", {"#...", ".#..", "...."}, 1},
      {"anti-diagonal pixels", {".#..", "#...", "...."}, 1},
      {"one white column between", {"#...", "..#.", "...."}, 2},
      {"U shape", {"#..#", "#..#", "####", "...."}, 1},
      {"two runs under one", {"#####", "#.#.#", "....."}, 1},
      {"empty row separates", {"##..", "....", "##..", "...."}, 2},
  };
  for (const Case& c : cases) {
    std::vector<scObject> objects = GrabRows(FromRows(c.rows), std::int32_t(c.rows.size()));
    EXPECT_EQ(objects.size(), c.objects) << c.name;
  }
}

TEST(ObjectGrabber, UShapeKeepsTheSurvivingObjectOnly) {
  RastScratchScope scope;
  const BitPicture u = FromRows({"#...#", "#...#", "#####", "....."});
  std::vector<scObject> arms = GrabRows(u, 2);
  ASSERT_EQ(arms.size(), 2u);
  std::vector<scObject> joined = GrabRows(u, 4);
  ASSERT_EQ(joined.size(), 1u);
  const scObject& o = joined[0];
  EXPECT_EQ(std::tie(o.xmin, o.ymin, o.xmax, o.ymax), std::make_tuple(0, 0, 4, 2));
  EXPECT_EQ(o.mass, 9);
  EXPECT_EQ(o.seedColumn, 0);
  EXPECT_EQ(o.numcolumns, 2);
}

TEST(ObjectGrabber, SinglePixelStatistics) {
  RastScratchScope scope;
  std::vector<scObject> objects = GrabRows(FromRows({"....", ".#..", "...."}), 3);
  ASSERT_EQ(objects.size(), 1u);
  const scObject& o = objects[0];
  EXPECT_EQ(std::tie(o.xmin, o.ymin, o.xmax, o.ymax), std::make_tuple(1, 1, 1, 1));
  EXPECT_EQ(o.width, 1);
  EXPECT_EQ(o.height, 1);
  EXPECT_EQ(o.mass, 1);
  EXPECT_EQ(o.boundaryLength, 4);
  EXPECT_EQ(o.mpRatio, 25);
  EXPECT_EQ(o.pctShort, 100);
  EXPECT_EQ(o.numcolumns, 1);
  EXPECT_EQ(o.mark, 0);
  EXPECT_EQ(o.orientation, 0);
}

TEST(ObjectGrabber, BarBoundaryAndTheLastRow) {
  RastScratchScope scope;
  BitPicture bar(12, 4);
  for (std::uint32_t y = 0; y < 10; ++y) bar.set(2, y, 1);
  std::vector<scObject> whole = GrabRows(bar, 12);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].boundaryLength, 22);
  EXPECT_EQ(whole[0].numcolumns, 1);
  EXPECT_EQ(whole[0].height, 10);
  // Grabbing stops at the bar's last row: its lower edge is never closed.
  std::vector<scObject> cut = GrabRows(bar, 10);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].boundaryLength, 21);
  EXPECT_EQ(cut[0].numcolumns, 1);
}

TEST(ObjectGrabber, WhitePictureGivesNoObjects) {
  RastScratchScope scope;
  TPicture* picture = AllocTPicture(100, 130);
  scGrabResult* grab = GrabPictureObjects(picture);
  ASSERT_NE(grab, nullptr);
  EXPECT_EQ(grab->count, 0);
  EXPECT_EQ(grab->objects, nullptr);
  FreeGrabResult(grab);
  FreeTPicture(picture);
}

TEST(ObjectGrabber, SolidBlockSaturatesRatio) {
  RastScratchScope scope;
  BitPicture solid(2010, 2010);
  for (std::uint32_t y = 5; y < 2005; ++y)
    for (std::uint32_t x = 5; x < 2005; ++x) solid.set(x, y, 1);
  TPicture* picture = MakePicture(solid);
  scGrabResult* grab = GrabPictureObjects(picture);
  ASSERT_NE(grab, nullptr);
  ASSERT_EQ(grab->count, 1);
  EXPECT_EQ(grab->objects->mass, 4000000);
  EXPECT_EQ(grab->objects->mpRatio, 32767);
  FreeGrabResult(grab);
  FreeTPicture(picture);
}

struct Box {
  std::int32_t xmin, ymin, xmax, ymax, mass;
  auto operator<=>(const Box&) const = default;
};

// Plain flood fill over the 8 neighbours.
std::vector<Box> LabelObjects(const BitPicture& model) {
  std::vector<std::uint8_t> seen(model.pixels.size());
  std::vector<Box> boxes;
  std::vector<std::pair<std::int32_t, std::int32_t>> stack;
  for (std::uint32_t y = 0; y < model.rows; ++y) {
    for (std::uint32_t x = 0; x < model.columns; ++x) {
      if (!model.at(x, y) || seen[std::size_t(y) * model.columns + x]) continue;
      Box box{std::int32_t(x), std::int32_t(y), std::int32_t(x), std::int32_t(y), 0};
      stack.assign(1, {std::int32_t(x), std::int32_t(y)});
      seen[std::size_t(y) * model.columns + x] = 1;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        box.mass += 1;
        box.xmin = std::min(box.xmin, px);
        box.xmax = std::max(box.xmax, px);
        box.ymin = std::min(box.ymin, py);
        box.ymax = std::max(box.ymax, py);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const std::int32_t nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= std::int32_t(model.columns) || ny >= std::int32_t(model.rows)) continue;
            const std::size_t at = std::size_t(ny) * model.columns + std::size_t(nx);
            if (model.pixels[at] && !seen[at]) {
              seen[at] = 1;
              stack.push_back({nx, ny});
            }
          }
        }
      }
      boxes.push_back(box);
    }
  }
  std::sort(boxes.begin(), boxes.end());
  return boxes;
}

TEST(ObjectGrabber, MatchesAnIndependentLabellingOnRandomPages) {
  RastScratchScope scope;
  std::mt19937 random(30);
  for (int page = 0; page < 12; ++page) {
    const std::uint32_t rows = 40 + random() % 120, columns = 40 + random() % 200;
    const int density = 20 + int(random() % 45);
    BitPicture model(rows, columns);
    for (auto& pixel : model.pixels) pixel = std::uint8_t(int(random() % 100) < density);
    TPicture* picture = MakePicture(model);
    scGrabResult* grab = scObjectGrabber(picture, 0, 0, std::int32_t(columns) - 1, std::int32_t(rows), 300);
    ASSERT_NE(grab, nullptr);
    std::vector<Box> found;
    for (const scObject* o = grab->objects; o != nullptr; o = o->next) {
      found.push_back({o->xmin, o->ymin, o->xmax, o->ymax, o->mass});
      EXPECT_EQ(o->width, o->xmax - o->xmin + 1);
      EXPECT_EQ(o->height, o->ymax - o->ymin + 1);
      EXPECT_TRUE(model.at(std::uint32_t(o->seedColumn), std::uint32_t(o->ymin)));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, LabelObjects(model)) << "page " << page << " density " << density;
    FreeGrabResult(grab);
    FreeTPicture(picture);
  }
}

}  // namespace

}  // namespace cleantool_object_grabber_test
