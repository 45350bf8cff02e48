// Synthetic scanned letter pages for the page-cleaning tests: lines of glyph-like marks (hollow
// bowls, stems, arches, i's with their dots, periods) in words, dotted leaders, an underline rule
// and a solid blot as content; clustered and scattered specks, scanner-lid bands and a frame rule
// as dirt. The page keeps the truth: the clean content, the text-line boxes and every speck.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/picture_model.h"

struct TruthBox {
  int xmin, ymin, xmax, ymax;
};

struct Speck {
  int x, y, side;
  bool clustered;
};

struct SyntheticPageOptions {
  int dpi = 300;
  double widthInches = 8.5, heightInches = 11;
  int lines = 0;  // text lines; 0 fills the text area
  bool leaders = true;
  bool blot = true;
  bool underline = true;
  int clusters = 0;          // fifth-inch cells, each with clusterSpecks specks
  int clusterSpecks = 40;
  int scatteredSpecks = 0;
  int lidSides = 0;          // 1 top, 2 top and left, 3 top, left and bottom
  bool frameRules = false;   // 1/10 inch (kept) and 1/4 inch (dirt) outside the text
  bool scaledLeaders = false;  // leader dots and their spacing grow with the resolution
  int borderGap = -1;        // >= 0: dark border bands (dirt) this far left of and above the text
  unsigned seed = 7;
};

struct SyntheticPage {
  BitPicture page;        // what the scanner gave
  BitPicture content;     // what must survive
  BitPicture dirt;        // lid bands, the far frame rule
  BitPicture leaders;     // the dots of the dotted leaders (part of the content)
  std::vector<TruthBox> lines;
  std::vector<Speck> specks;
  TruthBox text{};        // the box of the text area
  TruthBox nearRule{}, farRule{};
};

namespace synthetic {

inline void Fill(BitPicture& p, int x0, int y0, int x1, int y1) {
  for (int y = std::max(y0, 0); y <= std::min(y1, int(p.rows) - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, int(p.columns) - 1); ++x) p.set(x, y, 1);
}

inline void Grow(TruthBox& box, int x0, int y0, int x1, int y1) {
  box.xmin = std::min(box.xmin, x0);
  box.ymin = std::min(box.ymin, y0);
  box.xmax = std::max(box.xmax, x1);
  box.ymax = std::max(box.ymax, y1);
}

// No black pixel within the margin around the square.
inline bool Clear(const BitPicture& p, int x, int y, int side, int margin) {
  if (x - margin < 0 || y - margin < 0 || x + side + margin >= int(p.columns) ||
      y + side + margin >= int(p.rows))
    return false;
  for (int yy = y - margin; yy < y + side + margin; ++yy)
    for (int xx = x - margin; xx < x + side + margin; ++xx)
      if (p.at(xx, yy)) return false;
  return true;
}

}  // namespace synthetic

inline SyntheticPage MakeSyntheticPage(const SyntheticPageOptions& o) {
  using namespace synthetic;
  SyntheticPage s;
  const double k = o.dpi / 300.0;
  auto px = [&](double v) { return std::max(1, int(std::lround(v * k))); };
  const int columns = int(o.widthInches * o.dpi), rows = int(o.heightInches * o.dpi);
  BitPicture c(rows, columns), leaders(rows, columns);
  std::mt19937 random(o.seed);
  auto uniform = [&](int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); };
  const int left = o.dpi + o.dpi / 4, right = columns - o.dpi - o.dpi / 4;
  const int top = o.dpi + o.dpi / 4;
  const int xHeight = px(30), ascender = px(42), stroke = std::max(2, px(3)), pitch = px(62);
  const int maxLines = (rows - 2 * top) / pitch;
  const int lineCount = o.lines > 0 ? std::min(o.lines, maxLines) : maxLines;
  s.text = TruthBox{left, top, right, top + lineCount * pitch};
  int blotLine = o.blot ? lineCount / 2 : -1;
  for (int line = 0; line < lineCount; ++line) {
    const int baseline = top + line * pitch + ascender;
    if (line >= blotLine && line < blotLine + 4) {
      // A solid blot of 0.7 inch with four empty lines to itself, left of centre.
      if (line > blotLine) continue;
      const int r = int(0.35 * o.dpi), cx = left + (right - left) / 3, cy = baseline + 2 * pitch - xHeight / 2;
      for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) c.set(x, y, 1);
      continue;
    }
    TruthBox box{columns, rows, -1, -1};
    const bool leaderLine = o.leaders && line % 7 == 3;
    const int lineEnd = line % 5 == 4 ? left + (right - left) / 2 : right;
    int x = left;
    while (x < lineEnd - px(120)) {
      const int letters = uniform(2, 8);
      for (int i = 0; i < letters && x < lineEnd - px(40); ++i) {
        const int w = px(uniform(14, 22));
        const int kind = uniform(0, 5);
        const int yTop = baseline - xHeight + 1;
        switch (kind) {
          case 0:  // bowl
            Fill(c, x, yTop, x + w, yTop + stroke - 1);
            Fill(c, x, baseline - stroke + 1, x + w, baseline);
            Fill(c, x, yTop, x + stroke - 1, baseline);
            Fill(c, x + w - stroke + 1, yTop, x + w, baseline);
            Grow(box, x, yTop, x + w, baseline);
            break;
          case 1:  // stem with ascender
            Fill(c, x, baseline - ascender + 1, x + stroke, baseline);
            Grow(box, x, baseline - ascender + 1, x + stroke, baseline);
            x += stroke + px(6);
            continue;
          case 2: {  // i with its dot
            const int dot = std::max(2, px(5));
            Fill(c, x, yTop, x + stroke, baseline);
            Fill(c, x, yTop - px(10) - dot, x + dot - 1, yTop - px(10) - 1);
            Grow(box, x, yTop - px(10) - dot, x + std::max(stroke, dot - 1), baseline);
            x += std::max(stroke, dot) + px(6);
            continue;
          }
          default:  // arch
            Fill(c, x, yTop, x + w, yTop + stroke - 1);
            Fill(c, x, yTop, x + stroke - 1, baseline);
            Fill(c, x + w - stroke + 1, yTop, x + w, baseline);
            Grow(box, x, yTop, x + w, baseline);
            break;
        }
        x += w + px(uniform(5, 8));
      }
      if (uniform(0, 3) == 0) {  // a period
        const int dot = std::max(3, px(5));
        Fill(c, x, baseline - dot + 1, x + dot - 1, baseline);
        Grow(box, x, baseline - dot + 1, x + dot - 1, baseline);
        x += dot;
      }
      x += px(uniform(8, 12));
      if (leaderLine && x > left + (right - left) / 3) {
        // Dotted leader: 3 x 3 dots every 20 pixels, then a page number. Leaders are no text: the
        // words before them and the number are rows of their own.
        const int dot = o.scaledLeaders ? px(3) : 3, spacing = o.scaledLeaders ? px(20) : 20;
        for (; x < right - px(110); x += spacing) {
          Fill(c, x, baseline - dot + 1, x + dot - 1, baseline);
          Fill(leaders, x, baseline - dot + 1, x + dot - 1, baseline);
        }
        const int w = px(18), first = x + px(10);
        for (int digit = 0; digit < 3; ++digit) {
          const int d0 = first + digit * (w + px(6));
          Fill(c, d0, baseline - xHeight + 1, d0 + stroke, baseline);
          Fill(c, d0, baseline - xHeight + 1, d0 + w, baseline - xHeight + stroke);
          Fill(c, d0 + w - stroke, baseline - xHeight + 1, d0 + w, baseline);
        }
        s.lines.push_back(TruthBox{first, baseline - xHeight + 1, first + 2 * (w + px(6)) + w, baseline});
        break;
      }
    }
    if (box.xmax >= 0) s.lines.push_back(box);
    if (o.underline && line == 1) {
      Fill(c, left, baseline + px(8), left + (right - left) / 2, baseline + px(8) + stroke - 1);
    }
  }
  BitPicture dirt(rows, columns);
  if (o.frameRules) {
    const int width = std::max(2, px(4));
    const int near = s.text.xmin - o.dpi / 10 - width;
    s.nearRule = TruthBox{near, s.text.ymin, near + width - 1, s.text.ymax};
    Fill(c, s.nearRule.xmin, s.nearRule.ymin, s.nearRule.xmax, s.nearRule.ymax);
    const int far = s.text.xmax + o.dpi / 4;
    s.farRule = TruthBox{far, s.text.ymin, far + width - 1, s.text.ymax};
    Fill(dirt, s.farRule.xmin, s.farRule.ymin, s.farRule.xmax, s.farRule.ymax);
  }
  if (o.borderGap >= 0) {
    // A dark band left of the text and one above its first line's ascenders, each borderGap
    // pixels away from the nearest content.
    const int band = o.dpi / 6;
    Fill(dirt, s.text.xmin - o.borderGap - band, 0, s.text.xmin - o.borderGap - 1, rows - 1);
    int topmost = rows;
    for (int y = 0; y < rows && topmost == rows; ++y)
      for (int x = 0; x < columns; ++x)
        if (c.at(x, y)) { topmost = y; break; }
    Fill(dirt, 0, topmost - o.borderGap - band, columns - 1, topmost - o.borderGap - 1);
  }
  if (o.lidSides >= 1) {
    // The top band reaches down onto the first line's ascenders.
    Fill(dirt, 0, 0, columns - 1, o.dpi / 3);
  }
  if (o.lidSides >= 2) Fill(dirt, 0, 0, o.dpi / 4, rows - 1);
  if (o.lidSides >= 3) Fill(dirt, 0, rows - o.dpi / 5, columns - 1, rows - 1);
  BitPicture page = Or(c, dirt);
  // Clustered specks fill fifth-inch cells in the right margin; scattered ones go anywhere white.
  const int cell = o.dpi / 5;
  for (int k2 = 0; k2 < o.clusters; ++k2) {
    const int cx = right + o.dpi / 2 + (k2 % 2) * cell * 2;
    const int cy = top + o.dpi + (k2 / 2) * cell * 3;
    int placed = 0;
    for (int attempt = 0; placed < o.clusterSpecks && attempt < 2000; ++attempt) {
      const int side = 1 + int(random() % 3);
      const int x = cx + int(random() % unsigned(cell - 3)), y = cy + int(random() % unsigned(cell - 3));
      if (!Clear(page, x, y, side, 2)) continue;
      Fill(page, x, y, x + side - 1, y + side - 1);
      s.specks.push_back(Speck{x, y, side, true});
      ++placed;
    }
  }
  for (int placed = 0, attempt = 0; placed < o.scatteredSpecks && attempt < 100000; ++attempt) {
    const int side = 1 + int(random() % 3);
    const int x = int(random() % unsigned(columns)), y = int(random() % unsigned(rows));
    if (!Clear(page, x, y, side, 4)) continue;
    Fill(page, x, y, x + side - 1, y + side - 1);
    s.specks.push_back(Speck{x, y, side, false});
    ++placed;
  }
  s.page = page;
  s.content = c;
  s.dirt = dirt;
  s.leaders = leaders;
  return s;
}

// Intersection over union of two boxes.
inline double Iou(const TruthBox& a, const TruthBox& b) {
  const double w = std::min(a.xmax, b.xmax) - std::max(a.xmin, b.xmin) + 1;
  const double h = std::min(a.ymax, b.ymax) - std::max(a.ymin, b.ymin) + 1;
  if (w <= 0 || h <= 0) return 0;
  const double i = w * h;
  const double areaA = double(a.xmax - a.xmin + 1) * (a.ymax - a.ymin + 1);
  const double areaB = double(b.xmax - b.xmin + 1) * (b.ymax - b.ymin + 1);
  return i / (areaA + areaB - i);
}

struct RowMatch {
  double f1 = 0, meanIou = 0;
  int found = 0, truth = 0, matched = 0;
};

// One-to-one matches at IoU >= 0.5, best first.
inline RowMatch MatchRows(const std::vector<TruthBox>& found, const std::vector<TruthBox>& truth) {
  RowMatch m;
  m.found = int(found.size());
  m.truth = int(truth.size());
  std::vector<bool> used(found.size());
  double sum = 0;
  for (const TruthBox& t : truth) {
    int best = -1;
    double bestIou = 0.5;
    for (std::size_t i = 0; i < found.size(); ++i) {
      const double v = Iou(found[i], t);
      if (!used[i] && v >= bestIou) best = int(i), bestIou = v;
    }
    if (best < 0) continue;
    used[std::size_t(best)] = true;
    ++m.matched;
    sum += bestIou;
  }
  const double p = m.found ? double(m.matched) / m.found : 0, r = m.truth ? double(m.matched) / m.truth : 0;
  m.f1 = p + r > 0 ? 2 * p * r / (p + r) : 0;
  m.meanIou = m.matched ? sum / m.matched : 0;
  return m;
}

// Binary portable bitmaps, for the programs the cleaning is compared with.
inline bool WritePbmFile(const BitPicture& p, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << p.columns << " " << p.rows << "\n";
  std::vector<char> row((p.columns + 7) / 8);
  for (std::uint32_t y = 0; y < p.rows; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (std::uint32_t x = 0; x < p.columns; ++x)
      if (p.at(x, y)) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    out.write(row.data(), std::streamsize(row.size()));
  }
  return bool(out);
}

// A P4 file's pixels; an empty picture when it cannot be read.
inline BitPicture ReadPbmFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  std::uint32_t columns = 0, rows = 0;
  in >> magic;
  while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
  in >> columns >> rows;
  in.get();
  if (magic != "P4" || !in || columns == 0 || rows == 0) return BitPicture();
  BitPicture p(rows, columns);
  std::vector<char> row((columns + 7) / 8);
  for (std::uint32_t y = 0; y < rows; ++y) {
    if (!in.read(row.data(), std::streamsize(row.size()))) return BitPicture();
    for (std::uint32_t x = 0; x < columns; ++x) p.set(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
  }
  return p;
}
