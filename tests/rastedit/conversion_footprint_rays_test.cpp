// A stroke's rays read through a window copied from the picture meet the same pixels, with the
// same first and last distances and the same colours, as a plain walk that rounds each point
// and reads each pixel of the picture: over drawings of ragged strokes in real pens at 150 to
// 600 dpi, rays at every slope (level, upright and diagonal among them) from samples along
// lines that run over the page's edges; and the box the rays of each sample are read within
// holds every pixel they meet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "raster/rastedit/conversion_footprint_rays.h"
#include "raster/rastedit/rast_images.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_conversion_footprint_rays_test {

namespace {

using footprint_rays::PixelXY;
using footprint_rays::Ray;
using footprint_rays::RayPixel;
using footprint_rays::Sample;

class ConversionFootprintRaysTest : public HeapCheckedTest {};

constexpr double kMillimetresPerInch = 25.4;
constexpr double kPensMillimetres[] = {0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4};
constexpr double kResolutions[] = {150, 200, 300, 400, 600};
// How far a footprint's ray runs past the half pen (the band of ragged edge pixels) and where
// its look may end at white (the pen's margin and the half pixel of a sample's rounding).
constexpr double kBandReach = 2.0;
constexpr double kWhiteEndsPastPen = 1.5;
// The entities' positions are in 1/1024 pixel.
constexpr double kExtended = 1024;

// A sheet of ragged strokes: straight strokes of the given pen at random slopes, each edge
// pixel dropped or a pixel added beside it at random (clean: every pixel whose centre lies
// within half the pen), and a few solid blocks (whole tiles of ink among them). The width is no
// multiple of a tile, so the last tile column runs past it. `levelAndUpright`: the strokes run
// along rows and columns only.
BitPicture RaggedSheet(double pen, std::mt19937& random, bool levelAndUpright = false,
                       bool ragged = true) {
  std::uniform_int_distribution<std::uint32_t> extra(1, 31);
  BitPicture sheet(160 + extra(random), 192 + extra(random));
  std::uniform_real_distribution<double> unit(0, 1);
  for (int stroke = 0; stroke < 14; ++stroke) {
    const double x0 = unit(random) * sheet.columns, y0 = unit(random) * sheet.rows;
    const double angle =
        levelAndUpright ? (stroke % 2) * std::numbers::pi / 2 : unit(random) * std::numbers::pi;
    const double length = 40 + unit(random) * 120;
    const double ux = std::cos(angle), uy = std::sin(angle);
    for (std::uint32_t y = 0; y < sheet.rows; ++y) {
      for (std::uint32_t x = 0; x < sheet.columns; ++x) {
        const double along = (x - x0) * ux + (y - y0) * uy;
        const double off = std::fabs(-(x - x0) * uy + (y - y0) * ux);
        if (along < 0 || along > length) continue;
        const double edge = off - pen / 2;
        if (ragged ? edge <= -0.5 || (edge <= 0.5 && unit(random) < 0.6) ||
                         (edge <= 1.5 && unit(random) < 0.08)
                   : edge <= 0)
          sheet.set(x, y, 1);
      }
    }
  }
  for (int block = 0; block < 2; ++block) {
    const std::uint32_t left = std::uint32_t(unit(random) * (sheet.columns - 70));
    const std::uint32_t top = std::uint32_t(unit(random) * (sheet.rows - 70));
    for (std::uint32_t y = top; y < top + 70; ++y) {
      for (std::uint32_t x = left; x < left + 70; ++x) sheet.set(x, y, 1);
    }
  }
  return sheet;
}

bool PlainBlack(const BitPicture& sheet, PixelXY pixel) {
  return pixel.x >= 0 && pixel.y >= 0 && pixel.x < std::int64_t(sheet.columns) &&
         pixel.y < std::int64_t(sheet.rows) &&
         sheet.at(std::uint32_t(pixel.x), std::uint32_t(pixel.y)) != 0;
}

// The plain walk: each point rounded half away from zero, each pixel read from the sheet.
std::vector<RayPixel> PlainRay(const BitPicture& sheet, const Sample& s, double side,
                               double limit, double step, double whiteEnds) {
  std::vector<RayPixel> met;
  for (int k = 0; k * step <= limit; ++k) {
    const double d = k * step, across = side * d;
    const PixelXY pixel{std::int64_t(std::round(s.x - across * s.uy)),
                        std::int64_t(std::round(s.y + across * s.ux))};
    if (!met.empty() && met.back().pixel == pixel) {
      met.back().last = d;
      continue;
    }
    met.push_back({d, d, pixel, PlainBlack(sheet, pixel)});
    if (d > whiteEnds && !met.back().black) break;
  }
  return met;
}

// The samples half a pixel apart along the line from (x0, y0) to (x1, y1), as the footprint takes
// them, with the window of the picture their rays within `limit` read.
std::vector<Sample> SamplesAlong(TPicture* picture, double x0, double y0, double x1, double y1,
                                 double limit, footprint_rays::InkWindow& window) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
  const int steps = std::max(1, int(std::ceil(length * 2)));
  std::vector<Sample> samples;
  footprint_rays::RaysBox raysBox(limit);
  for (int i = 0; i <= steps; ++i) {
    const double t = length * i / steps;
    samples.push_back({x0 + ux * t, y0 + uy * t, ux, uy});
    raysBox.Add(samples.back());
  }
  const footprint_rays::PixelBox box = raysBox.Box();
  window.Read(picture, box.left, box.top, box.right, box.bottom);
  return samples;
}

// The differences between a ray and the plain walk's, as text for the failure message.
std::string Differences(const Ray& ray, const std::vector<RayPixel>& plain) {
  std::string out;
  if (ray.size() != plain.size())
    out += "pixels " + std::to_string(ray.size()) + " against " + std::to_string(plain.size()) + "; ";
  std::size_t k = 0;
  for (const RayPixel& p : ray) {
    if (k >= plain.size()) break;
    const RayPixel& q = plain[k++];
    if (!(p.pixel == q.pixel) || p.first != q.first || p.last != q.last || p.black != q.black)
      out += "pixel " + std::to_string(k - 1) + " (" + std::to_string(p.pixel.x) + "," +
             std::to_string(p.pixel.y) + ") against (" + std::to_string(q.pixel.x) + "," +
             std::to_string(q.pixel.y) + "); ";
  }
  return out;
}

TEST_F(ConversionFootprintRaysTest, RaysThroughAWindowMeetWhatAPlainWalkMeets) {
  std::mt19937 random(96);
  std::uniform_real_distribution<double> unit(0, 1);
  // Slopes a drawing holds most (level, upright, diagonal) and any other.
  const double kSlopes[] = {0, std::numbers::pi / 2, std::numbers::pi / 4, std::numbers::pi,
                            -std::numbers::pi / 2, 3 * std::numbers::pi / 4};
  int rays = 0, failures = 0;
  for (const double dpi : kResolutions) {
    for (const double millimetres : kPensMillimetres) {
      const double pen = std::max(1.0, millimetres / kMillimetresPerInch * dpi);
      const BitPicture sheet = RaggedSheet(pen, random);
      TPicture* picture = MakePicture(sheet);
      ASSERT_NE(picture, nullptr);
      const double halfWidth = pen / 2, limit = halfWidth + kBandReach;
      for (int line = 0; line < 36; ++line) {
        // A line from anywhere on the page, or just off it, past an edge, its ends where the
        // entities put them (1/1024 pixel), half of them on whole and half pixels: there the
        // points of level and upright rays fall on halves, where the rounding decides.
        const double grid = line % 2 == 0 ? 2 : kExtended;
        const auto onGrid = [grid](double v) { return std::round(v * grid) / grid; };
        const double x0 = onGrid(-4 + unit(random) * (sheet.columns + 8));
        const double y0 = onGrid(-4 + unit(random) * (sheet.rows + 8));
        const double angle = line < 12 ? kSlopes[line % 6] : unit(random) * 2 * std::numbers::pi;
        const double reach = 5 + unit(random) * 60;
        const double x1 = onGrid(x0 + reach * std::cos(angle)), y1 = onGrid(y0 + reach * std::sin(angle));
        footprint_rays::InkWindow window;
        const std::vector<Sample> samples = SamplesAlong(picture, x0, y0, x1, y1, limit, window);
        const auto inWindow = [&window](PixelXY pixel) { return window.Black(pixel); };
        Ray left, right, one;
        for (const Sample& s : samples) {
          for (const double whiteEnds : {halfWidth + kWhiteEndsPastPen, 1e9}) {
            footprint_rays::LookBothSides(inWindow, s, limit, 0.5, whiteEnds, left, right);
            const auto plainLeft = PlainRay(sheet, s, -1, limit, 0.5, whiteEnds);
            const auto plainRight = PlainRay(sheet, s, 1, limit, 0.5, whiteEnds);
            const std::string differ = Differences(left, plainLeft) + Differences(right, plainRight);
            // A round end's rays step a quarter pixel, each side on its own.
            footprint_rays::Look(inWindow, s, -1, limit, 0.25, one, whiteEnds);
            const std::string quarter = Differences(one, PlainRay(sheet, s, -1, limit, 0.25, whiteEnds));
            // The box of the sample's rays, and of a round end's rays from it (along the line),
            // holds every pixel they meet.
            const Sample turned{s.x, s.y, s.uy, -s.ux};
            std::string outside;
            for (const Sample& from : {s, turned}) {
              footprint_rays::RaysBox one(limit);
              one.Add(from);
              const footprint_rays::PixelBox reach = one.Box();
              for (const double side : {-1.0, 1.0}) {
                for (const RayPixel& p : PlainRay(sheet, from, side, limit, 0.25, 1e9)) {
                  if (p.pixel.x < reach.left || p.pixel.x > reach.right ||
                      p.pixel.y < reach.top || p.pixel.y > reach.bottom)
                    outside += "(" + std::to_string(p.pixel.x) + "," +
                               std::to_string(p.pixel.y) + ") outside its rays' box; ";
                }
              }
            }
            rays += 3;
            if ((!differ.empty() || !quarter.empty() || !outside.empty()) && ++failures <= 5)
              ADD_FAILURE() << dpi << " dpi, pen " << millimetres << " mm, sample (" << s.x
                            << ", " << s.y << ") along " << angle << ": " << differ << quarter << outside;
          }
        }
      }
      rastFreeImage(picture);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << rays << " rays";
  EXPECT_GT(rays, 50000);
}

// Over sheets of strokes (along rows and columns only, where `levelAndUpright`) in real pens at
// 150 to 600 dpi, clean and ragged, `lines` lines a sheet from anywhere on the page or just off
// it, their first ends on halves, on whole pixels and on 1/1024 pixel: farEnd(line, x0, y0,
// onGrid) places the other end, and check(where, halfWidth, limit, black, samples) looks at the
// samples along the line, reading the sheet's pixels through a window about them.
template <typename FarEnd, typename Check>
void ForEachLine(std::mt19937& random, bool levelAndUpright, int lines, FarEnd farEnd,
                 Check check) {
  std::uniform_real_distribution<double> unit(0, 1);
  for (const double dpi : kResolutions) {
    for (const double millimetres : kPensMillimetres) {
      for (const bool ragged : {false, true}) {
        const double pen = std::max(1.0, millimetres / kMillimetresPerInch * dpi);
        const BitPicture sheet = RaggedSheet(pen, random, levelAndUpright, ragged);
        TPicture* picture = MakePicture(sheet);
        ASSERT_NE(picture, nullptr);
        const double halfWidth = pen / 2, limit = halfWidth + kBandReach;
        for (int line = 0; line < lines; ++line) {
          const double grid = line % 3 == 0 ? 2 : line % 3 == 1 ? 1 : kExtended;
          const auto onGrid = [grid](double v) { return std::round(v * grid) / grid; };
          const double x0 = onGrid(-4 + unit(random) * (sheet.columns + 8));
          const double y0 = onGrid(-4 + unit(random) * (sheet.rows + 8));
          const std::pair<double, double> to = farEnd(line, x0, y0, onGrid);
          footprint_rays::InkWindow window;
          const std::vector<Sample> samples =
              SamplesAlong(picture, x0, y0, to.first, to.second, limit, window);
          const auto inWindow = [&window](PixelXY pixel) { return window.Black(pixel); };
          const std::string where = std::to_string(dpi) + " dpi, pen " +
                                    std::to_string(millimetres) + " mm, " +
                                    (ragged ? "ragged" : "clean");
          check(where, halfWidth, limit, inWindow, samples);
        }
        rastFreeImage(picture);
      }
    }
  }
}

// The differences between the sample's two rays as look(whiteEnds, left, right) reads them and
// as LookBothSides walks them point by point, with the look ending at white beyond the pen's
// margin, beyond the half pen, and never.
template <typename Black, typename LookAt>
std::string WalkedDifferences(const Black& black, const Sample& s, double halfWidth, double limit,
                              LookAt look) {
  std::string out;
  Ray left, right, walkedLeft, walkedRight;
  for (const double whiteEnds : {halfWidth + kWhiteEndsPastPen, halfWidth, 1e9}) {
    look(whiteEnds, left, right);
    footprint_rays::LookBothSides(black, s, limit, 0.5, whiteEnds, walkedLeft, walkedRight);
    out += Differences(left, std::vector<RayPixel>(walkedLeft.begin(), walkedLeft.end())) +
           Differences(right, std::vector<RayPixel>(walkedRight.begin(), walkedRight.end()));
  }
  return out;
}

// Along a level or an upright line every sample's rays, read from the rays walked once for the
// first sample, meet what LookBothSides meets walking them point by point: lines on the page and
// past its edges, ends on halves and on 1/1024 pixel, running either way, over clean and ragged
// strokes along rows and columns in real pens at 150 to 600 dpi.
TEST_F(ConversionFootprintRaysTest, RaysAlongLevelAndUprightLinesMeetWhatWalkingEachMeets) {
  std::mt19937 random(98);
  std::uniform_real_distribution<double> unit(0, 1);
  int rays = 0, failures = 0;
  const auto farEnd = [&](int line, double x0, double y0, const auto& onGrid) {
    const double reach = onGrid((line / 4 % 2 == 0 ? 1 : -1) * (5 + unit(random) * 90));
    return line % 2 == 0 ? std::pair{x0 + reach, y0} : std::pair{x0, y0 + reach};
  };
  ForEachLine(random, true, 24, farEnd,
              [&](const std::string& where, double halfWidth, double limit, const auto& black,
                  const std::vector<Sample>& samples) {
                const bool level = samples.front().uy == 0;
                const footprint_rays::SharedRays shared(samples.front(), limit, 0.5, level);
                for (const Sample& s : samples) {
                  const std::string differ = WalkedDifferences(
                      black, s, halfWidth, limit, [&](double whiteEnds, Ray& left, Ray& right) {
                        shared.Look(black, s, whiteEnds, left, right);
                      });
                  rays += 6;
                  if (!differ.empty() && ++failures <= 5)
                    ADD_FAILURE() << where << ", sample (" << s.x << ", " << s.y << ") "
                                  << (level ? "level" : "upright") << ": " << differ;
                }
              });
  EXPECT_EQ(failures, 0) << "of " << rays << " rays";
  EXPECT_GT(rays, 50000);
}

// Along a straight line at a slant every sample's rays, read from those walked once for the
// first sample in the same cell of the rounding's steps, meet what LookBothSides meets walking
// them point by point: diagonal lines, lines a hair off the diagonal, slopes of small whole
// ratios (where samples fall on the steps themselves) and any other, on the page and past its
// edges, ends on halves and on 1/1024 pixel, running either way, over clean and ragged strokes
// in real pens at 150 to 600 dpi; and most samples lie clear of the steps, where their rays are
// read rather than walked.
TEST_F(ConversionFootprintRaysTest, RaysAlongLinesAtASlantMeetWhatWalkingEachMeets) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> unit(0, 1);
  // Directions as (dx, dy): diagonals, a hair off them, 3:4 and 1:2, then any.
  const double kDirections[][2] = {{1, 1}, {-1, 1}, {1, -1}, {1, 1.001}, {-1000, 999},
                                   {3, 4},  {4, -3}, {1, 2},  {-2, 1}};
  int rays = 0, failures = 0, placed = 0;
  const auto farEnd = [&](int line, double x0, double y0, const auto& onGrid) {
    const std::size_t kind = std::size_t(line) % (std::size(kDirections) + 2);
    const double angle = kind < std::size(kDirections)
                             ? std::atan2(kDirections[kind][1], kDirections[kind][0])
                             : unit(random) * 2 * std::numbers::pi;
    const double reach = 40 + unit(random) * 120;
    return std::pair{onGrid(x0 + reach * std::cos(angle)), onGrid(y0 + reach * std::sin(angle))};
  };
  ForEachLine(random, false, 18, farEnd,
              [&](const std::string& where, double halfWidth, double limit, const auto& black,
                  const std::vector<Sample>& samples) {
                footprint_rays::TranslatedRays translated(samples.front(), limit, 0.5);
                for (const Sample& s : samples) {
                  const footprint_rays::TranslatedRays::Place place = translated.PlaceOf(s);
                  placed += place.cell != footprint_rays::TranslatedRays::kNoCell;
                  const std::string differ = WalkedDifferences(
                      black, s, halfWidth, limit, [&](double whiteEnds, Ray& left, Ray& right) {
                        translated.Look(black, s, place, whiteEnds, left, right);
                      });
                  rays += 6;
                  if (!differ.empty() && ++failures <= 5)
                    ADD_FAILURE() << where << ", sample (" << s.x << ", " << s.y << ") along ("
                                  << s.ux << ", " << s.uy << "): " << differ;
                }
              });
  EXPECT_EQ(failures, 0) << "of " << rays << " rays";
  EXPECT_GT(rays, 50000);
  const int samples = rays / 6;
  EXPECT_GT(placed * 2, samples) << "of " << samples << " samples";
}

}  // namespace

}  // namespace rastedit_conversion_footprint_rays_test
