#include "raster/textrec/text_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

#include "raster/textrec/textrec_memory.h"

namespace {

struct Piece {
  TextChar* character;
  TextBox box;
  int side;      // the larger box side
  bool inRange;  // side within the sizes looked at: pieces outside (specks) take no part
  // The axis along which the text runs at the piece: 0 along rows, 1 along columns, -1 unknown.
  int axis = -1;
  // The line and cell of a monospaced line that the piece's group lies in, -1 elsewhere.
  std::int64_t cell = -1;
};

// Extents along one axis: a = 0 along x (columns), 1 along y (rows).
int Low(const TextBox& b, int a) { return a == 0 ? b.xmin : b.ymin; }
int High(const TextBox& b, int a) { return a == 0 ? b.xmax : b.ymax; }
int Extent(const TextBox& b, int a) { return High(b, a) - Low(b, a) + 1; }

// Whether p and q are pieces of one character stacked along axis a.
bool Stacked(const TextBox& p, const TextBox& q, int a, double usual) {
  const int across = 1 - a;
  const int narrow = std::min(Extent(p, across), Extent(q, across));
  const int wide = std::max(Extent(p, across), Extent(q, across));
  const int overlap =
      std::min(High(p, across), High(q, across)) - std::max(Low(p, across), Low(q, across)) + 1;
  if (2 * overlap < narrow || wide > 5 * narrow) return false;
  const int gap = std::max(Low(p, a), Low(q, a)) - std::min(High(p, a), High(q, a)) - 1;
  if (gap < 0 || gap > 0.6 * usual) return false;
  if (std::min(Extent(p, a), Extent(q, a)) > 0.45 * usual) return false;
  // The usual size may be the small letters' height in a line without capitals, and a j runs
  // from its dot to below the line.
  const int together = std::max(High(p, a), High(q, a)) - std::min(Low(p, a), Low(q, a)) + 1;
  return together <= 2 * usual;
}

// Whether the inner box lies inside the outer one with room on every side, as the dot inside a
// dotted zero: a period tucked under a kerned letter shares its base line and is not enclosed.
bool Enclosed(const TextBox& inner, const TextBox& outer) {
  return inner.xmin > outer.xmin && inner.xmax < outer.xmax && inner.ymin > outer.ymin &&
         inner.ymax < outer.ymax;
}

bool Intersect(const TextBox& p, const TextBox& q) {
  return p.xmin <= q.xmax && q.xmin <= p.xmax && p.ymin <= q.ymax && q.ymin <= p.ymax;
}

// Whether r and t are the two rings of a per cent sign and s its stroke: two marks of like size,
// smaller than a letter but more than dots, lying diagonally from each other, each touching the
// stroke's box, the stroke longer than either, all three within a character's size. A letter
// kerned over another is one piece and makes no such three.
bool PerCent(const TextBox& s, const TextBox& r, const TextBox& t, double usual) {
  const auto side = [](const TextBox& b) { return std::max(Extent(b, 0), Extent(b, 1)); };
  const int least = std::min(side(r), side(t)), most = std::max(side(r), side(t));
  if (least < 0.2 * usual || most > 0.75 * usual || 2 * most > 3 * least) return false;
  if (side(s) <= most || !Intersect(s, r) || !Intersect(s, t)) return false;
  for (int a : {0, 1}) {
    const double apart = std::fabs((Low(r, a) + High(r, a)) - (Low(t, a) + High(t, a))) / 2;
    if (apart < 0.5 * std::min(Extent(r, a), Extent(t, a))) return false;
    const int together = std::max({High(s, a), High(r, a), High(t, a)}) -
                         std::min({Low(s, a), Low(r, a), Low(t, a)}) + 1;
    if (together > 1.6 * usual) return false;
  }
  return true;
}

// A bit cut off a letter is at most this part of the usual size; a letter at least this part.
constexpr double kBitSide = 0.4;
constexpr double kLetterSide = 0.6;

// Whether box a lies within box b grown by two pixels on every side: the reach of a cut that
// the edge smoothing leaves (it mends cuts of one pixel).
bool Within(const TextBox& a, const TextBox& b) {
  constexpr int kCut = 2;
  return a.xmin >= b.xmin - kCut && a.xmax <= b.xmax + kCut && a.ymin >= b.ymin - kCut &&
         a.ymax <= b.ymax + kCut;
}

// Gap between two boxes along axis a when they overlap across it; -1 when they do not.
int GapAlong(const TextBox& p, const TextBox& q, int a) {
  const int across = 1 - a;
  if (std::min(High(p, across), High(q, across)) < std::max(Low(p, across), Low(q, across))) {
    return -1;
  }
  return std::max(0, std::max(Low(p, a), Low(q, a)) - std::min(High(p, a), High(q, a)) - 1);
}

// The pieces a search takes, entered in the square cells their boxes cover, so that a search
// looks only at the cells near a piece instead of at every piece of the page. A piece that
// would cover many cells is kept apart and looked at by every search.
class PieceGrid {
 public:
  // The pieces for which enters(piece) holds.
  template <typename Enters>
  PieceGrid(const std::vector<Piece>& pieces, const Enters& enters, double usual) {
    TextBox all{1 << 30, -(1 << 30), 1 << 30, -(1 << 30)};
    std::size_t count = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (!enters(pieces[i])) continue;
      const TextBox& b = pieces[i].box;
      all = {std::min(all.xmin, b.xmin), std::max(all.xmax, b.xmax), std::min(all.ymin, b.ymin),
             std::max(all.ymax, b.ymax)};
      ++count;
    }
    if (count == 0) return;
    left_ = all.xmin;
    top_ = all.ymin;
    // Cells of about the usual size, but no more of them than a few per piece.
    const double area = double(all.xmax - all.xmin + 1) * double(all.ymax - all.ymin + 1);
    cell_ = std::max({1, int(usual), int(std::ceil(std::sqrt(area / double(4 * count + 16))))});
    columns_ = (all.xmax - all.xmin) / cell_ + 1;
    rows_ = (all.ymax - all.ymin) / cell_ + 1;
    cells_.resize(std::size_t(columns_) * std::size_t(rows_));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (!enters(pieces[i])) continue;
      const TextBox& b = pieces[i].box;
      const int c0 = Column(b.xmin), c1 = Column(b.xmax), r0 = Row(b.ymin), r1 = Row(b.ymax);
      if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMostCells) {
        large_.push_back(int(i));
        continue;
      }
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) cells_[Index(c, r)].push_back(int(i));
      }
    }
  }
  bool empty() const { return cells_.empty(); }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The cell column or row of a coordinate along axis a, within the grid.
  int CellAlong(int value, int a) const {
    const int at = (value - (a == 0 ? left_ : top_)) / cell_;
    return std::clamp(value < (a == 0 ? left_ : top_) ? -1 : at, 0, (a == 0 ? columns_ : rows_) - 1);
  }
  // The first and last coordinate along axis a of cell k.
  int CellLow(int k, int a) const { return (a == 0 ? left_ : top_) + k * cell_; }
  int CellHigh(int k, int a) const { return CellLow(k, a) + cell_ - 1; }
  // The pieces of the cell at (k along axis a, l across it).
  const std::vector<int>& Cell(int k, int l, int a) const {
    return a == 0 ? cells_[Index(k, l)] : cells_[Index(l, k)];
  }
  const std::vector<int>& large() const { return large_; }
  // visit(i) for every piece entered in a cell that meets the box (a piece may come more than
  // once), then for every piece kept apart.
  template <typename Visit>
  void ForEachNear(const TextBox& box, Visit visit) const {
    if (empty()) return;
    for (int r = CellAlong(box.ymin, 1); r <= CellAlong(box.ymax, 1); ++r) {
      for (int c = CellAlong(box.xmin, 0); c <= CellAlong(box.xmax, 0); ++c) {
        for (int i : cells_[Index(c, r)]) visit(i);
      }
    }
    for (int i : large_) visit(i);
  }

 private:
  static constexpr int kMostCells = 64;
  int Column(int x) const { return (x - left_) / cell_; }
  int Row(int y) const { return (y - top_) / cell_; }
  std::size_t Index(int c, int r) const { return std::size_t(r) * std::size_t(columns_) + std::size_t(c); }
  int left_ = 0, top_ = 0, cell_ = 1, columns_ = 0, rows_ = 0;
  std::vector<std::vector<int>> cells_;
  std::vector<int> large_;
};

// Sets the axis along which the text runs at each piece: a piece's nearest neighbour beside it
// lies along its line, nearer than the one above or below. Only pieces of some extent both ways
// have one: dots and bars have their partner as neighbour. The answer is how many pieces have
// their line along the rows less how many along the columns.
int SetLineAxes(std::vector<Piece>& pieces, double usual) {
  const auto voting = [usual](const Piece& p) {
    return p.inRange && std::min(Extent(p.box, 0), Extent(p.box, 1)) >= 0.4 * usual;
  };
  const PieceGrid grid(pieces, voting, usual);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!voting(pieces[i])) continue;
    const TextBox& box = pieces[i].box;
    int nearest[2] = {1 << 30, 1 << 30};
    for (int a : {0, 1}) {
      const auto take = [&](int j) {
        // Boxes that overlap both ways (a descender's hook under the letter before) say nothing
        // of the line's direction.
        if (j == int(i) || !voting(pieces[std::size_t(j)]) || Intersect(box, pieces[std::size_t(j)].box)) return;
        const int gap = GapAlong(box, pieces[std::size_t(j)].box, a);
        if (gap >= 0) nearest[a] = std::min(nearest[a], gap);
      };
      // A neighbour along axis a overlaps the piece across it: it lies in the band of cells
      // across the piece, no nearer along it than its cells are.
      const int across0 = grid.CellAlong(Low(box, 1 - a), 1 - a);
      const int across1 = grid.CellAlong(High(box, 1 - a), 1 - a);
      const auto band = [&](int k) {
        for (int l = across0; l <= across1; ++l) {
          for (int j : grid.Cell(k, l, a)) take(j);
        }
      };
      const int first = grid.CellAlong(Low(box, a), a), last = grid.CellAlong(High(box, a), a);
      for (int k = first; k <= last; ++k) band(k);
      const int count = a == 0 ? grid.columns() : grid.rows();
      for (int k = last + 1; k < count && grid.CellLow(k, a) - High(box, a) - 1 <= nearest[a]; ++k) band(k);
      for (int k = first - 1; k >= 0 && Low(box, a) - grid.CellHigh(k, a) - 1 <= nearest[a]; --k) band(k);
      for (int j : grid.large()) take(j);
    }
    if (nearest[0] < nearest[1]) pieces[i].axis = 0;
    if (nearest[1] < nearest[0]) pieces[i].axis = 1;
  }
  int alongRows = 0;
  for (const Piece& p : pieces) alongRows += p.axis == 0 ? 1 : p.axis == 1 ? -1 : 0;
  return alongRows;
}

int Root(std::vector<int>& parent, int i) {
  while (parent[std::size_t(i)] != i) i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
  return i;
}

TextBox Union(const TextBox& a, const TextBox& b) {
  return {std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), std::min(a.ymin, b.ymin),
          std::max(a.ymax, b.ymax)};
}

// The character cells of a line of typewritten text: a monospaced line sets every character
// in a cell of one pitch, so some pitch and phase leave every piece inside one cell, and the
// whole characters stand about the middle of theirs. Proportional text has no such pitch: its
// narrow and wide letters either straddle the cell boundaries or stand anywhere in the cells.
struct Cells {
  double pitch = 0, phase = 0;
  int Of(double x) const { return int(std::floor((x - phase) / pitch)); }
};

// Lines shorter than this say too little of their pitch.
constexpr std::size_t kLeastPitchPieces = 8;

// The characters side by side along a line, as its columns show them: runs of columns holding
// ink, left to right, each as its first and last column. A character broken across its strokes
// is one run, one cut by a band of columns two.
std::vector<std::pair<int, int>> ColumnRuns(std::vector<TextBox> boxes) {
  std::sort(boxes.begin(), boxes.end(), [](const TextBox& a, const TextBox& b) { return a.xmin < b.xmin; });
  std::vector<std::pair<int, int>> runs;
  for (const TextBox& b : boxes) {
    if (!runs.empty() && b.xmin <= runs.back().second) {
      runs.back().second = std::max(runs.back().second, b.xmax);
    } else {
      runs.push_back({b.xmin, b.xmax});
    }
  }
  return runs;
}

// White a cell holds between its runs of columns, as against the white between the
// characters of neighbouring cells, each taken at its median: a band the ribbon cut through a
// character is narrower than the room the pitch leaves about it, while a proportional line
// whose letters pair up in cells two letters wide keeps its letters as far apart within a cell
// as across the cells' boundaries. Narrow cuts in three cells at least are many: one or two
// may be the tight gaps of a small proportional face.
enum class CutsInCells { kNone, kFewNarrow, kManyNarrow, kWide };
CutsInCells CutsIn(const std::vector<std::pair<int, int>>& runs, const Cells& cells) {
  std::vector<int> within, between;
  for (std::size_t k = 1; k < runs.size(); ++k) {
    const int white = runs[k].first - runs[k - 1].second - 1;
    const int cell = cells.Of(runs[k].first), before = cells.Of(runs[k - 1].first);
    if (cell == before) within.push_back(white);
    if (cell == before + 1) between.push_back(white);
  }
  if (within.empty()) return CutsInCells::kNone;
  if (between.empty()) return CutsInCells::kWide;
  const auto median = [](std::vector<int>& v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  if (2 * median(within) > median(between)) return CutsInCells::kWide;
  return within.size() < 3 ? CutsInCells::kFewNarrow : CutsInCells::kManyNarrow;
}

// How well the characters stand in the middles of the cells: the cells holding ink, and of them
// those whose ink, all its pieces together, stands centred within an eighth of the pitch (a
// pixel and a half in a narrow cell), and within three twentieths of it (a narrow letter whose
// face sets it off the middle, as some faces set their r), with their mean distance from the
// middle.
struct Centring {
  std::size_t cells = 0, centred = 0, nearlyCentred = 0;
  double offset = 0;
};
Centring CentringIn(const std::vector<TextBox>& boxes, const Cells& cells) {
  std::map<int, TextBox> inCells;
  for (const TextBox& b : boxes) {
    const auto [at, added] = inCells.try_emplace(cells.Of(b.xmin), b);
    if (!added) at->second = Union(at->second, b);
  }
  Centring c;
  c.cells = inCells.size();
  for (const auto& [cell, b] : inCells) {
    const double off = std::fabs((b.xmin + b.xmax + 1) / 2.0 - (cells.phase + (cell + 0.5) * cells.pitch));
    if (off <= std::max(1.5, 0.125 * cells.pitch)) ++c.centred;
    if (off <= std::max(1.5, 0.15 * cells.pitch)) ++c.nearlyCentred;
    c.offset += off / double(inCells.size());
  }
  return c;
}

// The middle of the longest run of true entries, the entries wrapping around; the first entry
// when all are true.
std::size_t MiddleOfLongestRun(const std::vector<bool>& in) {
  const std::size_t n = in.size();
  std::size_t longest = 0, middle = 0;
  for (std::size_t start = 0; start < n; ++start) {
    if (!in[start] || in[(start + n - 1) % n]) continue;
    std::size_t length = 1;
    while (in[(start + length) % n]) ++length;
    if (length > longest) {
      longest = length;
      middle = (start + (length - 1) / 2) % n;
    }
  }
  return middle;
}

bool FindCells(const std::vector<TextBox>& boxes, int height, Cells* cells) {
  if (boxes.size() < kLeastPitchPieces) return false;
  constexpr double kPitchStep = 0.25, kPhaseStep = 0.5;
  // A little slack for a line set slightly askew or a scan's jitter.
  const std::size_t allowed = boxes.size() / 12;
  // The pitch of a monospaced face lies between 0.4 and 1.15 of its line's height, and twice
  // it beyond. Of the pitches that leave almost no piece straddling a cell boundary, the one
  // that centres the characters best in their cells is taken: a pitch a little off shifts the
  // cells along the line, a half pitch cuts the characters.
  bool any = false;
  Centring best;
  const int firstStep = int(std::ceil(std::max(4.0, 0.4 * height) / kPitchStep));
  for (int step = firstStep; step * kPitchStep <= 1.15 * height; ++step) {
    const double pitch = step * kPitchStep;
    // The phases that leave fewest pieces straddling: the characters have room about them in
    // their cells, and the middle of the longest run of such phases (phases wrap around the
    // pitch) sets each in the middle of its room.
    std::size_t least = allowed + 1;
    std::vector<bool> fewest;
    for (double phase = 0; phase < pitch; phase += kPhaseStep) {
      std::size_t straddling = 0;
      for (const TextBox& b : boxes) {
        if (std::floor((b.xmin - phase) / pitch) != std::floor((b.xmax - phase) / pitch) &&
            ++straddling > least) {
          break;
        }
      }
      if (straddling < least) std::fill(fewest.begin(), fewest.end(), false);
      least = std::min(least, straddling);
      fewest.push_back(straddling == least);
    }
    if (least > allowed) continue;
    const double phase = double(MiddleOfLongestRun(fewest)) * kPhaseStep;
    const Centring c = CentringIn(boxes, {pitch, phase});
    if (any && (c.centred < best.centred || (c.centred == best.centred && c.offset >= best.offset))) continue;
    any = true;
    best = c;
    *cells = {pitch, phase};
  }
  // Nine characters in ten about the middles of their cells: proportional text, whose letters
  // stand anywhere in cells of any pitch, falls short of it. And a cell holds one character,
  // whole or broken: a proportional line can leave a pitch about two letters wide, whose cells
  // each hold a pair of letters side by side (its narrow i, l, f and t pair up) and, filled by
  // them, stand centred. The ribbon cuts some characters of a monospaced line into pieces side
  // by side; two runs of columns a cell on average, or runs a cell holds as far apart as the
  // characters of neighbouring cells, are a proportional line's pairs. Many cuts narrower than
  // the room between cells show the pitch as well, and a line that has them needs its
  // characters only nearly centred.
  if (!any || best.cells < kLeastPitchPieces) return false;
  const std::vector<std::pair<int, int>> runs = ColumnRuns(boxes);
  if (4 * runs.size() > 7 * best.cells) return false;
  const CutsInCells cuts = CutsIn(runs, *cells);
  if (cuts == CutsInCells::kWide) return false;
  const std::size_t centred = cuts == CutsInCells::kManyNarrow ? best.nearlyCentred : best.centred;
  return 10 * centred >= 9 * best.cells;
}

// Joins the pieces of each character of a monospaced line that the ribbon or the scan broke
// apart (a stem cut by a white gap, an arch torn from its stem): pieces in one cell of the line
// are one character. Each such piece gets its line and cell (-1 elsewhere): no other join may
// take pieces of two cells together, as the halves of two letters cut across lying side by side
// would be taken for marks stacked along a turned line. Only lines along the rows are looked at;
// proportional lines, which have no cells, keep their pieces as the other joins left them.
bool JoinInCells(std::vector<Piece>& pieces, double usual, std::vector<int>& parent) {
  // The groups joined so far, each with its box.
  std::vector<int> groups;
  std::vector<TextBox> boxes(pieces.size());
  std::vector<bool> seen(pieces.size(), false);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].inRange) continue;
    const std::size_t root = std::size_t(Root(parent, int(i)));
    boxes[root] = seen[root] ? Union(boxes[root], pieces[i].box) : pieces[i].box;
    if (!seen[root]) groups.push_back(int(root));
    seen[root] = true;
  }
  // Lines: the tallest groups first found them, each group joins the line it overlaps most.
  std::sort(groups.begin(), groups.end(), [&](int a, int b) {
    const int ha = boxes[std::size_t(a)].ymax - boxes[std::size_t(a)].ymin;
    const int hb = boxes[std::size_t(b)].ymax - boxes[std::size_t(b)].ymin;
    return ha != hb ? ha > hb : a < b;
  });
  struct Line {
    int ymin, ymax;
    std::vector<int> groups;
  };
  std::vector<Line> lines;
  // A piece cut off above or below the line (a descender cut at the base line) lies within a
  // cut's width of it.
  constexpr int kCut = 3;
  for (int g : groups) {
    const TextBox& b = boxes[std::size_t(g)];
    Line* in = nullptr;
    int most = -kCut - 2;
    for (Line& line : lines) {
      const int overlap = std::min(line.ymax, b.ymax) - std::max(line.ymin, b.ymin);
      if (overlap > most) {
        most = overlap;
        in = &line;
      }
    }
    if (in == nullptr) {
      if (b.ymax - b.ymin + 1 < 0.5 * usual) continue;  // a mark of no line's height
      lines.push_back({b.ymin, b.ymax, {}});
      in = &lines.back();
    }
    in->ymin = std::min(in->ymin, b.ymin);
    in->ymax = std::max(in->ymax, b.ymax);
    in->groups.push_back(g);
  }
  // Within a cell every piece is of its character: the reach only keeps a stray mark far above
  // or below it apart, as the other joins do.
  const int reach = int(std::ceil(0.6 * usual));
  bool joined = false;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    Line& line = lines[l];
    // A band taller than four usual pieces is no single line of text (lines run together, or a
    // drawing's strokes among them).
    if (line.ymax - line.ymin + 1 > 4 * usual) continue;
    std::vector<TextBox> lineBoxes;
    for (int g : line.groups) lineBoxes.push_back(boxes[std::size_t(g)]);
    Cells cells;
    if (!FindCells(lineBoxes, line.ymax - line.ymin + 1, &cells)) continue;
    std::sort(line.groups.begin(), line.groups.end(), [&](int a, int b) {
      return boxes[std::size_t(a)].xmin < boxes[std::size_t(b)].xmin;
    });
    for (std::size_t n = 0; n < line.groups.size(); ++n) {
      const TextBox& p = boxes[std::size_t(line.groups[n])];
      const int cell = cells.Of(p.xmin);
      if (cells.Of(p.xmax) != cell) continue;
      pieces[std::size_t(line.groups[n])].cell = std::int64_t(l) << 32 | std::uint32_t(cell);
      for (std::size_t m = n + 1; m < line.groups.size(); ++m) {
        const TextBox& q = boxes[std::size_t(line.groups[m])];
        if (cells.Of(q.xmin) != cell) break;
        if (cells.Of(q.xmax) != cell) continue;
        const int gap = std::max({q.xmin - p.xmax, p.xmin - q.xmax, q.ymin - p.ymax, p.ymin - q.ymax}) - 1;
        if (gap > reach) continue;
        const int a = Root(parent, line.groups[n]), b = Root(parent, line.groups[m]);
        if (a == b) continue;
        parent[std::size_t(b)] = a;
        joined = true;
      }
    }
  }
  return joined;
}

// The pieces of the list with their boxes, in list order.
std::vector<Piece> GatherPieces(TextChar* list, int minSize, int maxSize) {
  std::vector<Piece> pieces;
  for (TextChar* c = list; c != nullptr; c = c->next) {
    const TextBox b = textCharacterBox(*c);
    const int side = std::max(b.xmax - b.xmin, b.ymax - b.ymin);
    pieces.push_back({c, b, side, side >= minSize && side <= maxSize && side > 0});
  }
  return pieces;
}

// The usual size the joins measure against: the upper quartile of the sides in range, so that
// dots and bars, many in some lines, do not pull it down. False when fewer than two pieces are
// in range, too few to say.
bool UsualSide(const std::vector<Piece>& pieces, double* usual) {
  std::vector<int> sides;
  for (const Piece& p : pieces) {
    if (p.inRange) sides.push_back(p.side);
  }
  if (sides.size() < 2) return false;
  const std::size_t quartile = sides.size() * 3 / 4;
  std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(quartile), sides.end());
  *usual = sides[quartile];
  return true;
}

// The pieces, their usual size and the groups they are joined into so far.
struct Joining {
  std::vector<Piece> pieces;
  double usual = 0;
  // Pieces whose line runs along the rows less those whose line runs along the columns.
  int alongRows = 0;
  // Each piece's group as a union-find forest: a group is named by its root piece.
  std::vector<int> parent;
  bool joined = false;

  // Puts the group of piece into the group of into.
  void Join(int piece, int into) {
    const int root = Root(parent, into);
    parent[std::size_t(Root(parent, piece))] = root;
    joined = true;
  }
  // The axis across which pieces p and q of one character stand (above and below each other in
  // a line along the rows): across the line of the larger piece, else of the other, else of most
  // pieces.
  int StackingAxis(std::size_t p, std::size_t q) const {
    if (pieces[q].side > pieces[p].side) std::swap(p, q);
    const int pAxis = pieces[p].axis, qAxis = pieces[q].axis;
    const int axis = pAxis != -1 ? pAxis : qAxis != -1 ? qAxis : alongRows >= 0 ? 0 : 1;
    return 1 - axis;
  }
  // Whether p and q lie in two cells of monospaced lines, which no join may take together.
  bool InTwoCells(std::size_t p, std::size_t q) const {
    return pieces[p].cell != -1 && pieces[q].cell != -1 && pieces[p].cell != pieces[q].cell;
  }
};

// The pieces entered in the grid whose cells meet box grown by `by` on every side, in list order
// and each once.
void PiecesNear(const PieceGrid& grid, const TextBox& b, int by, std::vector<int>& near) {
  near.clear();
  grid.ForEachNear({b.xmin - by, b.xmax + by, b.ymin - by, b.ymax + by},
                   [&](int m) { near.push_back(m); });
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
}

// Pieces by their left edge: of two pieces the one later in this order looks at the other when
// it starts within a join's reach of the other's right edge.
std::vector<int> ByLeftEdge(const std::vector<Piece>& pieces) {
  std::vector<int> byLeft(pieces.size());
  std::iota(byLeft.begin(), byLeft.end(), 0);
  std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) {
    return pieces[std::size_t(a)].box.xmin < pieces[std::size_t(b)].box.xmin;
  });
  return byLeft;
}

// Joins the pieces of one character that stand across their line from each other (the dot of
// an i, the bars of =), that enclose one another (the dot of a dotted zero) or, on a ragged
// picture, that lie within each other's box (a bit cut off by flipped pixels).
void JoinStackedPieces(Joining& j, const std::vector<int>& byLeft, const PieceGrid& grid,
                       bool ragged) {
  const std::vector<Piece>& pieces = j.pieces;
  const double usual = j.usual;
  std::vector<std::size_t> leftOrder(pieces.size());
  for (std::size_t n = 0; n < byLeft.size(); ++n) leftOrder[std::size_t(byLeft[n])] = n;
  // Every join here is between pieces whose boxes lie within this reach of each other.
  const int reach = int(std::ceil(0.6 * usual)) + 3;
  std::vector<int> near;
  for (std::size_t n = 0; n < byLeft.size(); ++n) {
    const Piece& p = pieces[std::size_t(byLeft[n])];
    if (!p.inRange) continue;
    PiecesNear(grid, p.box, reach, near);
    for (const int at : near) {
      const Piece& q = pieces[std::size_t(at)];
      if (leftOrder[std::size_t(at)] <= n || q.box.xmin > p.box.xmax + 0.6 * usual + 1) continue;
      const bool cutOff = ragged && (Within(p.box, q.box) || Within(q.box, p.box));
      if (j.InTwoCells(std::size_t(byLeft[n]), std::size_t(at))) continue;
      if (cutOff ||
          Stacked(p.box, q.box, j.StackingAxis(std::size_t(byLeft[n]), std::size_t(at)), usual) ||
          Enclosed(p.box, q.box) || Enclosed(q.box, p.box)) {
        j.Join(at, byLeft[n]);
      }
    }
  }
}

// On a ragged picture a small bit reaching into or touching a letter's box (a stem's foot cut
// off, a corner of an arch) is part of that letter, not a mark of its own; it joins the one
// letter it lies nearest, never two.
void JoinBitsToLetters(Joining& j) {
  const std::vector<Piece>& pieces = j.pieces;
  const double usual = j.usual;
  const PieceGrid grid(
      pieces, [&](const Piece& p) { return p.inRange && p.side >= kLetterSide * usual; }, usual);
  // A letter a bit joins lies within this gap of it.
  const int reach = int(std::ceil(std::max(1.0, 0.6 * usual)));
  std::vector<int> near;
  for (std::size_t n = 0; n < pieces.size(); ++n) {
    const Piece& bit = pieces[n];
    if (!bit.inRange || bit.side > kBitSide * usual) continue;
    // In list order, so that of letters equally near the first is taken.
    PiecesNear(grid, bit.box, reach, near);
    int best = -1, bestGap = 0;
    for (const int at : near) {
      const std::size_t m = std::size_t(at);
      const Piece& letter = pieces[m];
      const int gap = std::max({letter.box.xmin - bit.box.xmax, bit.box.xmin - letter.box.xmax,
                                letter.box.ymin - bit.box.ymax, bit.box.ymin - letter.box.ymax, 0});
      // A dot over (or, turned, under) a letter, across the line from it and within its
      // extent along the line (an i's dot whose stem ran into the next letter), is no mark of
      // its own either: nothing stands there but what belongs to the letter.
      const int a = j.StackingAxis(n, m), along = 1 - a;
      const bool over = Low(bit.box, along) >= Low(letter.box, along) - 1 &&
                        High(bit.box, along) <= High(letter.box, along) + 1 &&
                        (High(bit.box, a) < Low(letter.box, a) || Low(bit.box, a) > High(letter.box, a)) &&
                        gap <= 0.6 * usual;
      if ((gap > 1 && !over) || (best != -1 && gap >= bestGap) || j.InTwoCells(n, m)) continue;
      best = int(m);
      bestGap = gap;
    }
    if (best == -1) continue;
    j.Join(int(n), best);
  }
}

// Joins the rings of a per cent sign, each touching the box of its stroke, to the stroke.
void JoinPerCentSigns(Joining& j, const std::vector<int>& byLeft, const PieceGrid& grid) {
  const std::vector<Piece>& pieces = j.pieces;
  std::vector<int> near, touching;
  for (std::size_t n = 0; n < byLeft.size(); ++n) {
    const Piece& stroke = pieces[std::size_t(byLeft[n])];
    if (!stroke.inRange) continue;
    touching.clear();
    PiecesNear(grid, stroke.box, 0, near);
    for (const int at : near) {
      const Piece& q = pieces[std::size_t(at)];
      // A ring is narrower than the usual size, so it starts at most that far left of the stroke.
      if (at != byLeft[n] && q.box.xmin >= stroke.box.xmin - j.usual && Intersect(stroke.box, q.box))
        touching.push_back(at);
    }
    for (std::size_t i = 0; i < touching.size(); ++i) {
      for (std::size_t k = i + 1; k < touching.size(); ++k) {
        if (!PerCent(stroke.box, pieces[std::size_t(touching[i])].box,
                     pieces[std::size_t(touching[k])].box, j.usual)) {
          continue;
        }
        for (int ring : {touching[i], touching[k]}) j.Join(ring, byLeft[n]);
      }
    }
  }
}

// A group of joined pieces: its first piece in list order, the runs of all its pieces, and the
// character made of them where it has more than one piece.
struct Group {
  int first = -1;
  std::vector<TextRun> runs;
  TextChar* made = nullptr;
};

// Makes one character of each group of several pieces, its runs gathered under its first piece
// in list order. False when memory runs out (all made so far freed again).
bool MakeJoinedCharacters(Joining& j, std::vector<Group>& groups) {
  const std::vector<Piece>& pieces = j.pieces;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Group& group = groups[std::size_t(Root(j.parent, int(i)))];
    if (group.first == -1) group.first = int(i);
    const TextChar& c = *pieces[i].character;
    group.runs.insert(group.runs.end(), c.runs, c.runs + c.runCount);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Group& group = groups[std::size_t(Root(j.parent, int(i)))];
    if (group.first != int(i) || group.runs.size() == pieces[i].character->runCount) continue;
    group.made = textMakeCharacter(group.runs.data(), std::uint32_t(group.runs.size()));
    if (group.made == nullptr) {
      for (const Group& g : groups) {
        if (g.made != nullptr) textFreeCharacters(g.made);
      }
      return false;
    }
    group.made->scale = pieces[i].character->scale;
  }
  return true;
}

// The list again with each group in the place of its first piece, the pieces of joined groups
// freed.
void RelinkList(Joining& j, const std::vector<Group>& groups, TextChar** list) {
  const std::vector<Piece>& pieces = j.pieces;
  TextChar* head = nullptr;
  TextChar** tail = &head;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    TextChar* c = pieces[i].character;
    const Group& group = groups[std::size_t(Root(j.parent, int(i)))];
    c->next = nullptr;
    if (group.first != int(i)) {
      textFreeCharacters(c);
      continue;
    }
    if (group.made != nullptr) {
      textFreeCharacters(c);
      c = group.made;
    }
    *tail = c;
    tail = &c->next;
  }
  *list = head;
}

}  // namespace

int textJoinPieces(TextChar** list, int minSize, int maxSize, bool ragged) {
  Joining j;
  j.pieces = GatherPieces(*list, minSize, maxSize);
  if (!UsualSide(j.pieces, &j.usual)) return 1;
  j.alongRows = SetLineAxes(j.pieces, j.usual);
  j.parent.resize(j.pieces.size());
  std::iota(j.parent.begin(), j.parent.end(), 0);
  j.joined = j.alongRows >= 0 && JoinInCells(j.pieces, j.usual, j.parent);
  const std::vector<int> byLeft = ByLeftEdge(j.pieces);
  const PieceGrid grid(j.pieces, [](const Piece& p) { return p.inRange; }, j.usual);
  JoinStackedPieces(j, byLeft, grid, ragged);
  if (ragged) JoinBitsToLetters(j);
  JoinPerCentSigns(j, byLeft, grid);
  if (!j.joined) return 1;
  std::vector<Group> groups(j.pieces.size());
  if (!MakeJoinedCharacters(j, groups)) return 0;
  RelinkList(j, groups, list);
  return 1;
}
