// The fidelity bench's groups of small fillets and wide pens. Fillets: two sides 60 px long (at
// 200 dpi, in proportion at other resolutions) meeting at a right angle through a quarter circle
// of radius 6 to 14 px drawn with pens of 1 to 3 px, turned in seven directions, each on a page of
// its own, clean and with ragged edges; the same at 600 dpi with radii of 18 to 42 px and pens of
// 3 to 12 px. A corner follows its fillet when every entity lies on ink (within half the pen and
// a pixel of a black pixel of the page or of the drawing: ragged edges break one-pixel strokes,
// and the drawn side across such a break must not fail) and the fillet's centre-line runs along
// some entity within the same reach, so a sharp corner out on the white paper beyond the fillet
// fails; a fillet is found as an arc when an arc lies within 2 px of its centre and radius at
// 200 dpi (in proportion at other resolutions).
#pragma once

#include <cstdio>
#include <initializer_list>

#include "tests/r2vtool/fillet_figures.h"

namespace fidelity_fillets {

using namespace fidelity;

struct FilletScore {
  int corners = 0, followed = 0, arcs = 0;
};

inline FilletScore ScoreFillets(double dpi, std::initializer_list<double> radii,
                                std::initializer_list<double> pens, bool ragged) {
  const double k = dpi / 200;
  FilletScore s;
  unsigned seed = unsigned(dpi);
  for (const double radius : radii) {
    for (const double pen : pens) {
      for (const double turn : {0.0, 10.0, 20.0, 30.0, 45.0, 65.0, 80.0}) {
        const double size = 200 * k, centre = 100 * k;
        const FilletFigure f = MakeFillet(radius, pen, turn, centre, centre, 60 * k);
        const BitPicture clean = Render(f.figure, int(size), int(size));
        const BitPicture page = ragged ? RaggedEdges(clean, ++seed) : clean;
        const FilletOutcome o = ScoreFillet(f, PageOrDrawing(page, clean),
                                            Convert(page, dpi, CommandSettings()).entities, 2 * k);
        ++s.corners;
        s.followed += o.followed;
        s.arcs += o.arc;
      }
    }
  }
  return s;
}

inline void PrintFillets(const char* title, const FilletScore& s, bool ragged) {
  const double followed = s.corners ? 100.0 * s.followed / s.corners : 0;
  const double goal = ragged ? 90 : 100;
  std::printf("\n%s\n", title);
  std::printf("  corners following their fillet          %4d of %4d  %5.1f %%   goal >= %.0f %%  "
              "%s\n",
              s.followed, s.corners, followed, goal, followed >= goal ? "met" : "NOT MET");
  std::printf("  fillets found as arcs                   %4d of %4d  %5.1f %%\n", s.arcs,
              s.corners, s.corners ? 100.0 * s.arcs / s.corners : 0);
}

// Every group of this header, as the bench's main runs them.
inline void PrintFilletGroups() {
  for (const bool ragged : {false, true}) {
    PrintFillets(ragged ? "Small fillets, ragged, 200 dpi (radius 6-14 px, pens 1-3 px)"
                        : "Small fillets, clean, 200 dpi (radius 6-14 px, pens 1-3 px)",
                 ScoreFillets(200, {6, 8, 10, 12, 14}, {1, 2, 3}, ragged), ragged);
  }
  for (const bool ragged : {false, true}) {
    PrintFillets(ragged ? "Fillets, ragged, 600 dpi (radius 18-42 px, pens 3-12 px)"
                        : "Fillets, clean, 600 dpi (radius 18-42 px, pens 3-12 px)",
                 ScoreFillets(600, {18, 24, 30, 36, 42}, {3, 6, 9, 12}, ragged), ragged);
  }
}

}  // namespace fidelity_fillets
