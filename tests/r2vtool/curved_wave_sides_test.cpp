// The sides of a dense wave drawn with a thin pen bend as an S from crest to trough, and a
// scan's ragged edges leave a pen of a pixel dotted. Recognition puts straight lines from crest to
// crest that stray up to a pixel off that S into the white towards the next side, so that erasing
// took nothing for many of them and the wave stayed in the image under its lines. Such a line is
// written as pieces along its stroke's curve instead, which take it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/thin_waves.h"

namespace r2vtool_curved_wave_sides_test {

namespace {

using namespace fidelity;

using thin_waves::Wave;

// The lines' and arcs' centre-lines (sampled a pixel apart) over the page's ink, and those of
// them whose pixel erasing left black.
struct OverInk {
  long inked = 0, staying = 0;
  double share() const { return inked > 0 ? double(staying) / double(inked) : 0; }
};

OverInk CentreLinesOverInk(const BitPicture& page, const Erasure& e) {
  long inked = 0, staying = 0;
  for (const Entity& en : e.conversion.entities) {
    if (en.kind != 1 && en.kind != 2) continue;
    const Figure one = FigureOf({en});
    const auto visit = [&](double x, double y) {
      const int px = int(std::floor(x)), py = int(std::floor(y));
      if (px < 0 || py < 0 || px >= int(page.columns) || py >= int(page.rows) || !page.at(px, py))
        return;
      ++inked;
      staying += e.erased.at(std::uint32_t(px), std::uint32_t(py)) == 0;
    };
    for (const Stroke& s : one.strokes) {
      for (double t = 0.5; t < s.length(); t += 1)
        visit(s.x0 + (s.x1 - s.x0) * t / s.length(), s.y0 + (s.y1 - s.y0) * t / s.length());
    }
    for (const ArcStroke& a : one.arcs) {
      const double length = a.radius * a.sweep();
      for (double t = 0.5; t < length; t += 1) {
        const double angle = a.a0 + a.sweep() * t / length;
        visit(a.cx + a.radius * std::cos(angle), a.cy - a.radius * std::sin(angle));
      }
    }
  }
  return {inked, staying};
}

}  // namespace

// Waves of 1 to 2 px pens whose sides lie 2 to 6 px apart at half height, 45 px high, on ragged
// scans (a pen of 1 px dotted): of the centre-lines over ink, 3.7 to 34 % kept their ink (16.6 %
// of all); each case's share may be no more than `most` now, 16 % of all.
TEST(CurvedWaveSides, LinesAlongADenseThinWavesSidesTakeTheirStroke) {
  struct Case {
    double pen, white;
    unsigned seed;
    double most;
  };
  OverInk all;
  // Before: 0.339, 0.263, 0.173, 0.092, 0.126, 0.037, 0.119, 0.095. At pen 1.5, white 3 a
  // flank line written again under an arc's end is no longer handed out: 312 centre-line pixels
  // over ink keep it either way, of 2,620 with that line and 2,556 without; the bound allows it.
  for (const Case& c : {Case{1.0, 2.0, 1, 0.335}, Case{1.0, 3.0, 2, 0.25}, Case{1.0, 4.0, 1, 0.165},
                        Case{1.0, 6.0, 2, 0.07}, Case{1.5, 3.0, 1, 0.123}, Case{1.5, 6.0, 2, 0.04},
                        Case{2.0, 2.0, 2, 0.115}, Case{2.0, 4.0, 1, 0.085}}) {
    const BitPicture page = RaggedEdges(Render(Wave(c.pen, c.white, 45), 460, 85), c.seed);
    const Erasure e = ConvertAndErase(page, 300);
    ASSERT_EQ(e.conversion.answer, 0);
    const OverInk over = CentreLinesOverInk(page, e);
    EXPECT_LE(over.share(), c.most)
        << "pen " << c.pen << ", white " << c.white << ", seed " << c.seed;
    all.inked += over.inked, all.staying += over.staying;
  }
  EXPECT_LE(all.share(), 0.16);
}

// Dense waves of 0.1 to 0.3 mm pens whose sides lie 0.2 to 0.5 mm apart at half height, 0.15 and
// 0.25 in high, drawn at 150 to 600 dpi, clean and ragged. Recognition meets a crest's two sides
// at a point up to a pen inside the crest, whose ink runs on past that point. It was read as a
// stroke running on past a wedge's tip, and the side's bend into the crest was looked for only
// within two pens of the line's end: a side straying off its line kept its stroke. Of the
// centre-lines over ink, 0.8 / 1.7 / 1.1 / 1.4 % kept it at 150 / 300 / 450 / 600 dpi on the
// lower waves (up to 2.9 % on clean pages of 0.15 mm and heavier pens at 450 and 600 dpi), and
// 1.7 / 4.4 / 5.0 / 4.2 % on the higher ones when the tip alone was mended; now at most 0.8 / 1.6
// / 0.6 / 0.7 % and 1.7 / 4.1 / 4.5 / 3.5 %.
TEST(CurvedWaveSides, SidesMeetingShortOfACrestTakeTheirStrokeAtEveryResolution) {
  constexpr double kMmPerInch = 25.4, kLengthInches = 1.4;
  struct Case {
    double dpi, heightInches, most;
  };
  for (const Case c : {Case{150, 0.15, 0.01}, Case{300, 0.15, 0.02}, Case{450, 0.15, 0.01},
                       Case{600, 0.15, 0.01}, Case{150, 0.25, 0.02}, Case{300, 0.25, 0.042},
                       Case{450, 0.25, 0.047}, Case{600, 0.25, 0.038}}) {
    const double mm = c.dpi / kMmPerInch, amplitude = c.heightInches * c.dpi;
    OverInk all;
    for (const double pen : {0.1, 0.15, 0.2, 0.3}) {
      for (const double white : {0.2, 0.35, 0.5}) {
        for (const unsigned seed : {0u, 1u}) {
          const BitPicture clean = Render(Wave(pen * mm, white * mm, amplitude),
                                          int(kLengthInches * c.dpi), int(amplitude + 50));
          const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
          const Erasure e = ConvertAndErase(page, c.dpi);
          ASSERT_EQ(e.conversion.answer, 0);
          const OverInk over = CentreLinesOverInk(page, e);
          if (seed == 0 && pen >= 0.15 && c.heightInches < 0.2) {
            EXPECT_LE(over.share(), 0.015)
                << c.dpi << " dpi, clean, pen " << pen << " mm, white " << white << " mm";
          }
          all.inked += over.inked, all.staying += over.staying;
        }
      }
    }
    EXPECT_LE(all.share(), c.most) << c.dpi << " dpi, " << c.heightInches << " in high";
  }
}

}  // namespace r2vtool_curved_wave_sides_test
