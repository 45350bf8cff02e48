// Quantizing a 24-bit 5000 x 3500 colour scan to 16 colours with the octree quantizer (every
// pixel into the tree, the table, every pixel mapped to its nearest colour), next to
// ImageMagick's "+dither -colors 16" run as a command in the same process (its time includes
// reading and writing a PPM file). Prints both times, their ratio and the mean colour error of
// each result.
//
//   colour_quantizer_bench [rounds]     (default 3; the minimum of each side is compared)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "image/colour_nearest.h"
#include "image/octree_quantizer.h"

namespace {

constexpr int kWidth = 5000;
constexpr int kHeight = 3500;
constexpr int kColours = 16;

using Picture = std::vector<Ztil::RgbColor>;

// A scanned colour map: cream paper with grain, blue water, green woods, red roads and black
// lettering, each with soft edges as a scanner gives them.
Picture ScannedMap() {
  Picture picture(std::size_t(kWidth) * kHeight);
  std::mt19937 random(24);
  std::normal_distribution<double> grain(0.0, 4.0);
  auto blend = [](Ztil::RgbColor& p, int r, int g, int b, double a) {
    p.red = std::uint8_t(std::lround(p.red * (1 - a) + r * a));
    p.green = std::uint8_t(std::lround(p.green * (1 - a) + g * a));
    p.blue = std::uint8_t(std::lround(p.blue * (1 - a) + b * a));
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Ztil::RgbColor& p = picture[std::size_t(y) * kWidth + x];
      p = Ztil::RgbColor(245, 240, 225);
      // Water: a wide band whose edge wanders.
      const double shore = 1200 + 300 * std::sin(x / 700.0);
      blend(p, 150, 190, 230, std::clamp((shore - y) / 6.0, 0.0, 1.0));
      // Woods: round patches.
      for (int k = 0; k < 6; ++k) {
        const double cx = 600 + 800 * k, cy = 2400 + 300 * std::cos(k);
        const double d = std::hypot(x - cx, y - cy);
        blend(p, 170, 210, 150, std::clamp((350 - d) / 4.0, 0.0, 1.0));
      }
      // Roads: a grid of red lines 9 pixels wide.
      const double roadX = std::abs(std::fmod(x + 0.3 * y, 610.0) - 305);
      const double roadY = std::abs(std::fmod(y + 0.1 * x, 470.0) - 235);
      blend(p, 200, 40, 30, std::clamp((4.5 - std::min(roadX, roadY)) / 1.5, 0.0, 1.0));
      // Lettering: short black strokes.
      if ((y / 40) % 9 == 4 && (x / 12) % 5 != 0 && (x / 300) % 3 == 1) blend(p, 20, 20, 20, 0.9);
      const int n = int(grain(random));
      p.red = std::uint8_t(std::clamp(p.red + n, 0, 255));
      p.green = std::uint8_t(std::clamp(p.green + n, 0, 255));
      p.blue = std::uint8_t(std::clamp(p.blue + n, 0, 255));
    }
  }
  return picture;
}

Picture QuantizeOurs(const Picture& source) {
  CQuantizer quantizer(kColours, 8);
  for (const Ztil::RgbColor& c : source) quantizer.AddColor(c.red, c.green, c.blue, c.alpha);
  std::vector<QuantizerColor> table(std::max(kColours, 16));
  const int count = int(quantizer.GetColorTable(table.data()));
  Picture result = source;
  for (Ztil::RgbColor& c : result) NearestPaletteColor(c, table.data(), count);
  return result;
}

bool WritePpm(const std::string& path, const Picture& picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  for (const Ztil::RgbColor& c : picture) out.put(char(c.red)).put(char(c.green)).put(char(c.blue));
  return bool(out);
}

bool ReadPpm(const std::string& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  if (!in || magic != "P6" || width != kWidth || height != kHeight || maxval != 255) return false;
  std::vector<unsigned char> bytes(std::size_t(width) * height * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!in) return false;
  picture.resize(std::size_t(width) * height);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = Ztil::RgbColor(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
  return true;
}

double MeanError(const Picture& a, const Picture& b) {
  double total = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double dr = a[i].red - b[i].red, dg = a[i].green - b[i].green, db = a[i].blue - b[i].blue;
    total += std::sqrt(dr * dr + dg * dg + db * db);
  }
  return total / double(a.size());
}

std::size_t DistinctColours(const Picture& picture) {
  std::vector<std::uint32_t> words;
  words.reserve(picture.size());
  for (const Ztil::RgbColor& c : picture)
    words.push_back(std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue);
  std::sort(words.begin(), words.end());
  return std::size_t(std::unique(words.begin(), words.end()) - words.begin());
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const Picture scan = ScannedMap();

  char folder[] = "/tmp/colour_benchXXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string input = std::string(folder) + "/scan.ppm";
  const std::string output = std::string(folder) + "/colors16.ppm";
  if (!WritePpm(input, scan)) {
    std::fprintf(stderr, "cannot write %s\n", input.c_str());
    return 1;
  }
  const std::string command = "convert " + input + " +dither -colors 16 " + output;

  double ours = 1e30, theirs = 1e30;
  Picture reduced, reference;
  bool imageMagick = true;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    reduced = QuantizeOurs(scan);
    ours = std::min(ours, Seconds(std::chrono::steady_clock::now() - start));
    if (!imageMagick) continue;
    start = std::chrono::steady_clock::now();
    imageMagick = std::system(command.c_str()) == 0;
    const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
    if (imageMagick) theirs = std::min(theirs, elapsed);
  }
  const bool haveReference = imageMagick && ReadPpm(output, reference);
  std::remove(input.c_str());
  std::remove(output.c_str());
  rmdir(folder);

  std::printf("%d x %d scan, %zu colours, to %d colours; minimum of %d rounds\n", kWidth, kHeight,
              DistinctColours(scan), kColours, rounds);
  std::printf("%-22s %10s %10s %12s\n", "", "seconds", "colours", "mean error");
  std::printf("%-22s %10.3f %10zu %12.3f\n", "octree quantizer", ours, DistinctColours(reduced),
              MeanError(scan, reduced));
  if (!haveReference) {
    std::printf("ImageMagick's convert did not run: no comparison\n");
    return 0;
  }
  std::printf("%-22s %10.3f %10zu %12.3f\n", "ImageMagick -colors", theirs,
              DistinctColours(reference), MeanError(scan, reference));
  std::printf("time ours / ImageMagick: %.3f; error ours / ImageMagick: %.3f\n", ours / theirs,
              MeanError(scan, reduced) / MeanError(scan, reference));
  return 0;
}
