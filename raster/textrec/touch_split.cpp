#include "raster/textrec/touch_split.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/regular_file.h"
#include "raster/picture/rast_error.h"
#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/text_neighbours.h"
#include "raster/textrec/textrec_memory.h"
#include "platform/numbers/classic_numbers.h"

namespace {

// Room for the letters and digits of a font (62) and some signs; entries beyond are not read.
constexpr int kMaxReferences = 100;
constexpr int kMaxDrawingRows = 80;
constexpr int kMaxCuts = 98;

std::vector<TouchReference> references;
bool splittingOn = false;
double levelPenalty = 0.4;
double moveWeight = 1.4;

int RoundHalfAway(double v) { return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

float Distance(const TouchFrame& a, const TouchFrame& b) {
  const double d[6] = {a.min - b.min, a.max - b.max, a.rho - b.rho,
                       a.ls - b.ls,   a.us - b.us,   a.md - b.md};
  float sum = 0;
  for (double v : d) sum += float(v * v);
  return sum;
}

double Slope(int previous, int here, int next, bool hasPrevious, bool hasNext, int rows) {
  const double g = !hasPrevious ? 0 : here > previous ? 0.25 : here < previous ? -0.25 : 0;
  const double h = !hasNext ? 0 : here < next ? 0.25 : here > next ? -0.25 : 0;
  double slope = g + h + 0.5;
  if (hasPrevious && hasNext) {
    const double q = rows * 0.25;
    if (next - previous > q) slope = 1;
    if (previous - next > q) slope = 0;
  }
  return slope;
}

void ReadConfig(const char* name) {
  if (name == nullptr || !IsRegularFile(name)) return;
  std::ifstream in(name);
  std::string first, second;
  if (!std::getline(in, first) || !std::getline(in, second)) return;
  double p, w;
  const ClassicNumbers classic;
  if (std::sscanf(first.substr(0, 1023).c_str(), "%lf", &p) != 1 ||
      std::sscanf(second.substr(0, 1023).c_str(), "%lf", &w) != 1 || !std::isfinite(p) || !std::isfinite(w)) {
    return;
  }
  levelPenalty = p;
  moveWeight = w;
}

// Moves the drawing to its black cells' top-left corner; false when it has none.
bool NormaliseDrawing(TouchBitmap& d) {
  int left = kTouchColumns, right = -1, top = kTouchRows, bottom = -1;
  for (int x = 0; x < kTouchColumns; ++x) {
    for (int y = 0; y < kTouchRows; ++y) {
      if (d.cells[x][y] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return false;
  TouchBitmap moved{};
  std::memcpy(moved.name, d.name, sizeof d.name);
  for (int x = left; x <= right; ++x) {
    for (int y = top; y <= bottom; ++y) moved.cells[x - left][y - top] = d.cells[x][y];
  }
  moved.cols = right - left + 1;
  moved.rows = bottom - top + 1;
  d = moved;
  return true;
}

// Reads the entries after the dash lines; false when memory runs out.
bool ReadReferences(std::ifstream& in, std::vector<TouchReference>& set) {
  std::string line;
  bool pending = false;  // a dash line was read and not used yet
  auto next = [&](std::string& l) {
    if (!std::getline(in, l)) return false;
    if (l.size() > 1023) l.resize(1023);
    return true;
  };
  while (pending || next(line)) {
    pending = false;
    if (line.empty() || line[0] != '-') continue;
    auto drawing = std::make_unique<TouchBitmap>();
    std::string nameLine, orientLine;
    if (!next(nameLine) || !next(orientLine)) break;
    const std::size_t q1 = nameLine.find('\'');
    const std::size_t q2 = q1 == std::string::npos ? q1 : nameLine.find('\'', q1 + 1);
    if (q2 != std::string::npos) {
      const std::string name = nameLine.substr(q1 + 1, std::min<std::size_t>(q2 - q1 - 1, 15));
      std::memcpy(drawing->name, name.c_str(), name.size());
    }
    bool more = next(line);
    while (more && (line.empty() || line[0] != '|')) more = next(line);
    int row = 0;
    while (more && !line.empty() && line[0] == '|') {
      if (row < kMaxDrawingRows) {
        for (std::size_t p = 1; p < line.size() && p < kTouchColumns; ++p) {
          if (line[p] == '*' && row < kTouchRows) drawing->cells[p][row] = 1;
        }
      }
      ++row;
      more = next(line);
    }
    // The line after the rows ends the entry and is consumed.
    if (!NormaliseDrawing(*drawing) || int(set.size()) >= kMaxReferences) continue;
    TouchReference reference{};
    touchFeatures(*drawing, &reference);
    set.push_back(reference);
  }
  return true;
}

// Cut list through dynamic matching of the unknown's frames against the references; the cost of
// the best path through all frames in *pathCost.
int Match(const TouchReference& u, int* cuts, int capacity, float* pathCost) {
  const std::size_t K = references.size();
  const int N = u.count;
  std::vector<std::vector<float>> cost(K), previousCost(K);
  std::vector<std::vector<int>> back(K), previousBack(K);
  for (std::size_t k = 0; k < K; ++k) {
    cost[k].assign(std::size_t(references[k].count), 0);
    back[k].assign(std::size_t(references[k].count), -1);
    previousCost[k] = cost[k];
    previousBack[k] = back[k];
  }
  std::vector<int> frameBack(std::size_t(N), -1);
  auto bestEnding = [&](float* value) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < K; ++k) {
      if (cost[k].back() < cost[best].back()) best = k;
    }
    *value = cost[best].back();
    return best;
  };
  for (int t = 0; t < N; ++t) {
    if (t == 0) {
      for (std::size_t k = 0; k < K; ++k) {
        float sum = 0;
        for (int m = 0; m < references[k].count; ++m) {
          sum += Distance(u.frames[0], references[k].frames[m]);
          cost[k][std::size_t(m)] = sum;
        }
      }
    } else {
      previousCost.swap(cost);
      previousBack.swap(back);
      float entry = previousCost[0].back();
      for (std::size_t k = 1; k < K; ++k) entry = std::min(entry, previousCost[k].back());
      entry += float(levelPenalty);
      for (std::size_t k = 0; k < K; ++k) {
        const TouchReference& ref = references[k];
        const float d0 = Distance(u.frames[t], ref.frames[0]);
        if (entry < previousCost[k][0]) {
          cost[k][0] = d0 + entry;
          back[k][0] = t - 1;
        } else {
          cost[k][0] = d0 + previousCost[k][0];
          back[k][0] = previousBack[k][0];
        }
        for (std::size_t m = 1; m < std::size_t(ref.count); ++m) {
          const float f = Distance(u.frames[t], ref.frames[m]);
          float c = std::min(previousCost[k][m - 1] + f, 1e20f);
          int b = previousBack[k][m - 1];
          const float horizontal = float(moveWeight) * f + previousCost[k][m];
          if (horizontal < c) {
            c = horizontal;
            b = previousBack[k][m];
          }
          const float vertical = float(moveWeight) * f + cost[k][m - 1];
          if (vertical < c) {
            c = vertical;
            b = back[k][m - 1];
          }
          cost[k][m] = c;
          back[k][m] = b;
        }
      }
    }
    const std::size_t best = bestEnding(pathCost);
    frameBack[std::size_t(t)] = back[best].back();
  }
  std::vector<int> positions;
  for (int c = N - 1; c >= 0; c = frameBack[std::size_t(c)]) {
    const int p = RoundHalfAway(u.stepsize * c + u.stepsize / 2);
    if (int(positions.size()) < kMaxCuts - 1) {
      positions.push_back(p);
    } else {
      positions.back() = p;
    }
  }
  positions.push_back(0);
  std::sort(positions.begin(), positions.end());
  const int n = std::min<int>(int(positions.size()), capacity);
  std::copy(positions.begin(), positions.begin() + n, cuts);
  return n;
}

// A component read in one of the right-angled orientations: its pixels in the frame where its
// text stands upright, column u along the reading direction and row v from the top of the
// letters. A text turned by a quarter turn counter-clockwise (90) reads upwards, so its columns
// are picture rows counted from the bottom; at 180 it reads leftwards, at 270 downwards.
struct UprightFrame {
  int quarterTurns;  // 0 to 3: the orientation in quarter turns counter-clockwise
  TextBox box;       // the component's box in the picture

  bool AlongRows() const { return quarterTurns % 2 == 0; }
  int Columns() const { return (AlongRows() ? box.xmax - box.xmin : box.ymax - box.ymin) + 1; }
  int Rows() const { return (AlongRows() ? box.ymax - box.ymin : box.xmax - box.xmin) + 1; }
  int U(int x, int y) const {
    switch (quarterTurns) {
      case 1: return box.ymax - y;
      case 2: return box.xmax - x;
      case 3: return y - box.ymin;
      default: return x - box.xmin;
    }
  }
  int V(int x, int y) const {
    switch (quarterTurns) {
      case 1: return x - box.xmin;
      case 2: return box.ymax - y;
      case 3: return box.xmax - x;
      default: return y - box.ymin;
    }
  }
  // The picture columns (along rows) or rows (along columns) of upright columns from to to.
  void Span(int from, int to, std::int32_t* low, std::int32_t* high) const {
    switch (quarterTurns) {
      case 1: *low = box.ymax - to; *high = box.ymax - from; break;
      case 2: *low = box.xmax - to; *high = box.xmax - from; break;
      case 3: *low = box.ymin + from; *high = box.ymin + to; break;
      default: *low = box.xmin + from; *high = box.xmin + to; break;
    }
  }
};

// The quarter turns of the right-angled orientations of the list, each once; upright alone when
// the list has none.
std::vector<int> QuarterTurns(const IcrOrientation* orientations) {
  std::vector<int> turns;
  for (const IcrOrientation* o = orientations; o != nullptr; o = o->next) {
    const int angle = ((o->angle % 360) + 360) % 360;
    if (angle % 90 != 0) continue;
    if (std::find(turns.begin(), turns.end(), angle / 90) == turns.end()) turns.push_back(angle / 90);
  }
  if (turns.empty()) turns.push_back(0);
  return turns;
}

// The pieces of one character between the cuts, in reading order; false after reporting when
// memory runs out.
bool SplitCharacter(TextChar* character, const UprightFrame& frame, const int* cuts, int count,
                    TextChar** first, TextChar** last) {
  *first = *last = nullptr;
  auto* runs = static_cast<TextRun*>(TextAlloc(character->runCount, sizeof(TextRun)));
  if (runs == nullptr) {
    RastFail(19, "ERROR: Can't allocate new point list");
    return false;
  }
  int from = 0;
  for (int j = 1; j < count; ++j) {
    // Pixels beyond the last cut stay with the last piece: no pixel is lost.
    const int to = j == count - 1 ? frame.Columns() - 1 : cuts[j];
    std::int32_t low, high;
    frame.Span(from, to, &low, &high);
    std::uint32_t n = 0;
    for (std::uint32_t k = 0; k < character->runCount; ++k) {
      const TextRun& r = character->runs[k];
      if (frame.AlongRows()) {
        const std::int32_t a = std::max(r.first, low), b = std::min(r.last, high);
        if (a <= b) runs[n++] = TextRun{r.row, a, b};
      } else if (r.row >= low && r.row <= high) {
        runs[n++] = r;
      }
    }
    from = std::max(from, to + 1);
    if (n == 0) continue;
    TextChar* piece = textMakeCharacter(runs, n);
    if (piece == nullptr) {
      TextFree(runs);
      textFreeCharacters(*first);
      *first = *last = nullptr;
      return false;
    }
    const TextBox pb = textCharacterBox(*piece);
    piece->scale = character->scale;
    piece->centreX = std::uint32_t((pb.xmax - pb.xmin) / 2 + pb.xmin);
    piece->centreY = std::uint32_t((pb.ymax - pb.ymin) / 2 + pb.ymin);
    if (*last == nullptr) {
      *first = piece;
    } else {
      (*last)->next = piece;
    }
    *last = piece;
  }
  TextFree(runs);
  return true;
}

// The cuts of a component read upright in the frame; the count (0 when it is no candidate) and
// the cost per frame of the best match in *cost.
int CutsInFrame(const TextChar& character, const UprightFrame& frame, int maxCharSize,
                int minCharSize, TouchBitmap* drawing, int* cuts, double* cost) {
  const int width = frame.Columns() - 1, height = frame.Rows() - 1;
  const int size = std::max(width, height);
  if (size < minCharSize || size > maxCharSize || width >= kTouchColumns ||
      height >= kTouchRows || size <= 4) {
    return 0;
  }
  std::memset(drawing, 0, sizeof *drawing);
  for (std::uint32_t k = 0; k < character.runCount; ++k) {
    const TextRun& r = character.runs[k];
    for (std::int32_t x = r.first; x <= r.last; ++x) {
      drawing->cells[frame.U(x, r.row)][frame.V(x, r.row)] = 1;
    }
  }
  drawing->cols = width + 1;
  drawing->rows = height + 1;
  drawing->name[0] = '?';
  TouchReference unknown{};
  touchFeatures(*drawing, &unknown);
  if (references.empty() || unknown.count < 1) return 0;
  float pathCost = 0;
  const int count = Match(unknown, cuts, kMaxCuts, &pathCost);
  *cost = double(pathCost) / unknown.count;
  return count;
}

}  // namespace

void touchFeatures(const TouchBitmap& d, TouchReference* f) {
  f->count = std::min(kTouchFrames, RoundHalfAway(double(d.cols) / d.rows * 16 + 2));
  f->stepsize = double(d.cols) / f->count;
  std::memcpy(f->name, d.name, sizeof f->name);
  int bottom[kTouchFrames], top[kTouchFrames], cells[kTouchFrames], column[kTouchFrames];
  int lowest = 0;
  for (int i = 0; i < f->count; ++i) {
    const int c = std::min(RoundHalfAway(i * f->stepsize), kTouchColumns - 1);
    column[i] = c;
    bottom[i] = top[i] = cells[i] = 0;
    bool any = false;
    for (int y = 0; y < kTouchRows; ++y) {
      if (d.cells[c][y] == 0) continue;
      if (!any) top[i] = y;
      bottom[i] = y;
      any = true;
      ++cells[i];
    }
    lowest = std::max(lowest, bottom[i]);
  }
  for (int i = 0; i < f->count; ++i) {
    TouchFrame& fr = f->frames[i];
    const bool hasPrevious = i > 0, hasNext = i + 1 < f->count;
    const int p = hasPrevious ? i - 1 : i, n = hasNext ? i + 1 : i;
    fr.ls = Slope(bottom[p], bottom[i], bottom[n], hasPrevious, hasNext, d.rows);
    fr.us = Slope(top[p], top[i], top[n], hasPrevious, hasNext, d.rows);
    const int centre = RoundHalfAway((bottom[i] + top[i]) / 2.0);
    int nearest = kTouchRows;
    for (int y = 0; y < kTouchRows; ++y) {
      if (d.cells[column[i]][y] != 0) nearest = std::min(nearest, std::abs(y - centre));
    }
    const double span = std::abs(top[i] - bottom[i]);
    fr.md = span > 0.5 ? 2.0 * nearest / span : 0.5;
    fr.max = 1 - double(top[i]) / (lowest + 1);
    fr.min = 1 - double(bottom[i] + 1) / (lowest + 1);
    if (fr.max - fr.min < 0.0001 || cells[i] < 0.0001) {
      fr.rho = 0;
      fr.max = 0;
      fr.min = 1;
      fr.md = 0.5;
    } else {
      fr.rho = cells[i] / ((fr.max - fr.min) * (lowest + 1));
    }
  }
}

int touchCuts(const TouchReference& unknown, int* cuts, int capacity) {
  if (references.empty() || unknown.count < 1) return 0;
  float cost;
  return Match(unknown, cuts, capacity, &cost);
}

int textTouchInit(const char* cfgFileName, const char* refFileName) {
  if (refFileName == nullptr || *refFileName == '\0') {
    references.clear();
    splittingOn = false;
    return 1;
  }
  ReadConfig(cfgFileName);
  splittingOn = false;
  if (!IsRegularFile(refFileName)) return 1;
  std::ifstream in(refFileName);
  if (!in) return 1;
  std::vector<TouchReference> set;
  if (!ReadReferences(in, set)) return 2;
  references.swap(set);
  if (references.empty()) return 1;
  splittingOn = true;
  return 0;
}

bool touchSplittingOn() { return splittingOn && !references.empty(); }
int touchReferenceCount() { return int(references.size()); }
double touchLevelPenalty() { return levelPenalty; }
double touchMoveWeight() { return moveWeight; }

int textSplitTouching(TextChar** list, int maxCharSize, int minCharSize,
                      const IcrOrientation* orientations) {
  auto* drawing = static_cast<TouchBitmap*>(TextAlloc(1, sizeof(TouchBitmap)));
  if (drawing == nullptr) return RastFail(19, "ERROR: Can't allocate new character node");
  const std::vector<int> turns = QuarterTurns(orientations);
  const std::size_t orientationCount = turns.size();
  // Every candidate read in each orientation: its cuts and how well it matches there.
  struct Reading {
    std::vector<int> cuts;
    double cost = 0;
  };
  struct Candidate {
    TextChar** link;
    TextBox box;
    std::vector<Reading> readings;  // per orientation; no cuts when it is no candidate there
  };
  std::vector<Candidate> candidates;
  for (TextChar** link = list; *link != nullptr; link = &(*link)->next) {
    Candidate c{link, textCharacterBox(**link), std::vector<Reading>(orientationCount)};
    bool any = false;
    for (std::size_t k = 0; k < orientationCount; ++k) {
      int cuts[kMaxCuts];
      Reading& reading = c.readings[k];
      const int n = CutsInFrame(**link, UprightFrame{turns[k], c.box}, maxCharSize, minCharSize,
                                drawing, cuts, &reading.cost);
      reading.cuts.assign(cuts, cuts + n);
      any = any || n > 0;
    }
    if (any) candidates.push_back(std::move(c));
  }
  TextFree(drawing);
  // The orientation of a component is taken with its neighbours (its word and the next): the
  // one in which they match the references best together, the first on a tie. A single glyph
  // matches nearly as well turned about (o, x, n against u); a line does not.
  std::vector<std::size_t> chosen(candidates.size(), 0);
  if (orientationCount > 1) {
    std::vector<TextBox> boxes;
    for (const Candidate& c : candidates) boxes.push_back(c.box);
    const auto near = textNeighbours(boxes);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      std::vector<double> sums(orientationCount, 0);
      for (std::uint32_t j : near[i]) {
        // A component that is no candidate in some orientation (too tall when turned) adds
        // nothing to any of them.
        const std::vector<Reading>& readings = candidates[j].readings;
        if (std::any_of(readings.begin(), readings.end(),
                        [](const Reading& r) { return r.cuts.empty(); })) {
          continue;
        }
        for (std::size_t k = 0; k < orientationCount; ++k) sums[k] += readings[k].cost;
      }
      // Without such a neighbour the first orientation is taken: a component that is no
      // candidate there (a letter too tall to be cut upright) stays whole rather than being cut
      // across in another.
      for (std::size_t k = 1; k < orientationCount; ++k) {
        if (sums[k] < sums[chosen[i]]) chosen[i] = k;
      }
    }
  }
  // Split from the last candidate back, so that the links of those before stay valid.
  for (std::size_t i = candidates.size(); i-- > 0;) {
    const Reading& reading = candidates[i].readings[chosen[i]];
    const int count = int(reading.cuts.size());
    if (count <= 2) continue;
    TextChar** link = candidates[i].link;
    TextChar* character = *link;
    TextChar *first, *last;
    if (!SplitCharacter(character, UprightFrame{turns[chosen[i]], candidates[i].box},
                        reading.cuts.data(), count, &first, &last)) {
      return 0;
    }
    if (first == nullptr) continue;
    last->next = character->next;
    *link = first;
    character->next = nullptr;
    textFreeCharacters(character);
  }
  return 1;
}
