#include "raster/textrec/ragged_edges.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "raster/picture/ragged_edges.h"
#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_characters.h"
#include "raster/textrec/textrec_memory.h"

namespace {

// A component at least this part of the usual size (the upper quartile of the components'
// larger box sides, about the height of a capital) counts as a letter of its own; the bits that
// flipped pixels cut off a letter are smaller.
constexpr double kLetter = 0.6;

bool BoxesApart(const TextBox& a, const TextBox& b) {
  return a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin;
}

// One component's pixels on a grid over its box, with a white border of one pixel; parts of it
// are labelled from 2 on.
class ComponentGrid {
 public:
  explicit ComponentGrid(const TextChar& c) : box_(textCharacterBox(c)) {
    width_ = box_.xmax - box_.xmin + 3;
    cells_.assign(std::size_t(width_) * std::size_t(box_.ymax - box_.ymin + 3), 0);
    for (std::uint32_t k = 0; k < c.runCount; ++k) {
      for (int x = c.runs[k].first; x <= c.runs[k].last; ++x) Cell(x, c.runs[k].row) = 1;
    }
  }
  int& Cell(int x, int y) {
    return cells_[std::size_t(y - box_.ymin + 1) * std::size_t(width_) +
                  std::size_t(x - box_.xmin + 1)];
  }
  bool Black(int x, int y) { return Cell(x, y) != 0; }
  const TextBox& Box() const { return box_; }

  // Labels the 8-connected parts of the black cells (value 1) from 2 on; their boxes by label.
  std::vector<TextBox> LabelParts() {
    std::vector<TextBox> parts;
    std::vector<TextBridge> stack;
    for (int y = box_.ymin; y <= box_.ymax; ++y) {
      for (int x = box_.xmin; x <= box_.xmax; ++x) {
        if (Cell(x, y) != 1) continue;
        const int label = int(parts.size()) + 2;
        TextBox part{x, x, y, y};
        Cell(x, y) = label;
        stack.push_back({x, y});
        while (!stack.empty()) {
          const TextBridge p = stack.back();
          stack.pop_back();
          part = TextBox{std::min(part.xmin, p.x), std::max(part.xmax, p.x),
                         std::min(part.ymin, p.y), std::max(part.ymax, p.y)};
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
              if (Cell(p.x + dx, p.y + dy) != 1) continue;
              Cell(p.x + dx, p.y + dy) = label;
              stack.push_back({p.x + dx, p.y + dy});
            }
          }
        }
        parts.push_back(part);
      }
    }
    return parts;
  }

 private:
  TextBox box_;
  int width_ = 0;
  std::vector<int> cells_;
};

// Rows either side of a pixel over which the edges beside it are looked at, and how many of those
// rows (of seven) must be black on each side for the edges to run along the column.
constexpr int kEdgeReach = 3;
constexpr int kEdgeRows = 4;

// A black pixel alone in its column, white above and below it, between two black edges that run
// along the column (black within two pixels on either side over most of the rows round it): a
// pixel flipped black in the white column between two letters a pixel apart sits so. Where a
// horizontal stroke is thin (the crossbar of H, the arch of n where it leaves its stem) the black
// on at least one side is that stroke's few rows only.
bool AloneBetweenEdges(ComponentGrid& g, int x, int y) {
  if (!g.Black(x, y) || g.Black(x, y - 1) || g.Black(x, y + 1)) return false;
  if (!(g.Black(x - 1, y) || g.Black(x - 1, y - 1) || g.Black(x - 1, y + 1)) ||
      !(g.Black(x + 1, y) || g.Black(x + 1, y - 1) || g.Black(x + 1, y + 1))) {
    return false;
  }
  const TextBox& box = g.Box();
  int left = 0, right = 0;
  for (int row = std::max(box.ymin, y - kEdgeReach); row <= std::min(box.ymax, y + kEdgeReach); ++row) {
    left += g.Black(x - 1, row) || (x - 2 >= box.xmin && g.Black(x - 2, row));
    right += g.Black(x + 1, row) || (x + 2 <= box.xmax && g.Black(x + 2, row));
  }
  return left >= kEdgeRows && right >= kEdgeRows;
}

// At most this many such pixels joining the same two parts are taken for flipped ones; a thin
// stroke (a hairline crossbar) joins the parts of its letter by more.
constexpr int kMostLinks = 2;

// The pixels of the component that alone join two letters standing a pixel apart: with every
// pixel alone between two edges taken out the component falls into parts, and at most two such
// pixels touch the same two parts, both of a letter's size, whose boxes lie apart.
void FindLinks(const TextChar& c, double letter, std::vector<TextBridge>& links) {
  // A component larger than text (a sheet border spans the page) is passed over before a grid
  // of its box is made.
  const TextBox box = textCharacterBox(c);
  if (std::min(box.xmax - box.xmin, box.ymax - box.ymin) > 4 * letter) return;  // not text
  ComponentGrid g(c);
  std::vector<TextBridge> candidates;
  for (int y = box.ymin; y <= box.ymax; ++y) {
    for (int x = box.xmin; x <= box.xmax; ++x) {
      if (AloneBetweenEdges(g, x, y)) candidates.push_back({x, y});
    }
  }
  if (candidates.empty()) return;
  for (const TextBridge& p : candidates) g.Cell(p.x, p.y) = 0;
  const std::vector<TextBox> parts = g.LabelParts();
  if (parts.size() < 2) return;
  const auto isLetter = [&](int label) {
    const TextBox& b = parts[std::size_t(label - 2)];
    return std::max(b.xmax - b.xmin, b.ymax - b.ymin) >= letter;
  };
  // Per candidate the two letters it joins (0 when it does not join two).
  std::vector<std::pair<int, int>> joins;
  std::map<std::pair<int, int>, int> count;
  for (const TextBridge& p : candidates) {
    int a = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; dx += 2) {
        const int label = g.Cell(p.x + dx, p.y + dy);
        if (label < 2 || !isLetter(label)) continue;
        if (dx < 0) a = label;
        else b = label;
      }
    }
    if (a == 0 || b == 0 || a == b || !BoxesApart(parts[std::size_t(a - 2)], parts[std::size_t(b - 2)])) {
      a = b = 0;
    } else {
      ++count[{std::min(a, b), std::max(a, b)}];
    }
    joins.push_back({std::min(a, b), std::max(a, b)});
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (joins[i].first != 0 && count[joins[i]] <= kMostLinks) links.push_back(candidates[i]);
  }
}

// Black components found by pixel. Before smoothing: a fill that would join two characters'
// worth of black is a bridge between letters, not a mended cut.
class Components {
 public:
  // The components of the picture; 1, or 0 when memory runs out. With links given, the pixels
  // that alone join two letters (see FindLinks) are first cleared from the picture and listed.
  int Build(TPicture* picture, std::vector<TextBridge>* links = nullptr) {
    TPicture* copy = CopyTPicture(picture);
    if (copy == nullptr) return 0;
    TextChar* list = nullptr;
    const int found = textFindCharacters(copy, &list);
    FreeTPicture(copy);
    if (found == 0) return 0;
    Index(list, picture->rows);
    if (links != nullptr) {
      for (const TextChar* c = list; c != nullptr; c = c->next) FindLinks(*c, letter_, *links);
    }
    textFreeCharacters(list);
    if (links == nullptr || links->empty()) return 1;
    std::vector<EdgeChange> cleared;
    for (const TextBridge& p : *links) cleared.push_back({p.x, p.y, 0});
    return ApplyEdgeChanges(picture, cleared) == 0 ? 0 : Build(picture);
  }

  // The characters of the list, numbered in list order, over the given rows.
  void Index(const TextChar* list, std::uint32_t rows) {
    rows_.assign(rows, {});
    sides_.clear();
    boxes_.clear();
    std::vector<int> sides;
    for (const TextChar* c = list; c != nullptr; c = c->next) {
      const TextBox b = textCharacterBox(*c);
      const int id = int(sides_.size());
      sides_.push_back(std::max(b.xmax - b.xmin, b.ymax - b.ymin));
      boxes_.push_back(b);
      if (sides_.back() >= 2) sides.push_back(sides_.back());
      for (std::uint32_t k = 0; k < c->runCount; ++k) {
        if (c->runs[k].row < 0 || std::uint32_t(c->runs[k].row) >= rows) continue;
        rows_[std::size_t(c->runs[k].row)].push_back({c->runs[k].first, c->runs[k].last, id});
      }
    }
    for (auto& row : rows_) {
      std::sort(row.begin(), row.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    }
    if (!sides.empty()) {
      const std::size_t quartile = sides.size() * 3 / 4;
      std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(quartile), sides.end());
      letter_ = kLetter * sides[quartile];
    }
  }

  // The component holding pixel (x, y), or -1.
  int At(int x, int y) const {
    if (y < 0 || y >= int(rows_.size())) return -1;
    const auto& row = rows_[std::size_t(y)];
    auto it = std::upper_bound(row.begin(), row.end(), x,
                               [](int v, const Span& s) { return v < s.first; });
    if (it == row.begin()) return -1;
    --it;
    return x <= it->last ? it->id : -1;
  }

  // Whether a black pixel put at (x, y) would touch two components of a letter's size whose
  // boxes lie apart, as letters' boxes do (the halves of a letter cut in two overlap).
  bool Bridges(int x, int y) const {
    int first = -1;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int id = At(x + dx, y + dy);
        if (id < 0 || sides_[std::size_t(id)] < letter_) continue;
        if (first >= 0 && id != first) return BoxesApart(boxes_[std::size_t(id)], boxes_[std::size_t(first)]);
        first = id;
      }
    }
    return false;
  }

  struct Span {
    std::int32_t first, last;
    int id;
  };
  // Each row's spans of the components, from left to right.
  const std::vector<std::vector<Span>>& Rows() const { return rows_; }
  const TextBox& Box(int id) const { return boxes_[std::size_t(id)]; }

 private:
  std::vector<std::vector<Span>> rows_;
  std::vector<int> sides_;
  std::vector<TextBox> boxes_;
  double letter_ = 0;
};

}  // namespace

int textSmoothRaggedEdges(TPicture* picture, bool* smoothed, std::vector<TextBridge>* bridges) {
  if (smoothed != nullptr) *smoothed = false;
  if (bridges != nullptr) bridges->clear();
  if (picture == nullptr) return 1;
  EdgeSmoothing smoothing = MeasureRaggedEdges(picture, EdgeRules::kText);
  if (!smoothing.ragged) return 1;
  if (smoothed != nullptr) *smoothed = true;
  Components before;
  std::vector<TextBridge> links;
  if (before.Build(picture, &links) == 0) return 0;
  if (bridges != nullptr) bridges->insert(bridges->end(), links.begin(), links.end());
  std::vector<EdgeChange> kept;
  kept.reserve(smoothing.changes.size());
  for (const EdgeChange& c : smoothing.changes) {
    if (c.colour == 1 && before.Bridges(c.x, c.y)) {
      if (bridges != nullptr) bridges->push_back({c.x, c.y});
      continue;
    }
    kept.push_back(c);
  }
  if (ApplyEdgeChanges(picture, kept) == 0) return 0;
  // The fills may leave a flipped pixel standing alone in a gap between letters it joins.
  Components after;
  links.clear();
  if (after.Build(picture, &links) == 0) return 0;
  if (bridges != nullptr) bridges->insert(bridges->end(), links.begin(), links.end());
  return 1;
}

namespace {

// A letter cut in two reads worse than its halves do by a few points (its flipped pixels weigh on
// one match, while halves are often plain bars that match well), and it is at most this much wider
// than high (m and w of the widest faces come to about 1.7); two letters side by side are wider.
constexpr int kJoinMargin = 4;
constexpr double kWidest = 1.8;

// Pieces side by side at most this many pixels apart, over at most 1 / kNarrowPart of the
// smaller one's height, may be one letter broken (an n's arch off its stem: close only where the
// arch leaves the stem); letters stand as close, so they join only when whole they read at least
// as well as apart on average.
constexpr int kNarrowGap = 2;
constexpr int kNarrowPart = 2;
constexpr int kGapMargin = 0;

// The confidence of the character's best match over the open sets and orientations; -1 when it
// lies outside the size range, -2 when memory runs out.
int BestConfidence(const TextChar& character, int minSize, int maxSize) {
  IcrPattern* pattern = nullptr;
  TextBox box;
  std::int32_t cx, cy;
  const int extracted = icrExtractPattern(character, minSize, maxSize, &pattern, &box, &cx, &cy);
  if (extracted != 1) return extracted == -1 ? -1 : -2;
  const int confidence = icrClassify(icrFontSets(), *pattern, icrOrientations()).confidence;
  TextFree(pattern);
  return confidence;
}

}  // namespace

namespace {

// The characters of a list with the joins made so far: each piece's group is named by its first
// piece in list order, which holds the joined character.
class JoinedCharacters {
 public:
  explicit JoinedCharacters(TextChar* list) {
    for (TextChar* c = list; c != nullptr; c = c->next) {
      characters_.push_back(c);
      if (c->runCount > 0) rows_ = std::max(rows_, std::uint32_t(c->runs[c->runCount - 1].row) + 1);
    }
    group_.resize(characters_.size());
    for (std::size_t i = 0; i < group_.size(); ++i) group_[i] = int(i);
  }

  std::uint32_t Rows() const { return rows_; }

  int Root(int i) const {
    while (group_[std::size_t(i)] != i) i = group_[std::size_t(i)];
    return i;
  }

  // Joins the characters of groups a and b with the pixels of fill when together they read at
  // least `margin` points better than the two do on average (a negative margin allows that much
  // worse) and are no wider than a letter. 1, or 0 when memory runs out.
  int Join(int a, int b, const TextRun& fill, int margin, int minSize, int maxSize) {
    if (b < a) std::swap(a, b);
    TextChar* first = characters_[std::size_t(a)];
    TextChar* second = characters_[std::size_t(b)];
    std::vector<TextRun> runs(first->runs, first->runs + first->runCount);
    runs.insert(runs.end(), second->runs, second->runs + second->runCount);
    runs.push_back(fill);
    TextChar* joined = textMakeCharacter(runs.data(), std::uint32_t(runs.size()));
    if (joined == nullptr) return 0;
    const int apart[2] = {BestConfidence(*first, minSize, maxSize),
                          BestConfidence(*second, minSize, maxSize)};
    const int together = BestConfidence(*joined, minSize, maxSize);
    if (apart[0] == -2 || apart[1] == -2 || together == -2) {
      textFreeCharacters(joined);
      return 0;
    }
    const TextBox box = textCharacterBox(*joined);
    const bool wide = box.xmax - box.xmin + 1 > kWidest * (box.ymax - box.ymin + 1);
    if (apart[0] < 0 || apart[1] < 0 || together < 0 ||
        2 * (together - margin) < apart[0] + apart[1] || wide) {
      textFreeCharacters(joined);
      return 1;
    }
    joined->scale = first->scale;
    first->next = second->next = nullptr;
    textFreeCharacters(first);
    textFreeCharacters(second);
    characters_[std::size_t(a)] = joined;
    characters_[std::size_t(b)] = nullptr;
    group_[std::size_t(b)] = a;
    return 1;
  }

  // Puts the characters back into the list in their order.
  void Relink(TextChar** list) const {
    TextChar** tail = list;
    for (TextChar* c : characters_) {
      if (c == nullptr) continue;
      *tail = c;
      tail = &c->next;
    }
    *tail = nullptr;
  }

 private:
  std::vector<TextChar*> characters_;
  std::vector<int> group_;
  std::uint32_t rows_ = 0;
};

}  // namespace

int textJoinAcrossBridges(TextChar** list, const std::vector<TextBridge>& bridges, int minSize,
                          int maxSize) {
  if (bridges.empty()) return 1;
  JoinedCharacters joined(*list);
  Components index;
  index.Index(*list, joined.Rows());
  for (const TextBridge& bridge : bridges) {
    int a = -1, b = -1;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int id = index.At(bridge.x + dx, bridge.y + dy);
        if (id < 0) continue;
        const int r = joined.Root(id);
        if (a < 0) a = r;
        else if (r != a) b = r;
      }
    }
    if (a < 0 || b < 0) continue;
    if (joined.Join(a, b, {bridge.y, bridge.x, bridge.x}, -kJoinMargin, minSize, maxSize) == 0) {
      joined.Relink(list);
      return 0;
    }
  }
  joined.Relink(list);
  return 1;
}

int textJoinAcrossGaps(TextChar** list, int minSize, int maxSize) {
  JoinedCharacters joined(*list);
  Components index;
  index.Index(*list, joined.Rows());
  const std::vector<std::vector<Components::Span>>& rows = index.Rows();
  // For each pair of characters side by side a narrow gap apart: the rows where the gap is
  // narrow, and the first such gap.
  struct Gap {
    int narrowRows = 0;
    TextRun fill{};
  };
  std::map<std::pair<int, int>, Gap> gaps;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t k = 1; k < rows[y].size(); ++k) {
      const Components::Span& left = rows[y][k - 1];
      const Components::Span& right = rows[y][k];
      const int width = right.first - left.last - 1;
      if (left.id == right.id || width < 1 || width > kNarrowGap) continue;
      Gap& gap = gaps[{std::min(left.id, right.id), std::max(left.id, right.id)}];
      if (gap.narrowRows++ == 0) gap.fill = {std::int32_t(y), left.last + 1, right.first - 1};
    }
  }
  for (const auto& [pair, gap] : gaps) {
    const TextBox a = index.Box(pair.first), b = index.Box(pair.second);
    const int height = std::min(a.ymax - a.ymin, b.ymax - b.ymin) + 1;
    if (gap.narrowRows * kNarrowPart > height) continue;
    const int ra = joined.Root(pair.first), rb = joined.Root(pair.second);
    if (ra == rb) continue;
    if (joined.Join(ra, rb, gap.fill, kGapMargin, minSize, maxSize) == 0) {
      joined.Relink(list);
      return 0;
    }
  }
  joined.Relink(list);
  return 1;
}
