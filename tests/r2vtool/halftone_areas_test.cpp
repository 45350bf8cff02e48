// A dithered photograph is no line art: converting a page that holds one beside a drawing writes
// nothing over the photograph and takes none of its ink, and converts the drawing as before.
// Before, recognition found thousands of "lines" along the photograph's streaks of dots; the
// erasing rightly refused their ink (white dots lie on both sides of such a line), so they stood
// in the drawing over ink that stayed, and others took bites out of the photograph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "raster/r2vtool/halftone_areas.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/dithered_photos.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/table_figures.h"

namespace r2vtool_halftone_areas_test {

namespace {

using namespace fidelity;
using dithered_photos::Dither;
using HalftoneAreasTest = Cr2vTest;

// The share of the cells of the box (pixels) that lie in a halftone area.
double HalftoneShare(const BitPicture& page, double dpi, int left, int top, int right, int bottom) {
  TPicture* picture = MakePicture(page);
  rastSetImageDPI(picture, dpi, dpi);
  const HalftoneAreas areas = r2vFindHalftoneAreas(picture);
  FreeTPicture(picture);
  int cells = 0, halftone = 0;
  for (int y = top + areas.cell / 2; y < bottom; y += areas.cell) {
    for (int x = left + areas.cell / 2; x < right; x += areas.cell) {
      ++cells;
      halftone += areas.At(x, y);
    }
  }
  return cells > 0 ? double(halftone) / cells : 0;
}

std::string Name(double dpi, Dither dither) {
  return std::to_string(int(dpi)) + " dpi, " +
         (dither == Dither::kOrdered ? "ordered dither" : "error diffusion");
}

TEST_F(HalftoneAreasTest, DitheredPhotographsAreHalftoneAndTheDrawingBesideIsNot) {
  for (const double dpi : {200.0, 300.0, 450.0, 600.0}) {
    for (const Dither dither : {Dither::kOrdered, Dither::kErrorDiffusion}) {
      SCOPED_TRACE(Name(dpi, dither));
      const dithered_photos::Page p = dithered_photos::PhotoBesideDrawing(dpi, dither, 7);
      const int right = p.photoLeft + p.photoWidth, bottom = p.photoTop + p.photoHeight;
      EXPECT_GT(HalftoneShare(p.pixels, dpi, p.photoLeft, p.photoTop, right, bottom), 0.9);
      // The drawing and its figures start a fifth of an inch beyond the photograph.
      EXPECT_EQ(HalftoneShare(p.pixels, dpi, right + int(dpi / 5), 0, int(p.pixels.columns),
                              int(p.pixels.rows)),
                0);
    }
  }
}

// The page printed at `dpi` and scanned at `scale` times that: each pixel of the print becomes the
// page's pixels whose centres it covers, the dots as large on paper as printed.
BitPicture ScannedAt(const BitPicture& print, double scale) {
  BitPicture page{std::uint32_t(print.rows * scale), std::uint32_t(print.columns * scale)};
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x)
      page.set(x, y, print.at(std::uint32_t((x + 0.5) / scale), std::uint32_t((y + 0.5) / scale)));
  }
  return page;
}

// A magazine's photograph is screened when printed, its dots and holes as large on paper whatever
// the scan: scanned at one and a half and twice the print's resolution, it is halftone as at the
// print's, and the drawing beside it is not. Before, above 300 dpi a dot spanned more pixels than
// a tiny piece and a tone held fewer pieces per pixel than a halftone: no area was found, and
// recognition's streaks and patches over the photograph were written and cut its dark tones.
TEST_F(HalftoneAreasTest, PrintedPhotographsScannedAtHigherResolutionsAreHalftone) {
  for (const double dpi : {200.0, 300.0}) {
    for (const Dither dither : {Dither::kOrdered, Dither::kErrorDiffusion}) {
      const dithered_photos::Page p = dithered_photos::PhotoBesideDrawing(dpi, dither, 7);
      for (const double scale : {1.5, 2.0}) {
        SCOPED_TRACE(Name(dpi, dither) + ", scanned at " + std::to_string(int(dpi * scale)));
        const BitPicture page = ScannedAt(p.pixels, scale);
        const auto at = [&](int v) { return int(v * scale); };
        const int right = at(p.photoLeft + p.photoWidth), bottom = at(p.photoTop + p.photoHeight);
        EXPECT_GT(HalftoneShare(page, dpi * scale, at(p.photoLeft), at(p.photoTop), right, bottom),
                  0.9);
        EXPECT_EQ(HalftoneShare(page, dpi * scale, right + int(dpi * scale / 5), 0,
                                int(page.columns), int(page.rows)),
                  0);
      }
    }
  }
}

// Line art at its densest, ragged as scanned: hatching of a one-pixel pen three pixels apart, and
// two apart where it slants (along the rows or columns, that close, its bridges leave paper
// pockets as dense as a halftone's dots: a line screen), waves of a one-pixel pen two pixels
// apart, rows of small figures at 200 dpi, close parallel pairs. None of it is halftone.
TEST_F(HalftoneAreasTest, DenseLineArtIsNoHalftone) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* name;
    double dpi;
    Figure figure;
  };
  std::vector<Case> cases;
  {
    Figure f;
    for (const double degrees : {0.0, 30.0, 45.0, 80.0, 90.0}) {
      for (const double pitch : {3.0, 4.0}) {
        if (pitch == 3 && std::fmod(degrees, 90) == 0) continue;
        const double a = degrees * pi / 180, ux = std::cos(a), uy = -std::sin(a);
        const double cx = 250, cy = 250;
        for (double d = -120; d <= 120; d += pitch)
          f.strokes.push_back({cx - 120 * ux - d * uy, cy - 120 * uy + d * ux,
                               cx + 120 * ux - d * uy, cy + 120 * uy + d * ux, 1});
        cases.push_back({pitch == 3 ? "slanting hatching, pen 1, 2 px apart"
                                    : "hatching, pen 1, 3 px apart",
                         300, f});
        f = {};
      }
    }
  }
  {
    Figure f;
    for (int row = 0; row < 3; ++row) {
      double px = 20, py = 60 + 100 * row;
      for (double t = 0.25; t <= 400; t += 0.25) {
        const double x = 20 + t, y = 60 + 100 * row + (10 + 20 * row) * std::sin(2 * pi * t / 6);
        f.strokes.push_back({px, py, x, y, 1});
        px = x, py = y;
      }
    }
    cases.push_back({"dense thin waves", 300, f});
  }
  {
    Figure f;
    for (int row = 0; row < 8; ++row) {
      for (int digit = 0; digit < 30; ++digit)
        table_figures::Digit(f, (row * 7 + digit * 3) % 10, 20 + 14 * digit, 20 + 24 * row, 9,
                             16, 1.5);
    }
    cases.push_back({"small figures at 200 dpi", 200, f});
  }
  {
    Figure f;
    for (int pair = 0; pair < 8; ++pair) {
      const Figure p = ParallelPair(1 + pair % 3, 1 + pair % 3, 20 * pair, 250, 250, 400);
      f.strokes.insert(f.strokes.end(), p.strokes.begin(), p.strokes.end());
    }
    cases.push_back({"close parallel pairs crossing", 300, f});
  }
  // Each also drawn one and a half and twice as large, scanned at that many times its resolution,
  // its ragged pixels a pixel still.
  for (const Case& c : cases) {
    for (const double scale : {1.0, 1.5, 2.0}) {
      SCOPED_TRACE(std::string(c.name) + ", drawn " + std::to_string(scale) + " times as large");
      const int side = int(500 * scale);
      for (const unsigned seed : {1u, 2u}) {
        const BitPicture page = RaggedEdges(Render(ScaledFigure(c.figure, scale), side, side), seed);
        EXPECT_EQ(HalftoneShare(page, c.dpi * scale, 0, 0, side, side), 0);
      }
    }
  }
}

// The page converted as the conversion command converts it, erasing on, with nothing written over
// the photograph and none of its ink taken.
Erasure ConvertBesidePhotograph(const dithered_photos::Page& p, double dpi = 300) {
  Erasure e = ConvertAndErase(p.pixels, dpi, CommandSettings());
  EXPECT_GE(e.conversion.answer, 0);
  EXPECT_EQ(std::count_if(e.conversion.entities.begin(), e.conversion.entities.end(),
                          [&](const Entity& en) { return p.OverPhoto(en); }),
            0);
  EXPECT_EQ(p.PhotoInk(e.erased), 0);
  return e;
}

TEST_F(HalftoneAreasTest, APhotographBesideADrawingStaysWholeAndTheDrawingIsConverted) {
  for (const Dither dither : {Dither::kOrdered, Dither::kErrorDiffusion}) {
    SCOPED_TRACE(Name(300, dither));
    const dithered_photos::Page p = dithered_photos::PhotoBesideDrawing(300, dither, 5);
    const Erasure e = ConvertBesidePhotograph(p);
    // Every straight stroke of the drawing has its line.
    for (const Stroke& s : p.drawing.strokes) {
      if (s.length() < 100) continue;
      EXPECT_TRUE(std::any_of(e.conversion.entities.begin(), e.conversion.entities.end(),
                              [&](const Entity& en) { return RunsAlong(en, s); }))
          << "no line along (" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << ")";
    }
  }
}

// A photograph half an inch square printed at 300 dpi with paper about it, scanned at 600. Before, no
// halftone was found there: recognition's streaks and patches over the photograph were written,
// and filled triangles over its dark tones cut them.
TEST_F(HalftoneAreasTest, APrintedPhotographScannedAtTwiceItsResolutionStaysWhole) {
  constexpr double kPrint = 300, kScale = 2;
  constexpr int kPhoto = 150, kMargin = 40;
  for (const Dither dither : {Dither::kOrdered, Dither::kErrorDiffusion}) {
    SCOPED_TRACE(Name(kPrint, dither) + ", scanned at 600");
    BitPicture print(kPhoto + 2 * kMargin, kPhoto + 2 * kMargin);
    dithered_photos::Photograph(print, kMargin, kMargin, kPhoto, kPhoto, dither);
    dithered_photos::Page p;
    p.pixels = ScannedAt(print, kScale);
    p.photoLeft = p.photoTop = int(kMargin * kScale);
    p.photoWidth = p.photoHeight = int(kPhoto * kScale);
    ConvertBesidePhotograph(p, kPrint * kScale);
  }
}

// A photograph's dark tones are nearly solid ink with a few dots of paper, too few for the
// texture of its mid-tones, and a scanner's streaks run down them as paler bands; recognition
// finds lines along those bands. Before, such lines were written and erased their bands out of
// the photograph, leaving white slashes through it.
TEST_F(HalftoneAreasTest, LinesAlongStreaksInAPhotographsDarkTonesAreNotWritten) {
  BitPicture page(900, 900);
  dithered_photos::Page p;
  p.photoLeft = p.photoTop = 50, p.photoWidth = p.photoHeight = 800;
  // A mid-tone rim 100 px wide about a dark middle with paler streaks every 60 px.
  std::vector<double> tone(800 * 800);
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 800; ++x) {
      const bool rim = x < 100 || y < 100 || x >= 700 || y >= 700;
      tone[std::size_t(y) * 800 + std::size_t(x)] = rim ? 0.5 : (x % 60 < 3 ? 0.8 : 0.995);
    }
  }
  dithered_photos::Diffuse(page, p.photoLeft, p.photoTop, 800, 800, tone);
  p.pixels = page;
  ConvertBesidePhotograph(p);
}

// The contour conversion hands out no line or polyline lying mostly over the photograph either,
// and still traces the drawing beside it.
TEST_F(HalftoneAreasTest, TheContourConversionTracesNothingOverAPhotograph) {
  const dithered_photos::Page p = dithered_photos::PhotoBesideDrawing(300, Dither::kErrorDiffusion, 5);
  TPicture* picture = MakePicture(p.pixels);
  rastSetImageDPI(picture, 300, 300);
  HandedMapPrimitives().clear();
  const int answer = RunMapR2v(picture, CollectMapPrimitive);
  FreeTPicture(picture);
  ASSERT_EQ(answer, kR2vDone);
  int over = 0, beside = 0;
  for (const MapPrimitive& m : HandedMapPrimitives()) {
    const long inside = std::count_if(m.points.begin(), m.points.end(), [&](const MapPoint& q) {
      return p.InPhoto(q.x, q.y);
    });
    (2 * inside > long(m.points.size()) ? over : beside) += 1;
  }
  EXPECT_EQ(over, 0);
  EXPECT_GT(beside, int(p.drawing.strokes.size()) / 2);
}

}  // namespace

}  // namespace r2vtool_halftone_areas_test
