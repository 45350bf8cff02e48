// Accuracy of the automatic deskew on generated 300-dpi pages of five kinds (paragraphs, ruled
// tables, drawings with little text, sparse pages, pages with a text block turned a quarter
// turn), letter and A4, clean, with specks and with dark scanner edges, turned by known angles
// from -5 to +5 degrees. Prints, per kind, the mean and largest absolute error of the angle our
// deskew applied and of Leptonica's pixFindSkew on the same pages, in degrees.
// Arguments: an optional kind name to run only that kind, and -v for one line per page.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/deskew_pages.h"
#include "raster/cleantool/deskew.h"
#include "raster/picture/row_access.h"
#include "raster/picture/scratch_heap.h"

using namespace deskew_pages;

int main(int argc, char** argv) {
  const Arguments arguments = ReadArguments(argc, argv);
  const bool verbose = arguments.verbose;
  const Kind kinds[] = {{"paragraphs", ParagraphPage}, {"tables", RuledTable}, {"drawing", Drawing},
                        {"sparse", Sparse}, {"turned", TurnedBlock}};
  const int sizes[2][2] = {{2550, 3300}, {2480, 3508}};  // letter and A4 at 300 dpi
  const Noise noises[3] = {Noise::Clean, Noise::Specks, Noise::DarkEdges};
  const char* noiseNames[3] = {"clean", "specks", "edges"};
  constexpr int kAnglesPerSetting = 4;
  constexpr int kPagesPerKind = 2 * 3 * kAnglesPerSetting;
  std::printf("%-11s %5s  %-22s  %-22s\n", "kind", "pages", "ours mean / max (deg)", "pixFindSkew mean / max");
  Errors allOurs, allLeptonica;
  const auto start = std::chrono::steady_clock::now();
  for (const Kind& kind : kinds) {
    if (!arguments.Runs(kind.name)) continue;
    Errors ours, leptonica;
    std::mt19937 random(std::uint32_t(std::hash<std::string>{}(kind.name)));
    // Angles spread evenly over [-5, 5] and dealt out over the paper sizes and noise kinds.
    std::vector<double> angles;
    for (int i = 0; i < kPagesPerKind; ++i) angles.push_back(-5.0 + 10.0 * i / (kPagesPerKind - 1));
    std::shuffle(angles.begin(), angles.end(), random);
    int next = 0;
    for (int size = 0; size < 2; ++size) {
      for (int n = 0; n < 3; ++n) {
        for (int a = 0; a < kAnglesPerSetting; ++a) {
          const double degrees = angles[std::size_t(next++)];
          Canvas canvas(sizes[size][0], sizes[size][1]);
          kind.draw(canvas, random);
          const Page page = Turn(canvas, degrees, noises[n], random);
          TPicture* picture = ToPicture(page);
          double radians = 0;
          {
            RastScratchScope scratch;
            TPicture* answer = Deskew(picture, &radians);
            if (answer != nullptr && answer != picture) FreeTPicture(answer);
          }
          FreeTPicture(picture);
          PIX* pix = ToPix(page);
          l_float32 found = 0, confidence = 0;
          pixFindSkew(pix, &found, &confidence);
          pixDestroy(&pix);
          // Leptonica answers the angle of the rows with the opposite sign.
          const double ourError = radians * 180 / kPi - degrees, theirError = -double(found) - degrees;
          ours.Add(ourError);
          leptonica.Add(theirError);
          allOurs.Add(ourError);
          allLeptonica.Add(theirError);
          if (verbose) {
            std::printf("  %-11s %-6s %-6s %+7.3f  ours %+8.4f  pixFindSkew %+8.4f\n", kind.name,
                        size == 0 ? "letter" : "A4", noiseNames[n], degrees, ourError, theirError);
          }
        }
      }
    }
    std::printf("%-11s %5d  %8.4f / %8.4f     %8.4f / %8.4f\n", kind.name, ours.count, ours.sum / ours.count,
                ours.largest, leptonica.sum / leptonica.count, leptonica.largest);
  }
  if (allOurs.count > 0) {
    std::printf("%-11s %5d  %8.4f / %8.4f     %8.4f / %8.4f\n", "all", allOurs.count,
                allOurs.sum / allOurs.count, allOurs.largest, allLeptonica.sum / allLeptonica.count,
                allLeptonica.largest);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("goal: mean <= 0.010, max <= 0.050 on every kind; %.1f s\n", seconds);
  return 0;
}
