// Generated 300-dpi pages for the deskew benches: a canvas with text-like glyph rows, paragraphs,
// ruled tables and drawings, turned by a known angle as a scanner skews the paper, with specks or
// the scanner's dark background around it; and the turned page as our picture and as Leptonica's.
#pragma once

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/cleantool/deskew.h"
#include "raster/picture/row_access.h"
#include "raster/picture/scratch_heap.h"

namespace deskew_pages {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDpi = 300;

// The page as drawn before it is turned: 1 = black.
struct Canvas {
  int width, height;
  std::vector<std::uint8_t> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h)) {}
  void Fill(int x0, int y0, int x1, int y1) {  // inclusive box, clipped
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1), y1 = std::min(y1, height - 1);
    for (int y = y0; y <= y1; ++y) std::fill_n(&pixels[std::size_t(y) * width + x0], std::max(x1 - x0 + 1, 0), 1);
  }
  void Frame(int x0, int y0, int x1, int y1, int t) {
    Fill(x0, y0, x1, y0 + t - 1);
    Fill(x0, y1 - t + 1, x1, y1);
    Fill(x0, y0, x0 + t - 1, y1);
    Fill(x1 - t + 1, y0, x1, y1);
  }
  void Ring(double cx, double cy, double r, double t) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y) {
      for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d <= r && d >= r - t) pixels[std::size_t(y) * width + x] = 1;
      }
    }
  }
  void DashedHorizontal(int x0, int x1, int y, int t, int dash, int gap) {
    for (int x = x0; x < x1; x += dash + gap) Fill(x, y, std::min(x + dash, x1), y + t - 1);
  }
  void DashedVertical(int x, int y0, int y1, int t, int dash, int gap) {
    for (int y = y0; y < y1; y += dash + gap) Fill(x, y, x + t - 1, std::min(y + dash, y1));
  }
};

// Glyph-like marks: stems, bowls and arches of a text face, on a baseline; as in running text,
// most are of x-height, about three in ten rise to the ascender and one in ten descends.
inline void Glyph(Canvas& c, std::mt19937& random, int x, int baseline, int w, int xHeight, int stroke) {
  const int ascender = xHeight * 7 / 5, descender = xHeight * 2 / 5;
  static constexpr int kShapeOf[20] = {0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 5, 5, 1, 1, 1, 4, 4, 6, 3, 3};
  switch (kShapeOf[random() % 20]) {
    case 0:  // o
      c.Frame(x, baseline - xHeight, x + w, baseline, stroke);
      break;
    case 1:  // l
      c.Fill(x + w / 2 - stroke / 2, baseline - ascender, x + w / 2 + stroke / 2, baseline);
      break;
    case 2:  // n
      c.Fill(x, baseline - xHeight, x + stroke, baseline);
      c.Fill(x, baseline - xHeight, x + w, baseline - xHeight + stroke);
      c.Fill(x + w - stroke, baseline - xHeight, x + w, baseline);
      break;
    case 3:  // p
      c.Frame(x, baseline - xHeight, x + w, baseline, stroke);
      c.Fill(x, baseline, x + stroke, baseline + descender);
      break;
    case 4:  // d
      c.Frame(x, baseline - xHeight, x + w, baseline, stroke);
      c.Fill(x + w - stroke, baseline - ascender, x + w, baseline);
      break;
    case 5:  // e
      c.Frame(x, baseline - xHeight, x + w, baseline, stroke);
      c.Fill(x, baseline - xHeight / 2, x + w, baseline - xHeight / 2 + stroke - 1);
      break;
    default:  // i
      c.Fill(x + w / 2 - stroke / 2, baseline - xHeight, x + w / 2 + stroke / 2, baseline);
      c.Fill(x + w / 2 - stroke / 2, baseline - ascender, x + w / 2 + stroke / 2, baseline - ascender + stroke);
      break;
  }
}

// Words on one row from x0 up to at most x1; answers where the text ended.
inline int TextRow(Canvas& c, std::mt19937& random, int x0, int x1, int baseline, int xHeight = 30) {
  const int stroke = std::max(xHeight / 8, 2);
  int x = x0, end = x0;
  while (true) {
    const int letters = 2 + int(random() % 8);
    const int wordWidth = letters * (xHeight * 3 / 4);
    if (x + wordWidth > x1) break;
    for (int i = 0; i < letters; ++i) {
      const int w = xHeight / 2 + int(random() % unsigned(xHeight / 3));
      Glyph(c, random, x, baseline, w, xHeight, stroke);
      x += w + xHeight / 8 + 1;
    }
    end = x;
    x += xHeight / 2 + int(random() % unsigned(xHeight / 3));
  }
  return end;
}

// Paragraphs between x0 and x1 from y0 to y1, rows 50 pixels apart.
inline void Paragraphs(Canvas& c, std::mt19937& random, int x0, int x1, int y0, int y1) {
  int rowInParagraph = 0, length = 4 + int(random() % 8);
  for (int baseline = y0 + 40; baseline < y1; baseline += 50) {
    const int indent = rowInParagraph == 0 ? 60 : 0;
    const int right = rowInParagraph == length - 1 ? x0 + (x1 - x0) * int(30 + random() % 60) / 100 : x1;
    TextRow(c, random, x0 + indent, right, baseline);
    if (++rowInParagraph == length) {
      rowInParagraph = 0;
      length = 4 + int(random() % 8);
      baseline += 30;
    }
  }
}

// The edges of a table's columns from left to right, the inner ones moved by up to jitter.
inline std::vector<int> ColumnEdges(std::mt19937& random, int left, int right, int columns, int jitter) {
  std::vector<int> edges{left};
  for (int i = 1; i < columns; ++i)
    edges.push_back(left + (right - left) * i / columns + int(random() % unsigned(2 * jitter)) - jitter);
  edges.push_back(right);
  return edges;
}

inline void RuledTable(Canvas& c, std::mt19937& random) {
  const int left = kDpi * 3 / 4, right = c.width - kDpi * 3 / 4;
  Paragraphs(c, random, left, right, kDpi * 3 / 4, kDpi * 3 / 4 + 150);
  const int top = kDpi * 3 / 4 + 220, rowHeight = 64 + int(random() % 20);
  const int rows = (c.height - kDpi * 3 / 4 - top) / rowHeight;
  const int bottom = top + rows * rowHeight;
  const int columns = 4 + int(random() % 3);
  const std::vector<int> edges = ColumnEdges(random, left, right, columns, 40);
  c.Frame(left, top, right, bottom, 4);
  for (int i = 1; i < columns; ++i) c.Fill(edges[i] - 1, top, edges[i] + 1, bottom);
  for (int r = 1; r < rows; ++r) c.Fill(left, top + r * rowHeight - 1, right, top + r * rowHeight + (r == 1 ? 2 : 0));
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < columns; ++i) {
      if (random() % 5 == 0) continue;
      const int inner = edges[i + 1] - edges[i] - 30;
      TextRow(c, random, edges[i] + 15, edges[i] + 15 + inner * int(40 + random() % 60) / 100,
              top + r * rowHeight + rowHeight / 2 + 15, 26);
    }
  }
}

inline void Drawing(Canvas& c, std::mt19937& random) {
  const int m = kDpi / 2;
  c.Frame(m, m, c.width - m, c.height - m, 5);
  c.Frame(m + 30, m + 30, c.width - m - 30, c.height - m - 30, 2);
  // Title block.
  const int tx0 = c.width - m - 30 - 5 * kDpi / 2 - kDpi, ty0 = c.height - m - 30 - 3 * kDpi / 4;
  c.Frame(tx0, ty0, c.width - m - 30, c.height - m - 30, 3);
  for (int i = 1; i < 3; ++i) c.Fill(tx0, ty0 + i * kDpi / 4, c.width - m - 30, ty0 + i * kDpi / 4 + 1);
  c.Fill(tx0 + kDpi, ty0, tx0 + kDpi + 1, c.height - m - 30);
  for (int i = 0; i < 3; ++i) TextRow(c, random, tx0 + kDpi + 20, c.width - m - 60, ty0 + i * kDpi / 4 + 55, 24);
  // A part: plate with holes, centre lines and dimensions.
  const int px0 = m + kDpi, py0 = m + kDpi + int(random() % 200);
  const int px1 = c.width - m - kDpi - int(random() % 200), py1 = py0 + 3 * kDpi + int(random() % 300);
  c.Frame(px0, py0, px1, py1, 4);
  c.Frame(px0 + 120, py0 + 120, px0 + 520, py0 + 400, 3);
  for (int i = 0; i < 3; ++i) {
    const double hx = px0 + (px1 - px0) * (i + 1) / 4.0, hy = (py0 + py1) / 2.0;
    c.Ring(hx, hy, 70 + 20 * i, 4);
    c.DashedHorizontal(int(hx) - 140, int(hx) + 140, int(hy), 2, 40, 12);
    c.DashedVertical(int(hx), int(hy) - 140, int(hy) + 140, 2, 40, 12);
  }
  // Side view below.
  const int sy0 = py1 + kDpi, sy1 = sy0 + kDpi / 2;
  if (sy1 < ty0 - kDpi / 2) c.Frame(px0, sy0, px1, sy1, 4);
  // Dimension lines with their figures.
  c.Fill(px0, py0 - 90, px1, py0 - 89);
  c.Fill(px0, py0 - 120, px0 + 1, py0 - 10);
  c.Fill(px1 - 1, py0 - 120, px1, py0 - 10);
  TextRow(c, random, (px0 + px1) / 2 - 60, (px0 + px1) / 2 + 80, py0 - 100, 24);
  c.Fill(px1 + 90, py0, px1 + 91, py1);
  // A note near the bottom left.
  TextRow(c, random, m + 80, m + 80 + 4 * kDpi, c.height - m - 120, 24);
}

inline void Sparse(Canvas& c, std::mt19937& random) {
  const int left = kDpi, right = c.width - kDpi;
  TextRow(c, random, left, left + (right - left) / 2, kDpi + 60, 50);
  int baseline = kDpi + 250;
  for (int i = 0; i < 4 + int(random() % 3); ++i) {
    TextRow(c, random, left, left + (right - left) * int(20 + random() % 70) / 100, baseline);
    baseline += 50 + int(random() % 3) * 150;
  }
  TextRow(c, random, left, left + kDpi * 2, c.height - kDpi - 40);
}

// Paragraphs on the left, a block of rows turned a quarter turn on the right.
inline void TurnedBlock(Canvas& c, std::mt19937& random) {
  const int split = c.width * 3 / 5;
  Paragraphs(c, random, kDpi * 3 / 4, split - kDpi / 4, kDpi * 3 / 4, c.height - kDpi * 3 / 4);
  const int blockWidth = c.width - kDpi * 3 / 4 - split, blockHeight = c.height - 3 * kDpi / 2;
  Canvas block(blockHeight, blockWidth);  // drawn lying, then stood up
  Paragraphs(block, random, 40, block.width - 40, 20, block.height - 20);
  for (int y = 0; y < block.height; ++y) {
    for (int x = 0; x < block.width; ++x) {
      if (block.pixels[std::size_t(y) * block.width + x] == 0) continue;
      const int tx = split + y, ty = kDpi * 3 / 4 + (block.width - 1 - x);
      if (tx < c.width && ty < c.height) c.pixels[std::size_t(ty) * c.width + tx] = 1;
    }
  }
}

enum class Noise { Clean, Specks, DarkEdges };

struct Page {
  int width, height;
  std::vector<std::uint8_t> pixels;
};

// The canvas turned by the angle about its centre (rows falling to the right for a positive
// angle), sampled at pixel centres. With dark edges the paper is smaller than the scan and the
// scanner's black background shows around it.
inline Page Turn(const Canvas& c, double degrees, Noise noise, std::mt19937& random) {
  Page page{c.width, c.height, std::vector<std::uint8_t>(c.pixels.size())};
  const double co = std::cos(degrees * kPi / 180), si = std::sin(degrees * kPi / 180);
  const double cx = c.width / 2.0, cy = c.height / 2.0;
  const int paperLeft = noise == Noise::DarkEdges ? 20 + int(random() % 40) : -1000000;
  const int paperTop = noise == Noise::DarkEdges ? 10 + int(random() % 30) : -1000000;
  const int paperRight = noise == Noise::DarkEdges ? c.width - 15 - int(random() % 40) : 1000000;
  const int paperBottom = noise == Noise::DarkEdges ? c.height - 25 - int(random() % 30) : 1000000;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const int u = int(std::floor(cx + dx * co + dy * si)), v = int(std::floor(cy - dx * si + dy * co));
      std::uint8_t black;
      if (u < paperLeft || u > paperRight || v < paperTop || v > paperBottom) {
        black = 1;
      } else if (u < 0 || v < 0 || u >= c.width || v >= c.height) {
        black = 0;
      } else {
        black = c.pixels[std::size_t(v) * c.width + u];
      }
      page.pixels[std::size_t(y) * c.width + x] = black;
    }
  }
  if (noise == Noise::Specks) {
    for (int i = 0; i < 3000; ++i) {
      const int x = int(random() % unsigned(c.width - 3)), y = int(random() % unsigned(c.height - 3));
      const int size = 1 + int(random() % 3);
      for (int j = 0; j < size; ++j)
        for (int k = 0; k < size; ++k) page.pixels[std::size_t(y + j) * c.width + x + k] = 1;
    }
  }
  return page;
}

inline TPicture* ToPicture(const Page& page) {
  TPicture* picture = AllocTPicture(std::uint32_t(page.height), std::uint32_t(page.width));
  picture->columnDpi = picture->rowDpi = float(kDpi);
  std::vector<std::int32_t> runs;
  for (int y = 0; y < page.height; ++y) {
    runs.clear();
    const std::uint8_t* row = &page.pixels[std::size_t(y) * page.width];
    for (int x = 0; x < page.width;) {
      if (row[x] == 0) { ++x; continue; }
      const int start = x;
      while (x < page.width && row[x] != 0) ++x;
      runs.push_back(start);
      runs.push_back(x);
    }
    runs.push_back(-1);
    PutSlineTPicture(picture, std::uint32_t(y), runs.data(), 1);
  }
  return picture;
}

inline PIX* ToPix(const Page& page) {
  PIX* pix = pixCreate(page.width, page.height, 1);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.pixels[std::size_t(y) * page.width + x]) data[y * wpl + (x >> 5)] |= 0x80000000u >> (x & 31);
    }
  }
  return pix;
}

// The angle (degrees) our deskew turned the picture by, and whether it left the picture as it is
// because its measures disagreed.
struct Applied {
  double degrees;
  bool disagreed;
};

// Deskews the picture and frees it.
inline Applied DeskewAndFree(TPicture* picture) {
  DeskewVerdict verdict;
  {
    RastScratchScope scratch;
    TPicture* answer = DeskewWithVerdict(picture, &verdict);
    if (answer != nullptr && answer != picture) FreeTPicture(answer);
  }
  FreeTPicture(picture);
  return Applied{verdict.angle * 180 / kPi, verdict.measuresDisagreed};
}

struct Kind {
  const char* name;
  void (*draw)(Canvas&, std::mt19937&);
};

inline void ParagraphPage(Canvas& c, std::mt19937& random) {
  const int columns = c.height > 3400 ? 2 : 1;  // A4 pages in two columns
  const int margin = kDpi * 3 / 4, gap = kDpi / 3;
  const int width = (c.width - 2 * margin - (columns - 1) * gap) / columns;
  for (int i = 0; i < columns; ++i) {
    Paragraphs(c, random, margin + i * (width + gap), margin + i * (width + gap) + width, margin, c.height - margin);
  }
}

struct Errors {
  double sum = 0, largest = 0;
  int count = 0;
  void Add(double e) {
    sum += std::fabs(e);
    largest = std::max(largest, std::fabs(e));
    ++count;
  }
};

// The benches' arguments: an optional name of the one kind or group to run, and -v for one line
// per page.
struct Arguments {
  std::string only;
  bool verbose = false;
  bool Runs(const char* name) const { return only.empty() || only == name; }
};

inline Arguments ReadArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) arguments.verbose = true; else arguments.only = argv[i];
  }
  return arguments;
}

}  // namespace deskew_pages
