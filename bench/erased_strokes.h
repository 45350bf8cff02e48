// What erasing a conversion leaves along the strokes it wrote: single lines and arcs of pens 1 to
// 6 px in twelve directions, with scanned edges, converted with the raster erased at 300 dpi. A
// pixel is left along a stroke when it is black on the page, within the pen's half width and
// 1.5 px of the stroke's axis, and the erasing kept it although the conversion wrote the stroke
// (a stroke with no entity is counted apart); an entity over white paper is one with a stretch of its centre-line more than a scan's cut
// (4 px) from the ink.
#pragma once

#include <cmath>
#include <cstdio>
#include <numbers>

#include "tests/r2vtool/fidelity_figures.h"

namespace erased_strokes {

struct FringeScore {
  int strokes = 0, withEntity = 0, leftPixels = 0, strokesWithFringe = 0, overWhite = 0;
};

// Black pixels of the page along the figure's only stroke or arc that the erasing kept.
inline int LeftAlong(const fidelity::Figure& f, const BitPicture& page,
                     const BitPicture& erased) {
  int left = 0;
  for (int y = 0; y < int(page.rows); ++y) {
    for (int x = 0; x < int(page.columns); ++x) {
      if (!page.at(x, y) || erased.at(x, y)) continue;
      const double px = x + 0.5, py = y + 0.5;
      bool along = false;
      for (const fidelity::Stroke& s : f.strokes) {
        along = along ||
                fidelity::DistanceToSegment(px, py, s.x0, s.y0, s.x1, s.y1) <= s.width / 2 + 1.5;
      }
      for (const fidelity::ArcStroke& a : f.arcs) along = along || fidelity::InsideArc(a, px, py, 1.5);
      left += along;
    }
  }
  return left;
}

inline FringeScore ScoreFringes() {
  FringeScore score;
  unsigned seed = 1;
  for (const double width : {1.0, 2.0, 3.0, 4.0, 6.0}) {
    for (int degrees = 0; degrees < 180; degrees += 15) {
      for (const bool arc : {false, true}) {
        const double a = degrees * std::numbers::pi / 180;
        fidelity::Figure f;
        if (arc) {
          f.arcs.push_back({100, 100, 60, a, a + 2.0, width});
        } else {
          f.strokes.push_back({100 - 70 * std::cos(a), 100 + 70 * std::sin(a),
                               100 + 70 * std::cos(a), 100 - 70 * std::sin(a), width});
        }
        const BitPicture page = fidelity::RaggedEdges(fidelity::Render(f, 200, 200), ++seed);
        const fidelity::Erasure e = fidelity::ConvertAndErase(page, 300);
        ++score.strokes;
        if (e.conversion.answer != 0 || e.conversion.entities.empty()) continue;
        ++score.withEntity;
        const int left = LeftAlong(f, page, e.erased);
        score.leftPixels += left;
        score.strokesWithFringe += left > 2;
        for (const fidelity::Entity& en : e.conversion.entities)
          score.overWhite += fidelity::LongestOverWhite(en, page) > 4;
      }
    }
  }
  return score;
}

inline void PrintFringes() {
  const FringeScore s = ScoreFringes();
  std::printf("\nErased strokes with scanned edges (lines and arcs, pens 1 to 6 px, 300 dpi)\n");
  std::printf("  strokes converted                    %4d of %4d\n", s.withEntity, s.strokes);
  std::printf("  pixels left along converted strokes  %4d   (%.2f a stroke)\n", s.leftPixels,
              s.withEntity ? double(s.leftPixels) / s.withEntity : 0.0);
  std::printf("  strokes with a fringe (> 2 px left)  %4d          goal 0  %s\n",
              s.strokesWithFringe, s.strokesWithFringe == 0 ? "met" : "NOT MET");
  std::printf("  entities over white paper            %4d          goal 0  %s\n", s.overWhite,
              s.overWhite == 0 ? "met" : "NOT MET");
}

}  // namespace erased_strokes
